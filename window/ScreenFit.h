#pragma once
// Keeps the main window whole on the screen when it opens.
//
// Size: where the screen's available area, less the window manager's frame,
// has no room for the window's stored minimum (720 x 535 at 200 % on a
// 1600 x 1000 screen would be 1440 x 1070 device pixels), the minimum comes
// down to that room, and a window larger than the room is made as large as
// the room; the window's layout then gives up the panes' height first
// (ScrolledLayout.h). Where the room holds the minimum, nothing changes.
//
// Place: the stored position stands unless the window, frame included, would
// reach past the right or bottom edge of its screen's available area; then it
// moves left or up just as far as needed, but never past the left or top edge
// (a window larger than the screen keeps its top-left corner, and so its
// title bar, on the screen). A frame that starts left of or above the area
// (a place kept from another screen, a window manager that put its frame
// above the window's corner) moves right or down onto it. The fit runs before the window is first shown
// (its size standing for its frame's) and once more when it is first
// exposed, by then inside the frame of a window manager that puts one around
// it, and a last time when that frame's margins first change after the
// expose (a window manager may report its frame late). Later moves are the
// user's; a window opened maximised, minimised or full screen is left alone.
//
// At 144 dots per inch on a 1280 x 1024 screen, for example, the stored
// 210, 105 and 720 x 535 (logical pixels, 1.5 device pixels each) would end at
// 1395 device pixels; the window moves left until its frame ends at 1280.

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tarvik {

// The frame's top-left corner after the fit, for a frame and an available
// area in the same coordinates.
QPoint FittedFramePosition(QRect frame, QRect available);

// The window's minimum and size for a room (the available area less the
// frame's margins): each no larger than the room, the minimum no larger than
// the stored one, the size no smaller than the minimum.
struct TFittedSize {
  QSize minimum;
  QSize size;
};
TFittedSize FittedWindowSize(QSize storedMinimum, QSize size, QSize room);

class TScreenFit final : public QObject {
  Q_OBJECT

 public:
  explicit TScreenFit(QWidget& window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fit(bool frameKnown);
  QSize FrameMargins() const;

  QWidget& window_;
  QSize storedMinimum_;
  bool shown_ = false;
  bool exposed_ = false;
  bool refitted_ = false;
  QSize fittedMargins_;
};

}  // namespace tarvik
