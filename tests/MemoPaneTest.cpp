// The on-screen pane against the in-memory pane: the same operations must give
// the same lines, text and length, whatever the text.
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>
#include <string>

#include "panes/MemoryPane.h"
#include "platform/Exceptions.h"
#include "window/MemoPane.h"

namespace tarvik {

namespace {

// The explicit size carries bytes past an embedded NUL, which a copy from the bare pointer would
// lose.
std::string Bytes(const QByteArray& b) { return std::string(b.constData(), static_cast<std::size_t>(b.size())); }

// An op is one kind byte followed by its text. The text is built with its length, so a row can
// hold a NUL; SameModelAsMemoryPane splits the two parts again.
QByteArray Op(char kind, std::string_view text = {}) {
  return QByteArray(1, kind) + QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// Every byte but NUL, CR and LF, then a CR LF and the same bytes backwards.
std::string AllBytes() {
  std::string forward;
  // Counting in int lets the loop end: an unsigned char could never reach 256. The result is 255 -
  // 2 = 253 bytes, which the "every byte" row relies on.
  for (int b = 1; b < 256; ++b)
    if (b != '\r' && b != '\n') forward += static_cast<char>(b);
  return forward + "\r\n" + std::string(forward.rbegin(), forward.rend());
}

// A failed check returns from this helper only, not from the test that called it, so the caller
// has to look at currentTestFailed. Step -1 stands for the fresh panes before the first op.
void ExpectSameModel(const TTextPane& memo, const TTextPane& memory, int step) {
  QVERIFY2(memo.PaneText() == memory.PaneText(), qPrintable(QStringLiteral("PaneText after op %1").arg(step)));
  QCOMPARE(memo.PaneTextLength(), memory.PaneTextLength());
  QCOMPARE(memo.LineCount(), memory.LineCount());
  // The line counts were compared just above, so each index is valid in both panes.
  for (int i = 0; i < memory.LineCount(); ++i)
    QVERIFY2(memo.LineAt(i) == memory.LineAt(i), qPrintable(QStringLiteral("line %1 after op %2").arg(i).arg(step)));
}

}  // namespace

// QtTest runs the private slots as tests, and takes the rows of a test from the slot of the same
// name with _data added.
class MemoPaneTest : public QObject {
  Q_OBJECT

 private slots:
  void SameModelAsMemoryPane_data();
  void SameModelAsMemoryPane();
  void AppendsInsideUpdateAreOneEdit();
  void EqualTextLeavesTheDocumentUntouched();
  void RefusesATextBeyondItsCapacity();
  void DropsAnAppendedLineBeyondItsCapacity();
  void TypedAndPastedBreaksAreCrLf();
  void AppendedLoneBreaksAreCrLf();
  void CaretFollowsAppendedLines();
};

// Ops: 'S' SetPaneText, 'A' AppendLine, 'B' BeginUpdate, 'E' EndUpdate.
void MemoPaneTest::SameModelAsMemoryPane_data() {
  // The column's name and type must match the QFETCH in SameModelAsMemoryPane.
  QTest::addColumn<QByteArrayList>("ops");
  // The length 11 counts the NUL and what follows it; without it the string would end at "cd".
  const std::string nul("ab\r\ncd\0ef\r\n", 11);
  // 5000 characters whose letter changes after 4096, so a lost or moved piece shows up in the
  // comparison.
  const std::string longLine = std::string(4096, 'a') + std::string(904, 'b');
  QTest::newRow("empty") << QByteArrayList{};
  QTest::newRow("no break") << QByteArrayList{Op('S', "x")};
  QTest::newRow("final break") << QByteArrayList{Op('S', "x\r\n")};
  QTest::newRow("two final breaks") << QByteArrayList{Op('S', "x\r\n\r\n")};
  QTest::newRow("break only") << QByteArrayList{Op('S', "\r\n")};
  QTest::newRow("mixed breaks") << QByteArrayList{Op('S', "a\nb\rc\r\nd")};
  QTest::newRow("LF CR") << QByteArrayList{Op('S', "\n\r")};
  QTest::newRow("CR CR LF") << QByteArrayList{Op('S', "\r\r\n")};
  QTest::newRow("CR at end") << QByteArrayList{Op('S', "a\r")};
  QTest::newRow("NUL cuts") << QByteArrayList{Op('S', nul)};
  // The first 253 bytes of AllBytes are its forward half, without the CR LF, so the append is a
  // single line.
  QTest::newRow("every byte") << QByteArrayList{Op('S', AllBytes()), Op('A', AllBytes().substr(0, 253))};
  // The literal is in two parts because the A would otherwise be read as a further hex digit of
  // \xFE.
  QTest::newRow("UTF-16 BOM") << QByteArrayList{Op('S', std::string("\xFF\xFE" "A\0B\0", 6))};
  QTest::newRow("long line") << QByteArrayList{Op('S', longLine + "\r\nshort"), Op('A', longLine)};
  QTest::newRow("append to empty") << QByteArrayList{Op('A', "a"), Op('A', "b")};
  QTest::newRow("append after text") << QByteArrayList{Op('S', "x"), Op('A', "a"), Op('A', "b")};
  QTest::newRow("append empty lines") << QByteArrayList{Op('S', "x"), Op('A', ""), Op('A', ""), Op('A', "y")};
  QTest::newRow("append empty to empty") << QByteArrayList{Op('A', ""), Op('A', "")};
  QTest::newRow("append after break") << QByteArrayList{Op('S', "x\r\n\r\n"), Op('A', "a")};
  QTest::newRow("append NUL") << QByteArrayList{Op('S', "x"), Op('A', std::string("y\0z", 3))};
  QTest::newRow("update on empty") << QByteArrayList{Op('B'), Op('A', "a"), Op('A', ""), Op('A', "b"), Op('E')};
  QTest::newRow("update after text") << QByteArrayList{Op('S', "x"), Op('B'), Op('A', "a"), Op('A', "b"),
                                                       Op('E'), Op('A', "c")};
  QTest::newRow("update of empty lines") << QByteArrayList{Op('S', "x"), Op('B'), Op('A', ""), Op('A', ""),
                                                           Op('A', ""), Op('E')};
  QTest::newRow("update after break") << QByteArrayList{Op('S', "x\r\n"), Op('B'), Op('A', ""), Op('A', "y"),
                                                        Op('E')};
  // The append of "c" comes after the inner end but still inside the outer update.
  QTest::newRow("nested update") << QByteArrayList{Op('B'), Op('A', "a"), Op('B'), Op('A', "b"), Op('E'),
                                                   Op('A', "c"), Op('E')};
  QTest::newRow("long lines in update") << QByteArrayList{Op('S', "x"), Op('B'), Op('A', longLine),
                                                          Op('A', longLine), Op('E')};
  QTest::newRow("set inside update") << QByteArrayList{Op('B'), Op('A', "a"), Op('S', "q\nr"), Op('A', "b"),
                                                       Op('E')};
  QTest::newRow("set equal after appends") << QByteArrayList{Op('A', "a"), Op('A', "b"), Op('S', "a\r\nb\r\n")};
}

void MemoPaneTest::SameModelAsMemoryPane() {
  QFETCH(QByteArrayList, ops);
  TMemoPane memo;
  TMemoryPane memory;
  ExpectSameModel(memo, memory, -1);
  int step = 0;
  for (const QByteArray& op : ops) {
    const std::string text = Bytes(op.mid(1));
    // The casts give both pointers one type, which the braced list needs, and send every op
    // through the common interface.
    for (TTextPane* pane : {static_cast<TTextPane*>(&memo), static_cast<TTextPane*>(&memory)}) {
      switch (op.at(0)) {
        case 'S': pane->SetPaneText(text); break;
        case 'A': pane->AppendLine(text); break;
        case 'B': pane->BeginUpdate(); break;
        case 'E': pane->EndUpdate(); break;
      }
    }
    // This also runs between 'B' and 'E', so lines appended in an open update must already show in
    // the pane's text, length and line count.
    ExpectSameModel(memo, memory, step++);
    if (QTest::currentTestFailed()) return;
  }
}

void MemoPaneTest::AppendsInsideUpdateAreOneEdit() {
  TMemoPane memo;
  memo.SetPaneText("x");
  // The spy starts after the first text is set, so that edit is not counted.
  QSignalSpy edits(memo.document(), &QTextDocument::contentsChange);
  {
    // The update ends with this block, so the checks inside it see the pending state and those
    // after it the finished one.
    TPaneUpdate update(memo);
    for (int i = 0; i < 1000; ++i) memo.AppendLine("line " + std::to_string(i));
    QCOMPARE(edits.count(), 0);
    QCOMPARE(memo.document()->blockCount(), 1);
    QCOMPARE(memo.LineCount(), 1001);
    QCOMPARE(memo.LineAt(1000), std::string("line 999"));
  }
  QCOMPARE(edits.count(), 1);
  QCOMPARE(memo.document()->blockCount(), 1001);
  QCOMPARE(memo.LineAt(1000), std::string("line 999"));
  QCOMPARE(memo.PaneTextLength(), static_cast<std::int64_t>(memo.PaneText().size()));
}

void MemoPaneTest::EqualTextLeavesTheDocumentUntouched() {
  TMemoPane memo;
  memo.SetPaneText("a\r\nb");
  QTextCursor caret = memo.textCursor();
  // A block break takes one position in the document, so 2 is just before the "b".
  caret.setPosition(2);
  memo.setTextCursor(caret);
  QSignalSpy edits(memo.document(), &QTextDocument::contentsChange);
  memo.SetPaneText("a\nb");  // equal once normalised
  QCOMPARE(edits.count(), 0);
  QCOMPARE(memo.textCursor().position(), 2);
  // A text that does differ must reach the document, which also proves that the spy is listening.
  memo.SetPaneText("a\r\nc");
  QVERIFY(edits.count() > 0);
}

void MemoPaneTest::RefusesATextBeyondItsCapacity() {
  TMemoPane memo(nullptr, 8);
  memo.SetPaneText("12345678");
  try {
    memo.SetPaneText("1234\n5678");  // ten characters once normalised
    QFAIL("accepted");
  } catch (const EInvalidOperation& e) {
    // The message is in single bytes, \xFC and \xE4 being the umlauts. The literal is split so
    // that the "b" is not taken into the hex escape.
    QCOMPARE(e.Message(), std::string("Text \xFC" "berschreitet Memo-Kapazit\xE4t"));
  }
  // A refused text leaves the previous one in place.
  QCOMPARE(memo.PaneText(), std::string("12345678"));
  memo.SetPaneText(std::string("87654321\0tail", 13));  // fits once cut at the NUL
  QCOMPARE(memo.PaneText(), std::string("87654321"));
}

void MemoPaneTest::DropsAnAppendedLineBeyondItsCapacity() {
  TMemoPane memo(nullptr, 10);
  memo.AppendLine("abcd");    // 6 characters with its CR LF
  memo.AppendLine("efgh");    // would make 12: dropped
  // A dropped line raises nothing and does not close the pane: a shorter one still fits, 6 + 4 =
  // 10, exactly the capacity.
  memo.AppendLine("ef");      // makes 10
  QCOMPARE(memo.PaneText(), std::string("abcd\r\nef\r\n"));
}

void MemoPaneTest::TypedAndPastedBreaksAreCrLf() {
  TMemoPane memo;
  memo.show();
  QTest::keyClicks(&memo, "ab");
  QTest::keyClick(&memo, Qt::Key_Return);
  QTest::keyClicks(&memo, "c");
  QCOMPARE(memo.PaneText(), std::string("ab\r\nc"));
  // LF, CR and CR LF each count as one break. The euro sign becomes byte \x80, as in Windows-1252,
  // and the character that code page lacks becomes "?".
  memo.insertPlainText(QStringLiteral("\nx\ry\r\n\u20AC\u65E5"));
  QCOMPARE(memo.PaneText(), std::string("ab\r\nc\r\nx\r\ny\r\n\x80?"));
  QCOMPARE(memo.LineCount(), 5);
  QCOMPARE(memo.PaneTextLength(), static_cast<std::int64_t>(memo.PaneText().size()));
}

void MemoPaneTest::AppendedLoneBreaksAreCrLf() {
  TMemoPane memo;
  memo.AppendLine("a\rb\nc");
  QCOMPARE(memo.PaneText(), std::string("a\r\nb\r\nc\r\n"));
  // The CR LF after "c" ends the third line and does not start a fourth.
  QCOMPARE(memo.LineCount(), 3);
}

void MemoPaneTest::CaretFollowsAppendedLines() {
  TMemoPane memo;
  memo.SetPaneText("x");
  memo.AppendLine("abc");
  // characterCount includes the final paragraph separator, so one less is the last caret position,
  // the end of the text.
  QCOMPARE(memo.textCursor().position(), memo.document()->characterCount() - 1);
}

}  // namespace tarvik

// The macro defines main, so it stands outside the namespace. The pane is a widget and needs the
// application object the macro creates.
QTEST_MAIN(tarvik::MemoPaneTest)
#include "MemoPaneTest.moc"
