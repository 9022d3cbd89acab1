#pragma once
// A byte-exact pane held in memory: the text as a string, with an index of
// where each piece between CR LF breaks starts, brought up to date when a
// piece is asked for (so appending a run of lines indexes them in one pass).
// It holds what has no window behind it: the whole input of tarvik-convert
// --waypoints, the lists Read joins, the output of an export, and the panes
// of the tests and the benchmarks; the pane text rules are those of every
// pane (TStoredPane).

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "panes/StoredPane.h"

namespace tarvik {

class TMemoryPane : public TStoredPane {
 public:
  // The default keeps every figure within 32 bits and sets no line limit of
  // its own.
  static constexpr std::int64_t kDefaultCapacity = std::numeric_limits<std::int32_t>::max();

  explicit TMemoryPane(std::int64_t capacity = kDefaultCapacity) : TMemoryPane({capacity, capacity}) {}
  explicit TMemoryPane(TPaneCapacity capacity) : TStoredPane(capacity) {}

  // The text without a copy.
  const std::string& Text() const { return text_; }

  // SetPaneText(text), the pane taking over text's bytes, with their room,
  // where it holds them as they are: so a text read whole (tarvik-convert
  // --waypoints reads all of its input before it converts) is held once, not
  // twice.
  void TakePaneText(std::string&& text);

  // Hands the text over, with the room it holds, and leaves the pane empty:
  // a caller that fills panes again and again reuses one buffer.
  std::string TakeText() {
    std::string text = std::move(text_);
    text_.clear();
    ForgetIndex();
    return text;
  }

 protected:
  std::int64_t StoredLength() const override { return static_cast<std::int64_t>(text_.size()); }
  int StoredPieces() const override {
    Index();
    return static_cast<int>(pieceStarts_.size());
  }
  bool StoredLastPieceEmpty() const override { return text_.empty() || text_.back() == '\n'; }
  std::string_view ViewStoredPiece(int index, std::size_t limit, std::string& buffer) const override;
  void StoredTextTo(const std::function<void(std::string_view)>& sink) const override {
    if (!text_.empty()) sink(text_);
  }
  void Store(std::string_view text, std::size_t length) override;
  void StoreAppend(std::string_view first, std::string_view second) override;

 private:
  void Index() const;
  void ForgetIndex() {
    pieceStarts_.assign(1, 0);
    indexed_ = 0;
  }

  std::string text_;
  // Start of every piece between CR LF breaks, the empty last piece
  // included, of text_'s first indexed_ characters (the rest holds no piece
  // start yet).
  mutable std::vector<std::size_t> pieceStarts_{0};
  mutable std::size_t indexed_ = 0;
  // The text TakePaneText hands to SetPaneText, for Store to take.
  std::string taken_;
};

}  // namespace tarvik
