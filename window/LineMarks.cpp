#include "window/LineMarks.h"

#include <Qsci/qsciscintillabase.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace tarvik {

namespace {

// The steps towards each mark's hue, in 255ths.
constexpr int kFailedStep = 79;
constexpr int kFilteredStep = 35;
constexpr double kReadableContrast = 4.5;

double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(QColor c) { return 0.2126 * Linear(c.red()) + 0.7152 * Linear(c.green()) + 0.0722 * Linear(c.blue()); }

// One channel step/255 of the way from from to to, held on the side of the
// base that the composition can reach (not above it when multiplying, not
// below it when screening).
int Stepped(int from, int to, int step, bool darkens) {
  const int value = from + static_cast<int>(std::lround((to - from) * step / 255.0));
  return darkens ? std::min(value, from) : std::max(value, from);
}

QColor SteppedColour(QColor base, QColor hue, int step, bool darkens) {
  return QColor(Stepped(base.red(), hue.red(), step, darkens), Stepped(base.green(), hue.green(), step, darkens),
                Stepped(base.blue(), hue.blue(), step, darkens));
}

// The mark's colour from base towards hue, at the largest step up to step
// that leaves the text readable on it.
QColor MarkColour(QColor base, QColor text, QColor hue, int step, bool darkens) {
  const double wanted = std::min(kReadableContrast, ContrastRatio(base, text));
  for (; step > 0; --step) {
    const QColor mark = SteppedColour(base, hue, step, darkens);
    if (ContrastRatio(mark, text) >= wanted) return mark;
  }
  return base;
}

// The colour that, multiplied into (or screened over) base, gives mark.
int TintChannel(int base, int mark, bool darkens) {
  if (darkens) return base == 0 ? 255 : static_cast<int>(std::lround(mark * 255.0 / base));
  return base == 255 ? 0 : 255 - static_cast<int>(std::lround((255 - mark) * 255.0 / (255 - base)));
}

QColor Tint(QColor base, QColor mark, bool darkens) {
  return QColor(TintChannel(base.red(), mark.red(), darkens), TintChannel(base.green(), mark.green(), darkens),
                TintChannel(base.blue(), mark.blue(), darkens));
}

}  // namespace

double ContrastRatio(QColor a, QColor b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TMarkLook MarkLookOf(const QPalette& palette) {
  const QColor base = palette.color(QPalette::Base);
  const QColor text = palette.color(QPalette::Text);
  const bool darkens = Luminance(text) <= Luminance(base);
  TMarkLook look;
  look.mode = darkens ? QPainter::CompositionMode_Multiply : QPainter::CompositionMode_Screen;
  look.failed = MarkColour(base, text, QColor(255, 0, 0), kFailedStep, darkens);
  look.filtered = MarkColour(base, text, text, kFilteredStep, darkens);
  look.failedTint = Tint(base, look.failed, darkens);
  look.filteredTint = Tint(base, look.filtered, darkens);
  return look;
}

TLineMarks::TLineMarks(QsciScintillaBase& pane, TChoiceNames names)
    : QObject(&pane), pane_(pane), viewport_(pane.viewport()), outcomes_(std::move(names)) {
  pane_.installEventFilter(this);
  viewport_->installEventFilter(this);
  connect(&pane_, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
            DocumentModified(position, type, length);
          });
}

TLineOutcomes& TLineMarks::Start(int lineCount) {
  Clear();
  insertionLine_ = -1;
  outcomes_.Start(lineCount);
  return outcomes_;
}

void TLineMarks::Show() { viewport_->update(); }

void TLineMarks::Clear() {
  insertionLine_ = -1;
  if (outcomes_.LineCount() > 0) viewport_->update();
  outcomes_.Clear();
}

QString TLineMarks::TextAt(int line) const {
  TakeInsertion();
  const std::string_view text = outcomes_.TextAt(line);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The edits the pane tells of: text about to be inserted, and text about to
// be removed. An insertion replaces the line it starts in by the lines it
// ends up spanning; a removal replaces the lines it spans by the one left.
void TLineMarks::DocumentModified(int position, int type, int length) {
  using S = QsciScintillaBase;
  TakeInsertion();
  if (outcomes_.LineCount() == 0) return;
  const int first =
      static_cast<int>(pane_.SendScintilla(S::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
  if (type & S::SC_MOD_BEFOREINSERT) {
    insertionLine_ = first;
    linesBeforeInsertion_ = pane_.SendScintilla(S::SCI_GETLINECOUNT);
  } else if (type & S::SC_MOD_BEFOREDELETE) {
    const unsigned long end = static_cast<unsigned long>(position) + static_cast<unsigned long>(length);
    const int last = static_cast<int>(pane_.SendScintilla(S::SCI_LINEFROMPOSITION, end));
    outcomes_.LinesReplaced(first, last - first + 1, 1);
  }
}

void TLineMarks::TakeInsertion() const {
  if (insertionLine_ < 0) return;
  const long added = pane_.SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) - linesBeforeInsertion_;
  outcomes_.LinesReplaced(insertionLine_, 1, static_cast<int>(added) + 1);
  insertionLine_ = -1;
}

// The marked lines in view, over what the pane has just painted.
void TLineMarks::PaintMarks() {
  using S = QsciScintillaBase;
  QWidget* viewport = viewport_;
  const long first = pane_.SendScintilla(S::SCI_DOCLINEFROMVISIBLE,
                                         static_cast<unsigned long>(pane_.SendScintilla(S::SCI_GETFIRSTVISIBLELINE)));
  const long end = std::min<long>(first + pane_.SendScintilla(S::SCI_LINESONSCREEN) + 2, outcomes_.LineCount());
  const TMarkLook look = MarkLookOf(pane_.palette());
  QPainter painter(viewport);
  painter.setCompositionMode(look.mode);
  for (long line = first; line < end; ++line) {
    const TLineOutcome outcome = outcomes_.OutcomeAt(static_cast<int>(line));
    if (outcome == TLineOutcome::Kept) continue;
    const long top = pane_.SendScintilla(
        S::SCI_POINTYFROMPOSITION, 0UL, pane_.SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    const long height = pane_.SendScintilla(S::SCI_TEXTHEIGHT, static_cast<unsigned long>(line));
    painter.fillRect(QRect(0, static_cast<int>(top), viewport->width(), static_cast<int>(height)),
                     outcome == TLineOutcome::Failed ? look.failedTint : look.filteredTint);
  }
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
  TakeInsertion();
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
    QToolTip::showText(viewport_->mapToGlobal(caret), text, viewport_);
}

// Only the events of a live pane reach the checks below: while the pane is
// taken down, it and its viewport are told of their children going, which
// this filter passes by comparing nothing but pointers and event types.
bool TLineMarks::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint:
    case QEvent::ToolTip:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      break;
    default:
      return false;
  }
  TakeInsertion();
  if (watched == viewport_) {
    // The pane paints first, then the marks go over it.
    if (event->type() == QEvent::Paint && outcomes_.LineCount() > 0 && !painting_) {
      painting_ = true;
      QCoreApplication::sendEvent(viewport_, event);
      painting_ = false;
      PaintMarks();
      return true;
    }
    if (event->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      const int line = LineAtPoint(help->pos());
      const QString text = line < 0 ? QString() : TextAt(line);
      if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
      } else {
        QToolTip::showText(help->globalPos(), text, viewport_);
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
