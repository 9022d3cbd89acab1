#pragma once
// The test's side of the X server: starts a virtual server (Xvfb), optionally
// a window manager on it, and gives real input through it with the XTest
// extension, as a keyboard and a mouse would.
//
// Keys are named as X names them ("Home", "Delete", "KP_1", "5", "a",
// "minus"), optionally after modifiers joined by "+": "shift+End",
// "ctrl+Delete", "alt+r". A sequence is such names separated by spaces.
// Points are in the server's pixels.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

struct _XDisplay;

namespace tarvik {

class TXSession {
 public:
  TXSession() = default;
  TXSession(const TXSession&) = delete;
  TXSession& operator=(const TXSession&) = delete;
  ~TXSession();

  // Starts the server with one screen of the given size, and the window
  // manager when one is named; empty when all went well, else what failed.
  QString Start(QSize screen, const QString& windowManager);
  QString DisplayName() const { return displayName_; }

  void Keys(const QString& sequence);
  // The window that has the keyboard focus, as the server sees it (None or
  // PointerRoot while no window has it). Keys go there; a window manager may
  // hand the focus over some time after the program believes a window active.
  unsigned long KeyboardFocus();
  // Waits at most ms milliseconds until window has the keyboard focus.
  bool AwaitKeyboardFocus(unsigned long window, int ms = 5000);
  // Plain text: letters, digits, " ", "-", ".", ",", "/".
  void Type(const QString& text);
  // The keypad's number lock, switched by its key when it is not as asked.
  void SetNumLock(bool on);
  bool NumLock();

  void MoveTo(QPoint at);
  void Press(int button = 1);
  void Release(int button = 1);
  void Click(QPoint at, int button = 1);

  // The resources that programs read at start (as xrdb sets them), e.g.
  // "Xft.dpi:\t144\n"; empty removes them.
  void SetResources(const QByteArray& resources);
  // Asks the window manager to maximise or restore a window, as a task bar
  // does.
  void SetMaximized(unsigned long window, bool on);
  // Resizes a window that no window manager manages, as one would.
  void MoveResize(unsigned long window, QPoint at, QSize size);

  // The keyboard layout, as setxkbmap sets it ("us", "de").
  QString SetLayout(const QString& layout);

  // What the server shows in a rectangle of the screen, read back from it.
  QImage Capture(QRect area);
  // A window's title as the window manager reads it (_NET_WM_NAME).
  QString WindowName(unsigned long window);

  // Drags data from another program onto a window and drops it at a point of
  // the screen, as a file manager does, through the XDND protocol: a window
  // of this connection owns the drag's selection and offers each (type, data)
  // pair, the pointer moves there, and the drop is made once the target says
  // it accepts it. True when the target accepted the drop and said it has
  // finished with it; false when it refused it or did not answer in time.
  using TOffers = QList<QPair<QByteArray, QByteArray>>;
  bool Drop(unsigned long target, QPoint at, const TOffers& offers);

 private:
  void Key(const QString& chord);
  unsigned KeyCode(const QString& name);
  void Flush();

  QProcess server_;
  QProcess windowManager_;
  QString displayName_;
  _XDisplay* display_ = nullptr;
};

}  // namespace tarvik
