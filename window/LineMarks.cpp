#include "window/LineMarks.h"

#include <Qsci/qsciscintillabase.h>

#include <QColor>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <algorithm>

namespace tarvik {

namespace {

// The component's markers 0 and 1: whole-line backgrounds.
constexpr int kFailedMarker = 0;
constexpr int kFilteredMarker = 1;
const QColor kFailedBackground(255, 176, 176);
const QColor kFilteredBackground(220, 220, 220);

int MarkerOf(TLineOutcome outcome) {
  switch (outcome) {
    case TLineOutcome::Failed:
      return kFailedMarker;
    case TLineOutcome::OutsideBox:
    case TLineOutcome::TypeNotTicked:
      return kFilteredMarker;
    case TLineOutcome::Kept:
      break;
  }
  return -1;
}

}  // namespace

TLineMarks::TLineMarks(QsciScintillaBase& pane) : QObject(&pane), pane_(pane) {
  using S = QsciScintillaBase;
  for (const auto& [marker, color] : {std::pair{kFailedMarker, kFailedBackground},
                                      std::pair{kFilteredMarker, kFilteredBackground}}) {
    pane_.SendScintilla(S::SCI_MARKERDEFINE, static_cast<unsigned long>(marker),
                        static_cast<long>(S::SC_MARK_BACKGROUND));
    pane_.SendScintilla(S::SCI_MARKERSETBACK, static_cast<unsigned long>(marker), color);
  }
  pane_.installEventFilter(this);
  pane_.viewport()->installEventFilter(this);
  connect(&pane_, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
            DocumentModified(position, type, length);
          });
}

TLineOutcomes& TLineMarks::Start(int lineCount) {
  Clear();
  outcomes_.Start(lineCount);
  return outcomes_;
}

void TLineMarks::Show() {
  placed_ = false;
  pane_.viewport()->update();
}

void TLineMarks::Clear() {
  outcomes_.Clear();
  if (shown_) {
    pane_.SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, static_cast<unsigned long>(kFailedMarker));
    pane_.SendScintilla(QsciScintillaBase::SCI_MARKERDELETEALL, static_cast<unsigned long>(kFilteredMarker));
    shown_ = false;
  }
  placed_ = false;
}

QString TLineMarks::TextAt(int line) const {
  const std::string_view text = outcomes_.TextAt(line);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The edits the pane tells of: text inserted, and text about to be removed.
// An insertion replaces the line it starts in by the lines it ends up
// spanning; a removal replaces the lines it spans by the one left.
void TLineMarks::DocumentModified(int position, int type, int length) {
  using S = QsciScintillaBase;
  if (outcomes_.LineCount() == 0) return;
  if (!(type & (S::SC_MOD_INSERTTEXT | S::SC_MOD_BEFOREDELETE))) return;
  const int first = static_cast<int>(pane_.SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
  const int last = static_cast<int>(
      pane_.SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position + length)));
  if (type & S::SC_MOD_INSERTTEXT)
    outcomes_.LinesReplaced(first, 1, last - first + 1);
  else
    outcomes_.LinesReplaced(first, last - first + 1, 1);
  placed_ = false;  // the component's markers moved with the text
}

// The markers of the lines in view, replaced when the view or the marks have
// changed since they were placed.
void TLineMarks::PlaceMarkers() {
  using S = QsciScintillaBase;
  const long first = pane_.SendScintilla(S::SCI_DOCLINEFROMVISIBLE,
                                         static_cast<unsigned long>(pane_.SendScintilla(S::SCI_GETFIRSTVISIBLELINE)));
  const long end = std::min<long>(first + pane_.SendScintilla(S::SCI_LINESONSCREEN) + 1, outcomes_.LineCount());
  if (placed_ && first == placedFirst_ && end == placedEnd_) return;
  if (shown_) {
    if (placed_) {  // no edit since: the markers are where they were put
      for (long line = placedFirst_; line < placedEnd_; ++line)
        for (int marker : {kFailedMarker, kFilteredMarker})
          pane_.SendScintilla(S::SCI_MARKERDELETE, static_cast<unsigned long>(line), static_cast<long>(marker));
    } else {
      pane_.SendScintilla(S::SCI_MARKERDELETEALL, static_cast<unsigned long>(kFailedMarker));
      pane_.SendScintilla(S::SCI_MARKERDELETEALL, static_cast<unsigned long>(kFilteredMarker));
    }
    shown_ = false;
  }
  for (long line = first; line < end; ++line) {
    const int marker = MarkerOf(outcomes_.OutcomeAt(static_cast<int>(line)));
    if (marker < 0) continue;
    pane_.SendScintilla(S::SCI_MARKERADD, static_cast<unsigned long>(line), static_cast<long>(marker));
    shown_ = true;
  }
  placed_ = true;
  placedFirst_ = first;
  placedEnd_ = end;
}

int TLineMarks::LineAtPoint(QPoint point) const {
  using S = QsciScintillaBase;
  const long position = pane_.SendScintilla(S::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(point.x()),
                                            static_cast<long>(point.y()));
  const long line = pane_.SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
  const long top = pane_.SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL,
                                       pane_.SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
  const long height = pane_.SendScintilla(S::SCI_TEXTHEIGHT, static_cast<unsigned long>(line));
  return point.y() >= top && point.y() < top + height ? static_cast<int>(line) : -1;
}

bool TLineMarks::GoToFailed(bool forward) {
  using S = QsciScintillaBase;
  const int caretLine = static_cast<int>(pane_.SendScintilla(
      S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pane_.SendScintilla(S::SCI_GETCURRENTPOS))));
  const int target = forward ? outcomes_.NextFailed(caretLine) : outcomes_.PreviousFailed(caretLine);
  if (target < 0) return false;
  pane_.SendScintilla(S::SCI_GOTOLINE, static_cast<unsigned long>(target));
  ShowTipAtCaret();
  return true;
}

// The tooltip of the cursor's line, just below the cursor.
void TLineMarks::ShowTipAtCaret() {
  using S = QsciScintillaBase;
  const long position = pane_.SendScintilla(S::SCI_GETCURRENTPOS);
  const long line = pane_.SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
  const QPoint caret(static_cast<int>(pane_.SendScintilla(S::SCI_POINTXFROMPOSITION, 0UL, position)),
                     static_cast<int>(pane_.SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, position) +
                                      pane_.SendScintilla(S::SCI_TEXTHEIGHT, static_cast<unsigned long>(line))));
  const QString text = TextAt(static_cast<int>(line));
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(pane_.viewport()->mapToGlobal(caret), text, pane_.viewport());
}

bool TLineMarks::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pane_.viewport()) {
    if (event->type() == QEvent::Paint && outcomes_.LineCount() > 0) PlaceMarkers();
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      const int line = LineAtPoint(help->pos());
      const QString text = line < 0 ? QString() : TextAt(line);
      if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
      } else {
        QToolTip::showText(help->globalPos(), text, pane_.viewport());
      }
      return true;
    }
    return false;
  }
  if (watched == &pane_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() != Qt::Key_F8 || (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)) return false;
    // The cursor moves on the press; the tooltip, which any key hides, shows
    // again once the key is up.
    if (event->type() == QEvent::KeyPress)
      GoToFailed(modifiers == Qt::NoModifier);
    else
      ShowTipAtCaret();
    return true;
  }
  return false;
}

}  // namespace tarvik
