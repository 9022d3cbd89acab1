#pragma once
// A file dialog as the Read and Write commands see it: settings, Execute and
// the chosen FileName (and Files, where several may be chosen). The window
// puts the system's dialog behind it; tests put a scripted one.
//
// FileName is a file-system path (UTF-8 bytes here), not tool text: it is
// handed to the file functions and shown in messages as it is.

#include <string>
#include <vector>

namespace tarvik {

// Dialog options, as bits of TFileDialog::Options.
enum TDialogOption : unsigned {
  ofReadOnly = 1u << 0,
  ofOverwritePrompt = 1u << 1,
  ofHideReadOnly = 1u << 2,
  ofExtensionDifferent = 1u << 3,
  ofEnableSizing = 1u << 4,
  ofAllowMultiSelect = 1u << 5,  // an open dialog: several files may be chosen at once
};

class TFileDialog {
 public:
  virtual ~TFileDialog() = default;

  // Runs the dialog modally. When the user confirms: FileName becomes the
  // chosen full path, Files every chosen path in the order the dialog gives
  // them (FileName first; FileName alone when one was chosen), FilterIndex
  // the chosen pair (from 1), ofExtensionDifferent and ofReadOnly are set
  // from the outcome, and the result is true. Otherwise (cancelled, or the
  // dialog failed) nothing changes and the result is false.
  virtual bool Execute() = 0;

  std::string Filter;              // "display text|pattern" pairs, separated by "|"
  std::string FileName;            // initial name before Execute, chosen path after
  std::string InitialDir;          // the folder a name that is no full path opens in; empty: the current one
  std::vector<std::string> Files;  // the chosen paths after Execute
  std::string DefaultExt;          // appended to a typed name without extension
  int FilterIndex = 1;
  unsigned Options = ofHideReadOnly | ofEnableSizing;
};

}  // namespace tarvik
