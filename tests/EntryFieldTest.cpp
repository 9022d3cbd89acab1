// The numeric entry fields: what typing lets through, which texts may leave
// a field, and what happens to the focus, the error box and the other
// controls when a text may not.
//
// ctest runs it also under a German locale: the window starts with the user's
// decimal separator, ",", as the program does, and every rule below holds
// all the same once the window is shown. TARVIK_EXPECT_SEPARATOR names the
// separator that the locale must give.
#include <QClipboard>
#include <QInputMethodEvent>
#include <QtTest>
#include <clocale>

#include "platform/DecimalSeparator.h"
#include "tests/WindowFixture.h"
#include "tests/support/SampleLines.h"

namespace tarvik {

namespace {

const QString kNotAFloat = QString::fromUtf8("'%1' ist kein gültiger Gleitkommawert.");
const QString kNotAnInteger = QString::fromUtf8("'%1' ist kein gültiger Integerwert.");
const QString kOverflow = QString::fromUtf8("Gleitkommaüberlauf.");

QLineEdit* Field(TForm1& form, const QString& name) { return form.findChild<QLineEdit*>(name); }

// Counts the focus events a control gets.
class TFocusEvents final : public QObject {
 public:
  explicit TFocusEvents(QWidget* w) { w->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) ++count;
    return false;
  }
};

// A press and release on a control, delivered to the window as the system
// delivers it.
void ClickOn(TForm1& form, QWidget* control, QPoint at = QPoint(3, 3)) {
  const QPoint p = control->mapTo(&form, at);
  QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, p);
}

}  // namespace

class EntryFieldTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void EnteredCharacters_data();
  void EnteredCharacters();
  void EditingKeysWork();
  void KeysWithTheTextsOfX_data();
  void KeysWithTheTextsOfX();
  void PastingFromTheMenuIsNotFiltered();
  void LeavingByTab_data();
  void LeavingByTab();
  void TabFromAFailingFieldLeavesEdit2Untouched();
  void ClicksThatMoveTheFocusAreChecked();
  void ClicksThatMoveNoFocusAreNot();
  void EnterDoesNothing();
  void NoCheckWhenTheWindowLosesTheFocus();
};

void EntryFieldTest::initTestCase() {
  std::setlocale(LC_ALL, "");
  SetDecimalSeparatorFromUserLocale();
  const QString expected = qEnvironmentVariable("TARVIK_EXPECT_SEPARATOR", QStringLiteral("."));
  QCOMPARE(QString(QChar::fromLatin1(DecimalSeparator())), expected);
}

// Each test's window starts where the program's does.
void EntryFieldTest::init() { SetDecimalSeparatorFromUserLocale(); }

// Characters entered into an empty field, by key presses or as the text an
// input method commits, and the text the field holds after them. Typed
// characters pass the filter one by one; a committed text passes as a whole,
// its commas points in a bound field, or not at all.
void EntryFieldTest::EnteredCharacters_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<bool>("composed");
  QTest::addColumn<QString>("entered");
  QTest::addColumn<QString>("text");
  enum TEntry { kKeys, kCommit };
  // A bound field, Edit1 to Edit4, and the integer field, Edit5.
  auto bound = [](const char* tag, const char* field, TEntry entry, const char* entered, const char* text) {
    QTest::newRow(tag) << field << (entry == kCommit) << entered << text;
  };
  auto integer = [](const char* tag, TEntry entry, const char* entered, const char* text) {
    QTest::newRow(tag) << "Edit5" << (entry == kCommit) << entered << text;
  };
  bound("bound: digits, sign, point", "Edit2", kKeys, "-12.5", "-12.5");
  bound("bound: letters, blank", "Edit2", kKeys, "a1 b2+e", "12");
  bound("bound: a comma is a point", "Edit1", kKeys, "5,9", "5.9");
  bound("bound: every comma", "Edit4", kKeys, ",,-1,", "..-1.");
  bound("bound: anywhere, any number", "Edit3", kKeys, "--1..2-", "--1..2-");
  bound("Edit4 too", "Edit4", kKeys, "x9", "9");
  integer("integer: digits", kKeys, "0040", "0040");
  integer("integer: no sign, no point, no comma", kKeys, "-1.5,x", "15");
  bound("composed, bound: comma a point", "Edit1", kCommit, "5,9", "5.9");
  bound("composed, bound: as it is", "Edit2", kCommit, "-1.5", "-1.5");
  bound("composed, bound: a letter drops all", "Edit3", kCommit, "5a", "");
  integer("composed, integer: a comma drops all", kCommit, "4,2", "");
}

void EntryFieldTest::EnteredCharacters() {
  QFETCH(QString, field);
  QFETCH(bool, composed);
  QFETCH(QString, entered);
  QFETCH(QString, text);
  TWindowFixture f;
  QVERIFY(f.Show());
  QLineEdit* edit = Field(f.form, field);
  edit->setFocus();
  edit->clear();
  if (composed) {
    QInputMethodEvent commit;
    commit.setCommitString(entered);
    QApplication::sendEvent(edit, &commit);
  } else {
    QTest::keyClicks(edit, entered);
  }
  QCOMPARE(edit->text(), text);
  QVERIFY(f.boxes.empty());
}

void EntryFieldTest::EditingKeysWork() {
  TWindowFixture f;
  QVERIFY(f.Show());
  QLineEdit* edit = f.form.Edit1;
  edit->setFocus();
  edit->clear();
  QTest::keyClicks(edit, "1234");
  QTest::keyClick(edit, Qt::Key_Backspace);
  QCOMPARE(edit->text(), QStringLiteral("123"));
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClick(edit, Qt::Key_Delete);
  QCOMPARE(edit->text(), QStringLiteral("23"));
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClicks(edit, "7");
  QCOMPARE(edit->text(), QStringLiteral("273"));
  // The shortcuts travel as control characters, which the filter drops.
  QApplication::clipboard()->setText(QStringLiteral("99"));
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Escape);
  QCOMPARE(edit->text(), QStringLiteral("273"));
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("99"));
  QVERIFY(f.boxes.empty());
}

// Key presses as X delivers them, with texts the offscreen platform leaves
// out: X gives the Delete key, also the keypad's, the text 127. The caret
// stands at the start of "180.0", or the whole text is selected.
void EntryFieldTest::KeysWithTheTextsOfX_data() {
  QTest::addColumn<bool>("selectAll");
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("after");
  const QString del(QChar(0x7F));
  QTest::newRow("Delete") << false << int(Qt::Key_Delete) << int(Qt::NoModifier) << del << "80.0";
  QTest::newRow("Delete a selection") << true << int(Qt::Key_Delete) << int(Qt::NoModifier) << del << "";
  QTest::newRow("keypad Delete") << false << int(Qt::Key_Delete) << int(Qt::KeypadModifier) << del << "80.0";
  QTest::newRow("Shift+Delete cuts") << true << int(Qt::Key_Delete) << int(Qt::ShiftModifier) << del << "";
  QTest::newRow("Ctrl+Delete") << false << int(Qt::Key_Delete) << int(Qt::ControlModifier) << del << ".0";
  QTest::newRow("Ctrl+BackSpace still dropped")
      << false << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << del << "180.0";
}

void EntryFieldTest::KeysWithTheTextsOfX() {
  QFETCH(bool, selectAll);
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(QString, text);
  QFETCH(QString, after);
  TWindowFixture f;
  QVERIFY(f.Show());
  QLineEdit* edit = f.form.Edit2;
  edit->setFocus();
  edit->setCursorPosition(0);
  if (selectAll) edit->selectAll();
  QTest::sendKeyEvent(QTest::Click, edit, static_cast<Qt::Key>(key), text,
                      static_cast<Qt::KeyboardModifiers>(modifiers));
  QCOMPARE(edit->text(), after);
  QVERIFY(f.boxes.empty());
}

void EntryFieldTest::PastingFromTheMenuIsNotFiltered() {
  TWindowFixture f;
  QVERIFY(f.Show());
  QLineEdit* edit = f.form.Edit5;
  edit->setFocus();
  edit->clear();
  QApplication::clipboard()->setText(QStringLiteral("abc"));
  edit->paste();  // what the context menu's Paste does
  QCOMPARE(edit->text(), QStringLiteral("abc"));
  QTest::keyClick(edit, Qt::Key_Tab);
  QCOMPARE(f.BoxTexts(), QStringList{kNotAnInteger.arg("abc")});
}

// Texts as the field holds them (typed or pasted), and the message that
// leaving the field shows, or none.
void EntryFieldTest::LeavingByTab_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");
  const QString ones308 = "1" + QString(308, u'0');
  const QString ones309 = "1" + QString(309, u'0');
  auto bound = [](const char* tag, const QString& text, const QString& message) {
    QTest::newRow(tag) << "Edit1" << text << message;
  };
  bound("point", ".", "");
  bound("minus point", "-.", "");
  bound("5 point", "5.", "");
  bound("point 5", ".5", "");
  bound("initial", "-180.0", "");
  bound("minus", "-", kNotAFloat.arg("-"));
  bound("two minus", "--5", kNotAFloat.arg("--5"));
  bound("minus after", "5-", kNotAFloat.arg("5-"));
  bound("two points", "1.2.3", kNotAFloat.arg("1.2.3"));
  bound("empty", "", kNotAFloat.arg(""));
  bound("1 and 308 zeros", ones308, "");
  bound("1 and 309 zeros", ones309, kOverflow);
  bound("pasted blanks around", " 40 ", "");
  bound("pasted plus and exponent", "+1e3", "");
  bound("pasted comma", "1,5", kNotAFloat.arg("1,5"));
  bound("pasted hex", "$1F", kNotAFloat.arg("$1F"));
  bound("pasted degree", QString::fromUtf8("5°"), kNotAFloat.arg(QString::fromUtf8("5°")));
  QTest::newRow("Edit4 checks too") << "Edit4"
                                    << "1.2.3" << kNotAFloat.arg("1.2.3");
  auto integer = [](const char* tag, const QString& text, const QString& message) {
    QTest::newRow(tag) << "Edit5" << text << message;
  };
  integer("int largest", "2147483647", "");
  integer("int one above", "2147483648", kNotAnInteger.arg("2147483648"));
  integer("int leading zeros", "0040", "");
  integer("int zero", "0", "");
  integer("int empty", "", kNotAnInteger.arg(""));
  integer("int pasted blank before", " 40", "");
  integer("int pasted blank after", "40 ", kNotAnInteger.arg("40 "));
  integer("int pasted hex", "$1F", "");
  integer("int pasted minus", "-5", "");
  integer("int pasted point", "4.0", kNotAnInteger.arg("4.0"));
}

void EntryFieldTest::LeavingByTab() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(QString, message);
  TWindowFixture f;
  QVERIFY(f.Show());
  QLineEdit* edit = Field(f.form, field);
  edit->setFocus();
  edit->setText(text);
  QTest::keyClick(edit, Qt::Key_Tab);
  if (message.isEmpty()) {
    QVERIFY(f.boxes.empty());
    QVERIFY(!edit->hasFocus());
    return;
  }
  QCOMPARE(f.BoxTexts(), QStringList{message});
  QCOMPARE(f.boxes[0].caption, QStringLiteral("Tarvik"));
  QVERIFY(edit->hasFocus());
  QCOMPARE(edit->text(), text);
  QCOMPARE(edit->selectedText(), text);
  // Every later attempt shows the box again, Shift+Tab as well.
  QTest::keyClick(edit, Qt::Key_Tab, Qt::ShiftModifier);
  QCOMPARE(f.boxes.size(), std::size_t{2});
  QVERIFY(edit->hasFocus());
}

void EntryFieldTest::TabFromAFailingFieldLeavesEdit2Untouched() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  TFocusEvents edit2Events(w.Edit2);
  w.Edit1->setFocus();
  w.Edit1->clear();
  QTest::keyClicks(w.Edit1, "-");
  QVERIFY(f.boxes.empty());  // no check while typing
  QTest::keyClick(w.Edit1, Qt::Key_Tab);
  QCOMPARE(f.BoxTexts(), QStringList{kNotAFloat.arg("-")});
  QCOMPARE(QApplication::focusWidget(), w.Edit1);
  QCOMPARE(edit2Events.count, 0);
  QCOMPARE(w.Edit2->text(), QStringLiteral("180.0"));
  // Once the text reads as a number the focus moves on.
  QTest::keyClicks(w.Edit1, "5");
  QTest::keyClick(w.Edit1, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), w.Edit2);
  QCOMPARE(f.boxes.size(), std::size_t{1});
}

void EntryFieldTest::ClicksThatMoveTheFocusAreChecked() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Memo1->SetPaneText(testing_support::kMill);
  w.Edit5->setFocus();
  w.Edit5->setText(QString());
  const QList<QWidget*> targets{w.Button2, w.CheckBox3, w.Edit1, w.Memo2->Editor(), w.Memo1->Editor()};
  for (QWidget* target : targets) ClickOn(w, target, QPoint(5, 5));
  QCOMPARE(f.boxes.size(), static_cast<std::size_t>(targets.size()));
  for (const TErrorBoxRecord& box : f.boxes) QCOMPARE(box.text, kNotAnInteger.arg(""));
  QCOMPARE(QApplication::focusWidget(), w.Edit5);
  QCOMPARE(w.Memo2->PaneText(), std::string());  // Convert did not run
  QCOMPARE(w.Label8->text(), QStringLiteral("0"));
  QVERIFY(w.CheckBox3->isChecked());  // nor did the click tick the box
  // With a number the click goes through, and Convert runs.
  w.Edit5->setText(QStringLiteral("4"));
  ClickOn(w, w.Button2, QPoint(5, 5));
  QCOMPARE(QApplication::focusWidget(), w.Button2);
  QCOMPARE(w.Memo2->PaneText(), std::string("8.2500000,47.5000000,\"W1;Trad;Smal;Mill\"\r\n"));
  QCOMPARE(f.boxes.size(), static_cast<std::size_t>(targets.size()));
}

void EntryFieldTest::ClicksThatMoveNoFocusAreNot() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Edit1->setFocus();
  w.Edit1->setText(QStringLiteral("-"));
  ClickOn(w, w.Label1);
  ClickOn(w, w.Label8);
  ClickOn(w, w.GroupBox6, QPoint(2, 90));
  ClickOn(w, w.GroupBox1, QPoint(190, 150));
  ClickOn(w, w.Splitter1, QPoint(300, 5));
  ClickOn(w, &w, QPoint(400, 515));
  ClickOn(w, w.Edit1);  // the field itself
  QVERIFY(f.boxes.empty());
  QCOMPARE(QApplication::focusWidget(), w.Edit1);
  QCOMPARE(w.Edit1->text(), QStringLiteral("-"));
}

void EntryFieldTest::EnterDoesNothing() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Edit3->setFocus();
  w.Edit3->setText(QStringLiteral("1.2.3"));
  QTest::keyClick(w.Edit3, Qt::Key_Return);
  QTest::keyClick(w.Edit3, Qt::Key_Enter);
  QVERIFY(f.boxes.empty());
  QCOMPARE(QApplication::focusWidget(), w.Edit3);
  QCOMPARE(w.Edit3->text(), QStringLiteral("1.2.3"));
}

void EntryFieldTest::NoCheckWhenTheWindowLosesTheFocus() {
  TWindowFixture f;
  QVERIFY(f.Show());
  TForm1& w = f.form;
  w.Edit2->setFocus();
  w.Edit2->setText(QStringLiteral("x"));
  QWidget other;
  other.show();
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QCOMPARE(QApplication::focusWidget(), w.Edit2);
  QVERIFY(f.boxes.empty());
  // A click on a button of the window while it is not active moves the
  // window's focus from the field as well, so it is checked.
  other.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&other));
  ClickOn(w, w.Button3);
  QCOMPARE(f.BoxTexts(), QStringList{kNotAFloat.arg("x")});
  QCOMPARE(f.save->Runs, 0);
  w.close();
  QCOMPARE(f.boxes.size(), std::size_t{1});
}

}  // namespace tarvik

QTEST_MAIN(tarvik::EntryFieldTest)
#include "EntryFieldTest.moc"
