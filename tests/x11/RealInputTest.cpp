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
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "tests/support/Contrast.h"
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

QString Rectangle(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The settings file of a configuration folder.
QString SettingsFile(const QTemporaryDir& config) { return config.filePath(QStringLiteral("tarvik/tarvik.conf")); }

QProcessEnvironment ConfigIn(const QTemporaryDir& config) {
  QProcessEnvironment env;
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
  return env;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A small cache list, the pane text it gives and its POI line.
const QByteArray kMillLine = "x,\"Mill, old\",x,x,x,47.5,8.25,Traditional,Small,W1";
const QByteArray kMillPoi = "8.2500000,47.5000000,\"W1;Trad;Smal;Mill, old\"\r\n";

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
#define AWAIT_COMPARE(expression, expected)                                                                    \
  do {                                                                                                         \
    const auto awaited_ = Await<std::decay_t<decltype(expression)>>([&] { return (expression); }, (expected)); \
    QCOMPARE(awaited_, (expected));                                                                            \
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
  void EnterClicksTheFocusedButton();
  void FileDialogsSpeakTheUsersLanguage();
  void FocusShowsFromStartUp();
  void LabelsAndGroupsAsStored_data();
  void LabelsAndGroupsAsStored();
  void OpensWholeOnTheScreenAt144Dpi();
  void SplitterStaysInsideAtEverySize();
  void MarksByKeyAndMouse();
  void PocketQueryBoxesByTabAndSpace();
  void OtherTypesByARealClick();
  void ReadOfAZipThroughTheDialog();
  void ExportByTypeThroughTheDialog();
  void PanesInTheUsersColours_data();
  void PanesInTheUsersColours();
  void FitsTheScreenAtTwiceTheScale();
  void FilesOnTheCommandLine();
  void AFileOnTheCommandLineThatCannotBeRead();
  void FilesDroppedOnTheWindow_data();
  void FilesDroppedOnTheWindow();
  void TextDropped_data();
  void TextDropped();
  void KeypadOfAGermanKeyboard();
  void SettingsSurviveARestart();
  void BrokenSettingsGiveTheStartValues_data();
  void BrokenSettingsGiveTheStartValues();

 private:
  // Starts the program, with resources on the server, environment and
  // arguments of its own, and waits until its window is active with the
  // focus on Read; Start waits only for its probe.
  void Launch(const QByteArray& resources = {}, const QProcessEnvironment& extra = {},
              const QStringList& arguments = {});
  void Start(const QByteArray& resources = {}, const QProcessEnvironment& extra = {},
             const QStringList& arguments = {});
  // The window's id on the server.
  unsigned long WindowId() { return app_->Window()["id"].toString().toULong(); }
  // Real keys to the program's active window, once the server gives that
  // window the keyboard focus (the program may call a window active before
  // the window manager has handed the focus over).
  void Keys(const QString& sequence);
  void Type(const QString& text);
  void AwaitKeyboard();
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

  QRect Rect(const QString& name) { return RectOf(app_->Widget(name)["rect"]); }
  QString Picture(const QString& name) { return app_->Ask({{"op", "picture"}, {"name", name}})["hash"].toString(); }
  // Maximises or restores the window: through the window manager when one
  // runs, else by moving and resizing it as one would.
  void SetMaximized(bool on);

  TXSession mainX_;
  TXSession* x_ = &mainX_;  // the server the program runs on
  std::unique_ptr<TStartedTarvik> app_;
  bool plain_ = true;  // started with nothing of its own: no resources, environment or arguments
  double ratio_ = 1;
};

void RealInputTest::initTestCase() {
  const QString failure = x_->Start(kScreen, Env("TARVIK_X11_WINDOW_MANAGER"));
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void RealInputTest::cleanupTestCase() {
  if (app_) QCOMPARE(app_->Close(), 0);
}

void RealInputTest::Start(const QByteArray& resources, const QProcessEnvironment& extra, const QStringList& arguments) {
  if (app_) QCOMPARE(app_->Close(), 0);
  app_.reset();
  x_->SetResources(resources);
  plain_ = resources.isEmpty() && extra.isEmpty() && arguments.isEmpty();
  auto app = std::make_unique<TStartedTarvik>();
  const QString failure = app->Start(QStringLiteral(TARVIK_PROBED_PROGRAM), x_->DisplayName(), extra, arguments);
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  app_ = std::move(app);
  ratio_ = app_->Window()["ratio"].toDouble();
}

void RealInputTest::Launch(const QByteArray& resources, const QProcessEnvironment& extra,
                           const QStringList& arguments) {
  Start(resources, extra, arguments);
  if (QTest::currentTestFailed()) return;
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
    if (w["active"] == QStringLiteral("tarvik::TForm1") && !w.contains("modal") && !w.contains("popup") && plain_) {
      const char* const initial[][2] = {
          {"Edit1", "-180.0"}, {"Edit2", "180.0"}, {"Edit3", "-180.0"}, {"Edit4", "180.0"}, {"Edit5", "40"}};
      for (const auto& field : initial) Set(QString::fromLatin1(field[0]), QString::fromLatin1(field[1]));
      for (const char* box : {"CheckBox11", "CheckBox12", "CheckBox13", "CheckBox14", "CheckBox15"})
        Set(QString::fromLatin1(box), QStringLiteral("0"));
      SetPane(QStringLiteral("Memo1"), {});
      SetPane(QStringLiteral("Memo2"), {});
      GiveFocus(QStringLiteral("Button1"));
      return;
    }
  }
  Launch();
}

void RealInputTest::AwaitKeyboard() {
  const QString active = app_->Window()["activeId"].toString();
  QVERIFY2(!active.isEmpty(), "no active window to type into");
  QVERIFY2(x_->AwaitKeyboardFocus(active.toULong()), qPrintable("the server gave window " + active + " no focus"));
}

void RealInputTest::Keys(const QString& sequence) {
  AwaitKeyboard();
  x_->Keys(sequence);
}

void RealInputTest::Type(const QString& text) {
  AwaitKeyboard();
  x_->Type(text);
}

// A key the program ignores, sent again while it does not arrive: the window
// drops the keys given while a command works, and the probe may answer from
// inside a command's end.
void RealInputTest::Barrier() {
  const int seen = app_->Window()["keys"].toInt();
  const QDeadlineTimer deadline(kWaitMilliseconds);
  bool arrived = false;
  while (!arrived && !deadline.hasExpired()) {
    Keys(QStringLiteral("Super_R"));
    arrived = Await<bool>([&] { return app_->Window()["keys"].toInt() > seen; }, true, 500);
  }
  QVERIFY2(arrived, "the program took no key");
}

// The keys sent before go where the focus was: the program reads the probe's
// socket and the server's input in no set order.
void RealInputTest::GiveFocus(const QString& name) {
  Barrier();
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
  x_->Click(PointOf(name, offset), button);
}

void RealInputTest::ExpectErrorBox(const QString& text, const QString& field) {
  AWAIT_COMPARE(Active(), QStringLiteral("QMessageBox"));
  const QJsonObject box = app_->Window()["modal"].toObject();
  QCOMPARE(box["text"].toString(), text);
  QCOMPARE(box["title"].toString(), QStringLiteral("Tarvik"));
  QCOMPARE(box["icon"].toInt(), 3);  // critical: the stop icon
  QCOMPARE(box["buttons"].toArray().size(), 1);
  Keys(QStringLiteral("Return"));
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
  row("keypad keys move without the lock", "Edit1", "-180.0", false, "KP_End KP_Left KP_Left 9 KP_Home 7", "7-1809.0");
  row("letters and blank dropped", "Edit2", "", true, "a space 1 shift+x period 5", "1.5");
  row("comma typed as a point", "Edit1", "", true, "5 comma 9", "5.9");
  row("comma replaces a selection", "Edit3", "-180.0", true, "End shift+Left shift+Left comma 5", "-180.5");
  row("comma dropped in Edit5", "Edit5", "4", true, "End comma 0", "40");
  row("minus and point dropped in Edit5", "Edit5", "", true, "minus 4 period 0", "40");
  row("Enter and Escape dropped", "Edit3", "1.2.3", true, "End Return KP_Enter Escape 4", "1.2.34");
  row("Ctrl+V dropped", "Edit2", "5", true, "End ctrl+v", "5");
  row("Alt+digit types nothing", "Edit5", "", true, "alt+5 alt+KP_5 7", "7");
  row("Alt+letter and Alt+minus type nothing", "Edit1", "1", true, "End alt+e alt+minus alt+period 2", "12");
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
  x_->SetNumLock(numLock);
  Keys(keys);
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
  row("Alt+R, E, A, D type nothing", "Memo2", "8.25,47.5,\"W1\"", true, "ctrl+End alt+r alt+e alt+a alt+d",
      "8.25,47.5,\"W1\"");
  row("Alt+digits type nothing", "Memo1", "", true, "alt+1 alt+2 shift+alt+3 x", "x");
}

void RealInputTest::PaneKeys() {
  QFETCH(QString, pane);
  QFETCH(QByteArray, before);
  QFETCH(bool, numLock);
  QFETCH(QString, keys);
  QFETCH(QByteArray, after);
  SetPane(pane, before);
  GiveFocus(pane);
  x_->SetNumLock(numLock);
  Keys(keys);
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
  QTest::newRow("typed minus, Tab") << "Edit1"
                                    << "-"
                                    << "Tab" << kNotAFloat.arg("-") << "";
  QTest::newRow("empty Edit5, Tab") << "Edit5"
                                    << ""
                                    << "Tab" << kNotAnInteger.arg("") << "";
  QTest::newRow("1.2.3, Shift+Tab") << "Edit4"
                                    << "1.2.3"
                                    << "shift+Tab" << kNotAFloat.arg("1.2.3") << "";
  QTest::newRow("decimal comma refused") << "Edit2"
                                         << "1,5"
                                         << "Tab" << kNotAFloat.arg("1,5") << "";
  QTest::newRow("too large for a double") << "Edit3"
                                          << "1" + QString(309, u'0') << "Tab" << kOverflow << "";
  QTest::newRow("decimal point, Tab") << "Edit2"
                                      << "180.5"
                                      << "Tab"
                                      << ""
                                      << "Edit3";
  QTest::newRow("point alone, Shift+Tab") << "Edit1"
                                          << "."
                                          << "shift+Tab"
                                          << ""
                                          << "Edit5";
  QTest::newRow("Edit4, Tab to CheckBox11") << "Edit4"
                                            << "-0.5"
                                            << "Tab"
                                            << ""
                                            << "CheckBox11";
  QTest::newRow("largest integer") << "Edit5"
                                   << "2147483647"
                                   << "Tab"
                                   << ""
                                   << "Edit1";
  QTest::newRow("one above") << "Edit5"
                             << "2147483648"
                             << "Tab" << kNotAnInteger.arg("2147483648") << "";
}

void RealInputTest::LeavingAField() {
  QFETCH(QString, field);
  QFETCH(QString, text);
  QFETCH(QString, keys);
  QFETCH(QString, message);
  QFETCH(QString, next);
  Set(field, text);
  GiveFocus(field);
  Keys(keys);
  if (message.isEmpty()) {
    AWAIT_COMPARE(Focus(), next);
    QVERIFY(!app_->Window().contains("modal"));
    return;
  }
  ExpectErrorBox(message, field);
  QCOMPARE(Text(field), text);
  // Every later attempt shows the box again.
  Keys(keys);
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
  x_->Click(Native(QRectF(pasteRect).center()));
  AWAIT_COMPARE(Text("Edit5"), QStringLiteral("abc"));
  Keys(QStringLiteral("Tab"));
  ExpectErrorBox(kNotAnInteger.arg("abc"), QStringLiteral("Edit5"));
}

void RealInputTest::EnterClicksTheFocusedButton() {
  SetPane(QStringLiteral("Memo1"), "x,\"Mill, old\",x,x,x,47.5,8.25,Traditional,Small,W1");
  const QByteArray poi = "8.2500000,47.5000000,\"W1;Trad;Smal;Mill, old\"\r\n";
  Keys(QStringLiteral("Tab"));
  AWAIT_COMPARE(Focus(), QStringLiteral("Button2"));
  Keys(QStringLiteral("Return"));
  AWAIT_COMPARE(PaneHex("Memo2"), Hex(poi));
  Barrier();
  x_->SetNumLock(true);
  Keys(QStringLiteral("KP_Enter"));
  AWAIT_COMPARE(PaneHex("Memo2"), Hex(poi + poi));
  Barrier();
  Keys(QStringLiteral("space"));
  AWAIT_COMPARE(PaneHex("Memo2"), Hex(poi + poi + poi));
  Barrier();
  QCOMPARE(Text("Label8"), QStringLiteral("3"));
  // No default button: Enter in a field or a pane is theirs.
  GiveFocus(QStringLiteral("Edit2"));
  Keys(QStringLiteral("Return KP_Enter"));
  GiveFocus(QStringLiteral("Memo2"));
  Keys(QStringLiteral("Return"));
  Barrier();
  QCOMPARE(PaneHex("Memo2"), Hex(poi + poi + poi + "\r\n"));
  QCOMPARE(Text("Label8"), QStringLiteral("3"));
}

// Read and Write by Enter: each file dialog comes up in the user's language
// and Escape cancels it, the focus back on its button.
void RealInputTest::FileDialogsSpeakTheUsersLanguage() {
  const QString cancel = German() ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel");
  const QString fileName = German() ? QStringLiteral("Dateiname:") : QStringLiteral("File name:");
  for (const char* button : {"Button1", "Button3"}) {
    GiveFocus(QString::fromLatin1(button));
    Keys(QStringLiteral("Return"));
    AWAIT_COMPARE(Active(), QStringLiteral("QFileDialog"));
    QStringList texts;
    for (const QJsonValue& t : app_->Window()["modal"].toObject()["texts"].toArray())
      texts << t.toString().remove(u'&');
    QVERIFY2(texts.contains(cancel) && texts.contains(fileName), qPrintable(texts.join(" | ")));
    Keys(QStringLiteral("Escape"));
    AWAIT_COMPARE(Active(), QStringLiteral("tarvik::TForm1"));
    AWAIT_COMPARE(Focus(), QString::fromLatin1(button));
    Barrier();
  }
}

// Button1 shows that it has the focus as soon as the window opens: it looks
// otherwise once the focus has gone elsewhere.
void RealInputTest::FocusShowsFromStartUp() {
  x_->MoveTo(QPoint(0, 0));  // no button under the mouse
  Launch();
  const QString focused1 = Picture(QStringLiteral("Button1"));
  GiveFocus(QStringLiteral("Button2"));
  const QString plain1 = Picture(QStringLiteral("Button1"));
  QVERIFY(plain1 != focused1);
  const QString focused2 = Picture(QStringLiteral("Button2"));
  GiveFocus(QStringLiteral("Button1"));
  QCOMPARE(Picture(QStringLiteral("Button1")), focused1);
  QVERIFY(Picture(QStringLiteral("Button2")) != focused2);
  // Also after a click: pressed, and released off the button, so that it
  // runs no command.
  x_->MoveTo(PointOf(QStringLiteral("Button2"), QPoint(3, 3)));
  x_->Press();
  AWAIT_COMPARE(Focus(), QStringLiteral("Button2"));
  x_->MoveTo(QPoint(0, 0));
  x_->Release();
  Barrier();
  QCOMPARE(Picture(QStringLiteral("Button2")), focused2);
  QCOMPARE(Picture(QStringLiteral("Button1")), plain1);
}

// The labels at their stored sizes with their captions whole inside them,
// clear of their neighbours; the check boxes of the top rows inside their
// group's frame, not on its line. At 96 and at 144 dots per inch.
void RealInputTest::LabelsAndGroupsAsStored_data() {
  QTest::addColumn<QByteArray>("resources");
  QTest::newRow("96 dpi") << QByteArray();
  QTest::newRow("144 dpi") << QByteArray("Xft.dpi:\t144\n");
}

void RealInputTest::LabelsAndGroupsAsStored() {
  QFETCH(QByteArray, resources);
  Launch(resources);
  const struct {
    const char* label;
    QSize size;
    const char* left;   // the control to its left, or none
    const char* right;  // the control to its right, or none
  } labels[] = {
      {"Label1", {47, 16}, "Edit1", "Edit2"},      {"Label2", {45, 16}, "Edit3", "Edit4"},
      {"Label3", {22, 13}, "CheckBox10", "Edit5"}, {"Label4", {25, 13}, "Edit5", nullptr},
      {"Label5", {43, 13}, nullptr, "Label8"},     {"Label6", {23, 13}, nullptr, "Label9"},
      {"Label7", {30, 13}, nullptr, "Label10"},    {"Label8", {6, 13}, "Label5", nullptr},
  };
  for (const auto& l : labels) {
    const QString name = QString::fromLatin1(l.label);
    const QJsonObject label = app_->Widget(name);
    const QRect r = RectOf(label["rect"]);
    QCOMPARE(r.size(), l.size);
    QVERIFY2(label["advance"].toInt() <= r.width(), qPrintable(name));
    if (l.left) QVERIFY2(Rect(QString::fromLatin1(l.left)).right() + 1 < r.left(), qPrintable(name));
    if (l.right) QVERIFY2(r.right() + 1 < Rect(QString::fromLatin1(l.right)).left(), qPrintable(name));
  }
  for (const char* box : {"CheckBox1", "CheckBox7"}) {
    const QString name = QString::fromLatin1(box);
    const QString group = name == "CheckBox1" ? QStringLiteral("GroupBox4") : QStringLiteral("GroupBox5");
    const int frameTop = app_->Widget(group)["frameTop"].toInt();
    QVERIFY2(frameTop >= 0, qPrintable(group));
    QVERIFY2(Rect(name).top() - Rect(group).top() > frameTop + 1,
             qPrintable(QStringLiteral("%1 at %2, frame line at %3")
                            .arg(name)
                            .arg(Rect(name).top() - Rect(group).top())
                            .arg(frameTop)));
  }
}

// At 144 dots per inch on a 1280 x 1024 screen the stored place would let the
// window's right part fall off the screen: it moves left just far enough.
void RealInputTest::OpensWholeOnTheScreenAt144Dpi() {
  Launch("Xft.dpi:\t144\n");
  const QJsonObject w = app_->Window();
  QCOMPARE(w["ratio"].toDouble(), 1.5);
  const QRect frame = RectOf(w["frame"]);
  const QRect available = RectOf(w["available"]);
  QCOMPARE(RectOf(w["geometry"]).size(), QSize(720, 535));
  QVERIFY2(
      available.contains(frame),
      qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
  QCOMPARE(frame.right(), available.right());
  // Up from the stored place only as far as the frame needs to fit (a window
  // manager's frame may be too tall for 105). A window manager places its
  // frame in device pixels, 1.5 to a logical one here, so 105 (157.5 device
  // pixels) may come back as its neighbour 106 from the frame's rounding.
  const int top = std::min(105, available.bottom() + 1 - frame.height());
  if (Env("TARVIK_X11_WINDOW_MANAGER").isEmpty())
    QCOMPARE(frame.top(), top);
  else
    QVERIFY2(frame.top() == top || frame.top() == top + 1, qPrintable(QString::number(frame.top())));
}

void RealInputTest::SetMaximized(bool on) {
  const unsigned long id = app_->Window()["id"].toString().toULong();
  if (!Env("TARVIK_X11_WINDOW_MANAGER").isEmpty()) {
    x_->SetMaximized(id, on);
    AWAIT_COMPARE(app_->Window()["maximized"].toBool(), on);
  } else if (on) {
    x_->MoveResize(id, QPoint(0, 0), kScreen);
  } else {
    x_->MoveResize(id, QPoint(210, 105), QSize(720, 535));
  }
  AWAIT_COMPARE(RectOf(app_->Window()["geometry"]).size().width() > 720, on);
}

// Maximise, drag the splitter low, restore: the splitter and the output pane
// stay inside the window, and maximising again shows the input group at the
// height it was dragged to.
void RealInputTest::SplitterStaysInsideAtEverySize() {
  SetMaximized(true);
  const QRect panel = Rect(QStringLiteral("Panel1"));
  const int before = Rect(QStringLiteral("GroupBox3")).height();
  const QPoint grip = PointOf(QStringLiteral("Splitter1"));
  const QPoint low(grip.x(), panel.bottom() - 60);
  x_->MoveTo(grip);
  x_->Press();
  x_->MoveTo(grip + QPoint(0, 100));
  x_->MoveTo(low);
  x_->Release();
  const int dragged = before + low.y() - grip.y();
  QVERIFY(dragged > 313);
  AWAIT_COMPARE(Rect(QStringLiteral("GroupBox3")).height(), dragged);
  SetMaximized(false);
  const QRect restored = Rect(QStringLiteral("Panel1"));
  QCOMPARE(restored.size(), QSize(705, 313));
  AWAIT_COMPARE(Rect(QStringLiteral("GroupBox3")).height(), 313 - 40);
  const QRect splitter = Rect(QStringLiteral("Splitter1"));
  const QRect output = Rect(QStringLiteral("GroupBox2"));
  QCOMPARE(splitter, QRect(restored.left() + 1, restored.top() + 1 + 273, 703, 10));
  QCOMPARE(output, QRect(restored.left() + 1, splitter.bottom() + 1, 703, 28));
  SetMaximized(true);
  AWAIT_COMPARE(Rect(QStringLiteral("GroupBox3")).height(), dragged);
  SetMaximized(false);
  AWAIT_COMPARE(Rect(QStringLiteral("GroupBox3")).height(), 313 - 40);
}

// After Convert, F8 and Shift+F8 in the input pane move the cursor to the
// failed lines and show why each failed; resting the mouse on a filtered line
// shows why it was left out.
void RealInputTest::MarksByKeyAndMouse() {
  const QString noField5 = QString::fromUtf8("Der Index der Liste überschreitet das Maximum (5)");
  const QString notAFloat = kNotAFloat.arg("x").chopped(1);  // as the report gives it
  const QString outsideBox = QStringLiteral("Filtered out: outside the Location box");
  SetPane(QStringLiteral("Memo1"),
          "x,\"Mill, old\",x,x,x,47.5,8.25,Traditional,Small,W1\r\n\r\n"
          "a,b,c,d,e,1,x\r\na,b,c,d,e,1,200,Trad\r\n");
  SetPane(QStringLiteral("Memo2"), "");
  ClickOn(QStringLiteral("Button2"));
  AWAIT_COMPARE(Text("Label10"), QStringLiteral("2"));
  Barrier();  // the command has ended and takes input again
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
    Keys(QString::fromLatin1(p.keys));
    AWAIT_COMPARE(app_->Window()["tooltip"].toString(), p.tip);
    QCOMPARE(app_->Widget("Memo1")["caretLine"].toInt(), p.line);
  }

  const QJsonObject pane = app_->Widget("Memo1");
  const int lineHeight = pane["lineHeight"].toInt();
  const QPoint line3(pane["textLeft"].toInt() + 40, pane["textTop"].toInt() + 3 * lineHeight + lineHeight / 2);
  x_->MoveTo(Native(line3));
  AWAIT_COMPARE(app_->Window()["tooltip"].toString(), outsideBox);
  // Nothing of this changed the pane or a counter.
  QCOMPARE(PaneHex("Memo1"), input);
  QCOMPARE(PaneHex("Memo2"), output);
  QCOMPARE(Text("Label8"), QStringLiteral("1"));
  QCOMPARE(Text("Label10"), QStringLiteral("2"));
}

// The boxes beyond the legacy controls come after them in the focus order,
// and Space ticks the focused one.
void RealInputTest::PocketQueryBoxesByTabAndSpace() {
  GiveFocus(QStringLiteral("Edit4"));
  for (const char* box : {"CheckBox11", "CheckBox12", "CheckBox13", "CheckBox14", "CheckBox15"}) {
    Keys(QStringLiteral("Tab"));
    AWAIT_COMPARE(Focus(), QString::fromLatin1(box));
  }
  Keys(QStringLiteral("space"));
  AWAIT_COMPARE(app_->Widget("CheckBox15")["checked"].toBool(), true);
  // Then Export..., the last control, and round to Read.
  Keys(QStringLiteral("Tab"));
  AWAIT_COMPARE(Focus(), QStringLiteral("Button4"));
  Keys(QStringLiteral("Tab"));
  AWAIT_COMPARE(Focus(), QStringLiteral("Button1"));
  Keys(QStringLiteral("shift+Tab shift+Tab space"));
  AWAIT_COMPARE(app_->Widget("CheckBox15")["checked"].toBool(), false);
  QCOMPARE(Focus(), QStringLiteral("CheckBox15"));
}

// Other types ticked by a click keeps the caches of a type none of the six
// names; the line beside the buttons says what it left out before.
void RealInputTest::OtherTypesByARealClick() {
  const QByteArray mill = "x,\"Mill, old\",x,x,x,47.5,8.25,Traditional,Small,W1";
  const QByteArray rocks = "GC8,Rocks,o,,Y,1,2,\"Earthcache\",Other,GC8,Cache,Available,\"\",2,3,\"\"";
  const QByteArray millPoi = "8.2500000,47.5000000,\"W1;Trad;Smal;Mill, old\"\r\n";
  const QByteArray rocksPoi = "2.0000000,1.0000000,\"GC8;Eart;Othe;Rocks\"\r\n";
  SetPane(QStringLiteral("Memo1"), mill + "\r\n" + rocks + "\r\n");
  SetPane(QStringLiteral("Memo2"), "");
  ClickOn(QStringLiteral("Button2"));
  AWAIT_COMPARE(PaneHex("Memo2"), Hex(millPoi));
  QCOMPARE(Text("Label11"), QStringLiteral("Left out: 1 cache of another type (Other types keeps it)"));
  QCOMPARE(app_->Widget("Memo1")["marks"].toArray(),
           (QJsonArray{"", "Filtered out: cache type 'Earthcache' not ticked (Other types keeps it)"}));

  ClickOn(QStringLiteral("CheckBox11"));
  AWAIT_COMPARE(app_->Widget("CheckBox11")["checked"].toBool(), true);
  QCOMPARE(Focus(), QStringLiteral("CheckBox11"));
  SetPane(QStringLiteral("Memo2"), "");
  ClickOn(QStringLiteral("Button2"));
  AWAIT_COMPARE(PaneHex("Memo2"), Hex(millPoi + rocksPoi));
  QCOMPARE(Text("Label11"), QString());
  QCOMPARE(Text("Label8"), QStringLiteral("2"));
  QCOMPARE(Text("Label10"), QStringLiteral("0"));
}

// A pocket query's zip (its caches and their waypoints) read through Read's
// dialog with typed keys; Convert then leaves out the cache of another type
// and the waypoints until Keep waypoints is ticked by a click.
void RealInputTest::ReadOfAZipThroughTheDialog() {
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/readzip-XXXXXX"));
  const QString zip = dir.filePath(QStringLiteral("weekend.zip"));
  QVERIFY(QFile::copy(QStringLiteral(TARVIK_TEST_DATA "/weekend.zip"), zip));
  static const QRegularExpression typeable(QStringLiteral("^[A-Za-z0-9/.-]+$"));
  QVERIFY2(typeable.match(zip).hasMatch(), qPrintable(zip));
  SetPane(QStringLiteral("Memo2"), "");
  GiveFocus(QStringLiteral("Button1"));
  Keys(QStringLiteral("Return"));
  AWAIT_COMPARE(Active(), QStringLiteral("QFileDialog"));
  AWAIT_COMPARE(app_->Window()["focusClass"].toString(), QStringLiteral("QLineEdit"));
  Keys(QStringLiteral("ctrl+a"));
  Type(zip);
  Keys(QStringLiteral("Return"));
  AWAIT_COMPARE(Active(), QStringLiteral("tarvik::TForm1"));
  // Three caches and two waypoints.
  AWAIT_COMPARE(app_->Widget("Memo1")["lines"].toInt(), 5);
  QVERIFY(!app_->Window().contains("modal"));
  Barrier();

  ClickOn(QStringLiteral("Button2"));
  AWAIT_COMPARE(Text("Label11"), QStringLiteral("Left out: 1 cache of another type (Other types keeps it) and 2 "
                                                "waypoints (Keep waypoints keeps them)"));
  QCOMPARE(Text("Label8"), QStringLiteral("2"));
  ClickOn(QStringLiteral("CheckBox15"));
  AWAIT_COMPARE(app_->Widget("CheckBox15")["checked"].toBool(), true);
  ClickOn(QStringLiteral("Button2"));
  AWAIT_COMPARE(Text("Label8"), QStringLiteral("6"));  // 2 + the 2 caches and their 2 waypoints
  QCOMPARE(Text("Label11"), QStringLiteral("Left out: 1 cache of another type (Other types keeps it)"));
  QCOMPARE(Text("Label10"), QStringLiteral("0"));
}

// Export... with real clicks and keys: the dialog opens over the window, the
// folder typed into its field, Export writes a file and an icon per type of
// the input pane, and the panes stay as they were.
void RealInputTest::ExportByTypeThroughTheDialog() {
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/export-XXXXXX"));
  const QString folder = dir.filePath(QStringLiteral("poi"));
  static const QRegularExpression typeable(QStringLiteral("^[A-Za-z0-9/.-]+$"));
  QVERIFY2(typeable.match(folder).hasMatch(), qPrintable(folder));
  SetPane(QStringLiteral("Memo1"),
          "x,\"Mill\",x,x,x,47.5,8.25,Traditional,Small,W1\r\n"
          "x,\"Tower\",x,x,x,46.5,7.25,Multi,Regular,W2\r\n");
  SetPane(QStringLiteral("Memo2"), "kept");
  const QString records = Text("Label8");
  ClickOn(QStringLiteral("Button4"));
  AWAIT_COMPARE(Active(), QStringLiteral("tarvik::TExportDialog"));
  ClickOn(QStringLiteral("AscButton"));
  AWAIT_COMPARE(app_->Widget("SplitBox")["checked"].toBool(), true);
  ClickOn(QStringLiteral("TargetEdit"));
  AWAIT_COMPARE(app_->Widget("TargetEdit")["focus"].toBool(), true);
  Keys(QStringLiteral("ctrl+a"));
  Type(folder);
  AWAIT_COMPARE(app_->Widget("TargetEdit")["text"].toString(), folder);
  ClickOn(QStringLiteral("ExportButton"));
  // The summary shows once every file is written.
  AWAIT_COMPARE(app_->Widget("CancelButton")["text"].toString(), QStringLiteral("Close"));
  QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
           (QStringList{"Multi.asc", "Multi.bmp", "Traditional.asc", "Traditional.bmp"}));
  QFile mill(folder + QStringLiteral("/Traditional.asc"));
  QVERIFY(mill.open(QIODevice::ReadOnly));
  QCOMPARE(mill.readAll(), QByteArray("8.2500000,47.5000000,\"W1;Trad;Smal;Mill\"\r\n"));
  ClickOn(QStringLiteral("CancelButton"));
  AWAIT_COMPARE(app_->Window().contains("modal"), false);
  QCOMPARE(app_->Widget("Memo2")["lines"].toInt(), 1);
  QCOMPARE(Text("Label8"), records);
}

// Under the user's colour scheme (qt6ct, as a desktop sets it) the panes take
// its colours: read back from the server's screen, each line of a converted
// list, kept, failed or filtered, shows its text at a contrast of at least
// 4.5 to 1 on its background, and the three backgrounds differ.
void RealInputTest::PanesInTheUsersColours_data() {
  QTest::addColumn<QString>("scheme");  // a qt6ct colour scheme, or none
  QTest::addColumn<QRgb>("base");       // the pane's background it gives
  QTest::newRow("light") << QString() << QRgb(0xFFFFFF);
  QTest::newRow("darker") << QStringLiteral("/usr/share/qt6ct/colors/darker.conf") << QRgb(0x3D3D3D);
}

void RealInputTest::PanesInTheUsersColours() {
  QFETCH(QString, scheme);
  QFETCH(QRgb, base);
  QTemporaryDir config;
  QProcessEnvironment env = ConfigIn(config);
  if (!scheme.isEmpty()) {
    QVERIFY2(QFile::exists(scheme), "qt6ct is missing (scripts/setup.sh installs it)");
    QVERIFY(WriteFile(config.filePath(QStringLiteral("qt6ct/qt6ct.conf")),
                      "[Appearance]\ncolor_scheme_path=" + scheme.toUtf8() + "\ncustom_palette=true\nstyle=Fusion\n"));
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("qt6ct"));
  }
  Launch({}, env);
  SetPane(QStringLiteral("Memo1"), kMillLine +
                                       "\r\na,b,c,d,e,1,x,Failing,Line,W2\r\n"
                                       "a,b,c,d,e,1,200,Traditional,Outside the box,W3\r\n");
  ClickOn(QStringLiteral("Button2"));
  AWAIT_COMPARE(Text("Label10"), QStringLiteral("1"));
  x_->MoveTo(QPoint(0, 0));  // no tooltip over the pane
  Barrier();
  const QJsonObject pane = app_->Widget("Memo1");
  const QRect rect = RectOf(pane["rect"]);
  const int lineHeight = pane["lineHeight"].toInt();
  const QPoint text(pane["textLeft"].toInt(), pane["textTop"].toInt());
  // The lines' bands, from the text's left to short of the vertical scroll bar.
  const QRect area(Native(text), Native(QPointF(rect.right() - 30, text.y() + 3 * lineHeight)));
  const QImage shot = x_->Capture(area);
  QVERIFY(!shot.isNull());
  const int band = static_cast<int>(lineHeight * ratio_);
  const char* const lines[] = {"kept", "failed", "filtered"};
  testing_support::TBand bands[3];
  for (int i = 0; i < 3; ++i) {
    bands[i] = testing_support::BandOf(shot, QRect(0, i * band, shot.width(), band));
    qInfo("%s line: background #%06x, text #%06x, contrast %.2f:1", lines[i], bands[i].background, bands[i].text,
          bands[i].contrast);
    QVERIFY2(bands[i].contrast >= 4.5, lines[i]);
  }
  QCOMPARE(bands[0].background, base);
  QVERIFY(bands[1].background != base && bands[2].background != base && bands[1].background != bands[2].background);
}

// At twice the scale on a 1600 x 1000 screen (800 x 500 logical pixels) the
// stored 720 x 535 does not fit: the window opens inside the screen's
// available area, the panes shorter, and Read, Convert and Write are on the
// screen and work.
void RealInputTest::FitsTheScreenAtTwiceTheScale() {
  auto scaled = std::make_unique<TXSession>();
  const QString failure = scaled->Start(QSize(1600, 1000), Env("TARVIK_X11_WINDOW_MANAGER"));
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  // Back on the main server afterwards, whatever happens here.
  struct TBack {
    RealInputTest& test;
    ~TBack() {
      if (test.app_) test.app_->Close();
      test.app_.reset();
      test.x_ = &test.mainX_;
    }
  } back{*this};
  if (app_) QCOMPARE(app_->Close(), 0);
  app_.reset();
  x_ = scaled.get();
  QProcessEnvironment env;
  env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
  Launch({}, env);
  const QJsonObject w = app_->Window();
  QCOMPARE(w["ratio"].toDouble(), 2.0);
  const QRect available = RectOf(w["available"]);
  const QRect frame = RectOf(w["frame"]);
  const QRect geometry = RectOf(w["geometry"]);
  qInfo("available %s, frame %s, client %s (logical pixels)", qPrintable(Rectangle(available)),
        qPrintable(Rectangle(frame)), qPrintable(Rectangle(geometry)));
  QCOMPARE(RectOf(w["screen"]), QRect(0, 0, 800, 500));
  QVERIFY2(available.contains(frame), qPrintable(Rectangle(frame)));
  QCOMPARE(geometry.width(), 720);
  // The panes gave up what the window lacks of 535, nothing more.
  QCOMPARE(Rect(QStringLiteral("Panel1")).height(), 313 - (535 - geometry.height()));
  QVERIFY(!app_->Widget("VertScrollBar")["visible"].toBool());
  for (const char* button : {"Button1", "Button2", "Button3"})
    QVERIFY2(geometry.contains(Rect(QString::fromLatin1(button))), button);
  SetPane(QStringLiteral("Memo1"), kMillLine);
  ClickOn(QStringLiteral("Button2"));
  AWAIT_COMPARE(PaneHex("Memo2"), Hex(kMillPoi));
  Barrier();
  for (const char* button : {"Button1", "Button3"}) {
    ClickOn(QString::fromLatin1(button));
    AWAIT_COMPARE(Active(), QStringLiteral("QFileDialog"));
    Keys(QStringLiteral("Escape"));
    AWAIT_COMPARE(Active(), QStringLiteral("tarvik::TForm1"));
    Barrier();
  }
}

// Tarvik FILE... reads the files at start as Read reads them through its
// dialog: the same pane, the file's name in the title.
void RealInputTest::FilesOnTheCommandLine() {
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/args-XXXXXX"));
  const QString gpx = dir.filePath(QStringLiteral("caches.gpx"));
  QVERIFY(QFile::copy(QStringLiteral(TARVIK_TEST_DATA "/pocket-query.gpx"), gpx));
  Launch({}, {}, {gpx});
  AWAIT_COMPARE(app_->Window()["title"].toString(), QStringLiteral("caches.gpx - Tarvik"));
  AWAIT_COMPARE(x_->WindowName(WindowId()), QStringLiteral("caches.gpx - Tarvik"));
  const QString fromArgument = PaneHex(QStringLiteral("Memo1"));
  QVERIFY(!fromArgument.isEmpty());
  QVERIFY(!app_->Window().contains("modal"));

  // The same file through Read's dialog, into an empty pane.
  SetPane(QStringLiteral("Memo1"), {});
  GiveFocus(QStringLiteral("Button1"));
  Keys(QStringLiteral("Return"));
  AWAIT_COMPARE(Active(), QStringLiteral("QFileDialog"));
  QCOMPARE(app_->Window()["modal"].toObject()["directory"].toString(), dir.path());  // where the file was
  AWAIT_COMPARE(app_->Window()["focusClass"].toString(), QStringLiteral("QLineEdit"));
  Keys(QStringLiteral("ctrl+a"));
  Type(gpx);
  Keys(QStringLiteral("Return"));
  AWAIT_COMPARE(Active(), QStringLiteral("tarvik::TForm1"));
  AWAIT_COMPARE(PaneHex(QStringLiteral("Memo1")), fromArgument);

  // Two files as Read's dialog takes two: one list, the cache both hold once,
  // as the last has it; the title names the last.
  const QString first = dir.filePath(QStringLiteral("a.db"));
  const QString second = dir.filePath(QStringLiteral("b.db"));
  QVERIFY(WriteFile(first, "a,1,o,d,x,1,2,Traditional,S,GC1\nb,2,o,d,x,1,2,Traditional,S,GC2\n"));
  QVERIFY(WriteFile(second, "c,3,o,d,x,1,2,Traditional,S,GC2\n"));
  Launch({}, {}, {first, second});
  AWAIT_COMPARE(PaneHex(QStringLiteral("Memo1")),
                Hex("a,1,o,d,x,1,2,Traditional,S,GC1\r\nc,3,o,d,x,1,2,Traditional,S,GC2\r\n"));
  QCOMPARE(app_->Window()["title"].toString(), QStringLiteral("b.db - Tarvik"));
}

void RealInputTest::AFileOnTheCommandLineThatCannotBeRead() {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("missing.db"));
  Start({}, {}, {missing});
  AWAIT_COMPARE(Active(), QStringLiteral("QMessageBox"));
  const QJsonObject box = app_->Window()["modal"].toObject();
  QCOMPARE(box["text"].toString(), QString::fromUtf8("Datei %1 kann nicht geöffnet werden.").arg(missing));
  QCOMPARE(box["title"].toString(), QStringLiteral("Tarvik"));
  Keys(QStringLiteral("Return"));
  AWAIT_COMPARE(Active(), QStringLiteral("tarvik::TForm1"));
  QCOMPARE(PaneHex(QStringLiteral("Memo1")), QString());
  QCOMPARE(app_->Window()["title"].toString(), QStringLiteral("Tarvik"));
}

// A file dragged from a file manager (XDND, a list of file URLs) and dropped
// anywhere on the window is read as Read reads it; a field it is dropped on
// keeps its text.
void RealInputTest::FilesDroppedOnTheWindow_data() {
  QTest::addColumn<QString>("target");
  QTest::newRow("input pane") << "Memo1";
  QTest::newRow("output pane") << "Memo2";
  QTest::newRow("bound field") << "Edit1";
  QTest::newRow("length field") << "Edit5";
  QTest::newRow("button") << "Button2";
  QTest::newRow("group") << "GroupBox7";
}

void RealInputTest::FilesDroppedOnTheWindow() {
  QFETCH(QString, target);
  QTemporaryDir dir;
  const QString list = dir.filePath(QString::fromUtf8("Grüße list.txt"));
  QVERIFY(WriteFile(list, kMillLine + "\nbad\n"));
  SetPane(QStringLiteral("Memo2"), "kept");
  const QByteArray uris = QUrl::fromLocalFile(list).toEncoded() + "\r\n";
  QVERIFY(x_->Drop(WindowId(), PointOf(target), {{"text/uri-list", uris}, {"text/plain", uris}}));
  AWAIT_COMPARE(PaneHex(QStringLiteral("Memo1")), Hex(kMillLine + "\r\nbad\r\n"));
  QCOMPARE(PaneHex(QStringLiteral("Memo2")), Hex("kept"));
  QCOMPARE(Text("Edit1"), QStringLiteral("-180.0"));
  QCOMPARE(Text("Edit5"), QStringLiteral("40"));
  AWAIT_COMPARE(app_->Window()["title"].toString(), QString::fromUtf8("Grüße list.txt - Tarvik"));
  QVERIFY(!app_->Window().contains("modal"));
}

// Text dragged from another program: into a field through the field's key
// filter, refused when nothing of it passes; into a pane as typed.
void RealInputTest::TextDropped_data() {
  QTest::addColumn<QString>("target");
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<bool>("taken");
  QTest::addColumn<QByteArray>("after");  // the field's text, or the pane's bytes
  QTest::newRow("bound field: comma a point, letters dropped")
      << "Edit2" << QByteArray("a5,9 ") << true << QByteArray("5.9");
  QTest::newRow("length field: digits only") << "Edit5" << QByteArray("-4,0x") << true << QByteArray("40");
  QTest::newRow("nothing passes: refused") << "Edit1" << QByteArray("abc") << false << QByteArray("");
  QTest::newRow("pane: line breaks as typed")
      << "Memo1" << QByteArray("x\ny\xC3\xBC") << true << QByteArray("x\r\ny\xFC");
}

void RealInputTest::TextDropped() {
  QFETCH(QString, target);
  QFETCH(QByteArray, text);
  QFETCH(bool, taken);
  QFETCH(QByteArray, after);
  const bool pane = target.startsWith(QLatin1String("Memo"));
  if (pane)
    SetPane(target, {});
  else
    Set(target, QString());
  const QString title = app_->Window()["title"].toString();
  const bool dropped = x_->Drop(WindowId(), PointOf(target),
                                {{"text/plain;charset=utf-8", text}, {"UTF8_STRING", text}, {"text/plain", text}});
  QCOMPARE(dropped, taken);
  Barrier();
  if (pane)
    QCOMPARE(PaneHex(target), Hex(after));
  else
    QCOMPARE(Text(target), QString::fromLatin1(after));
  QCOMPARE(app_->Window()["title"].toString(), title);  // no file was read
}

// On a German keyboard the keypad's decimal key types ",": in a bound field
// it is a point; the length field drops it; a pane takes it as it is.
void RealInputTest::KeypadOfAGermanKeyboard() {
  const QString failure = x_->SetLayout(QStringLiteral("de"));
  QVERIFY2(failure.isEmpty(), qPrintable(failure));
  struct TBack {
    TXSession& x;
    ~TBack() { x.SetLayout(QStringLiteral("us")); }
  } back{*x_};
  x_->SetNumLock(true);
  for (const char* field : {"Edit1", "Edit5"}) {
    Set(QString::fromLatin1(field), QString());
    GiveFocus(QString::fromLatin1(field));
    Keys(QStringLiteral("KP_1 KP_Separator KP_5"));
    Barrier();
    QCOMPARE(Text(QString::fromLatin1(field)), QString::fromLatin1(field == QLatin1String("Edit1") ? "1.5" : "15"));
  }
  SetPane(QStringLiteral("Memo1"), {});
  GiveFocus(QStringLiteral("Memo1"));
  Keys(QStringLiteral("KP_1 KP_Separator KP_5"));
  Barrier();
  QCOMPARE(PaneHex(QStringLiteral("Memo1")), Hex("1,5"));
}

// What the user set by real input (a typed bound with its decimal comma,
// boxes ticked and unticked, the splitter dragged, the window resized, a
// file read) is there again when the program starts again.
void RealInputTest::SettingsSurviveARestart() {
  QTemporaryDir config;
  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/folder-XXXXXX"));
  const QString list = dir.filePath(QStringLiteral("list.db"));
  QVERIFY(WriteFile(list, kMillLine));
  Launch({}, ConfigIn(config));
  GiveFocus(QStringLiteral("Edit2"));
  Keys(QStringLiteral("End BackSpace BackSpace BackSpace BackSpace BackSpace 9 comma 5"));
  ClickOn(QStringLiteral("CheckBox3"));
  AWAIT_COMPARE(app_->Widget("CheckBox3")["checked"].toBool(), false);
  QCOMPARE(Text("Edit2"), QStringLiteral("9.5"));
  ClickOn(QStringLiteral("CheckBox12"));
  AWAIT_COMPARE(app_->Widget("CheckBox12")["checked"].toBool(), true);
  const QPoint grip = PointOf(QStringLiteral("Splitter1"));
  x_->MoveTo(grip);
  x_->Press();
  x_->MoveTo(grip + QPoint(0, 20));
  x_->MoveTo(grip + Native(QPointF(0, 40)));
  x_->Release();
  AWAIT_COMPARE(Rect(QStringLiteral("GroupBox3")).height(), 192);
  QVERIFY(x_->Drop(WindowId(), PointOf(QStringLiteral("Memo1")),
                   {{"text/uri-list", QUrl::fromLocalFile(list).toEncoded() + "\r\n"}}));
  AWAIT_COMPARE(PaneHex(QStringLiteral("Memo1")), Hex(kMillLine));
  const QSize size(800, 600);
  if (Env("TARVIK_X11_WINDOW_MANAGER").isEmpty())
    x_->MoveResize(WindowId(), QPoint(100, 80), size);
  else
    x_->MoveResize(WindowId(), QPoint(), size);  // the window manager keeps its place
  AWAIT_COMPARE(RectOf(app_->Window()["geometry"]).size(), size);
  const QPoint frame = RectOf(app_->Window()["frame"]).topLeft();
  QCOMPARE(app_->Close(), 0);
  app_.reset();

  Launch({}, ConfigIn(config));
  QCOMPARE(Text("Edit2"), QStringLiteral("9.5"));
  QCOMPARE(Text("Edit1"), QStringLiteral("-180.0"));
  QCOMPARE(app_->Widget("CheckBox3")["checked"].toBool(), false);
  QCOMPARE(app_->Widget("CheckBox12")["checked"].toBool(), true);
  QCOMPARE(app_->Widget("CheckBox1")["checked"].toBool(), true);
  AWAIT_COMPARE(RectOf(app_->Window()["geometry"]).size(), size);
  QCOMPARE(RectOf(app_->Window()["frame"]).topLeft(), frame);
  QCOMPARE(Rect(QStringLiteral("GroupBox3")).height(), 192);
  // Nothing of the panes, nor the file's name.
  QCOMPARE(PaneHex(QStringLiteral("Memo1")), QString());
  QCOMPARE(app_->Window()["title"].toString(), QStringLiteral("Tarvik"));
  // Read's dialog opens in the folder of the file read last.
  GiveFocus(QStringLiteral("Button1"));
  Keys(QStringLiteral("Return"));
  AWAIT_COMPARE(Active(), QStringLiteral("QFileDialog"));
  QCOMPARE(app_->Window()["modal"].toObject()["directory"].toString(), dir.path());
  Keys(QStringLiteral("Escape"));
  AWAIT_COMPARE(Active(), QStringLiteral("tarvik::TForm1"));
}

// A settings file that is no settings file, or values that the window could
// not have saved, give the stored layout's start values, and no error box.
void RealInputTest::BrokenSettingsGiveTheStartValues_data() {
  QTest::addColumn<QByteArray>("content");  // empty: a folder in the file's place
  QTest::newRow("binary garbage") << QByteArray("\x00\xFF\xFE[Location\n\x01=\x02\n[[[\n=\n@Variant(\x00\x00)\n", 27);
  QTest::newRow("values out of range") << QByteArray(
      "[Location]\nLonMin=abc\nLonMax=1,5\nLatMin=1e400\n[Comment]\nTextLength=2147483648\n"
      "[CacheTypes]\nTraditional=maybe\nMulti=0\n[Window]\nLeft=x\nTop=5\nWidth=-720\nHeight=535\n"
      "InputHeight=15\nMaximized=yes\n[Folders]\nRead=relative/folder\n");
  QTest::newRow("a folder in its place") << QByteArray();
}

void RealInputTest::BrokenSettingsGiveTheStartValues() {
  QFETCH(QByteArray, content);
  QTemporaryDir config;
  if (content.isEmpty())
    QVERIFY(QDir().mkpath(SettingsFile(config)));
  else
    QVERIFY(WriteFile(SettingsFile(config), content));
  Launch({}, ConfigIn(config));
  const QJsonObject w = app_->Window();
  QVERIFY(!w.contains("modal"));
  QCOMPARE(RectOf(w["frame"]).topLeft(), QPoint(210, 105));
  QCOMPARE(RectOf(w["geometry"]).size(), QSize(720, 535));
  QCOMPARE(w["maximized"].toBool(), false);
  const char* const starts[][2] = {
      {"Edit1", "-180.0"}, {"Edit2", "180.0"}, {"Edit3", "-180.0"}, {"Edit4", "180.0"}, {"Edit5", "40"}};
  for (const auto& field : starts) QCOMPARE(Text(QString::fromLatin1(field[0])), QString::fromLatin1(field[1]));
  for (int i = 1; i <= 15; ++i)
    QCOMPARE(app_->Widget(QStringLiteral("CheckBox%1").arg(i))["checked"].toBool(), i <= 10);
  QCOMPARE(Rect(QStringLiteral("GroupBox3")).height(), 152);
  // Closing saves good settings in its place, where it can.
  QCOMPARE(app_->Close(), 0);
  app_.reset();
  if (!content.isEmpty()) {
    Launch({}, ConfigIn(config));
    QCOMPARE(Text("Edit1"), QStringLiteral("-180.0"));
    QVERIFY(!app_->Window().contains("modal"));
  }
}

}  // namespace tarvik

QTEST_GUILESS_MAIN(tarvik::RealInputTest)
#include "RealInputTest.moc"
