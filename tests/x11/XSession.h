#pragma once
// The test's side of the X server: starts a virtual server (Xvfb), optionally
// a window manager on it, and gives real input through it with the XTest
// extension, as a keyboard and a mouse would.
//
// Keys are named as X names them ("Home", "Delete", "KP_1", "5", "a",
// "minus"), optionally after modifiers joined by "+": "shift+End",
// "ctrl+Delete", "alt+r". A sequence is such names separated by spaces.
// Points are in the server's pixels.

#include <QPoint>
#include <QProcess>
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
