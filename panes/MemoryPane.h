#pragma once
// A byte-exact pane held in memory: the text as given, with an index of where
// each line starts. It serves the command-line converter, the tests and the
// benchmarks, and behaves as the window's panes do.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "panes/TextPane.h"

namespace tarvik {

class TMemoryPane : public TTextPane {
 public:
  // capacity: the longest text SetPaneText accepts; longer ones raise
  // EInvalidOperation. The default keeps every figure within 32 bits.
  explicit TMemoryPane(std::size_t capacity = std::numeric_limits<std::int32_t>::max());

  int LineCount() const override;
  void CopyLineAt(int index, std::string& buffer) const override;
  std::string_view ViewLineAt(int index, std::string& buffer) const override;
  void AppendLine(std::string_view s) override;
  void AppendPlainLine(std::string_view s) override;
  std::string PaneText() const override { return text_; }
  std::int64_t PaneTextLength() const override { return static_cast<std::int64_t>(text_.size()); }
  void SetPaneText(std::string_view text) override;
  void TakePaneText(std::string&& text) override;

  // The text without a copy.
  const std::string& Text() const { return text_; }

  // Room for a text of bytes characters in lines lines, so that appending up
  // to there moves nothing. Nothing visible changes.
  void Reserve(std::size_t bytes, std::size_t lines) {
    text_.reserve(bytes);
    pieceStarts_.reserve(lines + 1);
  }

 private:
  void Replace(std::string&& normalised);
  void IndexFrom(std::size_t pos);

  std::size_t capacity_;
  std::string text_;
  // Start of every piece between CR LF breaks, the empty last piece included.
  std::vector<std::size_t> pieceStarts_{0};
};

}  // namespace tarvik
