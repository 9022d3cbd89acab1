#pragma once
// What the window shows while a command works, and what becomes of the
// user's clicks and keys meanwhile.
//
// A command runs on the one user-interface thread, so the window cannot
// answer until it ends. While it works, a busy cursor shows over the window.
// When it ends, the clicks and keys that the user gave to the program while it
// worked (a second click on Convert, say) are dropped: they are not run as new
// commands afterwards. Everything else that waited (repaints, moves, focus)
// is handled as usual.

#include <QWidget>

namespace tarvik {

class TCommandFeedback {
 public:
  explicit TCommandFeedback(QWidget& window) : window_(window) {}
  // Ends the command: drops the input given meanwhile, then the cursor goes
  // back to normal.
  ~TCommandFeedback();
  TCommandFeedback(const TCommandFeedback&) = delete;
  TCommandFeedback& operator=(const TCommandFeedback&) = delete;

  // The command starts its work: the window is repainted at once (so a file
  // dialog that just closed is gone from the screen) and the busy cursor
  // shows until the command ends. Once is enough; a second call does nothing.
  void Working();

 private:
  QWidget& window_;
  bool busy_ = false;
};

}  // namespace tarvik
