#include "window/FileCommands.h"

#include "files/PaneFile.h"
#include "inputs/CacheListFile.h"

namespace tarvik {

void SetUpOpenDialog1(TFileDialog& OpenDialog1) {
  OpenDialog1.Filter = "GeoCache Datenbank|.db|GPX File|.gpx|Pocket Query Zip|.zip|All files|*";
  OpenDialog1.FileName = "GC*.db";
  OpenDialog1.DefaultExt = "db";
  OpenDialog1.FilterIndex = 1;
  OpenDialog1.Options = ofHideReadOnly | ofAllowMultiSelect | ofEnableSizing;
}

void SetUpSaveDialog1(TFileDialog& SaveDialog1) {
  SaveDialog1.Filter = "POI Warner File|asc";
  SaveDialog1.FileName =
      "D\xC2\xB0"
      "Freizeit\xC2\xB0"
      "Geocaching.asc";
  SaveDialog1.DefaultExt = "";
  SaveDialog1.FilterIndex = 1;
  SaveDialog1.Options = ofOverwritePrompt | ofHideReadOnly | ofExtensionDifferent | ofEnableSizing;
}

void RunReadCommand(TFileDialog& OpenDialog1, TTextPane& Memo1, const std::function<void()>& working) {
  if (!OpenDialog1.Execute()) return;
  if (working) working();
  if (OpenDialog1.Files.size() > 1)
    LoadCacheListFromFiles(Memo1, OpenDialog1.Files);
  else
    LoadCacheListFromFile(Memo1, OpenDialog1.FileName);
}

void RunWriteCommand(TFileDialog& SaveDialog1, const TTextPane& Memo2, const std::function<void()>& working) {
  if (!SaveDialog1.Execute()) return;
  if (working) working();
  SavePaneToFile(Memo2, SaveDialog1.FileName);
}

}  // namespace tarvik
