#pragma once
// The Read and Write commands of the main window, against the dialog
// interface, and the form's settings of their two dialogs. Neither command
// catches an exception: what LoadCacheListFromFiles or SavePaneToFile raises
// leaves the command for the error box. Neither touches the other pane, the counters
// or the filter controls. A cancelled dialog makes a command do nothing.

#include <functional>

#include "panes/TextPane.h"
#include "window/FileDialog.h"

namespace tarvik {

// Gives a dialog the form's settings of OpenDialog1: the cache list filter
// pair first (and selected), the GPX and zip pairs after it and "All files"
// last (a list kept as caches.txt or .csv), initial name, default extension
// and options (several files may be chosen).
void SetUpOpenDialog1(TFileDialog& OpenDialog1);

// Gives a dialog the form's settings of SaveDialog1: the POI file filter,
// initial name (a file-system path), default extension and options.
void SetUpSaveDialog1(TFileDialog& SaveDialog1);

// Read (Button1Click): when OpenDialog1 is confirmed, Memo1's text becomes
// the text of the chosen file; a GPX file gives its caches as cache list lines
// (CacheListFile.h), whichever filter pair was chosen. Several chosen files
// are read as one list (LoadCacheListFromFiles): Memo1 changes only once
// every one is read and good.
// working, when given, is called once the dialog is confirmed and closed,
// just before the file work begins (the window shows that it is busy).
void RunReadCommand(TFileDialog& OpenDialog1, TTextPane& Memo1, const std::function<void()>& working = {});

// Write (Button3Click): when SaveDialog1 is confirmed, Memo2's text is saved
// to the chosen file.
void RunWriteCommand(TFileDialog& SaveDialog1, const TTextPane& Memo2, const std::function<void()>& working = {});

}  // namespace tarvik
