#pragma once
// Byte streams over strings for the tests and the fuzz targets: a source that
// hands out a text in reads of given sizes, so that a reader meets every way
// its input can arrive, and a sink that keeps what it is given and whether it
// was committed. Header only: the support library links none of the file code.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/ByteStreams.h"

namespace tarvik::testing_support {

// Hands out text in reads of the given sizes in turn; after the last size
// the last one again (Repeat) or the sizes from the first again (Cycle). A
// size of 0 is passed over (a read of 0 bytes would be the end); with no
// sizes each read is as large as asked. A read never brings more than asked
// for, nor more than is left.
class TPiecesSource : public TByteSource {
 public:
  enum class TAfterLast { Repeat, Cycle };

  TPiecesSource(std::string text, const std::vector<std::size_t>& pieces, TAfterLast after = TAfterLast::Repeat)
      : text_(std::move(text)), after_(after) {
    for (std::size_t piece : pieces)
      if (piece > 0) pieces_.push_back(piece);
  }

  std::size_t ReadSome(char* buffer, std::size_t size) override {
    std::size_t n = std::min(size, text_.size() - at_);
    if (!pieces_.empty()) {
      const std::size_t i = after_ == TAfterLast::Cycle ? next_ % pieces_.size() : std::min(next_, pieces_.size() - 1);
      ++next_;
      n = std::min(n, pieces_[i]);
    }
    text_.copy(buffer, n, at_);
    at_ += n;
    return n;
  }

 private:
  std::string text_;
  std::vector<std::size_t> pieces_;
  TAfterLast after_;
  std::size_t next_ = 0;  // the reads so far
  std::size_t at_ = 0;
};

// Keeps every byte written, in order, in text; committed tells whether
// Commit was called.
class TStringSink : public TByteSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  void Commit() override { committed = true; }

  std::string text;
  bool committed = false;
};

}  // namespace tarvik::testing_support
