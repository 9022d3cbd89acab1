#pragma once
// What the window keeps from one run to the next, in a settings file of the
// user's configuration folder (SettingsFilePath): the box of the four bound
// fields, the ticks of the cache type, comment and pocket query boxes, the
// comment length, the folders that Read and Write used last, the export
// dialog's choices (format, one file per type, its folder, the alert
// distances), the window's place and size (and whether it was maximised) and
// the height of the input group above the splitter. Nothing else: no pane's text, no file name but
// the folders.
//
// The program restores them before the window is first shown and saves them
// when it has been closed. Each value is taken only when it is one the window
// could have saved: a field's text that its exit check accepts (read with
// "."), "true" or "false" for a box, an existing folder given as a full path,
// whole numbers in range for the geometry. Any other value, a missing one, a
// file that cannot be read or is not a settings file at all, leaves the start
// value of the stored layout in its place; nothing is ever shown in the error
// box. A field left with a text that fails its check is saved without it, so
// the next run starts it from its start value.

#include <QString>

class QSettings;

namespace tarvik {

class TForm1;

// $XDG_CONFIG_HOME/tarvik/tarvik.conf (by default ~/.config/tarvik/tarvik.conf),
// through QStandardPaths (which its test mode moves aside).
QString SettingsFilePath();

void RestoreWindowSettings(TForm1& form, QSettings& settings);
void SaveWindowSettings(const TForm1& form, QSettings& settings);

}  // namespace tarvik
