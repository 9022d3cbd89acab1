#include "stream/LineChunker.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tarvik {

namespace {

// The end of the last CR LF in text[from, size), or 0 when there is none. In
// a pane's text every LF is the second half of a CR LF.
std::size_t LastBreakEnd(std::string_view text, std::size_t from) {
  for (std::size_t i = text.size(); i > from; --i)
    if (text[i - 1] == '\n') return i;
  return 0;
}

}  // namespace

TLineChunker::TLineChunker(TByteSource& source, std::size_t chunkBytes)
    : source_(source), chunkBytes_(std::max<std::size_t>(chunkBytes, 1)) {}

bool TLineChunker::Next(std::string& chunk) {
  // The carry is copied, not swapped in: chunk keeps its own room, which a
  // caller hands back chunk after chunk.
  chunk.assign(carry_);
  carry_.clear();
  std::size_t cut = 0;       // the end of the last CR LF
  std::size_t searched = 0;  // chunk[0, searched) has been searched for it
  for (;;) {
    if (ended_) return !chunk.empty();  // all that is left, its last piece included
    cut = std::max(cut, LastBreakEnd(chunk, searched));
    searched = chunk.size();
    if (cut > 0 && (chunk.size() >= chunkBytes_ || lastReadShort_)) break;
    ReadMore(chunk);
  }
  carry_.assign(chunk, cut, std::string::npos);
  chunk.resize(cut);
  return true;
}

void TLineChunker::ReadMore(std::string& chunk) {
  const std::size_t before = chunk.size();
  const std::size_t want = before < chunkBytes_ ? chunkBytes_ - before : chunkBytes_;
  chunk.resize(before + want);
  std::size_t got = 0;
  try {
    got = source_.ReadSome(&chunk[before], want);
  } catch (...) {
    chunk.resize(before);
    throw;
  }
  chunk.resize(before + got);
  lastReadShort_ = got < want;
  if (got == 0) {
    ended_ = true;
    return;
  }
  text_.AddInPlace(chunk, before);
  ended_ = text_.Ended();
}

}  // namespace tarvik
