// Files that reach the window without its Read dialog (named on the command
// line, dropped on the window) and text dropped on its controls; the title
// that names the file read last.
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <string>
#include <vector>

#include "tests/WindowFixture.h"
#include "tests/support/Files.h"
#include "tests/support/SampleLines.h"

namespace tarvik {

namespace {

using testing_support::kMill;
using testing_support::WriteBytes;

std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A drag over a control, entered, moved and dropped as the platform
// delivers it; whether the control took the drop.
bool DropOn(QWidget* control, const QMimeData& data, QPoint at = QPoint(5, 5)) {
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(control, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(control, &move);
  if (!move.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(control, &drop);
  return drop.isAccepted();
}

QWidget* Control(TForm1& form, const QString& name) { return name.isEmpty() ? &form : form.findChild<QWidget*>(name); }

// The widget a drag over a pane reaches: the editor's viewport.
QWidget* DropTarget(QWidget* control) {
  if (auto* editor = qobject_cast<TScreenPaneEditor*>(control)) return editor->viewport();
  return control;
}

}  // namespace

class FilesFromOutsideTest : public QObject {
  Q_OBJECT

 private slots:
  void ReadFilesReadsAsReadDoes();
  void ReadFilesThatFailShowTheErrorBox();
  void ReadNamesItsFileInTheTitle();
  void FilesDroppedOnAnyControl_data();
  void FilesDroppedOnAnyControl();
  void DropsThatCarryNoFile();
  void TextDroppedOnAField_data();
  void TextDroppedOnAField();
  void TextDroppedOnAPane();
};

void FilesFromOutsideTest::ReadFilesReadsAsReadDoes() {
  QTemporaryDir dir;
  const std::string a = Path(dir.filePath("a.db"));
  const std::string b = Path(dir.filePath(QString::fromUtf8("b°.txt")));
  WriteBytes(a, kMill + "\nsecond,x,x,x,x,1,2,Multi,S,W2\n");
  WriteBytes(b, "third,x,x,x,x,1,2,Multi,S,W2\r");
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText(kMill);
  w.Button2->click();
  QCOMPARE(w.InputMarks().Outcomes().LineCount(), 1);
  w.ReadFiles({a});
  QCOMPARE(w.Memo1->PaneText(), kMill + "\r\nsecond,x,x,x,x,1,2,Multi,S,W2\r\n");
  QCOMPARE(w.InputMarks().Outcomes().LineCount(), 0);  // as Read, it forgets the marks
  QCOMPARE(w.windowTitle(), QStringLiteral("a.db - Tarvik"));
  QCOMPARE(f.open->FileName, a);  // the next Read's dialog starts there
  // Two: one list, the cache both name (W2) once, where the last has it.
  w.ReadFiles({a, b});
  QCOMPARE(w.Memo1->PaneText(), kMill + "\r\nthird,x,x,x,x,1,2,Multi,S,W2\r\n");
  QCOMPARE(w.windowTitle(), QString::fromUtf8("b°.txt - Tarvik"));
  QCOMPARE(f.open->Files, (std::vector<std::string>{a, b}));
  w.ReadFiles({});
  QCOMPARE(w.windowTitle(), QString::fromUtf8("b°.txt - Tarvik"));
  QVERIFY(f.boxes.empty());
  QCOMPARE(f.open->Runs, 0);
}

void FilesFromOutsideTest::ReadFilesThatFailShowTheErrorBox() {
  QTemporaryDir dir;
  const std::string good = Path(dir.filePath("good.db"));
  const std::string missing = Path(dir.filePath("missing.db"));
  const std::string track = Path(dir.filePath("track.gpx"));
  WriteBytes(good, kMill);
  WriteBytes(track, "<?xml version=\"1.0\"?><gpx version=\"1.1\"><trk><name>t</name></trk></gpx>");
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.ReadFiles({good});
  w.ReadFiles({good, missing});
  w.ReadFiles({track});
  QCOMPARE(
      f.BoxTexts(),
      (QStringList{
          QString::fromUtf8("Datei %1 kann nicht geöffnet werden.").arg(QString::fromStdString(missing)),
          QString::fromUtf8("Datei %1 enthält keine Caches und keine Wegpunkte.").arg(QString::fromStdString(track))}));
  QCOMPARE(f.boxes[0].caption, QStringLiteral("Tarvik"));
  QCOMPARE(w.Memo1->PaneText(), kMill);  // the pane as the good file left it
  QCOMPARE(w.windowTitle(), QStringLiteral("good.db - Tarvik"));
}

void FilesFromOutsideTest::ReadNamesItsFileInTheTitle() {
  QTemporaryDir dir;
  const std::string list = Path(dir.filePath("caches.csv"));
  WriteBytes(list, kMill);
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  QCOMPARE(w.windowTitle(), QStringLiteral("Tarvik"));
  f.open->Choose(Path(dir.filePath("missing.db")));
  w.Button1->click();
  QCOMPARE(w.windowTitle(), QStringLiteral("Tarvik"));  // only a Read that worked names its file
  f.open->Answer = false;
  w.Button1->click();
  QCOMPARE(w.windowTitle(), QStringLiteral("Tarvik"));
  f.open->Choose(list);
  w.Button1->click();
  QCOMPARE(w.windowTitle(), QStringLiteral("caches.csv - Tarvik"));
  QCOMPARE(f.boxes.size(), std::size_t{1});
  QCOMPARE(f.boxes[0].caption, QStringLiteral("Tarvik"));  // the error box keeps its caption
}

// A drag of files (a file manager's: URLs, and their text) over any control
// of the window is taken and its files read; no field or pane gets the text.
void FilesFromOutsideTest::FilesDroppedOnAnyControl_data() {
  QTest::addColumn<QString>("control");  // empty: the window's background
  for (const char* name : {"Memo1", "Memo2", "Edit1", "Edit5", "Button2", "CheckBox3", "Label8", "GroupBox1", ""})
    QTest::newRow(*name ? name : "background") << QString::fromLatin1(name);
}

void FilesFromOutsideTest::FilesDroppedOnAnyControl() {
  QFETCH(QString, control);
  QTemporaryDir dir;
  const QString a = dir.filePath("a list.txt");
  const QString b = dir.filePath("b.db");
  WriteBytes(Path(a), kMill + "\n");
  WriteBytes(Path(b), "x,y,x,x,x,1,2,Multi,S,W2");
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo2->SetPaneText("out");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
  data.setText(QUrl::fromLocalFile(a).toString());
  QVERIFY(DropOn(DropTarget(Control(w, control)), data));
  QCOMPARE(w.Memo1->PaneText(), std::string());  // read once the drop has ended
  QTRY_COMPARE(w.Memo1->PaneText(), kMill + "\r\nx,y,x,x,x,1,2,Multi,S,W2\r\n");
  QCOMPARE(w.Memo2->PaneText(), std::string("out"));
  QCOMPARE(w.Edit1->text(), QStringLiteral("-180.0"));
  QCOMPARE(w.Edit5->text(), QStringLiteral("40"));
  QCOMPARE(w.windowTitle(), QStringLiteral("b.db - Tarvik"));
  QVERIFY(f.boxes.empty());
}

// URLs of no local file are not files: such a drag is text to a pane, and
// nothing to the window's background.
void FilesFromOutsideTest::DropsThatCarryNoFile() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  QMimeData web;
  web.setUrls({QUrl(QStringLiteral("https://example.org/list.db"))});
  web.setText(QStringLiteral("https://example.org/list.db"));
  QVERIFY(!DropOn(&w, web));
  QVERIFY(!DropOn(w.Button2, web));
  QVERIFY(DropOn(w.Memo1->Editor()->viewport(), web));
  QCoreApplication::processEvents();
  QCOMPARE(w.Memo1->PaneText(), std::string("https://example.org/list.db"));
  QCOMPARE(w.windowTitle(), QStringLiteral("Tarvik"));
  QVERIFY(f.boxes.empty());
}

// Text dropped on a numeric field goes through its key filter character by
// character, a typed "," included; a drop of which nothing passes is refused.
void FilesFromOutsideTest::TextDroppedOnAField_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("dropped");
  QTest::addColumn<bool>("taken");
  QTest::addColumn<QString>("after");
  QTest::newRow("bound: comma a point") << "Edit1"
                                        << ""
                                        << "5,9" << true << "5.9";
  QTest::newRow("bound: letters and blanks dropped") << "Edit2"
                                                     << ""
                                                     << " -1e3 x" << true << "-13";
  QTest::newRow("bound: no character of a number") << "Edit3"
                                                   << ""
                                                   << "list:///home/user/caches" << false << "";
  QTest::newRow("bound: nothing passes") << "Edit4"
                                         << "180.0"
                                         << "abc" << false << "180.0";
  QTest::newRow("length: digits only") << "Edit5"
                                       << ""
                                       << "-4,0.5" << true << "405";
  QTest::newRow("length: at the caret") << "Edit5"
                                        << "40"
                                        << "1" << true << "140";
}

void FilesFromOutsideTest::TextDroppedOnAField() {
  QFETCH(QString, field);
  QFETCH(QString, before);
  QFETCH(QString, dropped);
  QFETCH(bool, taken);
  QFETCH(QString, after);
  TWindowFixture f;
  QVERIFY(f.Show());
  auto* edit = f.form.findChild<QLineEdit*>(field);
  edit->setText(before);
  QMimeData data;
  data.setText(dropped);
  QCOMPARE(DropOn(edit, data, QPoint(1, 5)), taken);  // before the first character
  QCOMPARE(edit->text(), after);
  QVERIFY(f.boxes.empty());
}

// Text dropped on a pane is taken as typed text is: cut at a NUL, lone line
// breaks as CR LF, a character Windows-1252 lacks as "?".
void FilesFromOutsideTest::TextDroppedOnAPane() {
  TWindowFixture f;
  QVERIFY(f.Show());
  QMimeData data;
  data.setText(QString::fromUtf8("a,5\xC3\xBC\n\xE6\x97\xA5\r\0tail", 12));
  QVERIFY(DropOn(f.form.Memo2->Editor()->viewport(), data));
  QCoreApplication::processEvents();
  QCOMPARE(f.form.Memo2->PaneText(), std::string("a,5\xFC\r\n?\r\n"));
  QCOMPARE(f.form.Memo1->PaneText(), std::string());
}

}  // namespace tarvik

QTEST_MAIN(tarvik::FilesFromOutsideTest)
#include "FilesFromOutsideTest.moc"
