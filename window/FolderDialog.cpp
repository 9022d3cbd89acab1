#include "window/FolderDialog.h"

#include <QFile>
#include <QFileInfo>

namespace tarvik {

namespace {

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

TQtFolderDialog::TQtFolderDialog(QWidget* owner) : owner_(owner) {}

void TQtFolderDialog::Configure(QFileDialog& dialog) const {
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!InitialDir.empty()) dialog.setDirectory(FromPath(InitialDir));
  if (FileName.empty()) return;
  const QFileInfo folder(FromPath(FileName));
  if (folder.isDir()) {
    dialog.setDirectory(folder.absoluteFilePath());
  } else {
    dialog.setDirectory(folder.absolutePath());
    dialog.selectFile(folder.fileName());
  }
}

void TQtFolderDialog::Confirm(const QFileDialog& dialog) {
  FileName = ToPath(dialog.selectedFiles().value(0));
  Files = {FileName};
}

// Afterwards the owner is the active window again, as after the file
// dialogs (QtFileDialog.h).
bool TQtFolderDialog::Execute() {
  QFileDialog dialog(owner_);
  Configure(dialog);
  const QPointer<QWidget> owner = owner_;
  const bool confirmed = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  if (confirmed) Confirm(dialog);
  if (owner) owner->window()->activateWindow();
  return confirmed;
}

}  // namespace tarvik
