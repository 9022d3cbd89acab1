#pragma once
// The 80-bit extended number type: the x87 format with a 64-bit significand,
// 15-bit exponent, every operation rounding to nearest with ties to even.
// Number reading and fixed-point writing depend on its exact rounding; this is
// the one place that names the underlying C++ type, so a software type could
// take its place on a platform without it.

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace tarvik {

using Extended = long double;

static_assert(LDBL_MANT_DIG == 64,
              "Extended must be the x87 80-bit format with a 64-bit significand");
static_assert(LDBL_MAX_EXP == 16384, "Extended must have the 15-bit x87 exponent");

// The value of an integral v with 1 <= v < 2^64, read from its bits: the x87
// significand shifted down by the places below the binary point. Spares the
// rounding-mode switch of a C++ conversion, whose result is the same.
inline std::uint64_t IntegralExtendedToUnsigned(Extended v) {
  unsigned char bytes[10];
  std::memcpy(bytes, &v, sizeof bytes);
  std::uint64_t significand;
  std::memcpy(&significand, bytes, sizeof significand);  // little-endian, as x86 is
  const int exponent = ((bytes[9] & 0x7F) << 8 | bytes[8]) - 16383;
  return significand >> (63 - exponent);
}

}  // namespace tarvik
