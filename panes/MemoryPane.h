#pragma once
// A byte-exact pane held in memory: the text as a string, with an index of
// where each piece between CR LF breaks starts. It serves the command-line
// converter, the tests and the benchmarks; the pane text rules are those of
// every pane (TStoredPane).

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

  // Hands the text over, with the room it holds, and leaves the pane empty:
  // a caller that fills panes again and again reuses one buffer.
  std::string TakeText() {
    std::string text = std::move(text_);
    text_.clear();
    pieceStarts_.assign(1, 0);
    return text;
  }

  // Empties the pane and keeps the room its text and line index hold.
  void EmptyKeepingRoom() {
    text_.clear();
    pieceStarts_.assign(1, 0);
  }

  // Room for a text of bytes characters in lines lines, so that appending up
  // to there moves nothing. Nothing visible changes.
  void Reserve(std::size_t bytes, std::size_t lines) {
    text_.reserve(bytes);
    pieceStarts_.reserve(lines + 1);
  }

 protected:
  std::int64_t StoredLength() const override { return static_cast<std::int64_t>(text_.size()); }
  int StoredPieces() const override { return static_cast<int>(pieceStarts_.size()); }
  bool StoredLastPieceEmpty() const override { return pieceStarts_.back() == text_.size(); }
  void AppendStoredPiece(int index, std::size_t limit, std::string& out) const override;
  std::string_view ViewStoredPiece(int index, std::size_t limit, std::string& buffer) const override;
  std::string StoredText() const override { return text_; }
  void StoredTextTo(const std::function<void(std::string_view)>& sink) const override {
    if (!text_.empty()) sink(text_);
  }
  bool StoredTextEquals(std::string_view text) const override { return text == text_; }
  void Store(std::string&& text) override;
  bool StoreIfNoLoneBreak(std::string& text) override;
  void StoreAppend(std::string_view first, std::string_view second) override;
  void StorePlainLine(std::string_view line) override;

 private:
  void IndexFrom(std::size_t pos);

  std::string text_;
  // Start of every piece between CR LF breaks, the empty last piece included.
  std::vector<std::size_t> pieceStarts_{0};
  // The index StoreIfNoLoneBreak builds before it knows it will keep it; its
  // room is kept for the next text.
  std::vector<std::size_t> newStarts_;
};

}  // namespace tarvik
