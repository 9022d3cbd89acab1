#include "window/GroupBox.h"

#include <qdrawutil.h>

#include <QPainter>
#include <QStyle>

namespace tarvik {

namespace {

constexpr int kCaptionLeft = 8;
constexpr int kCaptionPadding = 2;

}  // namespace

QRect TGroupBox::FrameRect() const { return rect().adjusted(0, fontMetrics().height() / 2, 0, 0); }

QRect TGroupBox::CaptionRect() const {
  if (title().isEmpty()) return QRect();
  const int width = fontMetrics().horizontalAdvance(title()) + 2 * kCaptionPadding;
  return QRect(kCaptionLeft - kCaptionPadding, 0, width, fontMetrics().height());
}

// An etched frame of the palette's shadow and light, drawn by hand: a style's
// own group frame would start below the caption line.
void TGroupBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect caption = CaptionRect();
  painter.save();
  painter.setClipRegion(QRegion(rect()) - caption);
  qDrawShadeRect(&painter, FrameRect(), palette(), true, 1, 0);
  painter.restore();
  style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                        QPalette::WindowText);
}

}  // namespace tarvik
