// The on-screen pane against the in-memory pane: the same operations must give
// the same lines, text and length, whatever the text; and what the user types,
// pastes or drops is held as it is shown.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>
#include <string>
#include <vector>

#include "panes/MemoryPane.h"
#include "platform/Exceptions.h"
#include "platform/Windows1252.h"
#include "window/QtText.h"
#include "window/ScreenPane.h"

// Drives a TScreenPane through its text calls, key events, clipboard, drops and accessibility
// interface, and checks the text it holds, the UTF-8 document beneath and the length the editor
// reports. The model test runs one list of operations on a TScreenPane and a TMemoryPane side by
// side and compares them after each step; the other tests state the expected result themselves.
// Pane text is Windows-1252, one byte a character, so component positions and pane offsets part
// ways once a high byte comes before them. TPaneCapacity is made a metatype here so that it can be
// a column of a data table.
Q_DECLARE_METATYPE(tarvik::TPaneCapacity)

namespace tarvik {

namespace {

// The size is passed along, so NUL bytes inside the array survive; building the string from the
// pointer alone would stop at the first one.
std::string Bytes(const QByteArray& b) { return std::string(b.constData(), static_cast<std::size_t>(b.size())); }

// Packs an operation into one array: byte 0 is the kind, the rest its text, which the model test
// takes apart again with at(0) and mid(1). A bare literal ends at its first NUL here, so rows that
// need a NUL pass a std::string built with an explicit length.
QByteArray Op(char kind, std::string_view text = {}) {
  return QByteArray(1, kind) + QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Every byte but NUL, CR and LF, then a CR LF and the same bytes backwards.
std::string AllBytes() {
  // Holds 253 bytes when the loop is done: 1 to 255 without CR and LF. The "every byte" row relies
  // on that count when it takes substr(0, 253) to get the first line without its break.
  std::string forward;
  for (int b = 1; b < 256; ++b)
    if (b != '\r' && b != '\n') forward += static_cast<char>(b);
  return forward + "\r\n" + std::string(forward.rbegin(), forward.rend());
}

// What the document holds, as UTF-8.
std::string DocumentBytes(const TScreenPane& pane) {
  const long length = pane.Editor()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  // One byte more than the text, because SCI_GETTEXT ends what it copies with a NUL; the resize
  // below drops that byte again.
  std::string out(static_cast<std::size_t>(length) + 1, '\0');
  pane.Editor()->SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                               static_cast<void*>(out.data()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// Counts bytes of the UTF-8 document, not pane characters: behind "\x80" the caret is at 3,
// although the pane holds one character.
long CaretPosition(const TScreenPane& pane) {
  return pane.Editor()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
}

// A failing check returns from this helper only, so a caller that must stop has to ask
// QTest::currentTestFailed(). The step number goes into the messages to tell which operation of a
// row parted the panes.
void ExpectSameModel(const TTextPane& screen, const TTextPane& memory, int step) {
  QVERIFY2(screen.PaneText() == memory.PaneText(), qPrintable(QStringLiteral("PaneText after op %1").arg(step)));
  // Compared before the loop, so that LineAt below is asked only for lines both panes have.
  QCOMPARE(screen.LineCount(), memory.LineCount());
  for (int i = 0; i < memory.LineCount(); ++i)
    QVERIFY2(screen.LineAt(i) == memory.LineAt(i), qPrintable(QStringLiteral("line %1 after op %2").arg(i).arg(step)));
}

// Replaces the clipboard's content and then pastes by key, so the text takes the same way into the
// editor as a user's Ctrl+V.
void Paste(TScreenPane& pane, const QString& text) {
  QApplication::clipboard()->setText(text);
  QTest::keyClick(pane.Editor(), Qt::Key_V, Qt::ControlModifier);
}

}  // namespace

class ScreenPaneTest : public QObject {
  Q_OBJECT

 private slots:
  void SameModelAsMemoryPane_data();
  void SameModelAsMemoryPane();
  void AppendsInsideUpdateAreOneEdit();
  void EqualTextLeavesTheDocumentUntouched();
  void RefusesATextBeyondItsCapacity_data();
  void RefusesATextBeyondItsCapacity();
  void TypedTextIsHeldAsShown_data();
  void TypedTextIsHeldAsShown();
  void PastedTextIsHeldAsShown_data();
  void PastedTextIsHeldAsShown();
  void DroppedTextIsHeldAsShown();
  void TextFromAssistiveToolsIsHeldAsShown();
  void HighBytesShowAsTheirCharacters();
  void UndoKeepsTypingButNotReplacedText();
  void CaretFollowsAppendedLines();
  void BothScrollBarsShow();
  void ContextMenuOffersTheEditCommands();
  void EditsKeepTheLengthThroughUndoAndRedo();
  void AssistiveToolsReadCharacters_data();
  void AssistiveToolsReadCharacters();
  void AssistiveToolsEditAsTyped();
};

// Ops: 'S' SetPaneText, 'A' AppendLine, 'B' BeginUpdate, 'E' EndUpdate; 'P'
// AppendLine of a plain line (no NUL, CR or LF, appended as it is). Both
// panes get the same capacity; a refused SetPaneText must be refused by both.
// Outside an update, the document shows what the pane holds, and its length
// in pane characters is the text's.
void ScreenPaneTest::SameModelAsMemoryPane_data() {
  QTest::addColumn<QByteArrayList>("ops");
  QTest::addColumn<TPaneCapacity>("capacity");
  const TPaneCapacity wide{1 << 20, 1 << 20};
  const std::string nul("ab\r\ncd\0ef\r\n", 11);
  const std::string longLine = std::string(4096, 'a') + std::string(904, 'b');
  // No operation at all: the row is checked by the comparison of the two new panes that precedes
  // the loop.
  QTest::newRow("empty") << QByteArrayList{} << wide;
  QTest::newRow("no break") << QByteArrayList{Op('S', "x")} << wide;
  QTest::newRow("final break") << QByteArrayList{Op('S', "x\r\n")} << wide;
  QTest::newRow("two final breaks") << QByteArrayList{Op('S', "x\r\n\r\n")} << wide;
  QTest::newRow("break only") << QByteArrayList{Op('S', "\r\n")} << wide;
  QTest::newRow("mixed breaks") << QByteArrayList{Op('S', "a\nb\rc\r\nd")} << wide;
  QTest::newRow("LF CR") << QByteArrayList{Op('S', "\n\r")} << wide;
  QTest::newRow("CR CR LF") << QByteArrayList{Op('S', "\r\r\n")} << wide;
  QTest::newRow("CR at end") << QByteArrayList{Op('S', "a\r")} << wide;
  QTest::newRow("NUL cuts") << QByteArrayList{Op('S', nul)} << wide;
  QTest::newRow("CR before NUL") << QByteArrayList{Op('S', std::string("a\r\0\nb", 5))} << wide;
  QTest::newRow("every byte") << QByteArrayList{Op('S', AllBytes()), Op('A', AllBytes().substr(0, 253))} << wide;
  // The literal is split because a hex escape takes in every hex digit that follows: "\xFEA" would
  // be read as one escape. The length 6 keeps both NULs in the text.
  QTest::newRow("UTF-16 BOM") << QByteArrayList{Op('S', std::string("\xFF\xFE"
                                                                    "A\0B\0",
                                                                    6))}
                              << wide;
  QTest::newRow("long line") << QByteArrayList{Op('S', longLine + "\r\nshort"), Op('A', longLine)} << wide;
  // The first high byte is character 4096 and takes three bytes in the document, so its UTF-8 form
  // covers bytes 4096 to 4098. The pane counts 4105 characters where the document has 4125 bytes.
  QTest::newRow("long high line") << QByteArrayList{Op('S', std::string(4095, 'a') + std::string(10, '\x80'))} << wide;
  // Text goes into and out of the document in parts of 1 MiB: a CR LF and a
  // character's UTF-8 form lie across their borders.
  const std::string part(std::size_t{1} << 20, 'a');
  QTest::newRow("break across parts") << QByteArrayList{Op('S', part.substr(1) + "\r\n\xE4" + part)} << wide;
  QTest::newRow("character across parts")
      << QByteArrayList{Op('S', part.substr(2) + "\x80\x80\x80" + part), Op('A', part.substr(1) + "\r\n\xFF")} << wide;
  // A text with lone breaks is normalised part by part as it goes in: a part
  // ends after a lone CR, never between the CR and LF of a CR LF.
  const TPaneCapacity wider{4 << 20, 4 << 20};
  // After 1048575 letters the lone CR is the last byte of the first MiB and the CR LF opens the
  // next. Normalised, the text has 1048582 characters, more than wide allows, hence the larger
  // capacity.
  QTest::newRow("lone CR before CR LF across parts")
      << QByteArrayList{Op('S', part.substr(1) + "\r\r\n\xE4\n")} << wider;
  // Here the CR is the last byte of the first MiB and its LF the first of the next, so a cut at
  // exactly 1 MiB would split the pair and make two breaks of one.
  QTest::newRow("CR LF then lone LF across parts")
      << QByteArrayList{Op('S', part.substr(1) + "\r\n\nb\r" + part)} << wider;
  // The LF closes the first MiB and a whole CR LF follows it, so the two must stay two breaks. The
  // lone CR at the very end has nothing after it to be paired with.
  QTest::newRow("LF CR across parts, plain text")
      << QByteArrayList{Op('S', part.substr(1) + "\n\r\n" + part + "\r")} << wider;
  QTest::newRow("append to empty") << QByteArrayList{Op('A', "a"), Op('A', "b")} << wide;
  QTest::newRow("append after text") << QByteArrayList{Op('S', "x"), Op('A', "a"), Op('A', "b")} << wide;
  QTest::newRow("append empty lines") << QByteArrayList{Op('S', "x"), Op('A', ""), Op('A', ""), Op('A', "y")} << wide;
  QTest::newRow("append empty to empty") << QByteArrayList{Op('A', ""), Op('A', "")} << wide;
  QTest::newRow("append after break") << QByteArrayList{Op('S', "x\r\n\r\n"), Op('A', "a")} << wide;
  QTest::newRow("append NUL") << QByteArrayList{Op('S', "x"), Op('A', std::string("y\0z", 3))} << wide;
  QTest::newRow("append lone breaks") << QByteArrayList{Op('A', "a\rb\nc"), Op('A', "\n"), Op('A', "d\r")} << wide;
  QTest::newRow("append lone breaks after text")
      << QByteArrayList{Op('S', "x"), Op('A', "\ra"), Op('B'), Op('A', "b\n"), Op('A', "c"), Op('E')} << wide;
  QTest::newRow("append high bytes") << QByteArrayList{Op('A', "\x80\x9F\xFF"), Op('B'), Op('A', "\x81\x8D"), Op('E')}
                                     << wide;
  QTest::newRow("update on empty") << QByteArrayList{Op('B'), Op('A', "a"), Op('A', ""), Op('A', "b"), Op('E')} << wide;
  QTest::newRow("update after text") << QByteArrayList{Op('S', "x"), Op('B'), Op('A', "a"),
                                                       Op('A', "b"), Op('E'), Op('A', "c")}
                                     << wide;
  QTest::newRow("update of empty lines") << QByteArrayList{Op('S', "x"), Op('B'),     Op('A', ""),
                                                           Op('A', ""),  Op('A', ""), Op('E')}
                                         << wide;
  QTest::newRow("update after break") << QByteArrayList{Op('S', "x\r\n"), Op('B'), Op('A', ""), Op('A', "y"), Op('E')}
                                      << wide;
  // The inner EndUpdate leaves the outer update open. The depth in the test runs 1, 1, 2, 2, 1, 1,
  // 0, so the document is compared only after the last operation, while the panes are compared
  // after each.
  QTest::newRow("nested update") << QByteArrayList{Op('B'), Op('A', "a"), Op('B'), Op('A', "b"),
                                                   Op('E'), Op('A', "c"), Op('E')}
                                 << wide;
  QTest::newRow("long lines in update") << QByteArrayList{Op('S', "x"), Op('B'), Op('A', longLine), Op('A', longLine),
                                                          Op('E')}
                                        << wide;
  QTest::newRow("set inside update") << QByteArrayList{Op('B'), Op('A', "a"), Op('S', "q\nr"), Op('A', "b"), Op('E')}
                                     << wide;
  QTest::newRow("set equal after appends") << QByteArrayList{Op('A', "a"), Op('A', "b"), Op('S', "a\r\nb\r\n")} << wide;
  // Capacity: 10 characters, lines of at most 4.
  const TPaneCapacity small{10, 4};
  // "abcd", a break and "efgh" make 4 + 2 + 4 = 10 and fill the pane exactly. Nothing is left for
  // "ef", nor for the break an empty line would need, and both panes must end up with the same
  // text.
  QTest::newRow("append up to the capacity")
      << QByteArrayList{Op('A', "abcd"), Op('A', "efgh"), Op('A', "ef"), Op('A', "")} << small;
  QTest::newRow("append past the capacity in update")
      << QByteArrayList{Op('B'), Op('A', "abcd"), Op('A', "efgh"), Op('A', "ef"), Op('E')} << small;
  QTest::newRow("append a line past its capacity") << QByteArrayList{Op('A', "abcde"), Op('A', "ab\ncd")} << small;
  QTest::newRow("set past the capacity") << QByteArrayList{Op('S', "1234\r\n5678"), Op('S', "1234\n5678")} << small;
  // The second text has 3 + 2 + 5 = 10 characters and so keeps within the total; its line of 5 is
  // what exceeds the limit of 4.
  QTest::newRow("set a line past its capacity") << QByteArrayList{Op('S', "ab"), Op('S', "abc\r\nabcde")} << small;
  QTest::newRow("plain lines") << QByteArrayList{Op('P', "a"), Op('S', "x"), Op('P', "b"), Op('P', ""), Op('P', "c")}
                               << wide;
  QTest::newRow("plain lines in update") << QByteArrayList{Op('S', "x"), Op('B'),      Op('P', "a"), Op('A', "b\nc"),
                                                           Op('P', ""),  Op('P', "d"), Op('E')}
                                         << wide;
  QTest::newRow("plain lines past the capacity")
      << QByteArrayList{Op('P', "abcd"), Op('P', "abcde"), Op('B'), Op('P', "efgh"), Op('P', "ef"), Op('E')} << small;
  // The text is 15 bytes long, but up to its NUL it is 4 + 2 + 4 = 10, just the capacity.
  // Measuring before the cut would refuse it.
  QTest::newRow("set within the capacity once cut")
      << QByteArrayList{Op('S', std::string("1234\r\n5678\0tail", 15))} << small;
}

void ScreenPaneTest::SameModelAsMemoryPane() {
  QFETCH(QByteArrayList, ops);
  QFETCH(TPaneCapacity, capacity);
  TScreenPane screen(nullptr, capacity);
  TMemoryPane memory(capacity);
  // Step -1 stands for the state before any operation: two new panes have to agree already.
  ExpectSameModel(screen, memory, -1);
  int step = 0;
  // Number of updates open. While it is above 0 the document may lag behind the pane's text, so
  // the document checks at the end of the loop wait until it is back at 0.
  int depth = 0;
  for (const QByteArray& op : ops) {
    depth += op.at(0) == 'B' ? 1 : op.at(0) == 'E' ? -1 : 0;
    const std::string text = Bytes(op.mid(1));
    // Each pane runs the operation in its own try block, so a refusal by the first doesn't keep
    // the second from getting it. A count of 1 therefore means that the panes disagree.
    int refused = 0;
    for (TTextPane* pane : {static_cast<TTextPane*>(&screen), static_cast<TTextPane*>(&memory)}) {
      try {
        switch (op.at(0)) {
          case 'S':
            pane->SetPaneText(text);
            break;
          case 'A':
          case 'P':
            pane->AppendLine(text);
            break;
          case 'B':
            pane->BeginUpdate();
            break;
          case 'E':
            pane->EndUpdate();
            break;
        }
      } catch (const EInvalidOperation&) {
        ++refused;
      }
    }
    QVERIFY2(refused == 0 || refused == 2, qPrintable(QStringLiteral("only one pane refused op %1").arg(step)));
    ExpectSameModel(screen, memory, step++);
    // The checks in ExpectSameModel leave only that helper when they fail; without this return the
    // loop would go on with panes that already differ and report every later step as well.
    if (QTest::currentTestFailed()) return;
    if (depth == 0) {
      // The document is compared as bytes with the pane's text converted to UTF-8, which catches a
      // document that differs from a model that is itself right. The length is then held against
      // the in-memory pane's text, so it doesn't depend on the screen pane's own copy.
      QCOMPARE(DocumentBytes(screen), Windows1252ToUtf8(screen.PaneText()));
      QCOMPARE(screen.Editor()->TextLength(), static_cast<std::int64_t>(memory.PaneText().size()));
    }
  }
}

void ScreenPaneTest::AppendsInsideUpdateAreOneEdit() {
  TScreenPane pane;
  pane.SetPaneText("x");
  {
    // The update lasts as long as this object, so the closing brace is what brings the lines into
    // the document.
    TPaneUpdate update(pane);
    for (int i = 0; i < 1000; ++i) pane.AppendLine("line " + std::to_string(i));
    QCOMPARE(pane.Editor()->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT), 1L);
    QVERIFY(!pane.Editor()->updatesEnabled());
    QCOMPARE(pane.LineCount(), 1001);
    QCOMPARE(pane.LineAt(1000), std::string("line 999"));
  }
  QCOMPARE(pane.Editor()->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT), 1001L);
  QVERIFY(pane.Editor()->updatesEnabled());
  QCOMPARE(pane.Editor()->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT), 1001L);
  QCOMPARE(pane.LineAt(1000), std::string("line 999"));
  QCOMPARE(pane.Editor()->TextLength(), static_cast<std::int64_t>(pane.PaneText().size()));
}

void ScreenPaneTest::EqualTextLeavesTheDocumentUntouched() {
  TScreenPane pane;
  pane.SetPaneText("a\r\nb");
  // Any place other than 0 serves as a mark here, since a replaced text puts the caret at 0.
  pane.Editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 2UL);
  pane.SetPaneText("a\nb");  // equal once normalised: the caret stays
  QCOMPARE(CaretPosition(pane), 2L);
  pane.SetPaneText("a\r\nc");  // a new text: the caret goes to its start
  QCOMPARE(CaretPosition(pane), 0L);
}

void ScreenPaneTest::RefusesATextBeyondItsCapacity_data() {
  QTest::addColumn<QByteArray>("text");
  // Nine bytes as passed, which is the capacity, so a check made before the lone LF becomes CR LF
  // would let it through.
  QTest::addRow("too long") << QByteArray("1234\n5678");  // ten characters once normalised
  // Exactly 9 characters, 2 + 2 + 5, so the total is within bounds and the line of 5 alone is the
  // ground for refusal.
  QTest::addRow("a line too long") << QByteArray("12\r\n12345");
  QTest::addRow("a line too long after a lone break") << QByteArray("1\n12345");
}

void ScreenPaneTest::RefusesATextBeyondItsCapacity() {
  QFETCH(QByteArray, text);
  TScreenPane pane(nullptr, {9, 4});
  // Fills the pane to its limit of 9 with a line of 4, which shows that both limits are inclusive.
  // It is also the text that has to be there unchanged after the refusal.
  pane.SetPaneText("1234\r\n567");
  try {
    pane.SetPaneText(Bytes(text));
    QFAIL("accepted");
  } catch (const EInvalidOperation& e) {
    // The message is in Windows-1252 too, with one byte for each umlaut. The literal is split
    // after \xFC because the b that follows is a hex digit.
    QCOMPARE(e.Message(), std::string("Text \xFC"
                                      "berschreitet Memo-Kapazit\xE4t"));
  }
  QCOMPARE(pane.PaneText(), std::string("1234\r\n567"));
}

// Typed as a user types, each character through its own key event.
void ScreenPaneTest::TypedTextIsHeldAsShown_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QByteArray>("held");
  QTest::newRow("letters and Enter") << QStringLiteral("ab\rc") << QByteArray("ab\r\nc");
  QTest::newRow("Windows-1252 signs") << QStringLiteral("\u20AC\u201E\u2026\u0160\u00E4\u00FF")
                                      << QByteArray("\x80\x84\x85\x8A\xE4\xFF");
  // Each character without a byte becomes one question mark. That holds for U+0101 as well, which
  // isn't replaced by the similar letter a.
  QTest::newRow("no Windows-1252 byte") << QStringLiteral("a\u65E5\u0101b") << QByteArray("a??b");
}

void ScreenPaneTest::TypedTextIsHeldAsShown() {
  QFETCH(QString, typed);
  QFETCH(QByteArray, held);
  TScreenPane pane;
  pane.Editor()->show();
  for (QChar c : typed) {
    // Enter goes in as a real key, as the editor acts on the key to break the line. The other
    // characters are sent with key code 0, so the event's text is all the editor has to go by.
    if (c == QLatin1Char('\r'))
      QTest::keyClick(pane.Editor(), Qt::Key_Return);
    else
      QTest::sendKeyEvent(QTest::Click, pane.Editor(), Qt::Key(0), QString(c), Qt::NoModifier);
  }
  QCOMPARE(pane.PaneText(), Bytes(held));
  QCOMPARE(DocumentBytes(pane), Windows1252ToUtf8(Bytes(held)));
  QCOMPARE(pane.Editor()->TextLength(), static_cast<std::int64_t>(held.size()));
}

void ScreenPaneTest::PastedTextIsHeldAsShown_data() {
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QByteArray>("held");
  QTest::newRow("lone breaks") << QStringLiteral("\nx\ry\r\nz") << QByteArray("ab\r\nx\r\ny\r\nzcd");
  QTest::newRow("Windows-1252 signs") << QStringLiteral("\u20AC\u201A\u0081")
                                      << QByteArray(
                                             "ab\x80\x82\x81"
                                             "cd");
  // The second character is a surrogate pair, two UTF-16 units, yet it yields one question mark:
  // the conversion counts whole characters, not units.
  QTest::newRow("no Windows-1252 byte") << QStringLiteral("\u65E5\U0001F600") << QByteArray("ab??cd");
  QTest::newRow("NUL ends it") << QString::fromUtf8("p\0q\nr", 5) << QByteArray("abpcd");
  // With the NUL in front nothing is left to insert, and the text around the caret must stay
  // whole.
  QTest::newRow("NUL first") << QString::fromUtf8("\0q", 2) << QByteArray("abcd");
}

// Pasted with Ctrl+V between "ab" and "cd".
void ScreenPaneTest::PastedTextIsHeldAsShown() {
  QFETCH(QString, pasted);
  QFETCH(QByteArray, held);
  TScreenPane pane;
  pane.Editor()->show();
  pane.SetPaneText("abcd");
  pane.Editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 2UL);
  Paste(pane, pasted);
  QCOMPARE(pane.PaneText(), Bytes(held));
  QCOMPARE(DocumentBytes(pane), Windows1252ToUtf8(Bytes(held)));
  QCOMPARE(pane.Editor()->TextLength(), static_cast<std::int64_t>(held.size()));
}

void ScreenPaneTest::DroppedTextIsHeldAsShown() {
  TScreenPane pane;
  pane.Editor()->show();
  QVERIFY(QTest::qWaitForWindowExposed(pane.Editor()));
  QMimeData data;
  // The 11 bytes count the NUL. In what arrives, the euro sign becomes \x80, the next character
  // has no byte and becomes "?", the LF becomes CR LF, and the NUL cuts off the "f".
  data.setText(QString::fromUtf8("d\xE2\x82\xAC\xE6\x97\xA5\ne\0f", 11));
  const QPoint at(5, 5);
  // Both events go to the viewport, where a scroll area receives its mouse and drag events. The
  // enter event comes first, as in a real drag. The pane is empty, so the drop point has no
  // bearing on the result.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(pane.Editor()->viewport(), &enter);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(pane.Editor()->viewport(), &drop);
  QCOMPARE(pane.PaneText(), std::string("d\x80?\r\ne"));
  QCOMPARE(DocumentBytes(pane), std::string("d\xE2\x82\xAC?\r\ne"));
}

// An assistive tool edits the pane through its accessibility interface, past
// the key and clipboard paths: its text is held as shown all the same, the
// line breaks as CR LF.
void ScreenPaneTest::TextFromAssistiveToolsIsHeldAsShown() {
  TScreenPane pane;
  pane.SetPaneText("x\r\ny");
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(pane.Editor());
  QVERIFY(accessible && accessible->editableTextInterface());
  QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
  // Offset 1 lies behind "x". The inserted CR at the end becomes a CR LF of its own in front of
  // the one already there, which leaves an empty line: "xa", the line with the signs, "", "y",
  // four in all.
  editable->insertText(1, QString::fromUtf8("a\nb\xE2\x82\xAC\xCE\xA9\r"));
  // Retries while events are processed, so the test also holds if the text is put right only after
  // insertText has returned.
  QTRY_COMPARE(pane.PaneText(), std::string("xa\r\nb\x80?\r\n\r\ny"));
  QCOMPARE(pane.LineCount(), 4);
  editable->replaceText(0, accessible->textInterface()->characterCount(), QStringLiteral("p\nq"));
  QTRY_COMPARE(pane.PaneText(), std::string("p\r\nq"));
  QCOMPARE(DocumentBytes(pane), std::string("p\r\nq"));
}

void ScreenPaneTest::HighBytesShowAsTheirCharacters() {
  TScreenPane pane;
  pane.SetPaneText("\x80\x84\x85\x81\xB0");
  // Three characters of 3 bytes and two of 2 bytes: 13 bytes in the document for the 5 the pane
  // counts. \x81, which has no printable sign, goes to U+0081 and isn't lost.
  QCOMPARE(DocumentBytes(pane), std::string("\xE2\x82\xAC\xE2\x80\x9E\xE2\x80\xA6\xC2\x81\xC2\xB0"));
  QCOMPARE(pane.Editor()->TextLength(), 5);
}

void ScreenPaneTest::UndoKeepsTypingButNotReplacedText() {
  TScreenPane pane;
  pane.Editor()->show();
  QTest::keyClicks(pane.Editor(), "ab");
  // One undo takes back both letters, as typing in a row forms a single step.
  QTest::keyClick(pane.Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(pane.PaneText(), std::string());
  QTest::keyClick(pane.Editor(), Qt::Key_Y, Qt::ControlModifier);
  QCOMPARE(pane.PaneText(), std::string("ab"));

  pane.SetPaneText("new");
  // There must be nothing to undo now: if replacing the text stayed in the history, this would
  // bring back "ab".
  QTest::keyClick(pane.Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(pane.PaneText(), std::string("new"));

  // SetPaneText has left the caret at the start, so without this the "x" would land in front of
  // "new".
  QTest::keyClick(pane.Editor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(pane.Editor(), "x");
  pane.AppendLine("line");  // an appended run empties the history as well
  QTest::keyClick(pane.Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(pane.PaneText(), std::string("newx\r\nline"));
  QCOMPARE(pane.Editor()->TextLength(), 10);

  pane.SetPaneText("");  // an empty text, as an empty file's Read gives it
  QTest::keyClicks(pane.Editor(), "y");
  // Takes back the "y" and no more. If setting the empty text had kept the history, the text from
  // before could reappear.
  QTest::keyClick(pane.Editor(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(pane.PaneText(), std::string());
}

void ScreenPaneTest::CaretFollowsAppendedLines() {
  TScreenPane pane;
  pane.SetPaneText("x");
  QCOMPARE(CaretPosition(pane), 0L);
  pane.AppendLine(
      "\xE4"
      "bc");
  // The end is measured in document bytes: "x", CR LF, a two-byte character and "bc" make 7, while
  // the pane counts 6 characters.
  QCOMPARE(CaretPosition(pane), pane.Editor()->DocumentLength());
}

void ScreenPaneTest::BothScrollBarsShow() {
  TScreenPane pane;
  pane.Editor()->resize(200, 100);
  pane.Editor()->show();
  QVERIFY(QTest::qWaitForWindowExposed(pane.Editor()));
  // Checked first with no text at all, then with a line far wider than the 200 pixels, so the bars
  // must not depend on whether there is anything to scroll.
  QVERIFY(pane.Editor()->horizontalScrollBar()->isVisible());
  QVERIFY(pane.Editor()->verticalScrollBar()->isVisible());
  pane.SetPaneText(std::string(1000, 'x') + "\r\n" + std::string(20, 'y'));
  QApplication::processEvents();
  QVERIFY(pane.Editor()->horizontalScrollBar()->isVisible());
  QVERIFY(pane.Editor()->verticalScrollBar()->isVisible());
}

void ScreenPaneTest::ContextMenuOffersTheEditCommands() {
  TScreenPane pane;
  pane.Editor()->show();
  QVERIFY(QTest::qWaitForWindowExposed(pane.Editor()));
  QTest::keyClicks(pane.Editor(), "abc");
  QTest::keyClick(pane.Editor(), Qt::Key_Left, Qt::ShiftModifier);
  QStringList seen;
  // Has to be set before the event is sent: the menu runs its own event loop, and sendEvent
  // returns only when the menu is closed. The timer fires inside that loop, reads the entries,
  // triggers Cut and closes the menu.
  QTimer::singleShot(0, [&seen] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // With no menu open the list stays empty and the comparison below fails, so a missing menu
    // shows up as a test failure.
    if (!menu) return;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) seen << a->text().remove(QLatin1Char('&')) + (a->isEnabled() ? "" : " (off)");
    for (QAction* a : menu->actions())
      if (a->text() == QLatin1String("Cu&t")) a->trigger();
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), pane.Editor()->viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(pane.Editor()->viewport(), &event);
  // Undo is on because of the typed letters, Redo is off because nothing was undone, and Cut, Copy
  // and Delete are on thanks to the selected "c".
  QCOMPARE(seen, (QStringList{"Undo", "Redo (off)", "Cut", "Copy", "Paste", "Delete", "Select All"}));
  QCOMPARE(pane.PaneText(), std::string("ab"));
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("c"));
}

// Typed, deleted, undone and redone, with characters of one to three bytes in
// the document: the length follows every step.
void ScreenPaneTest::EditsKeepTheLengthThroughUndoAndRedo() {
  TScreenPane pane;
  pane.Editor()->show();
  pane.SetPaneText("x\xE4y");
  // Position 1 is between "x" and the \xE4, so the three typed characters, of 3, 2 and 1 bytes, go
  // in front of a two-byte one.
  pane.Editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 1UL);
  for (QChar c : QStringLiteral("\u20AC\u00FCz"))
    QTest::sendKeyEvent(QTest::Click, pane.Editor(), Qt::Key(0), QString(c), Qt::NoModifier);
  QTest::keyClick(pane.Editor(), Qt::Key_Delete);     // the ä after the typed text
  QTest::keyClick(pane.Editor(), Qt::Key_Backspace);  // the z
  auto expect = [&pane](const std::string& held) {
    // Compared as hex so that a failure message shows each high byte plainly.
    QCOMPARE(QByteArray::fromStdString(pane.PaneText()).toHex(), QByteArray::fromStdString(held).toHex());
    QCOMPARE(pane.Editor()->TextLength(), static_cast<std::int64_t>(held.size()));
    QCOMPARE(DocumentBytes(pane), Windows1252ToUtf8(held));
  };
  expect("x\x80\xFCy");
  pane.Editor()->SendScintilla(QsciScintillaBase::SCI_UNDO);  // both deletions: the component joins them
  expect("x\x80\xFCz\xE4y");
  while (pane.Editor()->SendScintilla(QsciScintillaBase::SCI_CANUNDO)) {
    pane.Editor()->SendScintilla(QsciScintillaBase::SCI_UNDO);
    // The expected text is the pane's own, so the first check can't fail here. What counts is that
    // length and document agree with it after each single undo, wherever the steps happen to be
    // divided.
    expect(pane.PaneText());
  }
  expect("x\xE4y");
  while (pane.Editor()->SendScintilla(QsciScintillaBase::SCI_CANREDO))
    pane.Editor()->SendScintilla(QsciScintillaBase::SCI_REDO);
  expect("x\x80\xFCy");
}

void ScreenPaneTest::AssistiveToolsReadCharacters_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<int>("offset");
  QTest::addColumn<QString>("line");
  QTest::addColumn<int>("lineStart");
  QTest::addColumn<QString>("character");
  // Characters of 1, 2 and 3 bytes in the document, before and after the offset.
  QTest::newRow("plain") << QByteArray("ab\r\ncd") << 5 << QStringLiteral("cd") << 4 << QStringLiteral("d");
  // The offsets are pane characters: two signs, CR, LF and "c" come before offset 5. In the
  // document the same place is byte 3 + 2 + 2 + 1 = 8, so an answer that mixed up the two counts
  // would be wrong.
  QTest::newRow("high bytes before") << QByteArray(
                                            "\x80\xE4\r\nc\x81"
                                            "d")
                                     << 5 << QStringLiteral("c\u0081d") << 4 << QStringLiteral("\u0081");
  // A line includes its break, so the expected text is 4 characters long and ends at offset 4.
  QTest::newRow("high bytes after") << QByteArray("ab\r\n\x84\x85") << 1 << QStringLiteral("ab\r\n") << 0
                                    << QStringLiteral("b");
  QTest::newRow("last character") << QByteArray("a\x80\xFF") << 2 << QStringLiteral("a\u20AC\u00FF") << 0
                                  << QStringLiteral("\u00FF");
}

// Offsets count the pane's characters, one a byte, wherever the caret and
// the asked offset lie; moving the caret by offset lands on that character.
void ScreenPaneTest::AssistiveToolsReadCharacters() {
  QFETCH(QByteArray, text);
  QFETCH(int, offset);
  QFETCH(QString, line);
  QFETCH(int, lineStart);
  QFETCH(QString, character);
  TScreenPane pane;
  pane.Editor()->setAccessibleName(QStringLiteral("Liste"));
  pane.SetPaneText(Bytes(text));
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(pane.Editor());
  QVERIFY(a);
  QCOMPARE(a->role(), QAccessible::EditableText);
  QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Liste"));
  QVERIFY(a->state().editable && a->state().multiLine);
  QAccessibleTextInterface* t = a->textInterface();
  QVERIFY(t);
  const QString all = QStringFromToolText(Bytes(text));
  QCOMPARE(t->characterCount(), all.size());
  QCOMPARE(t->text(0, t->characterCount()), all);
  // The caret is put at the start, at the end and on the offset itself, and the answers must be
  // the same each time.
  for (const int caret : {0, static_cast<int>(all.size()), offset}) {  // offsets found from each side
    t->setCursorPosition(caret);
    QCOMPARE(t->cursorPosition(), caret);
    int start = -1;
    int end = -1;
    QCOMPARE(t->textAtOffset(offset, QAccessible::CharBoundary, &start, &end), character);
    QCOMPARE(start, offset);
    QCOMPARE(end, offset + 1);
    QCOMPARE(t->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), line);
    QCOMPARE(start, lineStart);
    QCOMPARE(end, lineStart + line.size());
  }
  t->setCursorPosition(offset);
  // The expected caret is the UTF-8 size of the text before the offset; for "last character" that
  // is 1 + 3 = 4 with offset 2.
  QCOMPARE(CaretPosition(pane), static_cast<long>(Windows1252ToUtf8(Bytes(text.left(offset))).size()));
  t->setSelection(0, offset, static_cast<int>(all.size()));
  int start = -1;
  int end = -1;
  t->selection(0, &start, &end);
  QCOMPARE(start, offset);
  QCOMPARE(end, all.size());
}

void ScreenPaneTest::AssistiveToolsEditAsTyped() {
  TScreenPane pane;
  pane.SetPaneText(
      "\x80"
      "abc");
  QAccessibleEditableTextInterface* e = QAccessible::queryAccessibleInterface(pane.Editor())->editableTextInterface();
  QVERIFY(e);
  e->insertText(2, QStringLiteral("\u20AC\n\u65E5"));
  QCOMPARE(pane.PaneText(), std::string("\x80"
                                        "a\x80\r\n?bc"));
  // The end offset is exclusive: characters 1 and 2, "a" and \x80, give way to one, and the CR at
  // 3 stays.
  e->replaceText(1, 3, QStringLiteral("\u00E4"));
  QCOMPARE(pane.PaneText(), std::string("\x80\xE4\r\n?bc"));
  // Removes offsets 2 to 4, the CR, the LF and the "?", so a break is taken out whole as two
  // characters.
  e->deleteText(2, 5);
  QCOMPARE(pane.PaneText(), std::string("\x80\xE4"
                                        "bc"));
  QCOMPARE(pane.Editor()->TextLength(), 4);
}

}  // namespace tarvik

// Builds the QApplication that the widgets, the clipboard and the events need, then runs the
// slots. The moc file is included after it because the Q_OBJECT class is defined in this source
// and not in a header.
QTEST_MAIN(tarvik::ScreenPaneTest)
#include "ScreenPaneTest.moc"
