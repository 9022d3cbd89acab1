#include "window/ScrolledLayout.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>

namespace tarvik {

namespace {

constexpr int kLineStep = 20;

QScrollBar* Bar(Qt::Orientation orientation, const char* name, QWidget& window) {
  auto* bar = new QScrollBar(orientation, &window);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setFocusPolicy(Qt::NoFocus);
  bar->setSingleStep(kLineStep);
  bar->hide();
  return bar;
}

// The value that brings the span [from, from + length) of the layout, now
// shown at from - value, into a view of the given length.
int ValueShowing(int value, int from, int length, int view) {
  if (from < 0 || length > view) return value + from;
  if (from + length > view) return value + from + length - view;
  return value;
}

}  // namespace

TScrolledLayout::TScrolledLayout(QWidget& window, const TAnchors& anchors, QSize smallest)
    : QObject(&window),
      window_(window),
      anchors_(anchors),
      smallest_(smallest),
      horizontal_(Bar(Qt::Horizontal, "HorzScrollBar", window)),
      vertical_(Bar(Qt::Vertical, "VertScrollBar", window)) {
  for (QScrollBar* bar : {horizontal_, vertical_}) connect(bar, &QScrollBar::valueChanged, this, [this] { Arrange(); });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && now != &window_ && now->window() == &window_) ShowControl(now);
  });
  window_.installEventFilter(this);
}

void TScrolledLayout::Arrange() {
  if (arranging_) return;
  arranging_ = true;
  const int extent = window_.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vertical_);
  const QSize size = window_.size();
  bool across = size.width() < smallest_.width();
  bool down = size.height() < smallest_.height();
  // Each bar takes room from the other direction.
  if (across && !down) down = size.height() - extent < smallest_.height();
  if (down && !across) across = size.width() - extent < smallest_.width();
  const QSize view(size.width() - (down ? extent : 0), size.height() - (across ? extent : 0));
  const QSize laid = view.expandedTo(smallest_);
  horizontal_->setRange(0, laid.width() - view.width());
  horizontal_->setPageStep(std::max(1, view.width()));
  vertical_->setRange(0, laid.height() - view.height());
  vertical_->setPageStep(std::max(1, view.height()));
  horizontal_->setGeometry(0, view.height(), view.width(), extent);
  vertical_->setGeometry(view.width(), 0, extent, view.height());
  horizontal_->setVisible(across);
  vertical_->setVisible(down);
  anchors_.Apply(laid, QPoint(-horizontal_->value(), -vertical_->value()));
  horizontal_->raise();
  vertical_->raise();
  arranging_ = false;
}

void TScrolledLayout::ShowControl(const QWidget* control) {
  if (!horizontal_->isVisible() && !vertical_->isVisible()) return;
  const QRect r(control->mapTo(&window_, QPoint(0, 0)), control->size());
  const int viewWidth = vertical_->isVisible() ? vertical_->x() : window_.width();
  const int viewHeight = horizontal_->isVisible() ? horizontal_->y() : window_.height();
  horizontal_->setValue(ValueShowing(horizontal_->value(), r.left(), r.width(), viewWidth));
  vertical_->setValue(ValueShowing(vertical_->value(), r.top(), r.height(), viewHeight));
}

// A wheel turned over a part of the window that does not take it itself
// reaches the window: it scrolls the layout.
bool TScrolledLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && event->type() == QEvent::Wheel) {
    QScrollBar* bar = vertical_->isVisible() ? vertical_ : horizontal_->isVisible() ? horizontal_ : nullptr;
    if (bar) {
      QCoreApplication::sendEvent(bar, event);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarvik
