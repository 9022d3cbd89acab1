// Fuzz target: the GPX members of a zip (TZipMembers).
//
// Input: any bytes, the whole of them the zip. Every GPX member it has is read
// to its end twice, in pieces of 64 KiB and in pieces of 1 to 509 bytes (by
// the input's size). Properties:
//  - nothing is raised but EZipError, by the constructor, Open or Read; a
//    fault of a member names it;
//  - the names are in byte order, each ending in ".gpx" in any case;
//  - no Read gives more bytes than asked, and no member more than
//    kMaxRatio times the whole input or kRatioFloor, whichever is more (its
//    packed bytes lie in the input, and larger members are refused);
//  - both readings give the same bytes and end the same way, with the same
//    fault.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "inputs/ZipMembers.h"
#include "platform/Exceptions.h"

namespace tarvik::fuzz {
namespace {

// How a member read: a checksum of its bytes, their count and its fault.
struct TReading {
  std::uint64_t bytes = 0;
  std::uint64_t sum = 0;
  bool failed = false;
  TZipFault fault = TZipFault::Damaged;
};

std::string Show(const TReading& r) {
  return std::to_string(r.bytes) + " bytes (sum " + std::to_string(r.sum) + ")" +
         (r.failed ? ", fault " + std::to_string(static_cast<int>(r.fault)) : "");
}

TReading ReadMember(TZipMembers& zip, std::size_t i, std::size_t piece, std::uint64_t most) {
  TReading r;
  std::vector<char> buffer(piece);
  try {
    zip.Open(i);
    while (const std::size_t n = zip.Read(buffer.data(), piece)) {
      FUZZ_CHECK(n <= piece, std::to_string(n) + " bytes for " + std::to_string(piece) + " asked");
      for (std::size_t k = 0; k < n; ++k) r.sum = r.sum * 31 + static_cast<unsigned char>(buffer[k]);
      r.bytes += n;
      FUZZ_CHECK(r.bytes <= most, zip.Names()[i] + " gave " + std::to_string(r.bytes) + " bytes");
    }
  } catch (const EZipError& e) {
    r.failed = true;
    r.fault = e.Fault();
    const std::string& message = e.DisplayMessage();
    FUZZ_CHECK(message.find(": " + zip.Names()[i] + " ") != std::string::npos, Printable(message));
  }
  return r;
}

bool EndsWithGpx(const std::string& name) {
  if (name.size() < 4) return false;
  std::string tail = name.substr(name.size() - 4);
  for (char& c : tail) c = static_cast<char>(c | 0x20);
  return tail == ".gpx" && name[name.size() - 4] == '.';
}

}  // namespace

void FuzzOne(TFuzzInput& in) {
  const std::string_view zipBytes = in.All();
  const std::size_t small = 1 + zipBytes.size() % 509;
  const std::uint64_t most =
      std::max<std::uint64_t>(TZipMembers::kRatioFloor, TZipMembers::kMaxRatio * zipBytes.size());
  try {
    TZipMembers zip(zipBytes, "f.zip");
    const std::vector<std::string>& names = zip.Names();
    FUZZ_CHECK(!names.empty(), "no names, and no fault");
    FUZZ_CHECK(std::is_sorted(names.begin(), names.end()), "names out of order");
    for (const std::string& name : names) FUZZ_CHECK(EndsWithGpx(name), Printable(name));
    for (std::size_t i = 0; i < names.size(); ++i) {
      const TReading large = ReadMember(zip, i, std::size_t{1} << 16, most);
      const TReading fine = ReadMember(zip, i, small, most);
      // A fault may come with fewer bytes handed out before it in one
      // reading than in the other; the bytes of a member read whole match.
      FUZZ_CHECK(large.failed == fine.failed && large.fault == fine.fault &&
                     (large.failed || (large.bytes == fine.bytes && large.sum == fine.sum)),
                 names[i] + ": in 64 KiB " + Show(large) + ", in " + std::to_string(small) + " " + Show(fine));
    }
  } catch (const EZipError& e) {
    FUZZ_CHECK(e.DisplayMessage().rfind("ZIP-Datei f.zip", 0) == 0, Printable(e.DisplayMessage()));
  }
}

}  // namespace tarvik::fuzz
