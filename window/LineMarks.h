#pragma once
// Marks on the input pane's lines after a Convert: a failed line on a light
// red background, a line filtered out on grey, a kept line unmarked.
//
// The outcomes live in a TLineOutcomes (one byte a line, texts for the failed
// lines and those left out for their type only) that follows the pane's
// edits. The backgrounds are painted over the lines in view each time the
// pane paints them, multiplying the pane's picture by the mark's colour, so
// the text keeps its own colour on it. The component's own line markers are
// not used: adding or removing one makes its next repaint cost time in
// proportion to the document's lines.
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

#include <QObject>
#include <QPoint>
#include <QString>

#include "convert/LineOutcomes.h"

class QsciScintillaBase;
class QWidget;

namespace tarvik {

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
