#pragma once
// The window's layout in a window of any size. At its stored size or larger
// the anchors lay it out as they always did. Smaller, the stretched controls
// (the panes) give up height first, down to the smallest layout; a window
// smaller than that shows part of the smallest layout, with a scroll bar
// along its bottom or right edge for the rest, so that every control can
// still be reached: by the bars, by the mouse wheel over a part of the window
// that does not take the wheel itself, and by the focus, whose control is
// scrolled into view whenever it moves.
//
// The bars take no focus and are named HorzScrollBar and VertScrollBar; they
// are hidden while the window is at least as large as the smallest layout.

#include <QObject>
#include <QPointer>
#include <QSize>

#include "window/Anchors.h"

class QScrollBar;
class QWidget;

namespace tarvik {

class TScrolledLayout final : public QObject {
  Q_OBJECT

 public:
  // anchors: the window's, kept by the caller; smallest: the smallest size
  // at which the anchors leave every control whole.
  TScrolledLayout(QWidget& window, const TAnchors& anchors, QSize smallest);

  // Lays the controls out for the window's size and where the bars stand.
  void Arrange();
  // Scrolls so that control, inside the window, is in view as far as it fits.
  void ShowControl(const QWidget* control);

  QScrollBar* Horizontal() const { return horizontal_; }
  QScrollBar* Vertical() const { return vertical_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  const TAnchors& anchors_;
  QSize smallest_;
  QScrollBar* horizontal_;
  QScrollBar* vertical_;
  bool arranging_ = false;
};

}  // namespace tarvik
