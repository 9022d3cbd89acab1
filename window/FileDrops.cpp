#include "window/FileDrops.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace tarvik {

std::vector<std::string> DraggedFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return paths;
}

TFileDrops::TFileDrops(QWidget& window, TReader read) : QObject(&window), window_(&window), read_(std::move(read)) {
  window.setAcceptDrops(true);  // over a control that takes no drops, the drag reaches the window
  qApp->installEventFilter(this);
}

TFileDrops::~TFileDrops() { qApp->removeEventFilter(this); }

bool TFileDrops::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  if (!window_ || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  std::vector<std::string> paths = DraggedFiles(drop->mimeData());
  if (paths.empty()) return false;
  // The files are read, never moved: a copy where the source offers one.
  if (drop->possibleActions() & Qt::CopyAction) {
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
  } else {
    drop->acceptProposedAction();
  }
  if (type == QEvent::Drop) QTimer::singleShot(0, this, [this, paths = std::move(paths)] { read_(paths); });
  return true;
}

}  // namespace tarvik
