#include "panes/MemoryPane.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "panes/LineBreaks.h"

namespace tarvik {

std::string_view TMemoryPane::ViewStoredPiece(int index, std::size_t limit, std::string&) const {
  Index();
  const std::size_t i = static_cast<std::size_t>(index);
  const std::size_t begin = pieceStarts_[i];
  const std::size_t end = i + 1 < pieceStarts_.size() ? pieceStarts_[i + 1] - 2 : text_.size();
  return std::string_view(text_.data() + begin, end - begin < limit ? end - begin : limit);
}

void TMemoryPane::TakePaneText(std::string&& text) {
  taken_ = std::move(text);
  try {
    SetPaneText(taken_);
  } catch (...) {
    std::string().swap(taken_);
    throw;
  }
  std::string().swap(taken_);  // what the pane did not take, or its old text
}

// The text's own room is kept for the next one, unless the text is the one
// TakePaneText hands over.
void TMemoryPane::Store(std::string_view text, std::size_t length) {
  if (length == text.size() && text.data() == taken_.data() && !taken_.empty()) {
    taken_.resize(length);  // cut at its NUL
    text_.swap(taken_);
  } else if (length == text.size()) {
    text_.assign(text.data(), text.size());
  } else {
    text_.clear();
    text_.reserve(length);
    TTextNormaliser().Add(text, text_);
  }
  ForgetIndex();
}

void TMemoryPane::StoreAppend(std::string_view first, std::string_view second) {
  text_.append(first.data(), first.size());
  text_.append(second.data(), second.size());
}

// Records the start of the piece after every CR LF that is not indexed yet.
// The store follows the rules, so every CR is the first half of a CR LF, and
// the text indexed never ends in the first half of one. The CRs are found
// with memchr: 64 bytes at a time as a bit mask (SSE2) gave tarvik-convert
// nothing side by side (1.00x on a 1,000,000-line list).
void TMemoryPane::Index() const {
  std::size_t pos = indexed_;
  if (pos == text_.size()) return;
  indexed_ = text_.size();
  const char* const data = text_.data();
  const std::size_t size = text_.size();
  while (const void* cr = pos < size ? std::memchr(data + pos, '\r', size - pos) : nullptr) {
    pos = static_cast<std::size_t>(static_cast<const char*>(cr) - data) + 1;
    pieceStarts_.push_back(pos + 1);
  }
}

}  // namespace tarvik
