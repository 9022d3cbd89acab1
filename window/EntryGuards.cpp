#include "window/EntryGuards.h"

#include <QApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QWindow>
#include <string>

#include "window/ErrorBox.h"
#include "window/FileDrops.h"
#include "window/QtText.h"

namespace tarvik {

namespace {

constexpr int kNoCharacter = -1;

// Qt's own rule for the control that a press gives the focus to: from the
// pressed widget outwards, the first enabled one that takes the focus on a
// click (its focus proxy taking it); none when the walk meets the window or a
// widget that already has the focus.
QWidget* ClickFocusTarget(QWidget* pressed, QPoint localPos) {
  for (QWidget* w = pressed; w; w = w->parentWidget()) {
    QWidget* proxy = w;
    while (proxy->focusProxy()) proxy = proxy->focusProxy();
    if (w->isEnabled() && w->rect().contains(localPos) && (w->focusPolicy() & Qt::ClickFocus) &&
        (proxy->focusPolicy() & Qt::ClickFocus))
      return proxy;
    if (w->isWindow() || proxy->hasFocus()) return nullptr;
    localPos += w->pos();
  }
  return nullptr;
}

}  // namespace

int TypedCharacter(const QKeyEvent& event) {
  const Qt::KeyboardModifiers mods = event.modifiers();
  const bool control = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
  if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) return kNoCharacter;  // types nothing
  switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
      return kNoCharacter;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Backspace:
      return control ? 127 : 8;
    default:
      break;
  }
  if (control && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) return event.key() - Qt::Key_A + 1;
  const QString text = event.text();
  if (text.isEmpty()) return kNoCharacter;
  return static_cast<unsigned char>(ToolCharFromUnit(text.at(0).unicode()));
}

TEntryGuards::TEntryGuards(QWidget* window) : QObject(window), window_(window) { qApp->installEventFilter(this); }

TEntryGuards::~TEntryGuards() { qApp->removeEventFilter(this); }

void TEntryGuards::Guard(QLineEdit* field, TKeyHandler keyPress, TExitHandler exit) {
  fields_.insert(field, {std::move(keyPress), std::move(exit)});
}

bool TEntryGuards::MayMoveFocus() {
  QWidget* focused = window_->focusWidget();
  return !fields_.contains(focused) || MayLeave(focused);
}

bool TEntryGuards::MayLeave(QWidget* field) {
  bool passed = false;
  RunHandler([&] {
    fields_.value(field).exit(field);
    passed = true;
  });
  return passed;
}

bool TEntryGuards::FilterKey(QObject* field, const TField& handlers, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* press = static_cast<QKeyEvent*>(event);
    const int typed = TypedCharacter(*press);
    if (typed == kNoCharacter) return false;
    char key = static_cast<char>(typed);
    RunHandler([&] { handlers.keyPress(field, key); });
    if (key == '\0') return true;
    if (key == static_cast<char>(typed)) return false;
    // Another character in its place: the same key with that text.
    QKeyEvent replaced(press->type(), press->key(), press->modifiers(), press->nativeScanCode(),
                       press->nativeVirtualKey(), press->nativeModifiers(), QStringFromToolText(std::string(1, key)),
                       press->isAutoRepeat(), static_cast<quint16>(press->count()));
    forwarding_ = true;
    QCoreApplication::sendEvent(field, &replaced);
    forwarding_ = false;
    press->setAccepted(replaced.isAccepted());
    return true;
  }
  if (event->type() == QEvent::InputMethod) {
    // Composed characters are typed characters too; the commit goes whole or not at all.
    auto* input = static_cast<QInputMethodEvent*>(event);
    QString accepted;
    for (QChar c : input->commitString()) {
      char key = ToolCharFromUnit(c.unicode());
      RunHandler([&] { handlers.keyPress(field, key); });
      if (key == '\0') return true;
      accepted += QStringFromToolText(std::string(1, key));
    }
    if (accepted == input->commitString()) return false;
    QInputMethodEvent replaced(input->preeditString(), input->attributes());
    replaced.setCommitString(accepted, input->replacementStart(), input->replacementLength());
    forwarding_ = true;
    QCoreApplication::sendEvent(field, &replaced);
    forwarding_ = false;
    return true;
  }
  return FilterDrop(field, handlers, event);
}

QString TEntryGuards::Filtered(QObject* field, const TField& handlers, const QString& text) {
  std::string passed;
  for (QChar c : text) {
    char key = ToolCharFromUnit(c.unicode());
    RunHandler([&] { handlers.keyPress(field, key); });
    if (key != '\0') passed += key;
  }
  return QStringFromToolText(passed);
}

// A drag of text over a field: refused when nothing of it passes the filter;
// dropped, what passes in its place.
bool TEntryGuards::FilterDrop(QObject* field, const TField& handlers, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto* drop = static_cast<QDropEvent*>(event);
  const QMimeData* data = drop->mimeData();
  if (!data || !data->hasText() || !DraggedFiles(data).empty()) return false;
  const QString passed = Filtered(field, handlers, data->text());
  if (passed.isEmpty()) {
    drop->ignore();
    return true;
  }
  if (type != QEvent::Drop) return false;
  QMimeData filtered;
  filtered.setText(passed);
  QDropEvent replaced(drop->position(), drop->possibleActions(), &filtered, drop->buttons(), drop->modifiers());
  replaced.setDropAction(drop->dropAction());
  forwarding_ = true;
  QCoreApplication::sendEvent(field, &replaced);
  forwarding_ = false;
  drop->setDropAction(replaced.dropAction());
  drop->setAccepted(replaced.isAccepted());
  return true;
}

bool TEntryGuards::PressMovesFocusAway(QPoint windowPos) const {
  QWidget* pressed = window_->childAt(windowPos);
  if (!pressed) pressed = window_;
  const QPoint local = pressed->mapFrom(window_, windowPos);
  QWidget* target = ClickFocusTarget(pressed, local);
  return target && target != window_->focusWidget();
}

bool TEntryGuards::eventFilter(QObject* watched, QEvent* event) {
  if (forwarding_) return false;
  const auto field = fields_.constFind(watched);
  if (field != fields_.constEnd()) return FilterKey(watched, *field, event);
  const QEvent::Type type = event->type();
  if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && window_ &&
      watched == window_->windowHandle()) {
    // The window's own focus widget: a press on a window that is not active
    // moves the focus from it as well.
    QWidget* focused = window_->focusWidget();
    if (fields_.contains(focused) && PressMovesFocusAway(static_cast<QMouseEvent*>(event)->position().toPoint()) &&
        !MayLeave(focused))
      return true;  // the press is dropped with the move it would have made
  }
  return false;
}

}  // namespace tarvik
