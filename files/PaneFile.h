#pragma once
// A pane's text from and to a file, byte for byte: no decoding, no byte-order
// mark, no code page conversion. Paths are file-system names (see FileText.h).

#include <string>

#include "panes/TextPane.h"

namespace tarvik {

// The pane's text becomes the whole text of the file path, through
// SetPaneText: line breaks normalised, cut at the first NUL, left untouched
// when equal. Every byte is one character: a UTF-16 file starting FF FE 41 00
// gives the three characters 0xFF, 0xFE, "A".
//   - path cannot be opened (missing, a folder, no access) or read:
//     EFOpenError "Datei %s kann nicht geöffnet werden" with path; the pane
//     keeps its text;
//   - the pane has no room (a file beyond FileTextLimit included):
//     EInvalidOperation "Text überschreitet Memo-Kapazität".
// The pane is held in update (no redrawing) while the text is read and handed
// over, and released also when that fails.
void LoadPaneFromFile(TTextPane& pane, const std::string& path);

// The file path receives exactly the pane's PaneText; an empty pane gives a
// file of 0 bytes.
//   - path cannot be created or written: EFCreateError "Datei %s kann nicht
//     erstellt werden" with path;
//   - fewer bytes written than the text holds: EWriteError
//     "Stream-Write-Fehler".
// Either way an existing file keeps its old contents and no partial file is
// left behind (TFileWriter).
void SavePaneToFile(const TTextPane& pane, const std::string& path);

}  // namespace tarvik
