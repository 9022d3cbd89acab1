#pragma once
// Where tarvik-convert's bytes come from and where they go: a source that
// hands out the input as it arrives, and a sink that takes the output piece
// by piece and is told when it is complete.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "files/ByteSource.h"
#include "files/FileText.h"

namespace tarvik {

class TByteSink {
 public:
  virtual ~TByteSink() = default;
  // Takes all of bytes, or raises EWriteError.
  virtual void Write(std::string_view bytes) = 0;
  // The output is complete. A sink destroyed without Commit was abandoned
  // (a failure): a file sink then leaves no trace.
  virtual void Commit() = 0;
};

// A file, opened at construction (EFOpenError with path when it cannot be).
class TFileSource : public TByteSource {
 public:
  explicit TFileSource(const std::string& path) : file_(path) {}
  std::size_t ReadSome(char* buffer, std::size_t size) override { return file_.ReadSome(buffer, size); }

 private:
  TFileReader file_;
};

// Bytes held in memory, handed out in order.
class TStringSource : public TByteSource {
 public:
  explicit TStringSource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t ReadSome(char* buffer, std::size_t size) override {
    const std::size_t n = std::min(size, bytes_.size() - at_);
    bytes_.copy(buffer, n, at_);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// A file written all or nothing (TFileWriter): created at construction
// (EFCreateError), in place only at Commit.
class TFileSink : public TByteSink {
 public:
  explicit TFileSink(const std::string& path) : file_(path) {}
  void Write(std::string_view bytes) override { file_.Write(bytes); }
  void Commit() override { file_.Commit(); }

 private:
  TFileWriter file_;
};

// A descriptor that is already open, such as standard output: every piece
// leaves at once, so a reader downstream sees each as soon as it is there.
class TDescriptorSink : public TByteSink {
 public:
  explicit TDescriptorSink(int fd) : fd_(fd) {}
  void Write(std::string_view bytes) override { WriteAllTo(fd_, bytes); }
  void Commit() override {}

 private:
  int fd_;
};

}  // namespace tarvik
