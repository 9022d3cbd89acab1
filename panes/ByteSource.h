#pragma once
// Bytes as they arrive: a file, a descriptor, or what is made of them.

#include <cstddef>

namespace tarvik {

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // The next bytes, at most size (> 0) of them, as soon as there are some:
  // fewer than size when no more are there yet (a pipe), 0 only at the end.
  // Raises EFOpenError when reading fails.
  virtual std::size_t ReadSome(char* buffer, std::size_t size) = 0;
  // Whether more bytes are there to read at once, without waiting; false
  // when that is not known.
  virtual bool MoreAtOnce() { return false; }
};

}  // namespace tarvik
