#include "panes/PaneFile.h"

#include "panes/FileText.h"
#include "panes/MemoryPane.h"

namespace tarvik {

void LoadPaneFromFile(TTextPane& pane, const std::string& path) {
  TFileReader file(path);
  TPaneUpdate update(pane);
  pane.TakePaneText(file.ReadAll());
}

void SavePaneToFile(const TTextPane& pane, const std::string& path) {
  TFileWriter file(path);
  // The in-memory pane lends its text; any other pane gives a copy.
  if (const auto* memory = dynamic_cast<const TMemoryPane*>(&pane))
    file.Write(memory->Text());
  else
    file.Write(pane.PaneText());
  file.Commit();
}

}  // namespace tarvik
