#include "window/QtFileDialog.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace tarvik {

namespace {

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

bool HasWildcard(const QString& name) { return name.contains(u'*') || name.contains(u'?'); }

QString PatternOf(const QString& pattern) {
  if (HasWildcard(pattern)) return pattern;
  if (pattern.startsWith(u'.')) return u'*' + pattern;
  if (!pattern.contains(u'.')) return QStringLiteral("*.") + pattern;
  return pattern;
}

// Several files may be chosen in the dialog's lists (clicked with Ctrl or
// Shift, or typed in double quotes), while a single typed name is taken as
// ever: a wildcard filters, a name that does not exist is confirmed. The
// mode that asks for existing files would refuse both.
void AllowSeveral(QFileDialog& dialog) {
  for (const char* view : {"listView", "treeView"})
    if (auto* list = dialog.findChild<QAbstractItemView*>(QString::fromLatin1(view)))
      list->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

}  // namespace

QStringList NameFiltersOf(std::string_view filter) {
  const QStringList parts = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(u';', Qt::SkipEmptyParts)) patterns << PatternOf(p.trimmed());
    filters << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return filters;
}

TQtFileDialog::TQtFileDialog(TFileDialogKind kind, QWidget* owner) : kind_(kind), owner_(owner) {}

void TQtFileDialog::Configure(QFileDialog& dialog) const {
  const bool save = kind_ == TFileDialogKind::Save;
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!save && (Options & ofAllowMultiSelect)) AllowSeveral(dialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
  const QStringList filters = NameFiltersOf(Filter);
  dialog.setNameFilters(filters);
  if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
  dialog.setDefaultSuffix(QString::fromStdString(DefaultExt));
  if (!InitialDir.empty()) dialog.setDirectory(FromPath(InitialDir));
  if (!FileName.empty()) dialog.selectFile(FromPath(FileName));
}

void TQtFileDialog::Confirm(const QFileDialog& dialog) {
  const QString path = dialog.selectedFiles().value(0);
  FileName = QFile::encodeName(path).toStdString();
  Files.clear();
  for (const QString& chosen : dialog.selectedFiles()) Files.push_back(QFile::encodeName(chosen).toStdString());
  const qsizetype index = dialog.nameFilters().indexOf(dialog.selectedNameFilter());
  if (index >= 0) FilterIndex = static_cast<int>(index) + 1;
  const bool different = !DefaultExt.empty() &&
                         QFileInfo(path).suffix().compare(QString::fromStdString(DefaultExt), Qt::CaseInsensitive) != 0;
  Options = different ? (Options | ofExtensionDifferent) : (Options & ~ofExtensionDifferent);
  Options &= ~ofReadOnly;
}

// Afterwards the owner is the active window again, as when a modal dialog of
// the legacy platform closes; without a window manager nobody else would
// make it so.
bool TQtFileDialog::Execute() {
  QFileDialog dialog(owner_);
  Configure(dialog);
  const QPointer<QWidget> owner = owner_;
  struct Reactivate {
    const QPointer<QWidget>& owner;
    ~Reactivate() {
      if (owner) owner->window()->activateWindow();
    }
  } reactivate{owner};
  for (;;) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    const QFileInfo chosen(dialog.selectedFiles().first());
    if (!HasWildcard(chosen.fileName()) || chosen.exists()) break;
    // A typed pattern filters the list, as in the system dialog.
    dialog.setDirectory(chosen.absolutePath());
    dialog.setNameFilter(chosen.fileName());
  }
  Confirm(dialog);
  return true;
}

}  // namespace tarvik
