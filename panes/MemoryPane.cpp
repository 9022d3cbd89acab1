#include "panes/MemoryPane.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  text_.push_back('\r');  // a push_back stays inline where an append is a call
  text_.push_back('\n');
  pieceStarts_.push_back(text_.size());
}

// Records the start of every piece that begins after a CR LF found at or
// after pos; pieces starting at or before pos are already known. The CRs are
// found 16 bytes at a time as a bit mask (SSE2), the last few bytes alone
// (and, without SSE2, every byte alone).
void TMemoryPane::IndexFrom(std::size_t pos) {
  const char* data = text_.data();
  const std::size_t size = text_.size();
  auto crAt = [&](std::size_t at) {
    if (at + 1 < size && data[at + 1] == '\n' && pieceStarts_.back() < at + 2) pieceStarts_.push_back(at + 2);
  };
#if defined(__SSE2__)
  for (; pos + 16 <= size; pos += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
    for (unsigned cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')))); cr != 0;
         cr &= cr - 1)
      crAt(pos + static_cast<std::size_t>(__builtin_ctz(cr)));
  }
#endif
  for (; pos < size; ++pos)
    if (data[pos] == '\r') crAt(pos);
}

}  // namespace tarvik
