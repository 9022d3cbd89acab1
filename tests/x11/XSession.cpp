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
#include <X11/Xutil.h>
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
      case ' ':
        Key("space");
        break;
      case '-':
        Key("minus");
        break;
      case '.':
        Key("period");
        break;
      case ',':
        Key("comma");
        break;
      case '/':
        Key("slash");
        break;
      default:
        Key(c.isUpper() ? "shift+" + QString(c.toLower()) : QString(c));
        break;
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

QString TXSession::SetLayout(const QString& layout) {
  QProcess set;
  set.setProcessChannelMode(QProcess::MergedChannels);
  set.start(QStringLiteral("setxkbmap"), {QStringLiteral("-display"), displayName_, layout});
  if (!set.waitForFinished(kStartMilliseconds) || set.exitCode() != 0)
    return QStringLiteral("setxkbmap %1 failed: %2").arg(layout, QString::fromLocal8Bit(set.readAll()));
  // This connection's own table of key symbols, as a mapping notice would
  // refresh it.
  int first = 0, last = 0;
  XDisplayKeycodes(display_, &first, &last);
  XMappingEvent mapping{};
  mapping.type = MappingNotify;
  mapping.display = display_;
  mapping.request = MappingKeyboard;
  mapping.first_keycode = first;
  mapping.count = last - first + 1;
  XRefreshKeyboardMapping(&mapping);
  Flush();
  return QString();
}

QImage TXSession::Capture(QRect area) {
  XImage* shot =
      XGetImage(display_, DefaultRootWindow(display_), area.x(), area.y(), static_cast<unsigned>(area.width()),
                static_cast<unsigned>(area.height()), AllPlanes, ZPixmap);
  QImage picture(area.size(), QImage::Format_RGB32);
  if (!shot) return QImage();
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x) picture.setPixel(x, y, static_cast<QRgb>(XGetPixel(shot, x, y) & 0xFFFFFF));
  XDestroyImage(shot);
  return picture;
}

QString TXSession::WindowName(unsigned long window) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  QString name;
  if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(display_, "UTF8_STRING", False), &type, &format, &items, &after,
                         &data) == Success &&
      data)
    name = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(items));
  if (data) XFree(data);
  return name;
}

// The source's side of XDND (version 5): enter with the offered types, a
// position, the drop once the target's status accepts, the data on the
// target's selection requests (which may come at any time from the enter
// on), and the target's finish.
bool TXSession::Drop(unsigned long target, QPoint at, const TOffers& offers) {
  auto atom = [this](const char* name) { return XInternAtom(display_, name, False); };
  const Atom selection = atom("XdndSelection");
  const Atom targets = atom("TARGETS");
  const Atom copy = atom("XdndActionCopy");
  const Window root = DefaultRootWindow(display_);
  const Window source = XCreateSimpleWindow(display_, root, -10, -10, 1, 1, 0, 0, 0);
  std::vector<Atom> types;
  for (const auto& offer : offers) types.push_back(XInternAtom(display_, offer.first.constData(), False));
  XChangeProperty(display_, source, atom("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
  XSetSelectionOwner(display_, selection, source, CurrentTime);
  MoveTo(at);

  auto send = [&](const char* message, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = atom(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(display_, target, False, NoEventMask, &event);
    Flush();
  };
  auto answer = [&](const XSelectionRequestEvent& request) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = None;
    if (request.target == targets) {
      XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
      reply.xselection.property = request.property;
    }
    for (std::size_t i = 0; i < types.size(); ++i) {
      if (types[i] != request.target) continue;
      const QByteArray& data = offers[static_cast<qsizetype>(i)].second;
      XChangeProperty(display_, request.requestor, request.property, request.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(data.constData()), static_cast<int>(data.size()));
      reply.xselection.property = request.property;
    }
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    Flush();
  };
  // Handles what comes until a client message of the kind asked for reaches
  // the source; its data, or none in time.
  auto await = [&](const char* message, long* accepted) {
    const Atom wanted = atom(message);
    QElapsedTimer waited;
    waited.start();
    while (!waited.hasExpired(kStartMilliseconds)) {
      if (!XPending(display_)) {
        QThread::msleep(2);
        continue;
      }
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == SelectionRequest) {
        answer(event.xselectionrequest);
      } else if (event.type == ClientMessage && event.xclient.message_type == wanted) {
        *accepted = event.xclient.data.l[1] & 1;
        return true;
      }
    }
    return false;
  };

  const long moreThanThree = types.size() > 3 ? 1 : 0;
  send("XdndEnter", (5L << 24) | moreThanThree, types.size() > 0 ? static_cast<long>(types[0]) : 0,
       types.size() > 1 ? static_cast<long>(types[1]) : 0, types.size() > 2 ? static_cast<long>(types[2]) : 0);
  send("XdndPosition", 0, (static_cast<long>(at.x()) << 16) | at.y(), CurrentTime, static_cast<long>(copy));
  long accepted = 0;
  bool finished = false;
  if (await("XdndStatus", &accepted) && accepted) {
    send("XdndDrop", 0, CurrentTime, 0, 0);
    finished = await("XdndFinished", &accepted) && accepted;
  } else {
    send("XdndLeave", 0, 0, 0, 0);
  }
  XSetSelectionOwner(display_, selection, None, CurrentTime);
  XDestroyWindow(display_, source);
  Flush();
  return finished;
}

}  // namespace tarvik
