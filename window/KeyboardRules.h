#pragma once
// The window's keyboard where the legacy platform differs from Qt's widgets,
// for every control of the window whatever its kind (the fields, the panes
// and their editor component, the buttons, the check boxes):
//
// - A key pressed with Alt, and not with Ctrl, types nothing: Alt+R, Alt+5
//   and the like put no character into a field or a pane. (Ctrl+Alt is AltGr
//   on some keyboards and types as usual; X reports AltGr itself as no Alt.)
// - Enter, either key, on a focused button clicks it, as Space does. The
//   window has no default button: Enter elsewhere does what the focused
//   control does with it (the fields drop it, the panes start a new line).
// - The focus is always shown, from start-up on: Qt shows it only after the
//   keyboard has moved it.
//
// Key presses reach these rules before the control that has the focus; other
// windows (the error box, the file dialogs, menus) keep Qt's own rules.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tarvik {

class TKeyboardRules final : public QObject {
  Q_OBJECT

 public:
  explicit TKeyboardRules(QWidget* window);
  ~TKeyboardRules() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
};

}  // namespace tarvik
