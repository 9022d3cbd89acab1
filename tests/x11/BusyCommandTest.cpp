// A long command under a real X server: while Convert works on a large list,
// the pointer over the window shows the busy cursor, and a click and a key
// given meanwhile are dropped, not replayed as a second Convert when it ends.
// The cursor is read from the X server itself (the XFixes extension), as a
// user sees it; the window's state through the program's state probe.
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QThread>
#include <QtTest>
#include <memory>
#include <string>

#include "bench/CacheListGenerator.h"
#include "convert/ConvertCacheList.h"
#include "panes/MemoryPane.h"
#include "platform/DecimalSeparator.h"
#include "tests/x11/ShownCursor.h"
#include "tests/x11/StartedTarvik.h"
#include "tests/x11/XSession.h"

namespace tarvik {

namespace {

constexpr int kWaitMilliseconds = 60000;
// Enough lines that Convert, on every core, works far longer than the input
// takes to arrive.
constexpr int kLines = 400000;

QRect RectOf(const QJsonValue& v) {
  const QJsonArray a = v.toArray();
  return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
}

}  // namespace

class BusyCommandTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void LongConvertShowsBusyAndDropsInput();

 private:
  // Polls the cursor until it is (or, with differ, is not) like the given one.
  bool AwaitCursor(const QByteArray& like, bool differ);
  void Barrier();
  QString Text(const QString& name) { return app_->Widget(name)["text"].toString(); }

  TXSession x_;
  TShownCursor cursor_;
  std::unique_ptr<TStartedTarvik> app_;
};

void BusyCommandTest::initTestCase() {
  const QString failure = x_.Start(QSize(1280, 1024), QString());
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  const QString opened = cursor_.Open(x_.DisplayName());
  QVERIFY2(opened.isEmpty(), qPrintable(opened));
  app_ = std::make_unique<TStartedTarvik>();
  const QString started = app_->Start(QStringLiteral(TARVIK_PROBED_PROGRAM), x_.DisplayName(), {});
  QVERIFY2(started.isEmpty(), qPrintable(started));
  const QDeadlineTimer deadline(kWaitMilliseconds);
  while (app_->Window()["active"].toString() != QLatin1String("tarvik::TForm1") && !deadline.hasExpired())
    QThread::msleep(5);
  QCOMPARE(app_->Window()["active"].toString(), QStringLiteral("tarvik::TForm1"));
}

void BusyCommandTest::cleanupTestCase() {
  if (app_) QCOMPARE(app_->Close(), 0);
}

bool BusyCommandTest::AwaitCursor(const QByteArray& like, bool differ) {
  const QDeadlineTimer deadline(kWaitMilliseconds);
  while (!deadline.hasExpired()) {
    if ((cursor_.Digest() != like) == differ) return true;
    QThread::msleep(1);
  }
  return false;
}

void BusyCommandTest::Barrier() {
  const int seen = app_->Window()["keys"].toInt();
  x_.Keys(QStringLiteral("Super_R"));
  const QDeadlineTimer deadline(kWaitMilliseconds);
  while (app_->Window()["keys"].toInt() <= seen && !deadline.hasExpired()) QThread::msleep(5);
  QCOMPARE(app_->Window()["keys"].toInt(), seen + 1);
}

void BusyCommandTest::LongConvertShowsBusyAndDropsInput() {
  TCacheListGenerator generator(9);
  std::string list;
  for (int i = 0; i < kLines; ++i) {
    generator.AppendLine(list);
    list += "\r\n";
  }
  // One run of the conversion, as the window's defaults give it.
  SetDecimalSeparator('.');
  TMemoryPane input;
  TMemoryPane output;
  input.SetPaneText(list);
  const TConvertCounters once = ConvertCacheList(input, TFilterSettings(), output);
  QVERIFY(once.Records > kLines / 2);

  const QJsonObject set = app_->Ask(
      {{"op", "set"},
       {"name", "Memo1"},
       {"text",
        QString::fromLatin1(QByteArray::fromRawData(list.data(), static_cast<qsizetype>(list.size())).toHex())}});
  QVERIFY(set["ok"].toBool());

  const QRect button = RectOf(app_->Widget(QStringLiteral("Button2"))["rect"]);
  const double ratio = app_->Window()["ratio"].toDouble();
  const QPoint at = (QPointF(button.center()) * ratio).toPoint();
  x_.MoveTo(at);
  Barrier();  // the pointer has arrived: the window's own cursor shows
  const QByteArray idle = cursor_.Digest();

  // Convert; once the busy cursor shows, a second click on it and the space
  // bar, which would press it again from the focus it now has.
  x_.Click(at);
  QVERIFY2(AwaitCursor(idle, true), "no busy cursor while Convert works");
  x_.Click(at);
  x_.Keys(QStringLiteral("space"));
  QVERIFY2(AwaitCursor(idle, false), "the cursor did not come back after Convert");
  Barrier();

  QCOMPARE(Text(QStringLiteral("Label8")), QString::number(once.Records));  // Records of one run
  QCOMPARE(Text(QStringLiteral("Label9")), QString::number(once.Size));
  QCOMPARE(Text(QStringLiteral("Label10")), QString::number(once.Errors));
  QCOMPARE(app_->Window()["focus"].toString(), QStringLiteral("Button2"));
}

}  // namespace tarvik

QTEST_GUILESS_MAIN(tarvik::BusyCommandTest)
#include "BusyCommandTest.moc"
