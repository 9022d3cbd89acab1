#include "stream/ChunkLines.h"

#include <cstring>

namespace tarvik {

// Every CR is the first half of a CR LF, so each one found ends a line.
void TChunkLines::Take(std::string& chunk) {
  text_.swap(chunk);
  chunk.clear();
  starts_.clear();
  starts_.push_back(0);
  const char* const data = text_.data();
  const std::size_t size = text_.size();
  std::size_t pos = 0;
  while (const void* cr = pos < size ? std::memchr(data + pos, '\r', size - pos) : nullptr) {
    pos = static_cast<std::size_t>(static_cast<const char*>(cr) - data) + 2;
    starts_.push_back(pos);
  }
  lines_ = static_cast<int>(starts_.size()) - (starts_.back() == size ? 1 : 0);
}

}  // namespace tarvik
