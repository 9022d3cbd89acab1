#pragma once
// What assistive tools (screen readers) see of a screen pane: an editable,
// multi-line text whose name is the pane's accessible name, read and edited
// in characters, one per pane byte. Offsets are found near the caret, so that
// following the caret through a large text costs no pass over all of it.

namespace tarvik {

// Makes every screen pane's editor answer with this description; once is
// enough.
void InstallScreenPaneAccessible();

}  // namespace tarvik
