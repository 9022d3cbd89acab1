#pragma once
// Property checks for the fuzz targets. A failed check prints the property,
// where it stands and the values it compared (bytes outside printable ASCII
// as \xNN), then aborts: libFuzzer reports that as a finding and keeps the
// input, and the corpus replayer reports it as a failing test.

#include <string>
#include <string_view>

namespace tarvik::fuzz {

// The bytes of s with everything outside 0x20..0x7E (and the backslash)
// written as \xNN.
std::string Printable(std::string_view s);

// The 10 bytes of an extended value, most significant first, as hex.
std::string ExtendedBits(long double x);

// The 8 bytes of a double, most significant first, as hex.
std::string DoubleBits(double x);

[[noreturn]] void Fail(const char* file, int line, const char* property,
                       const std::string& detail);

}  // namespace tarvik::fuzz

// Checks cond; detail (a std::string expression) is evaluated only on failure.
#define FUZZ_CHECK(cond, detail)                                      \
  do {                                                                \
    if (!(cond)) ::tarvik::fuzz::Fail(__FILE__, __LINE__, #cond, (detail)); \
  } while (0)
