#include "files/PaneFile.h"

#include "files/FileText.h"

namespace tarvik {

void LoadPaneFromFile(TTextPane& pane, const std::string& path) {
  TFileReader file(path);
  TPaneUpdate update(pane);
  pane.SetPaneText(file.ReadAll());
}

void SavePaneToFile(const TTextPane& pane, const std::string& path) {
  TFileWriter file(path);
  // The pane's text as the pane gives it: whole where it holds it so, else in
  // parts, never as a second whole copy.
  pane.WritePaneText([&file](std::string_view part) { file.Write(part); });
  file.Commit();
}

}  // namespace tarvik
