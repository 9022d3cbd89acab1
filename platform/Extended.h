#pragma once
// The 80-bit extended number type: the x87 format with a 64-bit significand,
// 15-bit exponent, every operation rounding to nearest with ties to even.
// Number reading and fixed-point writing depend on its exact rounding; this is
// the one place that names the underlying C++ type.
//
// Where long double is the x87 type (x86 and x86-64, whose x87 runs with
// 64-bit precision), Extended is long double: the hardware rounds every
// operation as the number code needs, in a few cycles. Everywhere else (arm64,
// whose long double has a 113-bit significand and must not be used; MSVC,
// whose long double is a double) Extended is TSoftExtended, the same format
// and rounding in software, bit for bit (SoftExtended.h). Configuring with
// -DTARVIK_SOFTWARE_EXTENDED=ON forces the software type on x86 too, so that
// it can be tested there against the hardware.
//
// Why the x87 type stays where it exists: tarvik_bench with both types side
// by side on one x86-64 machine (medians of 9) reads a coordinate in 18 ns
// on the x87 and 57 ns in software (3.1 times slower), writes one in 37 ns
// against 62 ns (1.7 times), and converts 100,000 cache lines in 20.4 ms
// against 31.4 ms (1.5 times).
//
// The code spells the operations so that both types take them: Extended(n)
// and MakeExtended for constants, and the functions below for std::fabs,
// std::isinf, std::isnan, std::signbit, std::rint and the integer store.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/SoftExtended.h"

// 1 where long double is the x87 extended type, whatever Extended is.
#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define TARVIK_LONG_DOUBLE_IS_X87 1
#else
#define TARVIK_LONG_DOUBLE_IS_X87 0
#endif

// 1 where Extended is long double.
#if TARVIK_LONG_DOUBLE_IS_X87 && !defined(TARVIK_SOFTWARE_EXTENDED)
#define TARVIK_EXTENDED_IS_X87 1
#else
#define TARVIK_EXTENDED_IS_X87 0
#endif

namespace tarvik {

#if TARVIK_EXTENDED_IS_X87

using Extended = long double;

// The type in use, as tarvik-convert --version names it.
inline constexpr char kExtendedTypeName[] = "x87";

namespace extended_detail {
// 2^e, exactly, for e within the normal range.
constexpr long double PowerOfTwo(int e) {
  long double result = 1, factor = e < 0 ? 0.5L : 2.0L;
  for (unsigned n = e < 0 ? 0u - static_cast<unsigned>(e) : static_cast<unsigned>(e); n != 0;) {
    if (n & 1) result *= factor;
    if (n >>= 1) factor *= factor;
  }
  return result;
}
}  // namespace extended_detail

// significand * 2^exponent, exactly, for a value in the normal range.
constexpr Extended MakeExtended(std::uint64_t significand, int exponent) {
  return static_cast<long double>(significand) * extended_detail::PowerOfTwo(exponent);
}

inline Extended Abs(Extended x) { return std::fabs(x); }
inline bool SignBit(Extended x) { return std::signbit(x); }
inline bool IsInfinite(Extended x) { return std::isinf(x); }
inline bool IsNan(Extended x) { return std::isnan(x); }
inline Extended RoundToIntegral(Extended x) { return std::rint(x); }

// x rounded to a 64-bit integer by the rounding in force (to nearest, ties to
// even), INT64_MIN when it lies outside: one integer store, where rint and a
// conversion take a rounding, an 80-bit store and a load.
inline std::int64_t RoundToInt64(Extended x) {
  std::int64_t i;
  asm("fistpll %0" : "=m"(i) : "t"(x) : "st");
  return i;
}

// The x87 encoding's two words, as the 10 bytes in memory hold them.
inline TExtendedBits ExtendedBitsOf(Extended x) {
  unsigned char bytes[10];
  std::memcpy(bytes, &x, sizeof bytes);
  TExtendedBits b{};
  std::memcpy(&b.significand, bytes, 8);  // little-endian, as x86 is
  b.signExponent = static_cast<std::uint16_t>(bytes[9] << 8 | bytes[8]);
  return b;
}
inline Extended ExtendedFromBits(TExtendedBits b) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &b.significand, 8);
  bytes[8] = static_cast<unsigned char>(b.signExponent);
  bytes[9] = static_cast<unsigned char>(b.signExponent >> 8);
  long double x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

#else

using Extended = TSoftExtended;

inline constexpr char kExtendedTypeName[] = "software";

constexpr Extended MakeExtended(std::uint64_t significand, int exponent) {
  return TSoftExtended::Make(significand, exponent);
}
// Abs, SignBit, IsInfinite, IsNan, RoundToIntegral and RoundToInt64 are
// those of SoftExtended.h.
inline TExtendedBits ExtendedBitsOf(Extended x) { return x.Bits(); }
inline Extended ExtendedFromBits(TExtendedBits b) { return TSoftExtended::FromBits(b); }

#endif

}  // namespace tarvik
