#pragma once
// The guards of the numeric entry fields: a key filter that sees every
// character typed into a field before the field takes it, and an exit check
// that runs before the focus moves from the field to another control of the
// window.
//
// Typed character: what the key produces as one 8-bit character. Enter is 13,
// Escape 27, Backspace 8 (Ctrl+Backspace 127), Ctrl with a letter the control
// character of that letter (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24, Ctrl+Z 26), any
// other key its text. Keys that produce no character (Delete with or without
// Shift or Ctrl, also the keypad's, which X sends with the text 127; arrows,
// Home, End, Shift+Insert, ...), Tab and Shift+Tab, and every key pressed
// with Alt but not Ctrl (KeyboardRules.h: it types nothing) are keys, which
// the filter never sees.
// A character the filter sets to 0 does not reach the field; one it sets to
// another character reaches the field as that character. Text dropped on a
// field goes through the same filter, character by character: what the
// filter lets through (or puts in its place) is dropped there, and a drop of
// which nothing passes is refused. Text pasted from the context menu is not
// filtered. (A drag that carries files is the window's: FileDrops.h.)
//
// Exit check: runs when the focus is about to move from a guarded field to
// another control of the window by Tab or Shift+Tab (the window asks
// MayMoveFocus) or by a mouse press on a control that takes the focus on a
// click (the press is seen before Qt moves the focus). It does not run while
// typing, when another window or program takes the focus, when the window
// closes, or on a press on a control that takes no focus (a label, a group
// box, the splitter, the background). When the check raises, the move is
// abandoned: the control that was to get the focus gets no event at all (a
// press on a button is dropped, so its command does not run), the field keeps
// the focus (the check has selected its text), and the error box shows the
// message.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QKeyEvent;
class QLineEdit;

namespace tarvik {

// The typed character of a key press, or -1 when the key produces none.
int TypedCharacter(const QKeyEvent& event);

class TEntryGuards final : public QObject {
  Q_OBJECT

 public:
  using TKeyHandler = std::function<void(QObject* sender, char& key)>;
  using TExitHandler = std::function<void(QObject* sender)>;

  explicit TEntryGuards(QWidget* window);
  ~TEntryGuards() override;

  void Guard(QLineEdit* field, TKeyHandler keyPress, TExitHandler exit);

  // Before the window moves its focus by Tab or Shift+Tab: runs the exit check
  // of the focused field; false when it failed and the move is abandoned.
  bool MayMoveFocus();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TField {
    TKeyHandler keyPress;
    TExitHandler exit;
  };
  bool FilterKey(QObject* field, const TField& handlers, QEvent* event);
  bool FilterDrop(QObject* field, const TField& handlers, QEvent* event);
  // Each character of text through the field's key filter.
  QString Filtered(QObject* field, const TField& handlers, const QString& text);
  bool MayLeave(QWidget* field);
  bool PressMovesFocusAway(QPoint windowPos) const;

  QPointer<QWidget> window_;
  QHash<QObject*, TField> fields_;
  bool forwarding_ = false;  // an event put in the place of a filtered one
};

}  // namespace tarvik
