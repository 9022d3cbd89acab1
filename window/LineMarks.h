#pragma once
// Marks on the input pane's lines after a Convert: a failed line on a red
// tint of the pane's background, a line filtered out on a tint towards the
// pane's text colour, a kept line unmarked.
//
// The outcomes live in a TLineOutcomes (one byte a line, texts for the failed
// lines and those left out for their type only) that follows the pane's
// edits. The backgrounds are painted over the lines in view each time the
// pane paints them, so the text keeps its own colour on them: on a light
// background (text darker than it) the pane's picture is multiplied by a
// tint, which darkens the background to the mark's colour and leaves dark
// text as dark; on a dark background the picture is screened with a tint,
// which lightens the background and leaves light text as light. The marks'
// colours follow the pane's palette (MarkLookOf), whatever it is: light,
// dark or high contrast. The component's own line markers are not used:
// adding or removing one makes its next repaint cost time in proportion to
// the document's lines.
//
// What a mark says, the failed line's message (as tarvik-convert --report
// gives it) or the rule that filtered the line out and the box that decides
// it, shows as a tooltip over the line. F8 and Shift+F8 in the pane move the
// cursor to the start of the next and the previous failed line, going round
// at the ends, and show the tooltip of that line. The marks change neither
// the pane's text nor its undo history.
//
// A new run replaces the marks (Start, then Show); Read forgets them
// (Clear); an edit removes the marks of the lines it touches, whether typed,
// pasted, undone or redone.

#include <QColor>
#include <QObject>
#include <QPainter>
#include <QPoint>
#include <QString>

#include "window/LineOutcomes.h"

class QPalette;
class QsciScintillaBase;
class QWidget;

namespace tarvik {

// The contrast ratio of two colours as the Web Content Accessibility
// Guidelines define it: (L1 + 0.05) / (L2 + 0.05) of their relative
// luminances, the lighter first; from 1 (the same) to 21 (black on white).
double ContrastRatio(QColor a, QColor b);

// How the marks look on a palette's Base with its Text. Each mark's colour is
// a step from the base towards its hue: a failed line 79/255 of the way to
// pure red, a filtered line 35/255 of the way to the text colour (on white
// with black text: 255, 176, 176 and 220, 220, 220). A step that would leave
// less contrast with the text than the lesser of 4.5 and the palette's own is
// made smaller until it does not.
struct TMarkLook {
  QPainter::CompositionMode mode;  // Multiply on a light base, Screen on a dark one
  QColor failedTint;               // what is painted over a failed line
  QColor filteredTint;             // and over a filtered one
  QColor failed;                   // the backgrounds that these give on the base
  QColor filtered;
};
TMarkLook MarkLookOf(const QPalette& palette);

class TLineMarks final : public QObject {
  Q_OBJECT

 public:
  // Marks pane's lines; a child of the pane. names: what the marks call the
  // window's choices.
  explicit TLineMarks(QsciScintillaBase& pane, TChoiceNames names = {});

  // Forgets the marks and returns the collector for a run over lineCount
  // lines; Show() puts its outcomes on screen once the run has ended.
  TLineOutcomes& Start(int lineCount);
  void Show();
  void Clear();

  const TLineOutcomes& Outcomes() const {
    TakeInsertion();
    return outcomes_;
  }
  // The tooltip text of a line, empty for an unmarked one.
  QString TextAt(int line) const;
  // The line under a point of the pane's viewport, -1 when none.
  int LineAtPoint(QPoint point) const;
  // F8 (forward) or Shift+F8: the cursor to the next or previous failed line
  // and its tooltip shown; false when no line failed.
  bool GoToFailed(bool forward);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void DocumentModified(int position, int type, int length);
  // The pane tells of an insertion before it is made; the lines it spans are
  // known once it is in the document, which it is by the next notification
  // or the next look at the marks.
  void TakeInsertion() const;
  void PaintMarks();
  void ShowTipAtCaret();

  QsciScintillaBase& pane_;
  QWidget* viewport_;  // the pane's, which it keeps for life
  mutable TLineOutcomes outcomes_;
  bool painting_ = false;  // the pane paints, inside PaintMarks's turn
  // The insertion told of and not yet taken: the line it starts in and the
  // document's line count before it; -1 when none.
  mutable int insertionLine_ = -1;
  mutable long linesBeforeInsertion_ = 0;
};

}  // namespace tarvik
