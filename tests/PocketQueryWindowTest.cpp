// The window's controls beyond the legacy ones: the box for the other cache
// types and the pocket query's group, where they stand beside the legacy
// layout, the choice each box sets, the line that tells what they left out,
// and Read of several files at once.
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <string>

#include "convert/FilterTables.h"
#include "tests/WindowFixture.h"
#include "tests/support/Files.h"
#include "tests/support/SampleLines.h"

namespace tarvik {

namespace {

using namespace testing_support;

std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Bytes as a failed comparison shows them.
QByteArray Bytes(const std::string& s) { return QByteArray::fromStdString(s); }

std::string Poi(const std::string& code) { return "2.0000000,1.0000000,\"" + code + ";Eart;Smal;Rocks\""; }
std::string MultiPoi(const std::string& code) { return "2.0000000,1.0000000,\"" + code + ";Mult;Smal;Rocks\""; }

// A cache of another type, a found, a disabled and an archived cache, the
// waypoint of the found one, and a legacy list line of another type.
const std::string kList =
    GpxCache("GC1", "Earthcache") + "\r\n" + GpxCache("GC2", "Multi-cache", "Available", "Found") + "\r\n" +
    GpxCache("GC3", "Multi-cache", "Disabled") + "\r\n" + GpxCache("GC4", "Multi-cache", "Archived") + "\r\n" +
    GpxWaypoint("PK1", "GC2") + "\r\n" + "a,Lab,c,d,e,1,2,\"Lab Cache\",S,W5\r\n";
const std::string kP0 = Poi("GC1"), kP1 = MultiPoi("GC2"), kP2 = MultiPoi("GC3"), kP3 = MultiPoi("GC4");
const std::string kP4 = "2.0000000,1.0000000,\"PK1;Park;;Parking\"";
const std::string kP5 = "2.0000000,1.0000000,\"W5;Lab ;S;Lab\"";

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// The controls of the stored layout, by their names.
bool IsControl(const QWidget* w) {
  static const QRegularExpression name(
      QStringLiteral("^(Button|Panel|Splitter|GroupBox|Memo|CheckBox|Label|Edit)\\d+$"));
  return name.match(w->objectName()).hasMatch();
}

QRect InWindow(const QWidget* w, const QWidget& window) { return QRect(w->mapTo(&window, QPoint(0, 0)), w->size()); }

const QStringList kNewControls{"CheckBox11", "GroupBox8",  "CheckBox12", "CheckBox13",
                               "CheckBox14", "CheckBox15", "Label11"};

}  // namespace

class PocketQueryWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void NewControlsAtTheirPlaces_data();
  void NewControlsAtTheirPlaces();
  void NewControlsKeepClearOfTheOthers();
  void EachBoxSetsItsChoice_data();
  void EachBoxSetsItsChoice();
  void TheLegacyBoxesSetTheirChoices();
  void TheLeftOutLine();
  void ReadOfSeveralFilesReadsThemAsOne();
  void ReadOfSeveralFilesWithAFaultKeepsTheInput();
};

void PocketQueryWindowTest::NewControlsAtTheirPlaces_data() {
  QTest::addColumn<QString>("parent");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("geometry");
  auto row = [](const char* name, const char* parent, const char* caption, QRect r) {
    QTest::newRow(name) << QString::fromLatin1(parent) << QString::fromUtf8(caption) << r;
  };
  row("CheckBox11", "GroupBox1", "Other types", {24, 132, 97, 17});
  row("GroupBox8", "", "Pocket query", {600, 432, 113, 97});
  row("CheckBox12", "GroupBox8", "Leave out found", {8, 16, 103, 17});
  row("CheckBox13", "GroupBox8", "Leave out disabled", {8, 32, 103, 17});
  row("CheckBox14", "GroupBox8", "Leave out archived", {8, 48, 103, 17});
  row("CheckBox15", "GroupBox8", "Keep waypoints", {8, 72, 103, 17});
  row("Button4", "", "Export...", {304, 506, 75, 25});
  row("Label11", "", "", {392, 505, 201, 28});
}

// Each where it was put, unticked, its caption whole.
void PocketQueryWindowTest::NewControlsAtTheirPlaces() {
  QFETCH(QString, parent);
  QFETCH(QString, caption);
  QFETCH(QRect, geometry);
  TWindowFixture f;
  QVERIFY(f.Show());
  QWidget* control = f.form.findChild<QWidget*>(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(control);
  QCOMPARE(control->parentWidget() == &f.form, parent.isEmpty());
  if (!parent.isEmpty()) QCOMPARE(control->parentWidget()->objectName(), parent);
  QVERIFY(control->isVisible());
  QCOMPARE(control->geometry(), geometry);
  if (auto* box = qobject_cast<QCheckBox*>(control)) {
    QCOMPARE(box->text(), caption);
    QVERIFY(!box->isChecked());
    QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(caption));
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    QCOMPARE(group->title(), caption);
  } else if (auto* button = qobject_cast<QPushButton*>(control)) {
    QCOMPARE(button->text(), caption);
    // The caption whole, with room for the frame.
    QVERIFY2(button->fontMetrics().horizontalAdvance(caption) + 8 <= button->width(), qPrintable(caption));
  } else {
    QVERIFY(qobject_cast<QLabel*>(control));
    QCOMPARE(qobject_cast<QLabel*>(control)->text(), caption);
  }
}

// No new control covers a legacy one, at the stored size or a larger one, and
// each lies inside its parent; on a resize they keep their distance to the
// bottom edge, as the legacy groups do.
void PocketQueryWindowTest::NewControlsKeepClearOfTheOthers() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  for (const QSize size : {QSize(720, 535), QSize(1000, 800)}) {
    w.resize(size);
    QCOMPARE(w.size(), size);
    for (const QString& name : kNewControls) {
      QWidget* control = w.findChild<QWidget*>(name);
      QVERIFY2(QRect(QPoint(0, 0), control->parentWidget()->size()).contains(control->geometry()), qPrintable(name));
      for (QWidget* other : w.findChildren<QWidget*>()) {
        if (other == control || !IsControl(other) || kNewControls.contains(other->objectName()) ||
            other->isAncestorOf(control) || control->isAncestorOf(other))
          continue;
        QVERIFY2(!InWindow(control, w).intersects(InWindow(other, w)),
                 qPrintable(name + QStringLiteral(" covers ") + other->objectName()));
      }
    }
  }
  QCOMPARE(w.GroupBox8->geometry(), QRect(600, 697, 113, 97));
  QCOMPARE(w.Label11->geometry(), QRect(392, 770, 201, 28));
  QCOMPARE(w.Button4->geometry(), QRect(304, 771, 75, 25));
  QCOMPARE(w.CheckBox11->geometry(), QRect(24, 132, 97, 17));
}

void PocketQueryWindowTest::EachBoxSetsItsChoice_data() {
  QTest::addColumn<QStringList>("ticked");
  QTest::addColumn<std::string>("output");
  QTest::newRow("none: the legacy output") << QStringList{} << Lines({kP1, kP2, kP3});
  QTest::newRow("Other types") << QStringList{"CheckBox11"} << Lines({kP0, kP1, kP2, kP3, kP5});
  QTest::newRow("Leave out found") << QStringList{"CheckBox12"} << Lines({kP2, kP3});
  QTest::newRow("Leave out disabled") << QStringList{"CheckBox13"} << Lines({kP1, kP3});
  QTest::newRow("Leave out archived") << QStringList{"CheckBox14"} << Lines({kP1, kP2});
  QTest::newRow("Keep waypoints") << QStringList{"CheckBox15"} << Lines({kP1, kP2, kP3, kP4});
  // The waypoint goes with its cache, found and left out.
  QTest::newRow("Keep waypoints, leave out found") << QStringList{"CheckBox15", "CheckBox12"} << Lines({kP2, kP3});
}

void PocketQueryWindowTest::EachBoxSetsItsChoice() {
  QFETCH(QStringList, ticked);
  QFETCH(std::string, output);
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText(kList);
  for (const QString& name : ticked) QTest::mouseClick(w.findChild<QCheckBox*>(name), Qt::LeftButton);
  QTest::mouseClick(w.Button2, Qt::LeftButton);
  QCOMPARE(Bytes(w.Memo2->PaneText()), Bytes(output));
  QCOMPARE(w.Label10->text(), QStringLiteral("0"));
  QVERIFY(f.boxes.empty());
}

// Each of the six type boxes keeps its own type, and each comment box adds
// its own part: the window pairs them with the settings through the tables.
void PocketQueryWindowTest::TheLegacyBoxesSetTheirChoices() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  const char* const types[] = {"Traditional", "Multi-cache",   "Webcam Cache",
                               "Event Cache", "Virtual Cache", "Unknown Cache"};
  std::string list;
  for (const char* type : types) list += std::string("a,b,c,d,e,1,2,\"") + type + "\",S,W\r\n";
  w.Memo1->SetPaneText(list);
  QCheckBox* const typeBoxes[] = {w.CheckBox1, w.CheckBox2, w.CheckBox3, w.CheckBox4, w.CheckBox5, w.CheckBox6};
  for (int i = 0; i < 6; ++i) {
    typeBoxes[i]->setChecked(false);
    w.Memo2->SetPaneText("");
    w.Button2->click();
    std::string expected;
    for (int j = 0; j < 6; ++j)
      if (j != i) expected += "2.0000000,1.0000000,\"W;" + std::string(types[j], 4) + ";S;b\"\r\n";
    QCOMPARE(Bytes(w.Memo2->PaneText()), Bytes(expected));
    typeBoxes[i]->setChecked(true);
  }
  w.Memo1->SetPaneText(kMill);
  const std::pair<QCheckBox*, const char*> parts[] = {{w.CheckBox7, "Trad;Smal;Mill, old"},
                                                      {w.CheckBox8, "W1;Smal;Mill, old"},
                                                      {w.CheckBox9, "W1;Trad;Mill, old"},
                                                      {w.CheckBox10, "W1;Trad;Smal;"}};
  for (const auto& [box, comment] : parts) {
    box->setChecked(false);
    w.Memo2->SetPaneText("");
    w.Button2->click();
    QCOMPARE(Bytes(w.Memo2->PaneText()), Bytes("8.2500000,47.5000000,\"" + std::string(comment) + "\"\r\n"));
    box->setChecked(true);
  }
}

// After Convert the line under the buttons tells what the new choices left
// out and which boxes keep it; the next Convert replaces it, and a run that
// left out nothing leaves it empty. The counters stay as they are.
void PocketQueryWindowTest::TheLeftOutLine() {
  QTemporaryDir dir;
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  QCOMPARE(w.Label11->text(), QString());
  w.Memo1->SetPaneText(kList);
  w.Button2->click();
  // The legacy line of another type counts among no GPX lines.
  QCOMPARE(w.Label11->text(), QStringLiteral("Left out: 1 cache of another type (Other types keeps it) and 1 waypoint "
                                             "(Keep waypoints keeps it)"));
  QCOMPARE(w.Label8->text() + " " + w.Label10->text(), QStringLiteral("3 0"));
  // Read leaves it, as it leaves the counters.
  const QString file = dir.filePath(QStringLiteral("list.db"));
  WriteBytes(Path(file), kMill);
  f.open->Choose(Path(file));
  w.Button1->click();
  QCOMPARE(w.Label11->text().left(9), QStringLiteral("Left out:"));

  w.Memo1->SetPaneText(kList + GpxCache("GC6", "Wherigo Cache", "Archived", "Found") + "\r\n" +
                       GpxCache("GC7", "Multi-cache", "Archived", "Found") + "\r\n" + GpxWaypoint("PK7", "GC7"));
  for (QCheckBox* box : {w.CheckBox12, w.CheckBox13, w.CheckBox14, w.CheckBox15}) box->setChecked(true);
  w.Button2->click();
  const QString all = QStringLiteral(
      "Left out: 2 caches of other types (Other types keeps them), 2 found caches, 1 disabled cache, 1 archived cache "
      "and 2 waypoints of the caches left out");
  QCOMPARE(w.Label11->text(), all);
  // Whole inside the label, narrowed as far as it needs.
  const QRect needed =
      QFontMetrics(w.Label11->font()).boundingRect(QRect(QPoint(0, 0), w.Label11->size()), Qt::TextWordWrap, all);
  QVERIFY2(needed.width() <= w.Label11->width() && needed.height() <= w.Label11->height(),
           qPrintable(QStringLiteral("%1 x %2").arg(needed.width()).arg(needed.height())));

  w.CheckBox11->setChecked(true);
  for (QCheckBox* box : {w.CheckBox12, w.CheckBox13, w.CheckBox14}) box->setChecked(false);
  w.Button2->click();
  QCOMPARE(w.Label11->text(), QString());
  QCOMPARE(w.Label11->font().stretch(), w.font().stretch());  // the window's font again
  QVERIFY(f.boxes.empty());
}

// Two lists chosen together give one: the lines of the first, then those of
// the second, a cache that both hold once, where the last one read has it.
void PocketQueryWindowTest::ReadOfSeveralFilesReadsThemAsOne() {
  QTemporaryDir dir;
  const QString first = dir.filePath(QStringLiteral("first.db"));
  const QString second = dir.filePath(QString::fromUtf8("zweite Liste °.db"));
  WriteBytes(Path(first), "a,Old,c,d,e,1,2,Traditional,S,GC1\r\na,Two,c,d,e,1,2,Traditional,S,GC2");
  WriteBytes(Path(second), "a,New,c,d,e,1,2,Traditional,S,GC1\na,Three,c,d,e,1,2,Traditional,S,GC3\n");
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText("x,y");
  w.Button2->click();
  QCOMPARE(w.InputMarks().Outcomes().LineCount(), 1);
  f.open->ChooseAll({Path(first), Path(second)});
  QTest::mouseClick(w.Button1, Qt::LeftButton);
  QVERIFY(f.boxes.empty());
  QCOMPARE(w.Memo1->PaneText(), std::string("a,Two,c,d,e,1,2,Traditional,S,GC2\r\na,New,c,d,e,1,2,Traditional,S,GC1\r\n"
                                            "a,Three,c,d,e,1,2,Traditional,S,GC3\r\n"));
  QCOMPARE(w.InputMarks().Outcomes().LineCount(), 0);
  QVERIFY(w.Memo1->Editor()->updatesEnabled());
  // The next Read starts from the first file chosen.
  QCOMPARE(f.open->FileName, Path(first));
  QCOMPARE(f.open->Options & ofAllowMultiSelect, static_cast<unsigned>(ofAllowMultiSelect));
}

// A file that cannot be read, or a GPX file that gives no line, among those
// chosen: one error box naming it, and the input pane as it was.
void PocketQueryWindowTest::ReadOfSeveralFilesWithAFaultKeepsTheInput() {
  QTemporaryDir dir;
  const QString good = dir.filePath(QStringLiteral("good.db"));
  const QString missing = dir.filePath(QStringLiteral("missing.db"));
  const QString empty = dir.filePath(QStringLiteral("empty.gpx"));
  WriteBytes(Path(good), kMill);
  WriteBytes(Path(empty), "<?xml version=\"1.0\"?>\r\n<gpx version=\"1.0\" creator=\"x\">\r\n</gpx>\r\n");
  const std::pair<QStringList, QString> cases[] = {
      {{good, missing}, QString::fromUtf8("Datei %1 kann nicht geöffnet werden.").arg(missing)},
      {{empty, good}, QString::fromUtf8("Datei %1 enthält keine Caches und keine Wegpunkte.").arg(empty)},
  };
  for (const auto& [chosen, message] : cases) {
    TWindowFixture f;
    QVERIFY(f.Show());
    TForm1& w = f.form;
    w.Memo1->SetPaneText("kept\r\nlines");
    std::vector<std::string> paths;
    for (const QString& p : chosen) paths.push_back(Path(p));
    f.open->ChooseAll(paths);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(f.BoxTexts(), QStringList{message});
    QCOMPARE(w.Memo1->PaneText(), std::string("kept\r\nlines"));
    QVERIFY(w.Memo1->Editor()->updatesEnabled());
  }
}

}  // namespace tarvik

QTEST_MAIN(tarvik::PocketQueryWindowTest)
#include "PocketQueryWindowTest.moc"
