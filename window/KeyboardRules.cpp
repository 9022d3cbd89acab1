#include "window/KeyboardRules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace tarvik {

namespace {

bool TypesWithAlt(const QKeyEvent& key) {
  const Qt::KeyboardModifiers mods = key.modifiers();
  return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !key.text().isEmpty();
}

bool IsEnter(const QKeyEvent& key) {
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
         !(key.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
}

}  // namespace

TKeyboardRules::TKeyboardRules(QWidget* window) : QObject(window), window_(window) { qApp->installEventFilter(this); }

TKeyboardRules::~TKeyboardRules() { qApp->removeEventFilter(this); }

bool TKeyboardRules::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::FocusIn) return false;
  if (!watched->isWidgetType() || !window_) return false;
  auto* control = static_cast<QWidget*>(watched);
  if (control->window() != window_) return false;
  if (type == QEvent::FocusIn) {
    // Qt clears this whenever the focus moves by other means than the keyboard.
    window_->setAttribute(Qt::WA_KeyboardFocusChange);
    return false;
  }
  const auto& key = *static_cast<QKeyEvent*>(event);
  if (TypesWithAlt(key)) return true;
  if (IsEnter(key)) {
    if (auto* button = qobject_cast<QPushButton*>(control); button && button->hasFocus()) {
      button->click();
      return true;
    }
  }
  return false;
}

}  // namespace tarvik
