// Form1 driven as a user drives it: layout, focus order, commands, counters,
// error box, resizing and the splitter.
#include <QAccessible>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <string>
#include <utility>

#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/Windows1252.h"
#include "tests/WindowFixture.h"
#include "tests/support/Files.h"
#include "tests/support/SampleLines.h"
#include "window/ErrorBox.h"

namespace tarvik {

namespace {

QString Caption(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* m = qobject_cast<const TScreenPaneEditor*>(w)) {
    std::string text;
    m->TextTo([&text](std::string_view part) { text.append(part); });
    return QString::fromStdString(Windows1252ToUtf8(text));
  }
  return QString();
}

QString AccessibleName(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); }

QString FocusName() {
  QWidget* w = QApplication::focusWidget();
  return w ? w->objectName() : QStringLiteral("(none)");
}

// The legacy order, then the controls beyond the legacy ones.
const QStringList kFocusOrder =
    QStringList{"Button1",    "Button2",   "Button3",   "Memo2",     "Memo1",     "CheckBox1", "CheckBox2",
                "CheckBox3",  "CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7", "CheckBox8", "CheckBox9",
                "CheckBox10", "Edit5",     "Edit1",     "Edit2",     "Edit3",     "Edit4"} +
    QStringList{"CheckBox11", "CheckBox12", "CheckBox13", "CheckBox14", "CheckBox15", "Button4"};

using namespace testing_support;

std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A list with kept, filtered and failing lines, lone line breaks, text past
// Windows-1252's ASCII and a last line without a line break.
const std::string kMixedList = "Code,Name,Owner,Date,X,Lat,Lon,Type,Size,Id\r\n" + kMill + "\n" +
                               "a,\"Br\xFC"
                               "cke \"\"alt\"\"\",o,d,x,-33.8688,151.2093,Multi-cache,Regular,GC2\r" +
                               "\r\n   \r\n" + "a,b,c,d,e,12.475555,10.5490195,Unknown Cache,Micro,GC3\r\n" +
                               "a,b,c,d,e,1,2,Letterbox,Small,GC4\r\n" + "a,b,c,d,e,1E400,2,Event,Small,GC5\r\n" +
                               "a,b,c,d,e,179.9999995,-0.0000006,Webcam,Other,GC6";

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void ControlsAtTheirPlaces_data();
  void ControlsAtTheirPlaces();
  void WindowSettings();
  void FocusOrderByTabAndShiftTab();
  void AccessibleNames();
  void FormShowSetsTheDecimalSeparator();
  void ConvertAppendsAndShowsCounters();
  void ConvertTakesTheControls();
  void ConvertTwiceDoublesTheLines();
  void ConvertWithAnEmptyInputPane();
  void ReadFillsTheInputPane();
  void CancelledCommandsDoNothing();
  void WriteSavesTheOutputPaneAsEdited();
  void FailingReadAndWriteShowTheirMessages();
  void SameBytesAndCountersAsTheBatchConverter();
  void ErrorBoxText_data();
  void ErrorBoxText();
  void ErrorBoxIsCriticalWithOneOk();
  void ResizingStretchesOnlyPanel1();
  void SplitterDrag_data();
  void SplitterDrag();
  void EscapeAbandonsASplitterDrag();
};

void WindowTest::ControlsAtTheirPlaces_data() {
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("geometry");  // an empty size: a label sized to its text
  auto row = [](const char* name, const char* parent, const char* kind, const char* caption, QRect r) {
    QTest::newRow(name) << QString::fromLatin1(parent) << QString::fromLatin1(kind) << QString::fromUtf8(caption) << r;
  };
  row("Button1", "", "QPushButton", "Read", {16, 506, 75, 25});
  row("Button2", "", "QPushButton", "Convert", {112, 506, 75, 25});
  row("Button3", "", "QPushButton", "Write", {208, 506, 75, 25});
  row("Panel1", "", "QFrame", "", {8, 16, 705, 313});
  row("Splitter1", "Panel1", "QWidget", "", {1, 153, 703, 10});
  row("GroupBox2", "Panel1", "QGroupBox", "Output", {1, 163, 703, 149});
  row("Memo2", "GroupBox2", "tarvik::TScreenPaneEditor", "", {2, 15, 699, 132});
  row("GroupBox3", "Panel1", "QGroupBox", "Input", {1, 1, 703, 152});
  row("Memo1", "GroupBox3", "tarvik::TScreenPaneEditor", "", {2, 15, 699, 135});
  row("GroupBox1", "", "QGroupBox", "Filter", {8, 336, 573, 163});
  row("GroupBox4", "GroupBox1", "QGroupBox", "Cache types", {200, 24, 145, 121});
  row("CheckBox1", "GroupBox4", "QCheckBox", "Traditional", {16, 16, 97, 17});
  row("CheckBox2", "GroupBox4", "QCheckBox", "Multi", {16, 32, 97, 17});
  row("CheckBox3", "GroupBox4", "QCheckBox", "Webcam", {16, 48, 97, 17});
  row("CheckBox4", "GroupBox4", "QCheckBox", "Event", {16, 64, 97, 17});
  row("CheckBox5", "GroupBox4", "QCheckBox", "Virtual", {16, 80, 97, 17});
  row("CheckBox6", "GroupBox4", "QCheckBox", "Unknown", {16, 96, 97, 17});
  row("GroupBox5", "GroupBox1", "QGroupBox", "Comment", {368, 24, 185, 121});
  row("Label3", "GroupBox5", "QLabel", "max.", {80, 75, 22, 13});
  row("Label4", "GroupBox5", "QLabel", "Char.", {140, 75, 25, 13});
  row("CheckBox7", "GroupBox5", "QCheckBox", "Waypoint ID", {16, 16, 97, 17});
  row("CheckBox8", "GroupBox5", "QCheckBox", "Cachetype", {16, 32, 97, 17});
  row("CheckBox9", "GroupBox5", "QCheckBox", "Cachesize", {16, 48, 97, 17});
  row("CheckBox10", "GroupBox5", "QCheckBox", "Text", {16, 72, 57, 17});
  row("Edit5", "GroupBox5", "QLineEdit", "40", {104, 72, 33, 21});
  row("GroupBox6", "GroupBox1", "QGroupBox", "Location", {16, 24, 161, 97});
  row("Label1", "GroupBox6", "QLabel", "< LON <", {56, 24, 47, 16});
  row("Label2", "GroupBox6", "QLabel", "< LAT <", {56, 56, 45, 16});
  row("Edit1", "GroupBox6", "QLineEdit", "-180.0", {8, 24, 41, 21});
  row("Edit2", "GroupBox6", "QLineEdit", "180.0", {112, 24, 41, 21});
  row("Edit3", "GroupBox6", "QLineEdit", "-180.0", {8, 56, 41, 21});
  row("Edit4", "GroupBox6", "QLineEdit", "180.0", {112, 56, 41, 21});
  row("GroupBox7", "", "QGroupBox", "Status", {600, 336, 113, 89});
  row("Label5", "GroupBox7", "QLabel", "Records:", {8, 24, 43, 13});
  row("Label6", "GroupBox7", "QLabel", "Size:", {26, 40, 23, 13});
  row("Label7", "GroupBox7", "QLabel", "Errors:", {20, 56, 30, 13});
  row("Label8", "GroupBox7", "QLabel", "0", {56, 24, 6, 13});
  row("Label9", "GroupBox7", "QLabel", "0", {56, 40, 6, 13});
  row("Label10", "GroupBox7", "QLabel", "0", {56, 56, 6, 13});
}

void WindowTest::ControlsAtTheirPlaces() {
  QFETCH(QString, parent);
  QFETCH(QString, kind);
  QFETCH(QString, caption);
  QFETCH(QRect, geometry);
  TWindowFixture f;
  QVERIFY(f.Show());
  QWidget* control = f.form.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(control);
  QCOMPARE(control->parentWidget()->objectName(), parent.isEmpty() ? QString() : parent);
  QCOMPARE(control->parentWidget() == &f.form, parent.isEmpty());
  QVERIFY(control->inherits(kind.toLatin1().constData()));
  QCOMPARE(Caption(control), caption);
  QVERIFY(control->isVisible());
  QCOMPARE(control->pos(), geometry.topLeft());
  QCOMPARE(control->size(), geometry.isEmpty() ? control->sizeHint() : geometry.size());
}

void WindowTest::WindowSettings() {
  TWindowFixture f;
  QVERIFY(f.Show());
  QCOMPARE(f.form.windowTitle(), QStringLiteral("Tarvik"));
  QCOMPARE(f.form.pos(), QPoint(210, 105));
  QCOMPARE(f.form.size(), QSize(720, 535));
  QCOMPARE(f.form.minimumSize(), QSize(720, 535));
  QCOMPARE(f.form.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  QCOMPARE(f.form.font().pixelSize(), 11);
  QCOMPARE(f.form.Button2->font().pixelSize(), 11);
  QCOMPARE(f.form.Label1->font().pixelSize(), 15);
  QCOMPARE(f.form.Label2->font().pixelSize(), 15);
  // The legacy boxes start ticked, the five beyond them unticked.
  const QStringList unticked{"CheckBox11", "CheckBox12", "CheckBox13", "CheckBox14", "CheckBox15"};
  for (QCheckBox* box : f.form.findChildren<QCheckBox*>())
    QVERIFY2(box->isChecked() != unticked.contains(box->objectName()), qPrintable(box->objectName()));
  QCOMPARE(f.form.findChildren<QCheckBox*>().size(), 15);
  QCOMPARE(f.form.Memo1->PaneText(), std::string());
  QCOMPARE(f.form.Memo2->PaneText(), std::string());
  QCOMPARE(f.form.Panel1->frameShadow(), QFrame::Raised);
  QCOMPARE(f.form.Panel1->frameWidth(), 1);
  QCOMPARE(f.form.Splitter1->cursor().shape(), Qt::SplitVCursor);
}

void WindowTest::FocusOrderByTabAndShiftTab() {
  TWindowFixture f;
  QVERIFY(f.Show());
  QCOMPARE(FocusName(), QStringLiteral("Button1"));
  QStringList forward{FocusName()};
  for (int i = 0; i < kFocusOrder.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    forward << FocusName();
  }
  QCOMPARE(forward, kFocusOrder + QStringList{"Button1"});
  QStringList backward{FocusName()};
  for (int i = 0; i < kFocusOrder.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    backward << FocusName();
  }
  QStringList expected{"Button1"};
  for (auto it = kFocusOrder.crbegin(); it != kFocusOrder.crend(); ++it) expected << *it;
  QCOMPARE(backward, expected);
}

void WindowTest::AccessibleNames() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  const std::pair<QWidget*, const char*> names[] = {
      {w.Edit1, "Longitude lower bound"},
      {w.Edit2, "Longitude upper bound"},
      {w.Edit3, "Latitude lower bound"},
      {w.Edit4, "Latitude upper bound"},
      {w.Edit5, "Greatest number of text characters"},
      {w.Memo1->Editor(), "Input"},
      {w.Memo2->Editor(), "Output"},
      {w.Button2, "Convert"},
      {w.CheckBox7, "Waypoint ID"},
      {w.GroupBox4, "Cache types"},
      {w.GroupBox3, "Input"},
      {w.Label1, "< LON <"},
      {w.Label8, "0"},
  };
  for (const auto& [widget, name] : names) QCOMPARE(AccessibleName(widget), QString::fromUtf8(name));
  w.Memo1->SetPaneText(kMill);
  w.Button2->click();
  QCOMPARE(AccessibleName(w.Label8), QStringLiteral("1"));  // the counter reads its figure
  QCOMPARE(AccessibleName(w.Label9), QString::number(kMillPoi.size() + 2));
}

void WindowTest::FormShowSetsTheDecimalSeparator() {
  TWindowFixture f;
  SetDecimalSeparator(',');
  QVERIFY(f.Show());
  QCOMPARE(DecimalSeparator(), '.');
}

void WindowTest::ConvertAppendsAndShowsCounters() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText("heading,line\r\n" + kMill + "\r\n\r\n" + kMill + "\r\n");
  w.Memo2->SetPaneText("typed");
  QTest::mouseClick(w.Button2, Qt::LeftButton);
  const std::string expected = "typed\r\n" + kMillPoi + "\r\n" + kMillPoi;
  QCOMPARE(w.Memo2->PaneText(), expected);
  QCOMPARE(w.Label8->text(), QStringLiteral("3"));
  QCOMPARE(w.Label9->text(), QString::number(expected.size()));
  QCOMPARE(w.Label10->text(), QStringLiteral("2"));  // the heading and the empty line
  QCOMPARE(w.Label9->size(), w.Label9->sizeHint());
  QVERIFY(f.boxes.empty());
}

void WindowTest::ConvertTakesTheControls() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText(kMill + "\r\n" + "x,Mu,x,x,x,1,2,Multi,Large,W2");
  w.CheckBox7->setChecked(false);
  w.CheckBox9->setChecked(false);
  w.CheckBox2->setChecked(false);
  w.Edit5->setText(QStringLiteral("4"));
  w.Edit1->setText(QStringLiteral("8"));
  w.Button2->click();
  QCOMPARE(w.Memo2->PaneText(), std::string("8.2500000,47.5000000,\"Trad;Mill\"\r\n"));
  w.Edit2->setText(QStringLiteral("8.25"));  // strict bound: 8.25 is outside
  w.Button2->click();
  QCOMPARE(w.Label8->text(), QStringLiteral("1"));
  QCOMPARE(w.Label10->text(), QStringLiteral("0"));
  w.Edit2->setText(QStringLiteral("abc"));  // a bound that is no number fails the lines reaching it
  w.Button2->click();
  QCOMPARE(w.Label10->text(), QStringLiteral("1"));
  QVERIFY(f.boxes.empty());
}

void WindowTest::ConvertTwiceDoublesTheLines() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText(kMill + "\r\nbad\r\n" + kMill);
  w.Button2->click();
  w.Button2->click();
  QCOMPARE(w.Memo2->LineCount(), 4);
  QCOMPARE(w.Label8->text(), QStringLiteral("4"));
  QCOMPARE(w.Label9->text(), QString::number(4 * (kMillPoi.size() + 2)));
  QCOMPARE(w.Label10->text(), QStringLiteral("1"));
}

void WindowTest::ConvertWithAnEmptyInputPane() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Button2->click();
  QCOMPARE(w.Label8->text() + w.Label9->text() + w.Label10->text(), QStringLiteral("000"));
  w.Memo2->SetPaneText("a\r\nbc");
  w.Label10->setText(QStringLiteral("7"));
  w.Button2->click();
  QCOMPARE(w.Memo2->PaneText(), std::string("a\r\nbc"));
  QCOMPARE(w.Label8->text(), QStringLiteral("2"));
  QCOMPARE(w.Label9->text(), QStringLiteral("5"));
  QCOMPARE(w.Label10->text(), QStringLiteral("0"));
}

void WindowTest::ReadFillsTheInputPane() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QString::fromUtf8("Gr\u00FC\u00DFe.db"));
  WriteBytes(Path(file), std::string("a\nb\rc\r\nd\x80\x81\xB0\xFF", 13));
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText(kMill);
  w.Button2->click();
  w.Memo2->SetPaneText("kept");
  f.open->Answer = true;
  f.open->ChosenPath = Path(file);
  QTest::mouseClick(w.Button1, Qt::LeftButton);
  QCOMPARE(f.open->Runs, 1);
  QCOMPARE(f.open->SettingsSeen,
           std::string("GeoCache Datenbank|.db|GPX File|.gpx|Pocket Query Zip|.zip|All files|*|GC*.db|db"));
  QCOMPARE(w.Memo1->PaneText(), std::string("a\r\nb\r\nc\r\nd\x80\x81\xB0\xFF"));
  QCOMPARE(w.Memo1->LineCount(), 4);
  QCOMPARE(w.Memo2->PaneText(), std::string("kept"));
  QCOMPARE(w.Label8->text() + "/" + w.Label9->text() + "/" + w.Label10->text(),
           QString("1/%1/0").arg(kMillPoi.size() + 2));  // the last run's figures stay
  QVERIFY(f.boxes.empty());
  QVERIFY(w.Memo1->Editor()->updatesEnabled());
}

void WindowTest::CancelledCommandsDoNothing() {
  QTemporaryDir dir;
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText("in");
  w.Memo2->SetPaneText("out");
  f.open->ChosenPath = Path(dir.filePath("x.db"));
  f.save->ChosenPath = Path(dir.filePath("x.asc"));
  w.Button1->click();
  w.Button3->click();
  QCOMPARE(f.open->Runs + f.save->Runs, 2);
  QCOMPARE(w.Memo1->PaneText(), std::string("in"));
  QCOMPARE(f.open->FileName, std::string("GC*.db"));
  QCOMPARE(f.save->FileName, std::string("D\xC2\xB0"
                                         "Freizeit\xC2\xB0"
                                         "Geocaching.asc"));
  QVERIFY(QDir(dir.path()).isEmpty());
  QVERIFY(f.boxes.empty());
}

void WindowTest::WriteSavesTheOutputPaneAsEdited() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("out.asc"));
  WriteBytes(Path(file), std::string(100, 'z'));
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText(kMill + "\r\n" + kMill);
  w.Button2->click();
  QTest::keyClick(w.Memo2->Editor(), Qt::Key_End, Qt::ControlModifier);
  QTest::keyClicks(w.Memo2->Editor(), "typed ");  // the user's edit after Convert
  QTest::sendKeyEvent(QTest::Click, w.Memo2->Editor(), Qt::Key_Adiaeresis, QStringLiteral("\u00E4"), Qt::NoModifier);
  f.save->Answer = true;
  f.save->ChosenPath = Path(file);
  QTest::mouseClick(w.Button3, Qt::LeftButton);
  QCOMPARE(f.save->SettingsSeen, std::string("POI Warner File|asc|D\xC2\xB0"
                                             "Freizeit\xC2\xB0"
                                             "Geocaching.asc|"));
  QCOMPARE(ReadBytes(Path(file)), kMillPoi + "\r\n" + kMillPoi + "\r\ntyped \xE4");
  QCOMPARE(w.Label8->text(), QStringLiteral("2"));  // Write leaves the counters
  QCOMPARE(w.Memo2->LineCount(), 3);

  w.Memo2->SetPaneText("");
  w.Button3->click();
  QCOMPARE(ReadBytes(Path(file)), std::string());
  QCOMPARE(f.save->FileName, Path(file));  // the next Write starts from the path written last
  QVERIFY(f.boxes.empty());
}

void WindowTest::FailingReadAndWriteShowTheirMessages() {
  QTemporaryDir dir;
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText("in");
  w.Memo2->SetPaneText("out");
  const QString missing = dir.filePath(QString::fromUtf8("fehlt°.db"));
  f.open->Answer = true;
  f.open->ChosenPath = Path(missing);
  w.Button1->click();
  const QString cannotCreate = dir.filePath(QStringLiteral("no/such/folder.asc"));
  f.save->Answer = true;
  f.save->ChosenPath = Path(cannotCreate);
  w.Button3->click();
  QCOMPARE(f.boxes.size(), std::size_t{2});
  QCOMPARE(f.boxes[0].caption, QStringLiteral("Tarvik"));
  QCOMPARE(f.boxes[0].text, QString::fromUtf8("Datei %1 kann nicht geöffnet werden.").arg(missing));
  QCOMPARE(f.boxes[1].caption, QStringLiteral("Tarvik"));
  QCOMPARE(f.boxes[1].text, QString::fromUtf8("Datei %1 kann nicht erstellt werden.").arg(cannotCreate));
  QCOMPARE(w.Memo1->PaneText(), std::string("in"));
  QCOMPARE(w.Memo2->PaneText(), std::string("out"));
  // The program goes on: the next command works.
  w.Memo1->SetPaneText(kMill);
  w.Button2->click();
  QCOMPARE(w.Label8->text(), QStringLiteral("2"));
}

void WindowTest::SameBytesAndCountersAsTheBatchConverter() {
  QTemporaryDir dir;
  const QString input = dir.filePath(QStringLiteral("list.db"));
  const QString fromWindow = dir.filePath(QStringLiteral("window.asc"));
  const QString fromBatch = dir.filePath(QStringLiteral("batch.asc"));
  WriteBytes(Path(input), kMixedList);
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  f.open->Answer = true;
  f.open->ChosenPath = Path(input);
  f.save->Answer = true;
  f.save->ChosenPath = Path(fromWindow);
  w.Button1->click();
  w.Button2->click();
  w.Button3->click();
  QVERIFY(f.boxes.empty());

  QProcess batch;
  batch.start(QStringLiteral(TARVIK_CONVERT_COMMAND), {input, QStringLiteral("-o"), fromBatch});
  QVERIFY(batch.waitForFinished(30000));
  QCOMPARE(batch.exitCode(), 0);
  const QString report = QString::fromUtf8(batch.readAllStandardError());
  const auto m = QRegularExpression(QStringLiteral("Records: (\\d+)  Size: (\\d+)  Errors: (\\d+)")).match(report);
  QVERIFY2(m.hasMatch(), qPrintable(report));
  QCOMPARE(ReadBytes(Path(fromWindow)), ReadBytes(Path(fromBatch)));
  QCOMPARE(w.Label8->text() + " " + w.Label9->text() + " " + w.Label10->text(),
           m.captured(1) + " " + m.captured(2) + " " + m.captured(3));
  QCOMPARE(w.Label8->text(), QStringLiteral("4"));
  QCOMPARE(w.Label10->text(), QStringLiteral("4"));  // heading, empty line, blanks, 1E400
}

void WindowTest::ErrorBoxText_data() {
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QString>("expected");
  auto shown = [](const std::exception& e) {
    TWindowFixture f;
    ShowErrorBox(e);
    return f.boxes.size() == 1 && f.boxes[0].caption == QStringLiteral("Tarvik") ? f.boxes[0].text : QString("?");
  };
  QTest::newRow("empty bound") << shown(EConvertError::NotAFloat(""))
                               << QString::fromUtf8("'' ist kein gültiger Gleitkommawert.");
  QTest::newRow("overflow") << shown(EOverflow()) << QString::fromUtf8("Gleitkommaüberlauf.");
  QTest::newRow("integer") << shown(EConvertError::NotAnInteger("\xB0"))
                           << QString::fromUtf8("'°' ist kein gültiger Integerwert.");
  QTest::newRow("path") << shown(EFOpenError("/tmp/D\xC2\xB0x.db"))
                        << QString::fromUtf8("Datei /tmp/D°x.db kann nicht geöffnet werden.");
  QTest::newRow("ends in a full stop") << shown(std::runtime_error("Systemressourcen erschöpft."))
                                       << QString::fromUtf8("Systemressourcen erschöpft.");
  QTest::newRow("ends in a blank") << shown(std::runtime_error("x ")) << QStringLiteral("x ");
  QTest::newRow("empty") << shown(std::runtime_error("")) << QString();
}

void WindowTest::ErrorBoxText() {
  QFETCH(QString, shown);
  QFETCH(QString, expected);
  QCOMPARE(shown, expected);
}

void WindowTest::ErrorBoxIsCriticalWithOneOk() {
  std::unique_ptr<QMessageBox> box = MakeErrorBox(QStringLiteral("Stream-Write-Fehler."), nullptr);
  QCOMPARE(box->windowTitle(), QStringLiteral("Tarvik"));
  QCOMPARE(box->icon(), QMessageBox::Critical);
  QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(box->text(), QStringLiteral("Stream-Write-Fehler."));
  QCOMPARE(box->textFormat(), Qt::PlainText);
}

void WindowTest::ResizingStretchesOnlyPanel1() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.resize(1000, 800);
  QCOMPARE(w.Panel1->geometry(), QRect(8, 16, 985, 578));
  QCOMPARE(w.Button1->geometry(), QRect(16, 771, 75, 25));
  QCOMPARE(w.Button3->geometry(), QRect(208, 771, 75, 25));
  QCOMPARE(w.GroupBox1->geometry(), QRect(8, 601, 573, 163));
  QCOMPARE(w.GroupBox7->geometry(), QRect(600, 601, 113, 89));
  QCOMPARE(w.GroupBox3->geometry(), QRect(1, 1, 983, 152));  // the Input group keeps its height
  QCOMPARE(w.GroupBox2->geometry(), QRect(1, 163, 983, 414));
  QCOMPARE(w.Memo2->Editor()->geometry(), QRect(2, 15, 979, 397));
  QCOMPARE(w.Edit1->geometry(), QRect(8, 24, 41, 21));
  w.resize(100, 100);
  QCOMPARE(w.size(), QSize(720, 535));
  QCOMPARE(w.Panel1->geometry(), QRect(8, 16, 705, 313));
  QCOMPARE(w.Button2->geometry(), QRect(112, 506, 75, 25));
  QCOMPARE(w.Memo2->Editor()->geometry(), QRect(2, 15, 699, 132));
}

void WindowTest::SplitterDrag_data() {
  QTest::addColumn<QList<int>>("moves");  // successive drags by these amounts
  QTest::addColumn<int>("inputHeight");
  QTest::newRow("down 50") << QList<int>{50} << 202;
  QTest::newRow("up 100") << QList<int>{-100} << 52;
  QTest::newRow("to 31") << QList<int>{-121} << 31;
  QTest::newRow("to 30 collapses") << QList<int>{-122} << 0;
  QTest::newRow("far up collapses") << QList<int>{-400} << 0;
  QTest::newRow("collapsed, opened again") << QList<int>{-400, 100} << 100;
  QTest::newRow("collapsed, not past 30") << QList<int>{-400, 30} << 0;
  QTest::newRow("held at panel less 40") << QList<int>{250} << 273;
}

void WindowTest::SplitterDrag() {
  QFETCH(QList<int>, moves);
  QFETCH(int, inputHeight);
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  QWindow* window = w.windowHandle();
  for (int dy : moves) {
    const QPoint start = w.Splitter1->mapTo(&w, QPoint(300, 5));
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    QVERIFY(w.Splitter1->Dragging());
    QTest::mouseMove(window, start + QPoint(0, dy / 2));
    QTest::mouseMove(window, start + QPoint(0, dy));
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(0, dy));
    QVERIFY(!w.Splitter1->Dragging());
  }
  QCOMPARE(w.GroupBox3->height(), inputHeight);
  QCOMPARE(w.Splitter1->geometry(), QRect(1, 1 + inputHeight, 703, 10));
  QCOMPARE(w.GroupBox2->geometry(), QRect(1, 11 + inputHeight, 703, 301 - inputHeight));
}

void WindowTest::EscapeAbandonsASplitterDrag() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  QWindow* window = w.windowHandle();
  const QPoint start = w.Splitter1->mapTo(&w, QPoint(300, 5));
  QTest::mousePress(window, Qt::LeftButton, {}, start);
  QTest::mouseMove(window, start + QPoint(0, 60));
  QTest::keyClick(window, Qt::Key_Escape);
  QVERIFY(!w.Splitter1->Dragging());
  QTest::mouseMove(window, start + QPoint(0, 80));
  QTest::mouseRelease(window, Qt::LeftButton, {}, start + QPoint(0, 80));
  QCOMPARE(w.GroupBox3->height(), 152);
  QCOMPARE(w.Splitter1->y(), 153);
  QCOMPARE(FocusName(), QStringLiteral("Button1"));  // the splitter takes no focus
}

}  // namespace tarvik

QTEST_MAIN(tarvik::WindowTest)
#include "WindowTest.moc"
