// The window's Read and Convert over the catalogue of bad input files
// (BadInputCatalogue.h): the input pane, the output pane and the counters
// worked out for each, or the error box with the open failure; and after each
// case the window still reads and converts a good list. The time each click
// takes until the window takes input again is logged, never asserted.

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/BadInputCatalogue.h"
#include "tests/WindowFixture.h"
#include "tests/support/Files.h"

namespace tarvik {

using namespace bad_input;

namespace {

// The single long line the window takes.
constexpr std::uint64_t kLongLine = std::uint64_t{5} << 20;

const std::vector<TBadInput>& WindowCatalogue() {
  static const std::vector<TBadInput> catalogue = Catalogue(kLongLine);
  return catalogue;
}

QString Counters(const TForm1& w) { return w.Label8->text() + "/" + w.Label9->text() + "/" + w.Label10->text(); }

// Clicks a button and processes the events its command left (layout,
// repaint); the milliseconds until the window takes input again.
qint64 Click(QPushButton* button) {
  QElapsedTimer timer;
  timer.start();
  QTest::mouseClick(button, Qt::LeftButton);
  QApplication::processEvents();
  return timer.elapsed();
}

}  // namespace

class BadInputWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void ReadAndConvert_data();
  void ReadAndConvert();
};

void BadInputWindowTest::ReadAndConvert_data() {
  QTest::addColumn<int>("index");
  for (std::size_t i = 0; i < WindowCatalogue().size(); ++i)
    QTest::newRow(WindowCatalogue()[i].name.c_str()) << static_cast<int>(i);
}

void BadInputWindowTest::ReadAndConvert() {
  QFETCH(int, index);
  const TBadInput& c = WindowCatalogue()[static_cast<std::size_t>(index)];
  testing_support::TTempDir dir;
  const std::string path = CasePath(dir.Path(), c);
  c.make(path);

  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText("before");
  f.open->Answer = true;
  f.open->ChosenPath = path;
  const qint64 readMs = Click(w.Button1);
  qint64 convertMs = 0;

  if (!c.opens) {
    QCOMPARE(f.BoxTexts(), QStringList{QString::fromStdString(OpenErrorText(path))});
    QCOMPARE(f.boxes[0].caption, QStringLiteral("Tarvik"));
    QCOMPARE(w.Memo1->PaneText(), std::string("before"));  // the pane keeps its text
  } else {
    QVERIFY2(f.boxes.empty(), qPrintable(f.BoxTexts().join('\n')));
    QCOMPARE(w.Memo1->LineCount(), c.pane.lines);
    QCOMPARE(static_cast<std::int64_t>(w.Memo1->PaneText().size()), c.pane.length);
    if (c.paneText) QVERIFY(w.Memo1->PaneText() == *c.paneText);
    convertMs = Click(w.Button2);
    QVERIFY2(w.Memo2->PaneText() == c.output, qPrintable(QString::number(w.Memo2->PaneText().size())));
    QCOMPARE(Counters(w), QString("%1/%2/%3").arg(c.records).arg(c.output.size()).arg(c.errors));
    QVERIFY(f.boxes.empty());
  }

  // The window goes on: a good list reads and converts after it.
  const std::string good = dir.Path() + "/good.db";
  TFileBuilder(good).Add(kMill + "\r\n");
  f.open->ChosenPath = good;
  qint64 goodMs = Click(w.Button1);  // Read, then Convert
  goodMs += Click(w.Button2);
  QCOMPARE(w.Memo1->PaneText(), kMill + "\r\n");
  QCOMPARE(Counters(w), QString("%1/%2/0").arg(c.records + 1).arg(c.output.size() + kMillPoiLine.size()));
  QCOMPARE(w.Memo2->PaneText(), c.output + kMillPoiLine);
  QCOMPARE(f.boxes.size(), std::size_t{c.opens ? 0u : 1u});
  qInfo("%s: Read %lld ms, Convert %lld ms, then a good list %lld ms", c.name.c_str(), static_cast<long long>(readMs),
        static_cast<long long>(convertMs), static_cast<long long>(goodMs));
}

}  // namespace tarvik

QTEST_MAIN(tarvik::BadInputWindowTest)
#include "BadInputWindowTest.moc"
