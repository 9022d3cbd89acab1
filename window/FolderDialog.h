#pragma once
// The system's folder dialog behind TFileDialog, for a choice of a folder
// (the folder of Export's files by type).
//
// FileName is the folder it opens in: an existing folder is opened, a
// missing one in the folder that would hold it, its name selected; empty,
// InitialDir or else the current folder. Filter, DefaultExt and the options
// play no part. A confirmed dialog stores the chosen folder's full path
// (file-system bytes) as FileName and as Files' one entry; a cancelled one
// changes nothing.

#include <QFileDialog>
#include <QPointer>

#include "window/FileDialog.h"

namespace tarvik {

class TQtFolderDialog final : public TFileDialog {
 public:
  explicit TQtFolderDialog(QWidget* owner);

  bool Execute() override;

  // Sets a dialog up from the settings, and stores what a confirmed one chose.
  void Configure(QFileDialog& dialog) const;
  void Confirm(const QFileDialog& dialog);

 private:
  QPointer<QWidget> owner_;
};

}  // namespace tarvik
