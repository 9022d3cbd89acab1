#include "tests/x11/XSession.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>
#include <vector>

// Xlib last: its macros (None, Bool, Status, ...) would clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tarvik {

namespace {

constexpr int kStartMilliseconds = 20000;

bool HasProperty(Display* display, Window window, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(display, name, False);
  const bool found = XGetWindowProperty(display, window, atom, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                        &after, &data) == Success &&
                     type != None;
  if (data) XFree(data);
  return found;
}

void Stop(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(5000)) {
    process.kill();
    process.waitForFinished(5000);
  }
}

}  // namespace

TXSession::~TXSession() {
  if (display_) XCloseDisplay(display_);
  Stop(windowManager_);
  Stop(server_);
}

QString TXSession::Start(QSize screen, const QString& windowManager) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  if (xvfb.isEmpty()) return QStringLiteral("Xvfb is not installed (scripts/setup.sh installs it)");
  // The server picks a free display and writes its number to its output.
  server_.setProcessChannelMode(QProcess::SeparateChannels);
  server_.setStandardErrorFile(QProcess::nullDevice());
  server_.start(xvfb, {"-displayfd", "1", "-screen", "0",
                       QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), "-nolisten", "tcp"});
  QByteArray number;
  const QDeadlineTimer deadline(kStartMilliseconds);
  while (!number.contains('\n')) {
    if (deadline.hasExpired() || !server_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
      return QStringLiteral("Xvfb did not start: ") + server_.errorString();
    number += server_.readAllStandardOutput();
  }
  displayName_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
  display_ = XOpenDisplay(displayName_.toLatin1().constData());
  if (!display_) return QStringLiteral("cannot open display ") + displayName_;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) return QStringLiteral("no XTest extension");
  if (windowManager.isEmpty()) return QString();

  const QString wm = QStandardPaths::findExecutable(windowManager);
  if (wm.isEmpty()) return windowManager + QStringLiteral(" is not installed (scripts/setup.sh installs it)");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), displayName_);
  windowManager_.setProcessEnvironment(env);
  windowManager_.setStandardOutputFile(QProcess::nullDevice());
  windowManager_.setStandardErrorFile(QProcess::nullDevice());
  windowManager_.start(wm, {"--sm-disable"});
  // Running once it has announced itself on the root window.
  while (!HasProperty(display_, DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK")) {
    if (deadline.hasExpired() || windowManager_.state() == QProcess::NotRunning)
      return windowManager + QStringLiteral(" did not start");
    QThread::msleep(10);
  }
  return QString();
}

void TXSession::Flush() { XSync(display_, False); }

unsigned TXSession::KeyCode(const QString& name) {
  const KeySym sym = XStringToKeysym(name.toLatin1().constData());
  const unsigned code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
  if (code == 0) qFatal("no key named %s on this keyboard", qPrintable(name));
  return code;
}

void TXSession::Key(const QString& chord) {
  const QStringList parts = chord.split(QLatin1Char('+'));
  std::vector<unsigned> codes;
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    const QString& m = parts[i];
    codes.push_back(KeyCode(m == "shift" ? "Shift_L" : m == "ctrl" ? "Control_L" : m == "alt" ? "Alt_L" : m));
  }
  codes.push_back(KeyCode(parts.last()));
  for (unsigned code : codes) XTestFakeKeyEvent(display_, code, True, CurrentTime);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(display_, *it, False, CurrentTime);
}

void TXSession::Keys(const QString& sequence) {
  for (const QString& chord : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) Key(chord);
  Flush();
}

unsigned long TXSession::KeyboardFocus() {
  Window focus = None;
  int revertTo = 0;
  XGetInputFocus(display_, &focus, &revertTo);
  return focus;
}

bool TXSession::AwaitKeyboardFocus(unsigned long window, int ms) {
  QElapsedTimer waited;
  waited.start();
  while (KeyboardFocus() != window) {
    if (waited.hasExpired(ms)) return false;
    QThread::msleep(5);
  }
  return true;
}

void TXSession::Type(const QString& text) {
  for (QChar c : text) {
    switch (c.unicode()) {
      case ' ': Key("space"); break;
      case '-': Key("minus"); break;
      case '.': Key("period"); break;
      case ',': Key("comma"); break;
      case '/': Key("slash"); break;
      default: Key(c.isUpper() ? "shift+" + QString(c.toLower()) : QString(c)); break;
    }
  }
  Flush();
}

bool TXSession::NumLock() {
  XkbStateRec state;
  XkbGetState(display_, XkbUseCoreKbd, &state);
  return state.locked_mods & XkbKeysymToModifiers(display_, XK_Num_Lock);
}

void TXSession::SetNumLock(bool on) {
  if (NumLock() != on) Keys(QStringLiteral("Num_Lock"));
}

void TXSession::MoveTo(QPoint at) {
  XTestFakeMotionEvent(display_, -1, at.x(), at.y(), CurrentTime);
  Flush();
}

void TXSession::Press(int button) {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
  Flush();
}

void TXSession::Release(int button) {
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
  Flush();
}

void TXSession::Click(QPoint at, int button) {
  MoveTo(at);
  Press(button);
  Release(button);
}

void TXSession::SetResources(const QByteArray& resources) {
  const Window root = DefaultRootWindow(display_);
  const Atom atom = XInternAtom(display_, "RESOURCE_MANAGER", False);
  if (resources.isEmpty())
    XDeleteProperty(display_, root, atom);
  else
    XChangeProperty(display_, root, atom, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.constData()), static_cast<int>(resources.size()));
  Flush();
}

void TXSession::SetMaximized(unsigned long window, bool on) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = on ? 1 : 0;  // add or remove
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  event.xclient.data.l[2] = static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  event.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  Flush();
}

void TXSession::MoveResize(unsigned long window, QPoint at, QSize size) {
  XMoveResizeWindow(display_, window, at.x(), at.y(), static_cast<unsigned>(size.width()),
                    static_cast<unsigned>(size.height()));
  Flush();
}

}  // namespace tarvik
