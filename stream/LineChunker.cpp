#include "stream/LineChunker.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "panes/TextPane.h"

namespace tarvik {

namespace {

constexpr std::size_t kKeptOfALongLine = LineReadLimit;

// The end of the last line break in text[from, size) that is known to be
// whole, or 0 when there is none. A CR as the very last byte is whole only
// once the input has ended: until then an LF may follow.
std::size_t LastWholeBreakEnd(std::string_view text, std::size_t from, bool ended) {
  for (std::size_t i = text.size(); i > from; --i) {
    const char c = text[i - 1];
    // A CR before the last byte is followed by something other than an LF,
    // which this backward search has seen already.
    if (c == '\n' || (c == '\r' && (i < text.size() || ended))) return i;
  }
  return 0;
}

}  // namespace

TLineChunker::TLineChunker(TByteSource& source, std::size_t chunkBytes)
    : source_(source),
      chunkBytes_(std::max<std::size_t>(chunkBytes, 1)),
      longLineBytes_(std::max(chunkBytes_, 2 * kKeptOfALongLine)) {}

bool TLineChunker::Next(std::string& chunk) {
  // The carry is copied, not swapped in: chunk keeps its own room, which a
  // caller hands back chunk after chunk.
  chunk.assign(carry_);
  carry_.clear();
  std::size_t cut = 0;       // the end of the last whole line break
  std::size_t searched = 0;  // chunk[0, searched) has been searched for breaks
  for (;;) {
    if (ended_) return !chunk.empty();  // all that is left, its last piece included
    // One byte back: a CR that ended the bytes searched may now have its successor.
    cut = std::max(cut, LastWholeBreakEnd(chunk, searched > 0 ? searched - 1 : 0, false));
    searched = chunk.size();
    if (cut > 0 && (chunk.size() >= chunkBytes_ || lastReadShort_)) break;
    if (cut == 0 && chunk.size() >= longLineBytes_) {
      // The whole chunk is one line in progress: keep its head only.
      DropLongLineRest(chunk);
      searched = kKeptOfALongLine;
    }
    if (ReadMore(chunk) && dropping_) {
      DropLongLineRest(chunk);
      searched = kKeptOfALongLine;
    }
  }
  carry_.assign(chunk, cut, std::string::npos);
  chunk.resize(cut);
  return true;
}

bool TLineChunker::ReadMore(std::string& chunk) {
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
    return false;
  }
  if (const void* nul = std::memchr(chunk.data() + before, '\0', got)) {
    chunk.resize(static_cast<std::size_t>(static_cast<const char*>(nul) - chunk.data()));
    ended_ = true;
  }
  return true;
}

// chunk is one line in progress, its first kKeptOfALongLine bytes kept:
// drops what follows them up to the line's first CR or LF, and everything
// after them when there is none yet (the line goes on).
void TLineChunker::DropLongLineRest(std::string& chunk) {
  const char* rest = chunk.data() + kKeptOfALongLine;
  std::size_t length = chunk.size() - kKeptOfALongLine;
  if (const void* cr = std::memchr(rest, '\r', length)) length = static_cast<std::size_t>(static_cast<const char*>(cr) - rest);
  if (const void* lf = std::memchr(rest, '\n', length)) length = static_cast<std::size_t>(static_cast<const char*>(lf) - rest);
  dropping_ = kKeptOfALongLine + length == chunk.size();
  chunk.erase(kKeptOfALongLine, length);
}

}  // namespace tarvik
