#include "window/ScreenPane.h"

namespace tarvik {

TScreenPane::TScreenPane(QWidget* parent, TPaneCapacity capacity)
    : TStoredPane(capacity, HoldAppends), editor_(new TScreenPaneEditor(parent)) {}

TScreenPane::~TScreenPane() {
  if (editor_ && !editor_->parent()) delete editor_.data();
}

}  // namespace tarvik
