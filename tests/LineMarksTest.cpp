// The marks of a Convert on the input pane's lines, in the real window: what
// each line says after each command and edit, what the component draws, the
// keys F8 and Shift+F8, the tooltips, and the same failures as the batch
// converter's report.
#include <Qsci/qsciscintillabase.h>

#include <QHelpEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <map>
#include <string>

#include "convert/ConvertCacheLine.h"
#include "platform/FieldList.h"
#include "tests/WindowFixture.h"
#include "tests/support/Files.h"
#include "tests/support/LineOutcome.h"
#include "tests/support/SampleLines.h"
#include "window/LineOutcomes.h"

namespace tarvik {

namespace {

using namespace testing_support;
using S = QsciScintillaBase;

const QString kNoField5 = QString::fromUtf8("Der Index der Liste überschreitet das Maximum (5)");
const QString kNotAFloatX = QString::fromUtf8("'x' ist kein gültiger Gleitkommawert");
const QString kBox = QStringLiteral("Filtered out: outside the Location box");
// The marks name the line's type and the box that keeps it, by its caption.
const QString kType = QStringLiteral("Filtered out: cache type 'Letterbox' not ticked (Other types keeps it)");
const QString kTraditional = QStringLiteral("Filtered out: cache type 'Traditional' not ticked (Traditional keeps it)");

// Kept, failed (no field 5), failed ('x'), outside the box, a type outside
// the six, kept.
const std::string kList =
    kMill + "\r\n\r\na,b,c,d,e,1,x\r\na,b,c,d,e,1,200,Trad\r\na,b,c,d,e,1,2,Letterbox,S,W\r\n" + kMill + "\r\n";

std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

int CaretLine(TScreenPaneEditor* pane) {
  return static_cast<int>(pane->SendScintilla(S::SCI_LINEFROMPOSITION,
                                              static_cast<unsigned long>(pane->SendScintilla(S::SCI_GETCURRENTPOS))));
}

void PutCaretAtLine(TScreenPaneEditor* pane, int line) {
  pane->SendScintilla(S::SCI_GOTOLINE, static_cast<unsigned long>(line));
}

// What each line's mark says.
QStringList MarkTexts(TForm1& w) {
  QStringList texts;
  for (int i = 0; i < w.Memo1->LineCount(); ++i) texts << w.InputMarks().TextAt(i);
  return texts;
}

// What the pane shows on each line, at its right end where no text stands:
// F the failed lines' red, G the filtered lines' grey, . white.
QString DrawnMarks(TForm1& w) {
  TScreenPaneEditor* editor = w.Memo1->Editor();
  const QImage picture = editor->viewport()->grab().toImage();
  QString drawn;
  for (int i = 0; i < w.Memo1->LineCount(); ++i) {
    const long start = editor->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(i));
    const int y = static_cast<int>(editor->SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, start) +
                                   editor->SendScintilla(S::SCI_TEXTHEIGHT, static_cast<unsigned long>(i)) / 2);
    const QRgb rgb = picture.pixel(picture.width() - 4, y) & 0xFFFFFF;
    drawn += rgb == 0xFFB0B0 ? 'F' : rgb == 0xDCDCDC ? 'G' : rgb == 0xFFFFFF ? '.' : '?';
  }
  return drawn;
}

QString ExpectedDrawing(const QStringList& texts) {
  QString drawn;
  for (const QString& t : texts)
    drawn += t.isEmpty() ? '.' : t.startsWith(QStringLiteral("Filtered out: ")) ? 'G' : 'F';
  return drawn;
}

// The tooltip shown now, empty when none.
QString ShownTip() { return QToolTip::isVisible() ? QToolTip::text() : QString(); }

QString HoverTip(TForm1& w, QPoint at) {
  QToolTip::hideText();  // the last tip fades out
  if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); })) return QStringLiteral("(a tip stays)");
  QHelpEvent help(QEvent::ToolTip, at, w.Memo1->Editor()->viewport()->mapToGlobal(at));
  QApplication::sendEvent(w.Memo1->Editor()->viewport(), &help);
  return ShownTip();
}

// A point on line, a few pixels into it, in the viewport.
QPoint PointOnLine(TScreenPaneEditor* pane, int line, int x = 4) {
  const long start = pane->SendScintilla(S::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  return QPoint(x, static_cast<int>(pane->SendScintilla(S::SCI_POINTYFROMPOSITION, 0UL, start)) + 2);
}

enum TStep {
  kNothing,
  kTypeInLine1,
  kEnterAtLine1,
  kJoinLines2And3,
  kTypeThenUndo,
  kRead,
  kReadCancelled,
  kSecondConvert
};

}  // namespace

class LineMarksTest : public QObject {
  Q_OBJECT

 private slots:
  void MarksAfterEachStep_data();
  void MarksAfterEachStep();
  void F8MovesToTheFailedLinesAndTellsWhy();
  void HoverTellsWhy();
  void SameFailuresAsTheBatchReport();
  void PocketQueryMarksNameTheBoxes();
};

void LineMarksTest::MarksAfterEachStep_data() {
  QTest::addColumn<int>("step");
  QTest::addColumn<QStringList>("marks");
  QTest::addColumn<QString>("errors");

  QTest::newRow("convert") << int(kNothing) << QStringList{"", kNoField5, kNotAFloatX, kBox, kType, ""} << "2";
  QTest::newRow("a key typed in a failed line")
      << int(kTypeInLine1) << QStringList{"", "", kNotAFloatX, kBox, kType, ""} << "2";
  // The new line and the one it was split from are touched; the rest move.
  QTest::newRow("Enter at the start of line 1")
      << int(kEnterAtLine1) << QStringList{"", "", "", kNotAFloatX, kBox, kType, ""} << "2";
  QTest::newRow("Backspace joins lines 2 and 3")
      << int(kJoinLines2And3) << QStringList{"", kNoField5, "", kType, ""} << "2";
  // Undo brings the text back, not the mark: it was given for the text
  // before the edit and the run has not seen the text since.
  QTest::newRow("a key typed, then undone")
      << int(kTypeThenUndo) << QStringList{"", "", kNotAFloatX, kBox, kType, ""} << "2";
  QTest::newRow("Read") << int(kRead) << QStringList{"", "", "", "", "", ""} << "2";
  QTest::newRow("Read cancelled") << int(kReadCancelled) << QStringList{"", kNoField5, kNotAFloatX, kBox, kType, ""}
                                  << "2";
  // Traditional unticked: the first and the last line are filtered now.
  QTest::newRow("a second Convert") << int(kSecondConvert)
                                    << QStringList{kTraditional, kNoField5, kNotAFloatX, kBox, kType, kTraditional}
                                    << "2";
}

void LineMarksTest::MarksAfterEachStep() {
  QFETCH(int, step);
  QFETCH(QStringList, marks);
  QFETCH(QString, errors);
  QTemporaryDir dir;
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText(kList);
  w.Button2->click();
  // The marks change neither pane nor counter.
  QCOMPARE(w.Memo1->PaneText(), kList);
  QCOMPARE(w.Memo2->PaneText(), kMillPoi + "\r\n" + kMillPoi + "\r\n");
  QCOMPARE(w.Label10->text(), QStringLiteral("2"));

  w.Memo1->Editor()->setFocus();
  switch (step) {
    case kNothing:
      break;
    case kTypeInLine1:
      PutCaretAtLine(w.Memo1->Editor(), 1);
      QTest::keyClicks(w.Memo1->Editor(), "a");
      break;
    case kEnterAtLine1:
      PutCaretAtLine(w.Memo1->Editor(), 1);
      QTest::keyClick(w.Memo1->Editor(), Qt::Key_Return);
      break;
    case kJoinLines2And3:
      PutCaretAtLine(w.Memo1->Editor(), 3);
      QTest::keyClick(w.Memo1->Editor(), Qt::Key_Backspace);
      break;
    case kTypeThenUndo:
      PutCaretAtLine(w.Memo1->Editor(), 1);
      QTest::keyClicks(w.Memo1->Editor(), "a");
      QTest::keyClick(w.Memo1->Editor(), Qt::Key_Z, Qt::ControlModifier);
      QCOMPARE(w.Memo1->PaneText(), kList);
      break;
    case kRead: {
      const QString file = dir.filePath(QStringLiteral("list.db"));
      WriteBytes(Path(file), kList);
      f.open->Choose(Path(file));
      w.Button1->click();
      break;
    }
    case kReadCancelled:
      w.Button1->click();
      break;
    case kSecondConvert:
      w.CheckBox1->setChecked(false);
      w.Button2->click();
      break;
  }
  QVERIFY(f.boxes.empty());
  QCOMPARE(MarkTexts(w), marks);
  QCOMPARE(DrawnMarks(w), ExpectedDrawing(marks));
  QCOMPARE(w.Label10->text(), errors);
}

void LineMarksTest::F8MovesToTheFailedLinesAndTellsWhy() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText(kList);
  w.Memo1->Editor()->setFocus();
  PutCaretAtLine(w.Memo1->Editor(), 0);
  QTest::keyClick(w.Memo1->Editor(), Qt::Key_F8);  // no Convert yet: no failed line
  QCOMPARE(CaretLine(w.Memo1->Editor()), 0);
  QCOMPARE(ShownTip(), QString());

  w.Button2->click();
  w.Memo1->Editor()->setFocus();
  struct {
    Qt::KeyboardModifiers modifiers;
    int line;
    QString tip;
  } const presses[] = {
      {Qt::NoModifier, 1, kNoField5},      {Qt::NoModifier, 2, kNotAFloatX},  {Qt::NoModifier, 1, kNoField5},
      {Qt::ShiftModifier, 2, kNotAFloatX}, {Qt::ShiftModifier, 1, kNoField5},
  };
  for (const auto& p : presses) {
    QTest::keyClick(w.Memo1->Editor(), Qt::Key_F8, p.modifiers);
    QCOMPARE(CaretLine(w.Memo1->Editor()), p.line);
    QCOMPARE(ShownTip(), p.tip);
  }
  // The key moves the cursor only: the text stays.
  QCOMPARE(w.Memo1->PaneText(), kList);
  // From a filtered line, the next failed one is after it, going round.
  PutCaretAtLine(w.Memo1->Editor(), 3);
  QTest::keyClick(w.Memo1->Editor(), Qt::Key_F8);
  QCOMPARE(CaretLine(w.Memo1->Editor()), 1);
}

void LineMarksTest::HoverTellsWhy() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText(kList);
  QCOMPARE(HoverTip(w, PointOnLine(w.Memo1->Editor(), 1)), QString());  // before Convert
  w.Button2->click();
  QCOMPARE(HoverTip(w, PointOnLine(w.Memo1->Editor(), 0)), QString());
  // Line 1 is empty: its mark spans the line all the same.
  QCOMPARE(HoverTip(w, PointOnLine(w.Memo1->Editor(), 1, 200)), kNoField5);
  QCOMPARE(HoverTip(w, PointOnLine(w.Memo1->Editor(), 2)), kNotAFloatX);
  QCOMPARE(HoverTip(w, PointOnLine(w.Memo1->Editor(), 3)), kBox);
  QCOMPARE(HoverTip(w, PointOnLine(w.Memo1->Editor(), 4)), kType);
  // The empty piece after the last line break was not read.
  QCOMPARE(HoverTip(w, PointOnLine(w.Memo1->Editor(), 6)), QString());
  QCOMPARE(HoverTip(w, PointOnLine(w.Memo1->Editor(), 6) + QPoint(0, 40)), QString());
}

// A list with every kind of failure and both filters, through the window and
// through tarvik-convert --report with the same settings: the same lines fail
// with the same messages, and the unmarked lines are exactly those that gave
// the output lines, in order.
void LineMarksTest::SameFailuresAsTheBatchReport() {
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("list.db"));
  std::string list = ReadBytes(TARVIK_TEST_DATA "/pocket-query.db");
  list +=
      "Code,Name,Owner,Date,X,Lat,Lon,Type,Size,Id\r\n   \r\n\r\na,b,c,d,e,1E400,2,Traditional\r\n"
      "a,b,c,d,e,47.5,8.5,Traditional\r\na,b,c,d,e,47.5,8.5,Traditional,Small\r\na,b,c,d,e,47.5\r\n"
      "a,b,c,d,e,47.5,8.5,Virtual,Small,V1\r\na,b,c,d,e,47.5,30,Multi,Small,M1\r\n" +
      kMill + "\r\n";
  WriteBytes(Path(input), list);

  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  f.open->Choose(Path(input));
  w.Button1->click();
  w.Edit1->setText("-10");
  w.Edit2->setText("20");
  w.Edit3->setText("40");
  w.Edit4->setText("60");
  w.CheckBox5->setChecked(false);  // Virtual
  w.Button2->click();
  QVERIFY(f.boxes.empty());

  QProcess batch;
  batch.start(QStringLiteral(TARVIK_CONVERT_COMMAND),
              {input, "--lon-min", "-10", "--lon-max", "20", "--lat-min", "40", "--lat-max", "60", "--types",
               "Trad,Mult,Webc,Even,Unkn", "--report", "-o", dir.filePath("out.asc")});
  QVERIFY(batch.waitForFinished(30000));
  QCOMPARE(batch.exitCode(), 0);
  std::map<int, QString> reported;
  const QRegularExpression lineReport(QStringLiteral("^line (\\d+): (.*)$"), QRegularExpression::MultilineOption);
  for (auto m = lineReport.globalMatch(QString::fromUtf8(batch.readAllStandardError())); m.hasNext();) {
    const auto match = m.next();
    reported[match.captured(1).toInt() - 1] = match.captured(2);
  }
  QVERIFY(reported.size() >= 7);

  const TLineOutcomes& outcomes = w.InputMarks().Outcomes();
  QCOMPARE(outcomes.LineCount(), w.Memo1->LineCount());
  std::map<int, QString> marked;
  std::vector<int> unmarked;
  int filtered = 0;
  for (int i = 0; i < outcomes.LineCount(); ++i) {
    switch (outcomes.OutcomeAt(i)) {
      case TLineOutcome::Failed:
        marked[i] = w.InputMarks().TextAt(i);
        break;
      case TLineOutcome::Kept:
        unmarked.push_back(i);
        break;
      default:
        ++filtered;
    }
  }
  QCOMPARE(marked, reported);
  QVERIFY(filtered >= 3);
  // The output pane's lines came from the unmarked lines, one each, in order.
  QCOMPARE(ReadBytes(Path(dir.filePath("out.asc"))), w.Memo2->PaneText());
  QCOMPARE(w.Memo2->LineCount(), static_cast<int>(unmarked.size()));
  TFilterSettings settings;
  settings.LonMinText = "-10";
  settings.LonMaxText = "20";
  settings.LatMinText = "40";
  settings.LatMaxText = "60";
  settings.IncludeVirtual = false;
  for (std::size_t j = 0; j < unmarked.size(); ++j) {
    const TLineResult one = ConvertOneLine(w.Memo1->LineAt(unmarked[j]), settings);
    QCOMPARE(one.outcome, TConversionRun::TOutcome::Kept);
    QCOMPARE(one.poiLine, w.Memo2->LineAt(static_cast<int>(j)));
  }
}

// Lines of a GPX file left out by the pocket query's choices: each mark says
// why, by the caption of the box that decides it, and is drawn grey.
void LineMarksTest::PocketQueryMarksNameTheBoxes() {
  auto cache = [](const std::string& code, const std::string& type, const std::string& status,
                  const std::string& found) {
    return code + ",Rocks,o,,Y,1,2,\"" + type + "\",Small," + code + ",Cache," + status + ",\"" + found +
           "\",1,1,\"\"\r\n";
  };
  auto waypoint = [](const std::string& code, const std::string& parent) {
    return code + ",P,\"\",\"\",Y,1,2,\"Parking Area\",\"\"," + code + ",Waypoint,\"\",\"\",\"\",\"\",\"" + parent +
           "\"\r\n";
  };
  const std::string list =
      cache("GC1", "Earthcache", "Available", "") + cache("GC2", "Multi-cache", "Available", "Found") +
      cache("GC3", "Multi-cache", "Disabled", "") + cache("GC4", "Multi-cache", "Archived", "") +
      waypoint("PK2", "GC2") + waypoint("PK5", "GC5") + cache("GC5", "Event Cache", "Available", "") +
      cache("GC6", "Traditional Cache", "Available", "");
  const QStringList marks{
      QStringLiteral("Filtered out: cache type 'Earthcache' not ticked (Other types keeps it)"),
      QStringLiteral("Filtered out: a cache you found (Leave out found is ticked)"),
      QStringLiteral("Filtered out: a disabled cache (Leave out disabled is ticked)"),
      QStringLiteral("Filtered out: an archived cache (Leave out archived is ticked)"),
      QStringLiteral("Filtered out: a waypoint of a cache that is left out"),
      QString(),
      QString(),
      QStringLiteral("Filtered out: cache type 'Traditional Cache' not ticked (Traditional keeps it)"),
  };
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText(list);
  for (QCheckBox* box : {w.CheckBox12, w.CheckBox13, w.CheckBox14, w.CheckBox15}) box->setChecked(true);
  w.CheckBox1->setChecked(false);
  w.Button2->click();
  QCOMPARE(MarkTexts(w), marks);
  QCOMPARE(DrawnMarks(w), ExpectedDrawing(marks));
  QCOMPARE(HoverTip(w, PointOnLine(w.Memo1->Editor(), 1)), marks[1]);
  // Without Keep waypoints, every waypoint is left out by that box.
  w.CheckBox15->setChecked(false);
  w.Button2->click();
  const QString notKept = QStringLiteral("Filtered out: a waypoint, not a cache (Keep waypoints keeps it)");
  QCOMPARE(MarkTexts(w).mid(4, 2), (QStringList{notKept, notKept}));
}

}  // namespace tarvik

QTEST_MAIN(tarvik::LineMarksTest)
#include "LineMarksTest.moc"
