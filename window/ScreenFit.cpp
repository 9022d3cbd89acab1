#include "window/ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace tarvik {

QPoint FittedFramePosition(QRect frame, QRect available) {
  QPoint at = frame.topLeft();
  if (frame.right() > available.right()) at.setX(std::max(available.left(), available.right() + 1 - frame.width()));
  if (frame.bottom() > available.bottom())
    at.setY(std::max(available.top(), available.bottom() + 1 - frame.height()));
  return at;
}

TScreenFit::TScreenFit(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

void TScreenFit::Fit() {
  if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
  const QScreen* screen = window_.screen();
  if (!screen) return;
  const QRect frame = window_.frameGeometry();
  const QPoint at = FittedFramePosition(frame, screen->availableGeometry());
  if (at != frame.topLeft()) window_.move(at);
}

bool TScreenFit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::Show && !shown_) {
    shown_ = true;
    Fit();
    if (QWindow* handle = window_.windowHandle()) handle->installEventFilter(this);
  } else if (watched == window_.windowHandle() && event->type() == QEvent::Expose && !exposed_ &&
             window_.windowHandle()->isExposed()) {
    exposed_ = true;
    window_.windowHandle()->removeEventFilter(this);
    Fit();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarvik
