#pragma once
// The GPX members of a zip held in memory, read one after another, each
// member's unpacked bytes handed out in pieces: a pocket query as it arrives
// by mail is a zip of "NNNN.gpx" (the caches) and "NNNN-wpts.gpx" (their
// waypoints).
//
// A zip is a file from outside, so nothing in it is trusted. Each member is
// checked from its directory entry before a byte of it is unpacked, and its
// bytes are counted while it unpacks:
//   - encrypted (needs a password)                  -> TZipFault::Encrypted
//   - packed by another method than deflate or none -> TZipFault::UnknownMethod
//   - unpacked size above kMaxMemberBytes           -> TZipFault::TooLarge
//   - above kRatioFloor bytes and more than kMaxRatio
//     times its packed size                         -> TZipFault::Bomb
//   - unpacks to more bytes than its entry says     -> TZipFault::Bomb (TooLarge
//     when those bytes pass kMaxMemberBytes), at the first byte too many: the
//     entry hid its size from the checks above
//   - unpacks to fewer bytes, a checksum that does not match, or data that
//     does not unpack                               -> TZipFault::Damaged
// and the archive as a whole:
//   - not beginning as a zip does (LooksLikeZip), or no zip archive that the
//     library can read                              -> TZipFault::Damaged
//   - more than kMaxMembers entries, counted before the library reads the
//     directory: the signatures of entries anywhere in the archive, and the
//     counts of a zip64 end record                  -> TZipFault::TooLarge
//   - GPX members whose packed sizes add up to more than the archive (members
//     that share their packed bytes, as a zip bomb's do)
//                                                   -> TZipFault::Bomb
//   - no GPX member                                 -> TZipFault::NoGpx
//
// Memory: the library's directory of the archive, about 300 bytes an entry
// (3 MB for kMaxMembers), and 50 KB to unpack a member, plus the piece the
// caller reads into; never a whole unpacked member. The archive itself is the
// caller's, and the caller bounds it (CacheListSource reads at most
// kMostZipBytes, 256 MiB); nothing here grows with it but the time to find
// the entries' signatures in it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"

struct zip;
struct zip_file;

namespace tarvik {

// Whether bytes begin as a zip archive does: "PK\3\4" (a local file header),
// or "PK\5\6" (the end of the directory of an empty archive). Fewer than four
// bytes are no zip.
bool LooksLikeZip(std::string_view head);

class TZipMembers {
 public:
  // A pocket query of 1,000 caches is 3 to 5 MB of GPX; an export of many
  // thousand caches with their logs is far larger.
  static constexpr std::uint64_t kMaxMemberBytes = std::uint64_t{1} << 30;  // 1 GiB
  // GPX text packs 5 to 15 times with deflate at its best (the sample
  // pocket query of the tests 9.4 times, a generated one of repeated texts
  // 23 times); a zip bomb packs 1,000 times and more.
  static constexpr std::uint64_t kMaxRatio = 100;
  // Members up to this unpacked size are never a bomb: a small file of
  // blanks or repeated lines may pack densely, and unpacks to little.
  static constexpr std::uint64_t kRatioFloor = std::uint64_t{1} << 20;  // 1 MiB
  // Entries of any kind, folders and other files too (a pocket query has two).
  static constexpr std::uint64_t kMaxMembers = 10000;

  // zip: the whole archive, held by the caller while this lives; path: the
  // name that messages quote. Raises EZipError(path, fault) as the header
  // comment lists; a fault of a member names it.
  TZipMembers(std::string_view zip, std::string_view path);
  ~TZipMembers();
  TZipMembers(const TZipMembers&) = delete;
  TZipMembers& operator=(const TZipMembers&) = delete;

  // The GPX members (names ending in ".gpx", in any case), in byte order of
  // their names: "1234-wpts.gpx" before "1234.gpx". Directories and other
  // files are left out. Names are UTF-8 (libzip takes a name that is not
  // flagged UTF-8 and is no valid UTF-8 as code page 437).
  const std::vector<std::string>& Names() const { return names_; }

  // Opens member i of Names() for reading (closing the one open before),
  // after checking its directory entry; raises EZipError for a member that
  // fails a check, and std::out_of_range for i past Names().
  void Open(std::size_t i);

  // The next unpacked bytes of the open member into buffer, at most size,
  // at least one while any are left; 0 at its end (the checksum then
  // matched), and 0 when no member is open or size is 0. Raises EZipError as
  // the header comment lists; after that, raises it again until the next Open.
  std::size_t Read(char* buffer, std::size_t size);

 private:
  struct TMember {
    std::string name;
    std::uint64_t index;  // in the archive
  };

  void Close();
  // Closes the open member and raises fault for it, from now on.
  [[noreturn]] void Fail(TZipFault fault);

  std::string path_;
  zip* archive_ = nullptr;
  std::vector<TMember> members_;
  std::vector<std::string> names_;
  // The open member.
  zip_file* file_ = nullptr;
  std::size_t open_ = 0;
  std::uint64_t declared_ = 0;  // its unpacked size by its directory entry
  std::uint64_t counted_ = 0;   // what it has unpacked to so far
  bool failed_ = false;         // whether it raised fault_
  TZipFault fault_ = TZipFault::Damaged;
};

}  // namespace tarvik
