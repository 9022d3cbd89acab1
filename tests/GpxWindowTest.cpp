// GPX pocket queries through the window: Read's filter pairs, the error
// box of a faulty file, and the same POI bytes and counters as from the list
// made of the same caches.

#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>
#include <string>

#include "WindowFixture.h"
#include "tests/support/Files.h"
#include "window/FileCommands.h"
#include "window/QtFileDialog.h"

namespace tarvik {
namespace {

// QFile::encodeName gives the bytes Qt itself uses for file names, so a name with non-ASCII
// letters still reaches the right file.
std::string Path(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString DataFile(const char* name) { return QStringLiteral(TARVIK_TEST_DATA "/") + QString::fromLatin1(name); }

// Holds copies, because the fixture and its window are gone once the run returns.
struct TOutcome {
  std::string poi;
  QString counters;
  QStringList boxes;
};

// Read, Convert and Write in a fresh window.
TOutcome ReadConvertWrite(const QString& input, const QString& output) {
  TWindowFixture f;
  f.Show();
  TForm1& w = f.form;
  f.open->Answer = true;
  f.open->ChosenPath = Path(input);
  f.save->Answer = true;
  f.save->ChosenPath = Path(output);
  QTest::mouseClick(w.Button1, Qt::LeftButton);
  QTest::mouseClick(w.Button2, Qt::LeftButton);
  QTest::mouseClick(w.Button3, Qt::LeftButton);
  return {testing_support::ReadBytes(Path(output)), w.Label8->text() + " " + w.Label9->text() + " " + w.Label10->text(),
          f.BoxTexts()};
}

}  // namespace

class GpxWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void ReadOffersTheListFirstThenGpx();
  void APocketQueryGivesWhatItsListGives();
  void AFaultyGpxFileShowsOneBoxAndKeepsTheInput();
  void RefusedFilesShowOneBoxAndKeepTheInput_data();
  void RefusedFilesShowOneBoxAndKeepTheInput();
};

void GpxWindowTest::ReadOffersTheListFirstThenGpx() {
  TQtFileDialog open(TFileDialogKind::Open, nullptr);
  SetUpOpenDialog1(open);
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  open.Configure(dialog);
  // and every file last: a list kept as caches.txt or .csv.
  QCOMPARE(dialog.nameFilters(),
           (QStringList{"GeoCache Datenbank (*.db)", "GPX File (*.gpx)", "Pocket Query Zip (*.zip)", "All files (*)"}));
  QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("GeoCache Datenbank (*.db)"));
}

void GpxWindowTest::APocketQueryGivesWhatItsListGives() {
  QTemporaryDir dir;
  const TOutcome fromGpx = ReadConvertWrite(DataFile("pocket-query.gpx"), dir.filePath("gpx.asc"));
  const TOutcome fromList = ReadConvertWrite(DataFile("pocket-query.db"), dir.filePath("list.asc"));
  // Checked before the bytes, so a run that showed a message fails here and not as a puzzling
  // difference.
  QVERIFY(fromGpx.boxes.isEmpty());
  QVERIFY(fromList.boxes.isEmpty());
  // Two empty outputs would be equal too; the checks further down pin the content.
  QCOMPARE(fromGpx.poi, fromList.poi);
  QCOMPARE(fromGpx.counters, fromList.counters);
  // Seven of the nine caches are of a kept type; no line fails.
  QCOMPARE(fromGpx.counters, QStringLiteral("7 %1 0").arg(fromGpx.poi.size()));
  // Position 0 makes this the first record; the comma in the name stays inside the quotes.
  QVERIFY(fromGpx.poi.find("8.2567800,47.5123400,\"GC1A2B3;Trad;Smal;Old Mill, by the river\"\r\n") == 0);
  QVERIFY(fromGpx.poi.find("\"GC44QQ1;Virt;Virt;?? Tower view\"") != std::string::npos);
}

void GpxWindowTest::AFaultyGpxFileShowsOneBoxAndKeepsTheInput() {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Gr\u00FC\u00DFe.gpx"));
  testing_support::WriteBytes(Path(file),
                              "<?xml version=\"1.0\"?>\r\n<gpx>\r\n<wpt lat=\"1\" lon=\"2\">\r\n</gpx>\r\n");
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText("kept\r\nlines");
  f.open->Answer = true;
  f.open->ChosenPath = Path(file);
  QTest::mouseClick(w.Button1, Qt::LeftButton);
  QCOMPARE(f.BoxTexts(),
           QStringList{QStringLiteral("GPX-Datei ") + file +
                       QString::fromUtf8(" ist fehlerhaft in Zeile 4: das End-Tag passt nicht zum Start-Tag.")});
  QCOMPARE(f.boxes[0].caption, QStringLiteral("Tarvik"));
  QCOMPARE(w.Memo1->PaneText(), std::string("kept\r\nlines"));
  QVERIFY(w.Memo1->Editor()->updatesEnabled());
}

// Files that would read as an empty list or as garbled bytes are refused,
// one box each, and the input pane keeps its lines: a well-formed GPX file
// without a cache or a waypoint, a list saved as UTF-16, a UTF-32 file.
void GpxWindowTest::RefusedFilesShowOneBoxAndKeepTheInput_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("fault");
  QTest::newRow("NoLines") << QByteArray(
                                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<gpx version=\"1.0\" "
                                  "creator=\"x\" xmlns=\"http://www.topografix.com/GPX/1/0\">\r\n"
                                  "  <name>Nothing</name>\r\n</gpx>\r\n")
                           << QString::fromUtf8(" enthält keine Caches und keine Wegpunkte.");
  QTest::newRow("Utf16List") << QByteArray(
                                    "\xFF\xFEG\0C\0"
                                    "1\0,\0",
                                    10)
                             << QString::fromUtf8(" ist UTF-16-kodiert und keine GPX-Datei.");
  QTest::newRow("Utf32") << QByteArray("\0\0\xFE\xFF\0\0\0<", 8)
                         << QString::fromUtf8(" ist UTF-32-kodiert; diese Kodierung wird nicht gelesen.");
}

void GpxWindowTest::RefusedFilesShowOneBoxAndKeepTheInput() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, fault);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("q.gpx"));
  testing_support::WriteBytes(Path(file), bytes.toStdString());
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText("kept\r\nlines");
  f.open->Choose(Path(file));
  QTest::mouseClick(w.Button1, Qt::LeftButton);
  QCOMPARE(f.BoxTexts(), QStringList{QStringLiteral("Datei ") + file + fault});
  QCOMPARE(w.Memo1->PaneText(), std::string("kept\r\nlines"));
  QVERIFY(w.Memo1->Editor()->updatesEnabled());
}

}  // namespace tarvik

QTEST_MAIN(tarvik::GpxWindowTest)
#include "GpxWindowTest.moc"
