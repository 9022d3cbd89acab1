#pragma once
// Anchors: how a control keeps its place when its parent is resized. Each
// control keeps its distance to the parent's left edge and its width; a
// bottom-anchored one keeps its distance to the bottom edge instead of the
// top, and a stretched one keeps all four distances. A size below the stated
// one moves the bottom-anchored controls up and shrinks the stretched ones
// alike.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <vector>

namespace tarvik {

enum class TAnchor { LeftBottom, Stretch };

class TAnchors {
 public:
  // designSize: the parent's client size at which the stated geometries hold.
  explicit TAnchors(QSize designSize) : designSize_(designSize) {}

  // Records the control's current geometry as stated for designSize.
  void Add(QWidget* control, TAnchor anchor);
  // The controls laid out for a parent of size, all of them moved by offset
  // (a parent that shows part of a larger layout scrolls it so).
  void Apply(QSize size, QPoint offset = QPoint()) const;

 private:
  struct TEntry {
    QPointer<QWidget> control;
    QRect stated;
    TAnchor anchor;
  };
  QSize designSize_;
  std::vector<TEntry> entries_;
};

}  // namespace tarvik
