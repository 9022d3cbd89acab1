#include "window/CommandFeedback.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>

namespace tarvik {

namespace {

// Swallows the user's input while installed on the application.
class TInputDrop final : public QObject {
 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

void TCommandFeedback::Working() {
  if (busy_) return;
  busy_ = true;
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  // Let the display say which parts were uncovered, repaint the whole window
  // now, and hand all of it to the display before the work begins.
  TInputDrop drop;
  QCoreApplication::instance()->installEventFilter(&drop);
  QGuiApplication::sync();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  window_.repaint();
  QGuiApplication::sync();  // handles the events that came meanwhile, input too: dropped
  QCoreApplication::instance()->removeEventFilter(&drop);
}

TCommandFeedback::~TCommandFeedback() {
  TInputDrop drop;
  QCoreApplication::instance()->installEventFilter(&drop);
  QGuiApplication::sync();  // what the display still holds of the input given meanwhile
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCoreApplication::instance()->removeEventFilter(&drop);
  if (busy_) QApplication::restoreOverrideCursor();
}

}  // namespace tarvik
