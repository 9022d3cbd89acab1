#pragma once
// A file dialog that answers as the test scripted it: cancelled unless Answer
// is set, and when confirmed it takes ChosenPath as its FileName. It counts
// its runs and notes the settings it was run with.

#include <string>
#include <utility>

#include "panes/FileDialog.h"

namespace tarvik::testing_support {

class TScriptedDialog final : public TFileDialog {
 public:
  bool Execute() override {
    ++Runs;
    SettingsSeen = Filter + "|" + FileName + "|" + DefaultExt;
    if (!Answer) return false;
    FileName = ChosenPath;
    return true;
  }

  // Confirms every run with path.
  void Choose(std::string path) {
    Answer = true;
    ChosenPath = std::move(path);
  }

  bool Answer = false;
  std::string ChosenPath;
  std::string SettingsSeen;  // "Filter|FileName|DefaultExt" of the last run
  int Runs = 0;
};

}  // namespace tarvik::testing_support
