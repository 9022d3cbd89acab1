#include "window/ErrorBox.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <utility>

#include "platform/Exceptions.h"
#include "window/ApplicationTitle.h"

namespace tarvik {

namespace {

TErrorBoxHook& Hook() {
  static TErrorBoxHook hook;
  return hook;
}

void Show(const QString& text) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  if (QWidget* grabber = QWidget::keyboardGrabber()) grabber->releaseKeyboard();
  const QString caption = QString::fromUtf8(kApplicationTitle);
  if (Hook()) {
    Hook()(caption, text);
    return;
  }
  // Afterwards the window that was active before is active again, with the
  // focus on its focus widget.
  const QPointer<QWidget> active = QApplication::activeWindow();
  std::unique_ptr<QMessageBox> box = MakeErrorBox(text, active);
  box->exec();
  if (active) active->activateWindow();
}

}  // namespace

QString ErrorBoxTextOf(const std::exception& e) {
  if (const auto* known = dynamic_cast<const Exception*>(&e))
    return QString::fromStdString(ErrorBoxText(known->DisplayMessage()));
  return QString::fromStdString(ErrorBoxText(e.what()));
}

std::unique_ptr<QMessageBox> MakeErrorBox(const QString& text, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle), text,
                                           QMessageBox::Ok, parent);
  box->setTextFormat(Qt::PlainText);
  return box;
}

void ShowErrorBox(const std::exception& e) { Show(ErrorBoxTextOf(e)); }

void ShowErrorBoxForUnknown() { Show(QString()); }

TErrorBoxHook SetErrorBoxHook(TErrorBoxHook hook) { return std::exchange(Hook(), std::move(hook)); }

}  // namespace tarvik
