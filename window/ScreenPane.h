#pragma once
// A text pane on screen: the line model of every pane (TStoredPane) over the
// document of an editor widget that the pane holds (TScreenPaneEditor) and
// the window lays out.
//
// Appends inside an update wait and reach the document as one insertion at
// the outermost EndUpdate; the editor is not redrawn meanwhile. Convert of a
// million lines appends each POI line so: straight into the document, one
// insertion a line, it takes about 240 times as long (113 and 116 s against
// 471 and 481 ms, two runs each).
//
// Capacity: by default the 32-bit figures, and lines of at most
// kDefaultLineCapacity characters: the component lays out a whole line when it
// shows any of it, so a longer line would cost far more memory and time than
// the text itself.

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "panes/StoredPane.h"
#include "window/ScreenPaneEditor.h"

namespace tarvik {

class TScreenPane final : public TStoredPane {
 public:
  static constexpr std::int64_t kDefaultTextCapacity = 0x7FFFFFFE;
  static constexpr std::int64_t kDefaultLineCapacity = std::int64_t{16} * 1024 * 1024;

  // Makes the pane's editor as a child of parent. An editor without a parent
  // is the pane's own and goes with it; one with a parent goes with the
  // parent, and the pane is not used after it.
  explicit TScreenPane(QWidget* parent = nullptr,
                       TPaneCapacity capacity = {kDefaultTextCapacity, kDefaultLineCapacity});
  ~TScreenPane() override;
  TScreenPane(const TScreenPane&) = delete;
  TScreenPane& operator=(const TScreenPane&) = delete;

  TScreenPaneEditor* Editor() const { return editor_; }

 protected:
  std::int64_t StoredLength() const override { return editor_->TextLength(); }
  int StoredPieces() const override { return editor_->PieceCount(); }
  bool StoredLastPieceEmpty() const override { return editor_->EndsWithBreakOrEmpty(); }
  std::string_view ViewStoredPiece(int index, std::size_t limit, std::string& buffer) const override {
    buffer.clear();
    editor_->AppendPiece(index, limit, buffer);
    return buffer;
  }
  void StoredTextTo(const std::function<void(std::string_view)>& sink) const override { editor_->TextTo(sink); }
  void Store(std::string_view text, std::size_t length) override { editor_->ReplaceText(text, length); }
  void StoreAppend(std::string_view first, std::string_view second) override { editor_->AppendText(first, second); }
  void UpdateBegun() override { editor_->setUpdatesEnabled(false); }
  void UpdateEnded() override { editor_->setUpdatesEnabled(true); }

 private:
  QPointer<TScreenPaneEditor> editor_;
};

}  // namespace tarvik
