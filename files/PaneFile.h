#pragma once
// A pane's text to a file, byte for byte: no encoding, no byte-order mark, no
// code page conversion. Paths are file-system names (see FileText.h). Read
// takes a file into a pane as a cache list (inputs/CacheListFile.h).

#include <string>

#include "panes/TextPane.h"

namespace tarvik {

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
