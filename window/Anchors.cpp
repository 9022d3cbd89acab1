#include "window/Anchors.h"

namespace tarvik {

void TAnchors::Add(QWidget* control, TAnchor anchor) { entries_.push_back({control, control->geometry(), anchor}); }

void TAnchors::Apply(QSize size, QPoint offset) const {
  const int dx = size.width() - designSize_.width();
  const int dy = size.height() - designSize_.height();
  for (const TEntry& e : entries_) {
    if (!e.control) continue;
    switch (e.anchor) {
      case TAnchor::LeftBottom:
        e.control->move(QPoint(e.stated.left(), e.stated.top() + dy) + offset);
        break;
      case TAnchor::Stretch:
        e.control->setGeometry(e.stated.adjusted(0, 0, dx, dy).translated(offset));
        break;
    }
  }
}

}  // namespace tarvik
