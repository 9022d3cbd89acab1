#pragma once
// The system's open and save dialogs behind TFileDialog.
//
// The legacy settings map onto QFileDialog as follows:
//   Filter      "display|pattern|..." pairs become name filters
//               "display (pattern)"; a pattern without a wildcard is taken as
//               an extension, as users expect of it: ".db" shows *.db, "asc"
//               shows *.asc. FilterIndex (from 1) selects the pair.
//   FileName    the initial name (a full path after a confirmed use, so the
//               dialog opens in that file's folder). A name holding a wildcard
//               ("GC*.db") that the user confirms is applied as a filter and the
//               dialog stays open, as the system dialog does.
//   InitialDir  the folder the dialog opens in, unless FileName is a full
//               path; empty, the current folder.
//   DefaultExt  the suffix added to a typed name without one.
//   Options     ofOverwritePrompt asks before an existing file is named in a
//               save dialog; ofAllowMultiSelect lets an open dialog's file
//               lists select several files. Neither dialog asks that the file
//               exist. There is no read-only check box (ofHideReadOnly) and
//               the dialog is always resizable (ofEnableSizing).
// A confirmed dialog stores FileName (the chosen full path, file-system
// bytes), Files (every chosen path, FileName first), FilterIndex,
// ofExtensionDifferent (set when DefaultExt is given and the extension of
// FileName is another) and clears ofReadOnly. A cancelled one changes
// nothing.

#include <QFileDialog>
#include <QPointer>
#include <QStringList>
#include <string_view>

#include "window/FileDialog.h"

namespace tarvik {

enum class TFileDialogKind { Open, Save };

QStringList NameFiltersOf(std::string_view filter);

class TQtFileDialog final : public TFileDialog {
 public:
  TQtFileDialog(TFileDialogKind kind, QWidget* owner);

  bool Execute() override;

  // Sets a dialog up from the settings, and stores what a confirmed one chose.
  void Configure(QFileDialog& dialog) const;
  void Confirm(const QFileDialog& dialog);

 private:
  TFileDialogKind kind_;
  QPointer<QWidget> owner_;
};

}  // namespace tarvik
