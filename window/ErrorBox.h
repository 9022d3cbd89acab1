#pragma once
// The error box: how an exception that leaves an event handler is shown.
//
// First any mouse or keyboard grab in progress is released; then a modal
// message box comes up with the caption "Tarvik", the stop (critical) icon,
// one OK button and the message under the error box text rule (a "." appended
// when the message's last character is above "."). The program then goes on.
// Tests replace the box by a hook, so that nothing blocks.

#include <QMessageBox>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

namespace tarvik {

// The text shown for an exception: an Exception's display message, or what()
// of any other std::exception (read as UTF-8), under the text rule.
QString ErrorBoxTextOf(const std::exception& e);

// The box itself, not yet shown.
std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text, QWidget* parent);

void ShowErrorBox(const std::exception& e);
// For an exception of no known class; the text is empty.
void ShowErrorBoxForUnknown();

// Replaces the box for the tests: the hook gets the caption and the text.
// An empty hook restores the message box. Returns the hook it replaced.
using TErrorBoxHook = std::function<void(const QString& caption, const QString& text)>;
TErrorBoxHook SetErrorBoxHook(TErrorBoxHook hook);

// Runs a handler at an event boundary: an exception that leaves it goes to
// the error box, and the program goes on.
template <typename Handler>
void RunHandler(Handler&& handler) noexcept {
  try {
    handler();
  } catch (const std::exception& e) {
    ShowErrorBox(e);
  } catch (...) {
    ShowErrorBoxForUnknown();
  }
}

}  // namespace tarvik
