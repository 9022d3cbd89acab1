#include "window/ScreenFit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace tarvik {

QPoint FittedFramePosition(QRect frame, QRect available) {
  QPoint at = frame.topLeft();
  if (frame.right() > available.right()) at.setX(available.right() + 1 - frame.width());
  if (frame.bottom() > available.bottom()) at.setY(available.bottom() + 1 - frame.height());
  return QPoint(std::max(at.x(), available.left()), std::max(at.y(), available.top()));
}

TFittedSize FittedWindowSize(QSize storedMinimum, QSize size, QSize room) {
  const QSize minimum = storedMinimum.boundedTo(room).expandedTo(QSize(1, 1));
  return {minimum, size.boundedTo(room).expandedTo(minimum)};
}

TScreenFit::TScreenFit(QWidget& window) : QObject(&window), window_(window), storedMinimum_(window.minimumSize()) {
  if (!window.testAttribute(Qt::WA_WState_Created)) Fit(false);
  window.installEventFilter(this);
}

// Before the window exists a window manager's frame is not known yet: the
// window alone stands for it, never too large, so the fit never moves too
// far. A move then places the frame's corner; once the window exists and is
// not yet mapped, a move would place the client area's corner instead.
void TScreenFit::Fit(bool frameKnown) {
  if (window_.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
  const QScreen* screen = window_.screen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  const QSize margins = frameKnown ? FrameMargins() : QSize(0, 0);
  const TFittedSize fitted = FittedWindowSize(storedMinimum_, window_.size(), available.size() - margins);
  if (window_.minimumSize() != fitted.minimum) window_.setMinimumSize(fitted.minimum);
  const QPoint corner = frameKnown ? window_.frameGeometry().topLeft() : window_.pos();
  // The size first: a resize places the window anew from its client area's
  // corner, which would undo a move of the frame's corner made before it.
  if (window_.size() != fitted.size) window_.resize(fitted.size);
  const QPoint at = FittedFramePosition(QRect(corner, fitted.size + margins), available);
  if (at == corner) return;
  QWindow* handle = window_.windowHandle();
  if (frameKnown && handle)
    handle->setFramePosition(at);  // the frame's corner, without a round trip through the client's
  else
    window_.move(at);
}

QSize TScreenFit::FrameMargins() const { return window_.frameGeometry().size() - window_.size(); }

// A window manager may report its frame only after the first expose: the fit
// runs once more when the frame's margins first change after it.
bool TScreenFit::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == &window_ && type == QEvent::Show && !shown_) {
    shown_ = true;
    if (QWindow* handle = window_.windowHandle()) handle->installEventFilter(this);
  } else if (watched == window_.windowHandle() && type == QEvent::Expose && !exposed_ &&
             window_.windowHandle()->isExposed()) {
    exposed_ = true;
    window_.windowHandle()->removeEventFilter(this);
    fittedMargins_ = FrameMargins();
    Fit(true);
  } else if (watched == &window_ && exposed_ && !refitted_ && (type == QEvent::Move || type == QEvent::Resize) &&
             FrameMargins() != fittedMargins_) {
    refitted_ = true;
    Fit(true);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarvik
