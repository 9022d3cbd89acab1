#pragma once
// A file dialog that answers as the test scripted it: cancelled unless Answer
// is set, and when confirmed it takes ChosenPaths as its Files (ChosenPath
// alone when that is empty) and the first of them as its FileName. It counts
// its runs and notes the settings it was run with.

#include <string>
#include <utility>
#include <vector>

#include "window/FileDialog.h"

namespace tarvik::testing_support {

class TScriptedDialog final : public TFileDialog {
 public:
  bool Execute() override {
    ++Runs;
    SettingsSeen = Filter + "|" + FileName + "|" + DefaultExt;
    if (!Answer) return false;
    Files = ChosenPaths.empty() ? std::vector<std::string>{ChosenPath} : ChosenPaths;
    FileName = Files.front();
    return true;
  }

  // Confirms every run with path.
  void Choose(std::string path) {
    Answer = true;
    ChosenPath = std::move(path);
  }

  // Confirms every run with these paths, chosen together.
  void ChooseAll(std::vector<std::string> paths) {
    Answer = true;
    ChosenPaths = std::move(paths);
  }

  bool Answer = false;
  std::string ChosenPath;
  std::vector<std::string> ChosenPaths;
  std::string SettingsSeen;  // "Filter|FileName|DefaultExt" of the last run
  int Runs = 0;
};

}  // namespace tarvik::testing_support
