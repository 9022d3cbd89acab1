// What the window shows while a command works, and what becomes of the clicks
// and keys given meanwhile: they are dropped, not run as new commands.
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QtTest>
#include <string>
#include <vector>

#include "tests/WindowFixture.h"
#include "tests/support/Files.h"
#include "tests/support/SampleLines.h"

namespace tarvik {

namespace {

using testing_support::kMill;
using testing_support::kMillPoi;

// A click on button as the display would deliver it: queued, to be handled
// when the program next looks at its events.
void QueueClick(QWidget* button) {
  const QPointF at(5, 5);
  const QPointF global = button->mapToGlobal(at);
  QCoreApplication::postEvent(
      button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(
      button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// Records the cursor shape each time the window paints.
class TPaintWatch final : public QObject {
 public:
  explicit TPaintWatch(QWidget* window) { window->installEventFilter(this); }
  std::vector<Qt::CursorShape> shapes;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      shapes.push_back(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor);
    return false;
  }
};

}  // namespace

class CommandFeedbackTest : public QObject {
  Q_OBJECT

 private slots:
  void AQueuedClickRunsItsCommand();
  void ClicksAndKeysGivenDuringConvertAreDropped();
  void BusyWhileReadConvertAndWriteWork();
};

// The control case: a click that is queued while no command runs does run
// Convert, so the next test's click would run it too if it were not dropped.
void CommandFeedbackTest::AQueuedClickRunsItsCommand() {
  TWindowFixture f;
  QVERIFY(f.Show());
  f.form.Memo1->SetPaneText(kMill);
  QueueClick(f.form.Button2);
  QApplication::processEvents();
  QCOMPARE(f.form.Memo2->PaneText(), kMillPoi + "\r\n");
}

void CommandFeedbackTest::ClicksAndKeysGivenDuringConvertAreDropped() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText(kMill);
  w.Memo2->Editor()->setFocus();
  // Given while Convert works: a second click on Convert and a key.
  QueueClick(w.Button2);
  QCoreApplication::postEvent(w.Memo2->Editor(), new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
  w.Button2->click();
  QApplication::processEvents();
  QCOMPARE(w.Memo2->PaneText(), kMillPoi + "\r\n");  // one run's lines, and no "x"
  QCOMPARE(w.Label8->text(), QStringLiteral("1"));
  QVERIFY(!QApplication::overrideCursor());
  // Input given after the command is the user's again.
  QueueClick(w.Button2);
  QApplication::processEvents();
  QCOMPARE(w.Memo2->PaneText(), kMillPoi + "\r\n" + kMillPoi + "\r\n");
}

// The window repaints with the busy cursor once the dialog has closed and
// before the work, and the cursor is back to normal afterwards, also when the
// command fails.
void CommandFeedbackTest::BusyWhileReadConvertAndWriteWork() {
  testing_support::TTempDir dir;
  const std::string list = dir.File("list.db");
  testing_support::WriteBytes(list, kMill + "\r\n");
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  TPaintWatch watch(&w);
  f.open->Choose(list);
  f.save->Choose(dir.File("out.asc"));
  for (QPushButton* button : {w.Button1, w.Button2, w.Button3}) {
    watch.shapes.clear();
    button->click();
    QVERIFY2(!watch.shapes.empty(), qPrintable(button->text()));
    QCOMPARE(watch.shapes.front(), Qt::WaitCursor);
    QVERIFY(!QApplication::overrideCursor());
  }
  QCOMPARE(testing_support::ReadBytes(dir.File("out.asc")), kMillPoi + "\r\n");
  f.open->Choose(dir.File("missing.db"));
  w.Button1->click();
  QCOMPARE(f.boxes.size(), std::size_t{1});
  QVERIFY(!QApplication::overrideCursor());
  f.open->Answer = false;  // a cancelled dialog: nothing works, nothing is busy
  watch.shapes.clear();
  w.Button1->click();
  for (Qt::CursorShape shape : watch.shapes) QCOMPARE(shape, Qt::ArrowCursor);
}

}  // namespace tarvik

QTEST_MAIN(tarvik::CommandFeedbackTest)
#include "CommandFeedbackTest.moc"
