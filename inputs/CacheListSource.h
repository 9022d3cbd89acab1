#pragma once
// Input as a cache list, whatever the file is (tarvik-convert's input, and a
// file read into the window), known by its first bytes, never by its name:
//   - a GPX file becomes the cache list lines of its waypoints as it is read,
//     piece by piece (TGpxCacheReader), on the caller's thread;
//   - a zip (a pocket query as it arrives by mail) is read whole, up to
//     kMostZipBytes, and each of its GPX members is read so, in name order;
//   - any other input passes through byte for byte.
// A GPX file or a zip that gives no line at all raises ENoCacheLines at its
// end, so that it never passes for an empty list.
//
// Memory: one piece of the file and the lines it gave; for a zip, the zip
// and one piece of a member.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/ByteSource.h"
#include "inputs/InputKind.h"

namespace tarvik {

// The size of the pieces an input is read in (and a GPX file parsed in), and
// of the reads that take a source's lines.
inline constexpr std::size_t kSourcePieceSize = 1 << 20;

class TGpxCacheReader;
class TZipMembers;

// Reads input until its first bytes tell what it is (InputKindOf), appending
// them to head; the kind is never Undecided. Raises what the input raises,
// and EWideTextError (name) for UTF-16 that is no GPX file and for UTF-32.
TInputKind ReadInputHead(TByteSource& input, std::string& head, std::string_view name);

class TCacheListSource : public TByteSource {
 public:
  // The largest zip read: pocket-query zips are a few MB.
  static constexpr std::size_t kMostZipBytes = std::size_t{256} << 20;

  // name: the path that messages quote.
  TCacheListSource(std::unique_ptr<TByteSource> input, std::string name);
  ~TCacheListSource() override;

  // Raises what the input raises, EGpxError for a faulty GPX file, EZipError
  // for a faulty zip, ENoCacheLines for a GPX file or zip without a line.
  std::size_t ReadSome(char* buffer, std::size_t size) override;

  // Whether the input was a GPX file or a zip (known after the first read).
  bool IsGpx() const { return kind_ == TKind::Gpx || kind_ == TKind::Zip; }

 private:
  enum class TKind { Undecided, List, Gpx, Zip };
  void Decide();
  // GPX: parses pieces until some lines are there or the input has ended.
  void Refill();
  void RefillFromZip();
  void EndOfReader(TGpxCacheReader& reader);

  std::unique_ptr<TByteSource> input_;
  std::string name_;
  TKind kind_ = TKind::Undecided;
  std::string pending_;        // bytes to hand out before reading on
  std::size_t handedOut_ = 0;  // of pending_
  std::vector<char> piece_;    // what the input or a zip member is read into
  std::unique_ptr<TGpxCacheReader> reader_;
  std::size_t lines_ = 0;  // given by the readers that have ended
  bool ended_ = false;

  std::string zip_;  // the whole zip
  std::unique_ptr<TZipMembers> members_;
  std::size_t member_ = 0;  // the next member to open
};

}  // namespace tarvik
