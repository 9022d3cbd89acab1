#pragma once
// Panel1 and what it holds: a raised one-pixel panel whose top group keeps its
// height (the Input group), a 10-pixel splitter below it and a client group
// that takes the rest (the Output group).
//
// Dragging the splitter shows a hatched line where the border will go; on
// release the top group takes that height. The height is held to at most the
// panel's height less 40, and a drag that would leave it at 30 pixels or less
// collapses it to 0, from where it can be dragged open again. Escape during a
// drag abandons it.
//
// The height the user gave is kept through every resize, but the top group is
// never shown higher than the panel's height less 40, so that the splitter and
// the client group stay inside the panel at every size: after maximising,
// dragging low and restoring, the top group shows at that limit, and at its
// chosen height again once the panel is large enough.

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include "window/GroupBox.h"

namespace tarvik {

// A group box whose one client widget fills it inside its frame and caption.
class TClientGroupBox final : public TGroupBox {
  Q_OBJECT

 public:
  using TGroupBox::TGroupBox;
  void SetClient(QWidget* client);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointer<QWidget> client_;
};

class TSplitPanel;

class TSplitter final : public QWidget {
  Q_OBJECT

 public:
  explicit TSplitter(TSplitPanel* panel);
  bool Dragging() const { return dragging_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void EndDrag();

  TSplitPanel* panel_;
  QWidget* dragLine_;
  bool dragging_ = false;
  int pressY_ = 0;
  int startHeight_ = 0;
  int proposed_ = 0;
};

class TSplitPanel final : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kSplitterHeight = 10;
  static constexpr int kCollapseAt = 30;     // this height or less collapses
  static constexpr int kClientReserve = 40;  // panel height less this at most

  explicit TSplitPanel(QWidget* parent);

  // The top and client groups, children of this panel.
  void SetGroups(QWidget* top, QWidget* client);
  TSplitter* Splitter() const { return splitter_; }

  // The top group's height as shown, and the one the user gave.
  int TopHeight() const;
  int GivenTopHeight() const { return topHeight_; }
  void SetTopHeight(int height);
  // The height a drag to height would give.
  int HeldTopHeight(int height) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();

  TSplitter* splitter_;
  QPointer<QWidget> top_;
  QPointer<QWidget> client_;
  int topHeight_ = 0;  // as given
};

}  // namespace tarvik
