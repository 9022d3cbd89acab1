#pragma once
// tarvik-convert's input as a cache list, whatever the file is: a GPX file
// (known by its first bytes, never by its name) becomes the cache list lines
// of its caches as it is read, piece by piece; any other input passes through
// byte for byte. Memory: one piece of the file and the lines it gave.

#include <memory>
#include <string>

#include "cli/ByteStreams.h"
#include "formats/GpxCacheReader.h"

namespace tarvik {

class TCacheListSource : public TByteSource {
 public:
  // name: the path that messages quote.
  TCacheListSource(std::unique_ptr<TByteSource> input, std::string name);
  ~TCacheListSource() override;

  // Raises what the input raises, and EGpxError for a faulty GPX file.
  std::size_t ReadSome(char* buffer, std::size_t size) override;

 private:
  enum class TKind { Undecided, List, Gpx };
  void Decide();
  // GPX: parses pieces until some lines are there or the file has ended.
  void Refill();

  std::unique_ptr<TByteSource> input_;
  std::string name_;
  TKind kind_ = TKind::Undecided;
  std::string pending_;          // bytes to hand out before reading on
  std::size_t handedOut_ = 0;    // of pending_
  std::unique_ptr<TGpxCacheReader> reader_;
  bool ended_ = false;
};

}  // namespace tarvik
