#include "window/ScreenPaneAccessible.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QScrollBar>

#include "window/QtText.h"
#include "window/ScreenPaneEditor.h"

namespace tarvik {

namespace {

class TScreenPaneAccessible final : public QAccessibleWidget,
                                    public QAccessibleTextInterface,
                                    public QAccessibleEditableTextInterface {
 public:
  explicit TScreenPaneAccessible(TScreenPaneEditor* editor) : QAccessibleWidget(editor, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.selectableText = true;
    s.multiLine = true;
    if (Pane()->SendScintilla(QsciScintillaBase::SCI_GETREADONLY))
      s.readOnly = true;
    else
      s.editable = true;
    return s;
  }

  // Text.
  void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    if (selectionIndex != 0 || selectionCount() == 0) return;
    *startOffset = Offset(Pane()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART));
    *endOffset = Offset(Pane()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND));
  }
  int selectionCount() const override {
    return Pane()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEMPTY) ? 0 : 1;
  }
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  void removeSelection(int selectionIndex) override {
    if (selectionIndex != 0) return;
    Pane()->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION,
                          static_cast<unsigned long>(Pane()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
  }
  void setSelection(int selectionIndex, int startOffset, int endOffset) override {
    if (selectionIndex != 0) return;
    const long anchor = Position(startOffset);
    Pane()->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(anchor), Position(endOffset));
  }
  int cursorPosition() const override { return Offset(Pane()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)); }
  void setCursorPosition(int position) override {
    Pane()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(Position(position)));
  }
  QString text(int startOffset, int endOffset) const override {
    if (startOffset < 0 || endOffset < startOffset) return QString();
    return Text(Position(startOffset), Position(endOffset));
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                           int* endOffset) const override {
    *startOffset = *endOffset = -1;
    long start, end;
    if (!Boundaries(ValidPosition(offset), type, start, end) || start == 0) return QString();
    if (!Boundaries(start - 1, type, start, end)) return QString();
    return Fragment(start, end, startOffset, endOffset);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                          int* endOffset) const override {
    *startOffset = *endOffset = -1;
    long start, end;
    if (!Boundaries(ValidPosition(offset), type, start, end) || end >= Length()) return QString();
    if (!Boundaries(end, type, start, end)) return QString();
    return Fragment(start, end, startOffset, endOffset);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                       int* endOffset) const override {
    *startOffset = *endOffset = -1;
    long start, end;
    if (!Boundaries(ValidPosition(offset), type, start, end)) return QString();
    return Fragment(start, end, startOffset, endOffset);
  }
  int characterCount() const override { return Offset(Length()); }
  QRect characterRect(int offset) const override {
    const long position = Position(offset);
    const long next = Pane()->SendScintilla(QsciScintillaBase::SCI_POSITIONAFTER, static_cast<unsigned long>(position));
    const int x = static_cast<int>(Pane()->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position));
    const int y = static_cast<int>(Pane()->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position));
    const QFontMetrics metrics(Pane()->font());
    QRect rect(x, y, metrics.horizontalAdvance(Text(position, next)), metrics.height());
    rect.moveTo(Pane()->viewport()->mapToGlobal(rect.topLeft()));
    return rect;
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint p = Pane()->viewport()->mapFromGlobal(point);
    const long position = Pane()->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINTCLOSE,
                                                static_cast<unsigned long>(p.x()), static_cast<long>(p.y()));
    return position < 0 ? -1 : Offset(position);
  }
  void scrollToSubstring(int startIndex, int endIndex) override {
    Pane()->SendScintilla(QsciScintillaBase::SCI_SCROLLRANGE, static_cast<unsigned long>(Position(endIndex)),
                          Position(startIndex));
  }
  // One look for the whole text: the pane's font and colours.
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = -1;
    if (offset < 0 || offset > characterCount()) return QString();
    *startOffset = 0;
    *endOffset = characterCount();
    const QFont f = Pane()->font();
    const QColor text = Pane()->palette().color(QPalette::Text);
    return QStringLiteral(
               "background-color:rgb(255,255,255);color:rgb(%1,%2,%3);font-family:\"%4\";"
               "font-size:%5pt;font-style:normal;font-weight:normal;")
        .arg(text.red())
        .arg(text.green())
        .arg(text.blue())
        .arg(f.family())
        .arg(f.pointSize());
  }

  // Editable text: what is inserted follows the pane's rules as typed text does.
  void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    const QByteArray utf8 = text.toUtf8();
    const std::string accepted =
        AcceptedDocumentText(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    setSelection(0, startOffset, endOffset);
    Pane()->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, accepted.c_str());
  }

 private:
  TScreenPaneEditor* Pane() const { return static_cast<TScreenPaneEditor*>(widget()); }
  long Length() const { return Pane()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH); }
  int Offset(long position) const { return static_cast<int>(Pane()->CharacterOffset(position)); }
  long Position(int offset) const { return Pane()->DocumentPosition(offset < 0 ? 0 : offset); }
  // The position of a character offset, -1 for one outside the text.
  long ValidPosition(int offset) const {
    const int count = characterCount();
    if (offset == -1) offset = count;
    if (count == 0 || offset < 0 || offset > count) return -1;
    return Position(offset);
  }
  QString Text(long start, long end) const {
    const std::string_view bytes = Pane()->DocumentRange(start, end - start);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  QString Fragment(long start, long end, int* startOffset, int* endOffset) const {
    *startOffset = Offset(start);
    *endOffset = Offset(end);
    return Text(start, end);
  }

  // The stretch of a boundary type around a position: a character; a word
  // (the one before when the position is in none); a line with its break;
  // the whole text. Sentences and paragraphs have none.
  bool Boundaries(long position, QAccessible::TextBoundaryType type, long& start, long& end) const {
    if (position < 0) return false;
    TScreenPaneEditor* pane = Pane();
    const auto send = [pane](unsigned int message, long w, long l) {
      return pane->SendScintilla(message, static_cast<unsigned long>(w), l);
    };
    switch (type) {
      case QAccessible::CharBoundary:
        start = position;
        end = send(QsciScintillaBase::SCI_POSITIONAFTER, position, 0);
        return true;
      case QAccessible::WordBoundary:
        start = send(QsciScintillaBase::SCI_WORDSTARTPOSITION, position, 1);
        end = send(QsciScintillaBase::SCI_WORDENDPOSITION, position, 1);
        if (start != end) return true;
        end = send(QsciScintillaBase::SCI_WORDSTARTPOSITION, position, 0);
        if (end == 0) return false;
        start = send(QsciScintillaBase::SCI_WORDSTARTPOSITION, end, 1);
        return true;
      case QAccessible::LineBoundary: {
        const long line = send(QsciScintillaBase::SCI_LINEFROMPOSITION, position, 0);
        start = send(QsciScintillaBase::SCI_POSITIONFROMLINE, line, 0);
        end = send(QsciScintillaBase::SCI_POSITIONFROMLINE, line + 1, 0);
        if (end < 0) end = Length();
        return start != end;
      }
      case QAccessible::NoBoundary:
        start = 0;
        end = Length();
        return true;
      default:
        return false;
    }
  }
};

QAccessibleInterface* ScreenPaneAccessible(const QString& className, QObject* object) {
  if (className == QLatin1String(TScreenPaneEditor::staticMetaObject.className()) && object && object->isWidgetType())
    return new TScreenPaneAccessible(static_cast<TScreenPaneEditor*>(object));
  return nullptr;
}

}  // namespace

void InstallScreenPaneAccessible() {
  static const bool installed = [] {
    QAccessible::installFactory(ScreenPaneAccessible);
    return true;
  }();
  (void)installed;
}

}  // namespace tarvik
