#pragma once
// Input as a cache list, whatever the file is (tarvik-convert's input, and a
// GPX file read into the window): a GPX file (known by its first bytes, never
// by its name) becomes the cache list lines of its caches as it is read, piece
// by piece; any other input passes through byte for byte. Memory: one piece
// of the file and the lines it gave.
//
// With more than one scanner a GPX file is cut into parts where a waypoint's
// start tag begins, and the parts are scanned on that many threads at once,
// each on the guess that it begins inside the root with nothing else open;
// the reader checks each guess in file order and reads a part again where it
// failed (TGpxPart), so the lines and faults are those of one scan. Memory:
// a few parts of a few MiB and their lines.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "panes/ByteSource.h"
#include "formats/GpxCacheReader.h"

namespace tarvik {

// The cores this process may run on, at most most (and at least 1).
int CoresAvailable(int most);

class TCacheListSource : public TByteSource {
 public:
  // name: the path that messages quote; scanners: the threads a GPX file
  // is scanned on (1: the caller's thread only).
  TCacheListSource(std::unique_ptr<TByteSource> input, std::string name, int scanners = 1);
  ~TCacheListSource() override;

  // Raises what the input raises, and EGpxError for a faulty GPX file.
  std::size_t ReadSome(char* buffer, std::size_t size) override;

 private:
  enum class TKind { Undecided, List, Gpx };
  void Decide();
  // GPX: parses pieces until some lines are there or the file has ended.
  void Refill();
  // GPX with scanners: reads the next part (after a short read, the parts
  // of all that came) and puts it in line for the scanners.
  void StartPart();

  std::unique_ptr<TByteSource> input_;
  std::string name_;
  TKind kind_ = TKind::Undecided;
  std::string pending_;          // bytes to hand out before reading on
  std::size_t handedOut_ = 0;    // of pending_
  std::unique_ptr<TGpxCacheReader> reader_;
  bool ended_ = false;

  // Reading in parts: the caller's thread reads the parts and takes them in
  // file order; the scanners scan them meanwhile.
  struct TPart {
    TGpxPartBuffers buffers;
    std::size_t size = 0;
    std::string root;  // the guess, empty to read it as it comes
    std::optional<TGpxPart> scan;
    std::exception_ptr failure;
    bool done = false;
  };
  void Scanner();
  // A part with spare buffers; a part read, put in line for the scanners.
  std::unique_ptr<TPart> NewPart();
  void QueuePart(std::unique_ptr<TPart> part);

  int scanners_;
  bool inParts_ = false;
  std::vector<char> carry_;                  // read, not yet in a part
  bool carryAtCut_ = false;                  // carry_ begins at a waypoint's tag
  bool inputEnded_ = false;
  bool readShort_ = false;                   // the last read brought less than asked
  std::vector<TGpxPartBuffers> spare_;       // of parts taken
  std::deque<std::unique_ptr<TPart>> parts_; // read, not yet taken, in file order
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TPart*> unscanned_;             // of parts_, for the scanners
  bool stopping_ = false;
};

}  // namespace tarvik
