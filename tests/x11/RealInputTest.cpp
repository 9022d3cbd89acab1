// Tarvik started as a user starts it, on an X server, and driven with real
// key presses and mouse clicks through the server: what X sends (the Delete
// key's text 127, the keypad with and without the number lock, Alt) is what
// the window gets. The window's state is read through the program's state
// probe; every check waits for the state it expects, with a time limit, or
// sends a barrier key after the input and compares once the program has
// handled it.
//
// The environment sets the run: TARVIK_X11_WINDOW_MANAGER names a window
// manager to run (none when empty), TARVIK_EXPECT_SEPARATOR the decimal
// separator of the user's locale, TARVIK_EXPECT_LANGUAGE ("de" or "en") the
// language of Qt's own texts.
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QThread>
#include <QtTest>
#include <functional>
#include <memory>

#include "tests/x11/StartedTarvik.h"
#include "tests/x11/XSession.h"

namespace tarvik {

namespace {

constexpr int kWaitMilliseconds = 20000;
const QSize kScreen(1280, 1024);

const QString kNotAFloat = QString::fromUtf8("'%1' ist kein gültiger Gleitkommawert.");
const QString kNotAnInteger = QString::fromUtf8("'%1' ist kein gültiger Integerwert.");
const QString kOverflow = QString::fromUtf8("Gleitkommaüberlauf.");

QString Env(const char* name) { return qEnvironmentVariable(name); }

bool German() { return Env("TARVIK_EXPECT_LANGUAGE") == QLatin1String("de"); }

QRect RectOf(const QJsonValue& v) {
  const QJsonArray a = v.toArray();
  return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
}

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

// Polls value() until it equals expected or the time is up; the last value.
template <typename T>
T Await(const std::function<T()>& value, const T& expected, int milliseconds = kWaitMilliseconds) {
  const QDeadlineTimer deadline(milliseconds);
  T last = value();
  while (!(last == expected) && !deadline.hasExpired()) {
    QThread::msleep(5);
    last = value();
  }
  return last;
}

}  // namespace

// Waits until expression equals expected, then compares as QCOMPARE does.
#define AWAIT_COMPARE(expression, expected)                                                             \
  do {                                                                                                  \
    const auto awaited_ = Await<std::decay_t<decltype(expression)>>([&] { return (expression); },      \
                                                                    (expected));                       \
    QCOMPARE(awaited_, (expected));                                                                     \
  } while (false)

class RealInputTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();

  void StartsAsAUserStartsIt();
  void FieldKeys_data();
  void FieldKeys();
  void PaneKeys_data();
  void PaneKeys();
  void LeavingAField_data();
  void LeavingAField();
  void ClicksOnEachKindOfControl();
  void ClicksFromAFailingField();
  void ContextMenuPaste();
  void MarksByKeyAndMouse();

 private:
  void Launch(const QByteArray& resources = {});
  // Waits until the program has handled all input sent so far.
  void Barrier();
  QString Text(const QString& name) { return app_->Widget(name)["text"].toString(); }
  QString PaneHex(const QString& name) { return app_->Widget(name)["pane"].toString(); }
  QString Focus() { return app_->Window()["focus"].toString(); }
  QString Active() { return app_->Window()["active"].toString(); }
  QString ModalText() { return app_->Window()["modal"].toObject()["text"].toString(); }
  void Set(const QString& name, const QString& text) { app_->Ask({{"op", "set"}, {"name", name}, {"text", text}}); }
  void SetPane(const QString& name, const QByteArray& bytes) { Set(name, Hex(bytes)); }
  void GiveFocus(const QString& name);
  // A point of a control in the server's pixels: its centre, or offset from
  // its top-left corner in logical pixels.
  QPoint PointOf(const QString& name, QPoint offset = QPoint(-1, -1));
  QPoint Native(QPointF logical);
  void ClickOn(const QString& name, QPoint offset = QPoint(-1, -1), int button = 1);
  // The error box is up with this text; OK by Enter, then the window is
  // active again with the focus on field, its whole text selected.
  void ExpectErrorBox(const QString& text, const QString& field);

  TXSession x_;
  std::unique_ptr<TStartedTarvik> app_;
  QByteArray resources_;
  double ratio_ = 1;
};

void RealInputTest::initTestCase() {
  const QString failure = x_.Start(kScreen, Env("TARVIK_X11_WINDOW_MANAGER"));
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void RealInputTest::cleanupTestCase() {
  if (app_) QCOMPARE(app_->Close(), 0);
}

void RealInputTest::Launch(const QByteArray& resources) {
  if (app_) QCOMPARE(app_->Close(), 0);
  app_.reset();
  x_.SetResources(resources);
  resources_ = resources;
  auto app = std::make_unique<TStartedTarvik>();
  const QString failure = app->Start(QStringLiteral(TARVIK_PROBED_PROGRAM), x_.DisplayName(), {});
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  app_ = std::move(app);
  AWAIT_COMPARE(Active(), QStringLiteral("tarvik::TForm1"));
  AWAIT_COMPARE(Focus(), QStringLiteral("Button1"));
  ratio_ = app_->Window()["ratio"].toDouble();
}

// Every test starts from the window as it opened, active and without a box
// or menu; a test that failed half way may have left one, so a new program
// is started then.
void RealInputTest::init() {
  if (app_) {
    const QJsonObject w = app_->Window();
    if (w["active"] == QStringLiteral("tarvik::TForm1") && !w.contains("modal") && !w.contains("popup") &&
        resources_.isEmpty()) {
      const char* const initial[][2] = {
          {"Edit1", "-180.0"}, {"Edit2", "180.0"}, {"Edit3", "-180.0"}, {"Edit4", "180.0"}, {"Edit5", "40"}};
      for (const auto& field : initial) Set(QString::fromLatin1(field[0]), QString::fromLatin1(field[1]));
      SetPane(QStringLiteral("Memo1"), {});
      SetPane(QStringLiteral("Memo2"), {});
      GiveFocus(QStringLiteral("Button1"));
      return;
    }
  }
  Launch();
}

void RealInputTest::Barrier() {
  const int seen = app_->Window()["keys"].toInt();
  x_.Keys(QStringLiteral("Super_R"));
  AWAIT_COMPARE(app_->Window()["keys"].toInt(), seen + 1);
}

void RealInputTest::GiveFocus(const QString& name) {
  app_->Ask({{"op", "focus"}, {"name", name}});
  AWAIT_COMPARE(Focus(), name);
}

QPoint RealInputTest::Native(QPointF logical) { return (logical * ratio_).toPoint(); }

QPoint RealInputTest::PointOf(const QString& name, QPoint offset) {
  const QRect r = RectOf(app_->Widget(name)["rect"]);
  if (offset == QPoint(-1, -1)) return Native(QRectF(r).center());
  return Native(r.topLeft() + offset + QPointF(0.5, 0.5));
}

void RealInputTest::ClickOn(const QString& name, QPoint offset, int button) {
  x_.Click(PointOf(name, offset), button);
}

void RealInputTest::ExpectErrorBox(const QString& text, const QString& field) {
  AWAIT_COMPARE(Active(), QStringLiteral("QMessageBox"));
  const QJsonObject box = app_->Window()["modal"].toObject();
  QCOMPARE(box["text"].toString(), text);
  QCOMPARE(box["title"].toString(), QStringLiteral("Tarvik"));
  QCOMPARE(box["icon"].toInt(), 3);  // critical: the stop icon
  QCOMPARE(box["buttons"].toArray().size(), 1);
  x_.Keys(QStringLiteral("Return"));
  AWAIT_COMPARE(Active(), QStringLiteral("tarvik::TForm1"));
  AWAIT_COMPARE(Focus(), field);
  const QJsonObject edit = app_->Widget(field);
  QCOMPARE(edit["selected"].toString(), edit["text"].toString());
}

void RealInputTest::StartsAsAUserStartsIt() {
  Launch();
  const QJsonObject w = app_->Window();
  QCOMPARE(w["title"].toString(), QStringLiteral("Tarvik"));
  QCOMPARE(w["ratio"].toDouble(), 1.0);
  // Where it opens: its frame's corner at the stored place, its client area
  // at the stored size.
  QCOMPARE(RectOf(w["frame"]).topLeft(), QPoint(210, 105));
  QCOMPARE(RectOf(w["geometry"]).size(), QSize(720, 535));
  // The user's decimal separator until the window is shown, then ".".
  QCOMPARE(w["startSeparator"].toString(), Env("TARVIK_EXPECT_SEPARATOR"));
  QCOMPARE(w["separator"].toString(), QStringLiteral("."));
}

// Keys in a numeric field: the field's text before, the keys, the number
// lock, and the text and clipboard after.
void RealInputTest::FieldKeys_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("before");
  QTest::addColumn<bool>("numLock");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("after");
  QTest::addColumn<QString>("clipboard");
  auto row = [](const char* tag, const char* field, const char* before, bool numLock, const char* keys,
                const char* after, const char* clipboard = "") {
    QTest::newRow(tag) << field << before << numLock << keys << after << clipboard;
  };
  row("Home, Shift+End, Delete empties Edit1", "Edit1", "-180.0", true, "Home shift+End Delete", "");
  row("Home, Shift+End, Delete empties Edit5", "Edit5", "40", true, "Home shift+End Delete", "");
  row("Delete after the caret", "Edit2", "180.0", true, "Home Delete", "80.0");
  row("Delete a selection", "Edit3", "-180.0", true, "Home shift+Right shift+Right Delete", "80.0");
  row("Shift+Delete cuts", "Edit4", "180.0", true, "End shift+Left shift+Left shift+Delete", "180", ".0");
  row("Ctrl+Delete to the word's end", "Edit2", "180.0", true, "Home ctrl+Delete", ".0");
  row("keypad Delete", "Edit1", "-180.0", false, "KP_Home KP_Delete", "180.0");
  row("BackSpace", "Edit5", "40", true, "End BackSpace", "4");
  row("BackSpace a selection", "Edit2", "180.0", true, "End shift+Home BackSpace", "");
  row("Ctrl+BackSpace types nothing", "Edit1", "-180.0", true, "End ctrl+BackSpace", "-180.0");
  row("Insert keeps inserting", "Edit2", "180.0", true, "Home Insert 5", "5180.0");
  row("arrows move", "Edit1", "-180.0", true, "Home Right Right 5 Left Left 7", "-71580.0");
  row("Shift+arrows select", "Edit1", "-180.0", true, "End shift+Left shift+Left 7", "-1807");
  row("Home and End", "Edit3", "-180.0", true, "Home 5 End 5", "5-180.05");
  row("keypad digits and point", "Edit4", "", true, "KP_1 KP_Decimal KP_5 KP_0", "1.50");
  row("keypad keys move without the lock", "Edit1", "-180.0", false, "KP_End KP_Left KP_Left 9 KP_Home 7",
      "7-1809.0");
  row("letters, blank and comma dropped", "Edit2", "", true, "a space comma 1 shift+x period 5", "1.5");
  row("minus and point dropped in Edit5", "Edit5", "", true, "minus 4 period 0", "40");
  row("Enter and Escape dropped", "Edit3", "1.2.3", true, "End Return KP_Enter Escape 4", "1.2.34");
  row("Ctrl+V dropped", "Edit2", "5", true, "End ctrl+v", "5");
}

void RealInputTest::FieldKeys() {
  QFETCH(QString, field);
  QFETCH(QString, before);
  QFETCH(bool, numLock);
  QFETCH(QString, keys);
  QFETCH(QString, after);
  QFETCH(QString, clipboard);
  app_->Ask({{"op", "clipboard"}, {"text", ""}});
  Set(field, before);
  GiveFocus(field);
  x_.SetNumLock(numLock);
  x_.Keys(keys);
  Barrier();
  QCOMPARE(Text(field), after);
  const QJsonObject w = app_->Window();
  QCOMPARE(w["clipboard"].toString(), clipboard);
  QCOMPARE(w["focus"].toString(), field);
  QVERIFY(!w.contains("modal"));
}

// Keys in a pane, its bytes before and after.
void RealInputTest::PaneKeys_data() {
  QTest::addColumn<QString>("pane");
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<bool>("numLock");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QByteArray>("after");
  auto row = [](const char* tag, const char* pane, const QByteArray& before, bool numLock, const char* keys,
                const QByteArray& after) { QTest::newRow(tag) << pane << before << numLock << keys << after; };
  row("Enter starts a line", "Memo1", "", true, "a Return KP_Enter b", "a\r\n\r\nb");
  row("Delete joins lines", "Memo1", "ab\r\ncd", true, "ctrl+Home End Delete", "abcd");
  row("Shift+Delete cuts", "Memo2", "ab", true, "ctrl+Home shift+Right shift+Delete", "b");
  row("BackSpace", "Memo2", "ab\r\ncd", true, "ctrl+End BackSpace Up End BackSpace", "a\r\nc");
  row("arrows and Home", "Memo1", "ab\r\ncd", true, "ctrl+Home Down Right 1 Home 2", "ab\r\n2c1d");
  row("keypad with the lock", "Memo1", "", true, "KP_1 KP_Decimal KP_2", "1.2");
  row("keypad without the lock", "Memo1", "abc", false, "KP_Home KP_Right KP_Delete", "ac");
  row("Escape does nothing", "Memo2", "x", true, "ctrl+End Escape y", "xy");
}

void RealInputTest::PaneKeys() {
  QFETCH(QString, pane);
  QFETCH(QByteArray, before);
  QFETCH(bool, numLock);
  QFETCH(QString, keys);
  QFETCH(QByteArray, after);
  SetPane(pane, before);
  GiveFocus(pane);
  x_.SetNumLock(numLock);
  x_.Keys(keys);
  Barrier();
  QCOMPARE(PaneHex(pane), Hex(after));
  QCOMPARE(Focus(), pane);
}

// Tab and Shift+Tab out of a field with a text: the next control gets the
// focus, or the error box says why not and the focus stays.
void RealInputTest::LeavingAField_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("keys");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("next");
  QTest::newRow("typed minus, Tab") << "Edit1" << "-" << "Tab" << kNotAFloat.arg("-") << "";
  QTest::newRow("empty Edit5, Tab") << "Edit5" << "" << "Tab" << kNotAnInteger.arg("") << "";
  QTest::newRow("1.2.3, Shift+Tab") << "Edit4" << "1.2.3" << "shift+Tab" << kNotAFloat.arg("1.2.3") << "";
  QTest::newRow("decimal comma refused") << "Edit2" << "1,5" << "Tab" << kNotAFloat.arg("1,5") << "";
  QTest::newRow("too large for a double")
      << "Edit3" << "1" + QString(309, u'0') << "Tab" << kOverflow << "";
  QTest::newRow("decimal point, Tab") << "Edit2" << "180.5" << "Tab" << "" << "Edit3";
  QTest::newRow("point alone, Shift+Tab") << "Edit1" << "." << "shift+Tab" << "" << "Edit5";
  QTest::newRow("Edit4, Tab to Button1") << "Edit4" << "-0.5" << "Tab" << "" << "Button1";
  QTest::newRow("largest integer") << "Edit5" << "2147483647" << "Tab" << "" << "Edit1";
  QTest::newRow("one above") << "Edit5" << "2147483648" << "Tab" << kNotAnInteger.arg("2147483648") << "";
}

void RealInputTest::LeavingAField() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(QString, keys);
  QFETCH(QString, message);
  QFETCH(QString, next);
  Set(field, text);
  GiveFocus(field);
  x_.Keys(keys);
  if (message.isEmpty()) {
    AWAIT_COMPARE(Focus(), next);
    QVERIFY(!app_->Window().contains("modal"));
    return;
  }
  ExpectErrorBox(message, field);
  QCOMPARE(Text(field), text);
  // Every later attempt shows the box again.
  x_.Keys(keys);
  ExpectErrorBox(message, field);
}

void RealInputTest::ClicksOnEachKindOfControl() {
  SetPane(QStringLiteral("Memo1"), "x,\"Mill, old\",x,x,x,47.5,8.25,Traditional,Small,W1");
  SetPane(QStringLiteral("Memo2"), "");
  Set(QStringLiteral("Edit5"), QStringLiteral("40"));
  // A check box: focus and a tick.
  ClickOn(QStringLiteral("CheckBox3"));
  AWAIT_COMPARE(app_->Widget("CheckBox3")["checked"].toBool(), false);
  QCOMPARE(Focus(), QStringLiteral("CheckBox3"));
  ClickOn(QStringLiteral("CheckBox3"));
  AWAIT_COMPARE(app_->Widget("CheckBox3")["checked"].toBool(), true);
  // A field and the panes take the focus.
  for (const char* control : {"Edit1", "Memo2", "Memo1", "Edit5"}) {
    ClickOn(QString::fromLatin1(control));
    AWAIT_COMPARE(Focus(), QString::fromLatin1(control));
  }
  // A button runs its command.
  ClickOn(QStringLiteral("Button2"));
  AWAIT_COMPARE(PaneHex("Memo2"), Hex("8.2500000,47.5000000,\"W1;Trad;Smal;Mill, old\"\r\n"));
  QCOMPARE(Text("Label8"), QStringLiteral("1"));
  QCOMPARE(Focus(), QStringLiteral("Button2"));
  // Labels, group boxes, the splitter and the background take no focus.
  ClickOn(QStringLiteral("Label1"));
  ClickOn(QStringLiteral("GroupBox6"), QPoint(3, 90));
  ClickOn(QStringLiteral("Splitter1"), QPoint(300, 5));
  ClickOn(QStringLiteral("Label8"));
  Barrier();
  QCOMPARE(Focus(), QStringLiteral("Button2"));
  QCOMPARE(Active(), QStringLiteral("tarvik::TForm1"));
}

void RealInputTest::ClicksFromAFailingField() {
  SetPane(QStringLiteral("Memo1"), "x,\"Mill, old\",x,x,x,47.5,8.25,Traditional,Small,W1");
  SetPane(QStringLiteral("Memo2"), "");
  Set(QStringLiteral("Edit1"), QStringLiteral("-"));
  GiveFocus(QStringLiteral("Edit1"));
  const QString records = Text("Label8");
  // No focus moves: no check.
  ClickOn(QStringLiteral("Label1"));
  ClickOn(QStringLiteral("GroupBox1"), QPoint(190, 150));
  ClickOn(QStringLiteral("Splitter1"), QPoint(300, 5));
  ClickOn(QStringLiteral("Edit1"));
  Barrier();
  QVERIFY(!app_->Window().contains("modal"));
  QCOMPARE(Focus(), QStringLiteral("Edit1"));
  // Each click that would move the focus is checked, and does nothing else.
  for (const char* control : {"Button2", "CheckBox3", "Edit2", "Memo1"}) {
    ClickOn(QString::fromLatin1(control));
    ExpectErrorBox(kNotAFloat.arg("-"), QStringLiteral("Edit1"));
  }
  QCOMPARE(PaneHex("Memo2"), QString());
  QCOMPARE(Text("Label8"), records);
  QCOMPARE(app_->Widget("CheckBox3")["checked"].toBool(), true);
  QCOMPARE(Text("Edit1"), QStringLiteral("-"));
}

void RealInputTest::ContextMenuPaste() {
  app_->Ask({{"op", "clipboard"}, {"text", "abc"}});
  Set(QStringLiteral("Edit5"), QString());
  GiveFocus(QStringLiteral("Edit5"));
  ClickOn(QStringLiteral("Edit5"), QPoint(-1, -1), 3);
  AWAIT_COMPARE(app_->Window()["popup"].toObject()["class"].toString(), QStringLiteral("QMenu"));
  // The menu speaks the user's language: its items without their mnemonic
  // marks and shortcuts.
  const QString paste = German() ? QString::fromUtf8("Einfügen") : QStringLiteral("Paste");
  QRect pasteRect;
  QStringList texts;
  for (const QJsonValue& action : app_->Window()["popup"].toObject()["actions"].toArray()) {
    texts << action["text"].toString().section(u'\t', 0, 0).remove(u'&');
    if (texts.last() == paste) pasteRect = RectOf(action["rect"]);
  }
  QVERIFY2(!pasteRect.isEmpty(), qPrintable(texts.join(" | ")));
  x_.Click(Native(QRectF(pasteRect).center()));
  AWAIT_COMPARE(Text("Edit5"), QStringLiteral("abc"));
  x_.Keys(QStringLiteral("Tab"));
  ExpectErrorBox(kNotAnInteger.arg("abc"), QStringLiteral("Edit5"));
}

// After Convert, F8 and Shift+F8 in the input pane move the cursor to the
// failed lines and show why each failed; resting the mouse on a filtered line
// shows why it was left out.
void RealInputTest::MarksByKeyAndMouse() {
  const QString noField5 = QString::fromUtf8("Der Index der Liste überschreitet das Maximum (5)");
  const QString notAFloat = kNotAFloat.arg("x").chopped(1);  // as the report gives it
  const QString outsideBox = QStringLiteral("Filtered out: outside the Location box");
  SetPane(QStringLiteral("Memo1"), "x,\"Mill, old\",x,x,x,47.5,8.25,Traditional,Small,W1\r\n\r\n"
                                   "a,b,c,d,e,1,x\r\na,b,c,d,e,1,200,Trad\r\n");
  SetPane(QStringLiteral("Memo2"), "");
  ClickOn(QStringLiteral("Button2"));
  AWAIT_COMPARE(Text("Label10"), QStringLiteral("2"));
  QCOMPARE(app_->Widget("Memo1")["marks"].toArray(), (QJsonArray{"", noField5, notAFloat, outsideBox}));
  const QString input = PaneHex("Memo1");
  const QString output = PaneHex("Memo2");

  ClickOn(QStringLiteral("Memo1"), QPoint(6, 6));
  AWAIT_COMPARE(Focus(), QStringLiteral("Memo1"));
  QCOMPARE(app_->Widget("Memo1")["caretLine"].toInt(), 0);
  const struct {
    const char* keys;
    int line;
    QString tip;
  } presses[] = {{"F8", 1, noField5}, {"F8", 2, notAFloat}, {"F8", 1, noField5}, {"shift+F8", 2, notAFloat}};
  for (const auto& p : presses) {
    x_.Keys(QString::fromLatin1(p.keys));
    AWAIT_COMPARE(app_->Window()["tooltip"].toString(), p.tip);
    QCOMPARE(app_->Widget("Memo1")["caretLine"].toInt(), p.line);
  }

  const QJsonObject pane = app_->Widget("Memo1");
  const int lineHeight = pane["lineHeight"].toInt();
  const QPoint line3(pane["textLeft"].toInt() + 40, pane["textTop"].toInt() + 3 * lineHeight + lineHeight / 2);
  x_.MoveTo(Native(line3));
  AWAIT_COMPARE(app_->Window()["tooltip"].toString(), outsideBox);
  // Nothing of this changed the pane or a counter.
  QCOMPARE(PaneHex("Memo1"), input);
  QCOMPARE(PaneHex("Memo2"), output);
  QCOMPARE(Text("Label8"), QStringLiteral("1"));
  QCOMPARE(Text("Label10"), QStringLiteral("2"));
}

}  // namespace tarvik

QTEST_GUILESS_MAIN(tarvik::RealInputTest)
#include "RealInputTest.moc"
