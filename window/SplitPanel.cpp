#include "window/SplitPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace tarvik {

namespace {

// The caption line above a group's client, and its frame on the other sides.
constexpr int kGroupTop = 15;
constexpr int kGroupSide = 2;

// The line that follows the mouse during a drag.
class TDragLine final : public QWidget {
 public:
  explicit TDragLine(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(palette().color(QPalette::WindowText), Qt::Dense4Pattern));
  }
};

}  // namespace

void TClientGroupBox::SetClient(QWidget* client) {
  client_ = client;
  resizeEvent(nullptr);
}

void TClientGroupBox::resizeEvent(QResizeEvent* event) {
  if (event) TGroupBox::resizeEvent(event);
  if (client_)
    client_->setGeometry(kGroupSide, kGroupTop, std::max(0, width() - 2 * kGroupSide),
                         std::max(0, height() - kGroupTop - kGroupSide));
}

TSplitter::TSplitter(TSplitPanel* panel) : QWidget(panel), panel_(panel), dragLine_(new TDragLine(panel)) {
  setCursor(Qt::SplitVCursor);
}

void TSplitter::paintEvent(QPaintEvent*) {
  // Beveled: a raised edge along the top and the bottom.
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Light));
  painter.drawLine(0, 0, width() - 1, 0);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

void TSplitter::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = true;
  pressY_ = event->globalPosition().toPoint().y();
  startHeight_ = panel_->TopHeight();
  proposed_ = startHeight_;
  dragLine_->setGeometry(geometry());
  dragLine_->raise();
  dragLine_->show();
  qApp->installEventFilter(this);
}

void TSplitter::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  proposed_ = panel_->HeldTopHeight(startHeight_ + event->globalPosition().toPoint().y() - pressY_);
  dragLine_->move(x(), panel_->contentsRect().top() + proposed_);
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  EndDrag();
  panel_->SetTopHeight(proposed_);
}

bool TSplitter::eventFilter(QObject* watched, QEvent* event) {
  if (dragging_ && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    EndDrag();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TSplitter::EndDrag() {
  dragging_ = false;
  dragLine_->hide();
  qApp->removeEventFilter(this);
}

TSplitPanel::TSplitPanel(QWidget* parent) : QFrame(parent), splitter_(new TSplitter(this)) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
}

void TSplitPanel::SetGroups(QWidget* top, QWidget* client) {
  top_ = top;
  client_ = client;
  topHeight_ = top->height();
  Arrange();
}

void TSplitPanel::SetTopHeight(int height) {
  topHeight_ = std::max(0, height);
  Arrange();
}

int TSplitPanel::TopHeight() const { return std::min(topHeight_, std::max(0, height() - kClientReserve)); }

int TSplitPanel::HeldTopHeight(int h) const {
  h = std::min(h, this->height() - kClientReserve);
  return h <= kCollapseAt ? 0 : h;
}

void TSplitPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  Arrange();
}

void TSplitPanel::Arrange() {
  const QRect inner = contentsRect();
  int y = inner.top();
  const int topHeight = TopHeight();
  if (top_) top_->setGeometry(inner.left(), y, inner.width(), topHeight);
  y += topHeight;
  splitter_->setGeometry(inner.left(), y, inner.width(), kSplitterHeight);
  y += kSplitterHeight;
  if (client_) client_->setGeometry(inner.left(), y, inner.width(), std::max(0, inner.bottom() + 1 - y));
}

}  // namespace tarvik
