#pragma once
// A group box drawn as the legacy one is: its frame's top line runs through
// the middle of the caption line, and the caption, at 8 pixels from the left
// edge, interrupts it. Controls placed from 15 pixels down (the layout's
// first row) so stand clear inside the frame, not on its line, whatever
// the style would do with the caption.

#include <QGroupBox>

namespace tarvik {

class TGroupBox : public QGroupBox {
  Q_OBJECT

 public:
  using QGroupBox::QGroupBox;

  // The rectangle the frame is drawn in, and the caption's, in the box's
  // coordinates.
  QRect FrameRect() const;
  QRect CaptionRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tarvik
