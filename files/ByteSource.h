#pragma once
// Bytes as they arrive: the interface, and a descriptor already open.

#include <cstddef>
#include <string>
#include <utility>

#include "files/FileText.h"

namespace tarvik {

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // The next bytes, at most size (> 0) of them, as soon as there are some:
  // fewer than size when no more are there yet (a pipe), 0 only at the end.
  // Raises EFOpenError when reading fails.
  virtual std::size_t ReadSome(char* buffer, std::size_t size) = 0;
};

// A descriptor that is already open, such as standard input; name is the
// path its messages quote. The descriptor stays open.
class TDescriptorSource : public TByteSource {
 public:
  TDescriptorSource(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  std::size_t ReadSome(char* buffer, std::size_t size) override { return ReadSomeFrom(fd_, buffer, size, name_); }

 private:
  int fd_;
  std::string name_;
};

}  // namespace tarvik
