#pragma once
// Binary floating-point values computed in software: each operation takes the
// exact result (a big integer times a power of two) and rounds it once to the
// format, to nearest with ties to even, with gradual underflow (denormals) and
// overflow to infinity. Two formats matter here:
//   extended: 64-bit significand, smallest denormal 2^-16445, overflow at 2^16384;
//   double:   53-bit significand, smallest denormal 2^-1074,  overflow at 2^1024.
// The oracle uses these in place of the hardware, so that it checks the x87
// results of the number code instead of repeating them.

#include <array>
#include <cstdint>
#include <string>

#include "tests/oracle/BigInt.h"

namespace tarvik::oracle {

struct TFloatFormat {
  int precision;           // significand bits, the leading one included
  int minQuantumExponent;  // the smallest denormal is 2^minQuantumExponent
  int overflowExponent;    // magnitudes that round to 2^overflowExponent or more overflow
};

inline constexpr TFloatFormat kExtendedFormat{64, -16445, 16384};
inline constexpr TFloatFormat kDoubleFormat{53, -1074, 1024};

// (-1)^negative * significand * 2^exponent, or an infinity. A rounded value
// is canonical: its significand has exactly `precision` bits, or it is a
// denormal with exponent == minQuantumExponent, or it is zero.
struct TSoftFloat {
  bool negative = false;
  bool infinite = false;
  std::uint64_t significand = 0;
  int exponent = 0;

  bool IsZero() const { return !infinite && significand == 0; }
  // 2^e <= |value| < 2^(e+1), for a finite non-zero value.
  int BinaryExponent() const;
};

// Rounds (-1)^negative * (n + f) * 2^q to the format, where 0 <= f < 1 is a
// fraction known only by whether it is zero (sticky == false) or not.
TSoftFloat RoundExact(bool negative, const BigInt& n, std::int64_t q, bool sticky, const TFloatFormat& format);

// The magnitude as an exact big integer times 2^exponent (finite values only;
// exponent at most that of the value's last bit).
BigInt Magnitude(const TSoftFloat& x, int exponent);
// The magnitude of an integral value as a big integer.
BigInt IntegerMagnitude(const TSoftFloat& x);

// Rounded operations on finite values. Add takes two values of the same sign.
TSoftFloat Multiply(const TSoftFloat& a, const TSoftFloat& b, const TFloatFormat& format);
TSoftFloat Divide(const TSoftFloat& a, const TSoftFloat& b, const TFloatFormat& format);
TSoftFloat Add(const TSoftFloat& a, const TSoftFloat& b, const TFloatFormat& format);
// The nearest integer, ties to even (exact in any format that holds x).
TSoftFloat RoundToInteger(const TSoftFloat& x, const TFloatFormat& format);
// Compares magnitudes: -1, 0 or 1.
int CompareMagnitude(const TSoftFloat& a, const TSoftFloat& b);

TSoftFloat FromInteger(std::uint64_t n, const TFloatFormat& format);

// Bit patterns. The extended pattern is the 10 bytes of the x87 format in
// memory order (little-endian: significand, then sign and exponent).
using TExtendedBytes = std::array<std::uint8_t, 10>;
TExtendedBytes ToExtendedBytes(const TSoftFloat& x);
TSoftFloat FromExtendedBytes(const TExtendedBytes& bytes);
std::uint64_t ToDoubleBits(const TSoftFloat& x);
TSoftFloat FromDoubleBits(std::uint64_t bits);

// "sign+exponent_significand" in hex, e.g. "3fff_8000000000000000" for 1.
std::string HexExtended(const TExtendedBytes& bytes);
// The 64 bits in hex, e.g. "3ff0000000000000" for 1.
std::string HexDouble(std::uint64_t bits);

}  // namespace tarvik::oracle
