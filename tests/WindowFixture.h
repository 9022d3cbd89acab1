#pragma once
// A real Form1 for the Qt tests, with its file dialogs and its error box
// replaced through their hooks so that nothing blocks: each dialog answers as
// scripted, and every error box is recorded instead of shown.

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScriptedDialog.h"
#include "window/ErrorBox.h"
#include "window/Unit1.h"

namespace tarvik {

using testing_support::TScriptedDialog;

struct TErrorBoxRecord {
  QString caption;
  QString text;
};

class TWindowFixture {
 public:
  TWindowFixture()
      : form([this](TFileDialogKind kind, QWidget*) {
          auto dialog = std::make_unique<TScriptedDialog>();
          (kind == TFileDialogKind::Open ? open : save) = dialog.get();
          return dialog;
        }) {
    previousHook_ = SetErrorBoxHook([this](const QString& caption, const QString& text) {
      boxes.push_back({caption, text});
    });
  }
  ~TWindowFixture() { SetErrorBoxHook(previousHook_); }

  // Shows the window and waits until it is active, as a user would see it.
  bool Show() {
    form.show();
    form.activateWindow();
    return QTest::qWaitForWindowActive(&form);
  }

  QStringList BoxTexts() const {
    QStringList texts;
    for (const TErrorBoxRecord& box : boxes) texts << box.text;
    return texts;
  }

  TScriptedDialog* open = nullptr;
  TScriptedDialog* save = nullptr;
  std::vector<TErrorBoxRecord> boxes;
  TForm1 form;

 private:
  TErrorBoxHook previousHook_;
};

}  // namespace tarvik
