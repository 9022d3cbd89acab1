// The window opened on a screen of 1600 x 1000 pixels with a frame around
// it (the offscreen platform's), at the scale QT_SCALE_FACTOR gives: ctest
// runs it at 1, where the stored place and size stand exactly, and at 2,
// where 800 x 500 logical pixels cannot hold 720 x 535 and the window fits
// itself in, the panes giving up the height it lacks.
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include "tests/WindowFixture.h"
#include "window/ScreenFit.h"

namespace tarvik {

namespace {

QString Shown(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class ScreenFitTest : public QObject {
  Q_OBJECT

 private slots:
  void FittedSizes_data();
  void FittedSizes();
  void FittedPlaces_data();
  void FittedPlaces();
  void OpensWholeOnTheScreen();
};

// The stored minimum 720 x 535 and a window's size in rooms of each kind.
void ScreenFitTest::FittedSizes_data() {
  QTest::addColumn<QSize>("size");
  QTest::addColumn<QSize>("room");
  QTest::addColumn<QSize>("minimum");
  QTest::addColumn<QSize>("fitted");
  QTest::newRow("room for all") << QSize(720, 535) << QSize(1280, 1000) << QSize(720, 535) << QSize(720, 535);
  QTest::newRow("exactly the room") << QSize(720, 535) << QSize(720, 535) << QSize(720, 535) << QSize(720, 535);
  QTest::newRow("too low by one") << QSize(720, 535) << QSize(1280, 534) << QSize(720, 534) << QSize(720, 534);
  QTest::newRow("scale 2, openbox") << QSize(720, 535) << QSize(798, 487) << QSize(720, 487) << QSize(720, 487);
  QTest::newRow("narrow and low") << QSize(720, 535) << QSize(533, 320) << QSize(533, 320) << QSize(533, 320);
  QTest::newRow("a larger size kept") << QSize(1000, 700) << QSize(1280, 1000) << QSize(720, 535) << QSize(1000, 700);
  QTest::newRow("a larger size cut to the room")
      << QSize(1000, 700) << QSize(900, 600) << QSize(720, 535) << QSize(900, 600);
}

void ScreenFitTest::FittedSizes() {
  QFETCH(QSize, size);
  QFETCH(QSize, room);
  QFETCH(QSize, minimum);
  QFETCH(QSize, fitted);
  const TFittedSize result = FittedWindowSize(QSize(720, 535), size, room);
  QCOMPARE(result.minimum, minimum);
  QCOMPARE(result.size, fitted);
}

// A frame's corner on an available area of 800 x 500 below a panel of 30.
void ScreenFitTest::FittedPlaces_data() {
  QTest::addColumn<QRect>("frame");
  QTest::addColumn<QPoint>("at");
  QTest::newRow("inside: stays") << QRect(10, 40, 720, 400) << QPoint(10, 40);
  QTest::newRow("past the right") << QRect(210, 105, 722, 300) << QPoint(78, 105);
  QTest::newRow("past the bottom") << QRect(10, 200, 720, 400) << QPoint(10, 130);
  QTest::newRow("above the top") << QRect(77, -10, 722, 470) << QPoint(77, 30);
  QTest::newRow("left of the left") << QRect(-50, 40, 720, 400) << QPoint(0, 40);
  QTest::newRow("larger than the area: its corner on it") << QRect(210, 105, 900, 600) << QPoint(0, 30);
}

void ScreenFitTest::FittedPlaces() {
  QFETCH(QRect, frame);
  QFETCH(QPoint, at);
  QCOMPARE(FittedFramePosition(frame, QRect(0, 30, 800, 500)), at);
}

void ScreenFitTest::OpensWholeOnTheScreen() {
  TWindowFixture f;
  TScreenFit fit(f.form);
  QVERIFY(f.Show());
  TForm1& w = f.form;
  const QRect available = w.screen()->availableGeometry();
  // Where the platform has put the window and its frame.
  const QRect frame = w.windowHandle()->frameGeometry();
  qInfo("scale %s: available %s, frame %s, client %s", qPrintable(qEnvironmentVariable("QT_SCALE_FACTOR")),
        qPrintable(Shown(available)), qPrintable(Shown(frame)), qPrintable(Shown(w.geometry())));
  QVERIFY2(frame.size() != w.size(), "the platform puts no frame around the window");
  QVERIFY2(available.contains(frame), qPrintable(Shown(frame)));
  if (qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")) == QLatin1String("1")) {
    QCOMPARE(available, QRect(0, 0, 1600, 1000));
    QCOMPARE(frame.topLeft(), QPoint(210, 105));
    QCOMPARE(w.size(), QSize(720, 535));
    QCOMPARE(w.minimumSize(), QSize(720, 535));
    QCOMPARE(w.Panel1->height(), 313);
    return;
  }
  QCOMPARE(available, QRect(0, 0, 800, 500));
  // As tall as the room the frame leaves, and no lower than that.
  const int room = available.height() - (frame.height() - w.height());
  QCOMPARE(w.size(), QSize(720, room));
  QCOMPARE(w.minimumSize(), QSize(720, room));
  QCOMPARE(w.Panel1->height(), 313 - (535 - room));
  QCOMPARE(frame.bottom(), available.bottom());
  for (QWidget* button :
       {static_cast<QWidget*>(w.Button1), static_cast<QWidget*>(w.Button2), static_cast<QWidget*>(w.Button3)})
    QVERIFY(w.rect().contains(QRect(button->pos(), button->size())));
  QVERIFY(!w.Layout().Vertical()->isVisible());
}

}  // namespace tarvik

QTEST_MAIN(tarvik::ScreenFitTest)
#include "ScreenFitTest.moc"
