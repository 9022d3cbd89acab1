#pragma once
// A seeded generator of realistic cache lists, for the benchmarks and as seed
// input for fuzzing. Lines look like
//
//   GC1A2B3C,"Name of the cache, with comma",Owner,2004-05-06,N,47.51234,8.25678,Traditional Cache,Regular,GC1A2B3C
//
// about 100 bytes each: quoted and unquoted names (some with commas, doubled
// quotes or Windows-1252 letters such as 0xE4 and 0xFC), latitudes and
// longitudes with 4 to 6 decimals, the usual cache types and sizes. With all
// flags on and the initial bounds about 94 lines in a hundred are kept, 4 have
// a type outside the six kept ones, and 2 fail: an empty line, a line of
// blanks, a heading line, a cut line, or an unquoted name with a blank, which
// moves the later fields on. Some lines have blanks around their commas.
//
// The same seed gives the same lines on every platform (no std::
// distributions, whose results differ between libraries).

#include <cstdint>
#include <string>

namespace tarvik {

class TCacheListGenerator {
 public:
  explicit TCacheListGenerator(std::uint64_t seed);

  // Appends the next line, without its line break, to out.
  void AppendLine(std::string& out);
  std::string NextLine();

 private:
  std::uint64_t Next();                  // 64 random bits
  std::uint64_t Below(std::uint64_t n);  // 0 .. n-1
  bool OneIn(std::uint64_t n) { return Below(n) == 0; }
  void AppendWaypoint(std::string& out);
  void AppendWord(std::string& out);
  void AppendName(std::string& out);
  void AppendCoordinate(std::string& out, int degrees);

  std::uint64_t state_;
  std::string waypoint_;
};

// lineCount lines from seed, each followed by CR LF: the text of a cache list file.
std::string GenerateCacheList(int lineCount, std::uint64_t seed);

}  // namespace tarvik
