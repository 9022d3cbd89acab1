#pragma once
// The Read and Write commands of the main window, against the dialog
// interface, and the form's settings of their two dialogs. Neither command
// catches an exception: what LoadPaneFromFile or SavePaneToFile raises leaves
// the command for the error box. Neither touches the other pane, the counters
// or the filter controls. A cancelled dialog makes a command do nothing.

#include "panes/FileDialog.h"
#include "panes/TextPane.h"

namespace tarvik {

// OpenDialog1: Filter "GeoCache Datenbank|.db", FileName "GC*.db",
// DefaultExt "db", FilterIndex 1, Options ofHideReadOnly | ofEnableSizing.
void SetUpOpenDialog1(TFileDialog& OpenDialog1);

// SaveDialog1: Filter "POI Warner File|asc", FileName
// "D\xC2\xB0" "Freizeit\xC2\xB0" "Geocaching.asc" (a file-system path, so the
// degree signs are UTF-8), DefaultExt empty, FilterIndex 1, Options
// ofOverwritePrompt | ofHideReadOnly | ofExtensionDifferent | ofEnableSizing.
void SetUpSaveDialog1(TFileDialog& SaveDialog1);

// Read (Button1Click): when OpenDialog1 is confirmed, Memo1's text becomes
// the text of the chosen file.
void RunReadCommand(TFileDialog& OpenDialog1, TTextPane& Memo1);

// Write (Button3Click): when SaveDialog1 is confirmed, Memo2's text is saved
// to the chosen file.
void RunWriteCommand(TFileDialog& SaveDialog1, const TTextPane& Memo2);

}  // namespace tarvik
