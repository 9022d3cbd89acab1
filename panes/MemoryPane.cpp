#include "panes/MemoryPane.h"

#include <cstring>
#include <utility>

#include "panes/LineBreaks.h"

namespace tarvik {

void TMemoryPane::AppendStoredPiece(int index, std::size_t limit, std::string& out) const {
  std::string unused;
  out.append(ViewStoredPiece(index, limit, unused));
}

std::string_view TMemoryPane::ViewStoredPiece(int index, std::size_t limit, std::string&) const {
  const std::size_t i = static_cast<std::size_t>(index);
  const std::size_t begin = pieceStarts_[i];
  const std::size_t end = i + 1 < pieceStarts_.size() ? pieceStarts_[i + 1] - 2 : text_.size();
  const std::size_t length = end - begin;
  return std::string_view(text_).substr(begin, length < limit ? length : limit);
}

void TMemoryPane::Store(std::string&& text) {
  text_ = std::move(text);
  pieceStarts_.assign(1, 0);
  IndexFrom(0);
}

bool TMemoryPane::StoreIfNoLoneBreak(std::string& text) {
  newStarts_.assign(1, 0);
  if (!IndexCrLfBreaks(text, newStarts_)) return false;
  text_ = std::move(text);
  pieceStarts_.swap(newStarts_);
  return true;
}

void TMemoryPane::StoreAppend(std::string_view first, std::string_view second) {
  const std::size_t from = text_.size();
  text_.append(first);
  text_.append(second);
  IndexFrom(from >= 1 ? from - 1 : from);  // a CR LF may straddle the old end
}

void TMemoryPane::StorePlainLine(std::string_view line) {
  text_.append(line);
  text_.append("\r\n", 2);
  pieceStarts_.push_back(text_.size());
}

// Records the start of every piece that begins after a CR LF found at or
// after pos; pieces starting at or before pos are already known.
void TMemoryPane::IndexFrom(std::size_t pos) {
  const char* data = text_.data();
  const std::size_t size = text_.size();
  for (; pos < size; ++pos)
    if (data[pos] == '\r' && pos + 1 < size && data[pos + 1] == '\n' && pieceStarts_.back() < pos + 2)
      pieceStarts_.push_back(pos + 2);
}

}  // namespace tarvik
