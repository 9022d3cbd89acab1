#pragma once
// The x87 80-bit extended type in software, bit for bit what the x87 gives
// with its default control word (64-bit precision, rounding to nearest with
// ties to even, every exception masked), for the platforms whose long double
// is another format (arm64's is 113-bit, MSVC's a double).
//
// The encoding is the x87's: a sign, a 15-bit exponent biased by 16383 and a
// 64-bit significand whose top bit (the integer bit) is explicit:
//   biased 1..32766, integer bit set:   significand * 2^(biased - 16383 - 63);
//   biased 0 (denormal; with the integer bit set a pseudo-denormal, which
//     the x87 reads as biased 1):        significand * 2^(1 - 16383 - 63);
//   biased 32767, significand 2^63:      infinity;
//   biased 32767, integer bit set, more: NaN (quiet when bit 62 is set).
// The other encodings (unnormals, pseudo-infinities, pseudo-NaNs) are invalid
// operands, as on the x87 since the 387: an operation on one gives the
// default NaN. Results are always in the canonical forms above.
//
// Each operation takes the exact result and rounds it once: to the nearest
// value with a 64-bit significand (ties to even), with gradual underflow to
// denormals and overflow to infinity. Invalid operations (inf - inf, 0 * inf,
// 0 / 0, inf / inf) give the default NaN, the x87's "real indefinite" (sign
// set, biased 32767, significand 0xC000000000000000); a NaN operand gives
// itself made quiet, and of two NaNs the quiet one, else the one with the
// larger significand, else the positive one. x / 0 is an infinity.
//
// Written by hand because exactness demands it: every operation must round as
// the x87 does, which no portable library type promises.

#include <cstdint>
#include <type_traits>

#include "platform/Wide128.h"

namespace tarvik {

// The two words of an extended encoding.
struct TExtendedBits {
  std::uint16_t signExponent;  // the sign in bit 15, the biased exponent below it
  std::uint64_t significand;   // the integer bit is bit 63
};

class TSoftExtended {
 public:
  constexpr TSoftExtended() = default;  // +0

  // Every integer, exactly: a 64-bit significand holds any 64-bit integer.
  template <typename T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
  constexpr TSoftExtended(T v) : TSoftExtended(FromInteger(v)) {}  // implicit, as the built-in conversion
  // Every double, exactly (a NaN is made quiet, as the x87's load does).
  TSoftExtended(double v);
  // A long double is no extended value on every platform: no silent
  // conversion through a double.
  TSoftExtended(long double) = delete;

  // significand * 2^exponent, for a significand that is not 0 and a value in
  // the normal range: the form of the constant tables.
  static constexpr TSoftExtended Make(std::uint64_t significand, int exponent) {
    const int shift = CountLeadingZeros(significand);
    return FromBits({static_cast<std::uint16_t>(exponent - shift + 63 + kBias), significand << shift});
  }
  static constexpr TSoftExtended FromBits(TExtendedBits bits) {
    TSoftExtended x;
    x.significand_ = bits.significand;
    x.signExponent_ = bits.signExponent;
    return x;
  }
  constexpr TExtendedBits Bits() const { return {signExponent_, significand_}; }

  // The store to a double: rounded to nearest (ties to even), an infinity
  // where the magnitude rounds past the largest double, a denormal or a zero
  // below the smallest normal one.
  explicit operator double() const;

  friend TSoftExtended operator+(TSoftExtended a, TSoftExtended b);
  friend TSoftExtended operator-(TSoftExtended a, TSoftExtended b);
  friend TSoftExtended operator*(TSoftExtended a, TSoftExtended b);
  friend TSoftExtended operator/(TSoftExtended a, TSoftExtended b);
  friend constexpr TSoftExtended operator-(TSoftExtended a) {
    a.signExponent_ ^= kSign;
    return a;
  }

  // The comparisons: a NaN or an invalid encoding is unordered (all false
  // but !=), +0 equals -0.
  friend bool operator==(TSoftExtended a, TSoftExtended b) { return Compare(a, b) == TOrder::Equal; }
  friend bool operator!=(TSoftExtended a, TSoftExtended b) { return Compare(a, b) != TOrder::Equal; }
  friend bool operator<(TSoftExtended a, TSoftExtended b) { return Compare(a, b) == TOrder::Less; }
  friend bool operator>(TSoftExtended a, TSoftExtended b) { return Compare(a, b) == TOrder::Greater; }
  friend bool operator<=(TSoftExtended a, TSoftExtended b) {
    const TOrder o = Compare(a, b);
    return o == TOrder::Less || o == TOrder::Equal;
  }
  friend bool operator>=(TSoftExtended a, TSoftExtended b) {
    const TOrder o = Compare(a, b);
    return o == TOrder::Greater || o == TOrder::Equal;
  }

 private:
  static constexpr int kBias = 16383;
  static constexpr std::uint16_t kSign = 0x8000;

  template <typename T>
  static constexpr TSoftExtended FromInteger(T v) {
    if constexpr (std::is_signed_v<T>) {
      if (v < 0) return FromMagnitude(true, 0 - static_cast<std::uint64_t>(v));
    }
    return FromMagnitude(false, static_cast<std::uint64_t>(v));
  }
  static constexpr TSoftExtended FromMagnitude(bool negative, std::uint64_t m) {
    const std::uint16_t sign = negative ? kSign : 0;
    if (m == 0) return FromBits({sign, 0});
    const int shift = CountLeadingZeros(m);
    return FromBits({static_cast<std::uint16_t>(sign | (63 - shift + kBias)), m << shift});
  }

  enum class TOrder { Less, Equal, Greater, Unordered };
  static TOrder Compare(TSoftExtended a, TSoftExtended b);

  std::uint64_t significand_ = 0;
  std::uint16_t signExponent_ = 0;
};

// std::fabs, std::signbit, std::isinf and std::isnan (invalid encodings
// count as NaNs) of the software type.
constexpr TSoftExtended Abs(TSoftExtended x) {
  const TExtendedBits b = x.Bits();
  return TSoftExtended::FromBits({static_cast<std::uint16_t>(b.signExponent & 0x7FFF), b.significand});
}
constexpr bool SignBit(TSoftExtended x) { return (x.Bits().signExponent & 0x8000) != 0; }
constexpr bool IsInfinite(TSoftExtended x) {
  const TExtendedBits b = x.Bits();
  return (b.signExponent & 0x7FFF) == 0x7FFF && b.significand == std::uint64_t{1} << 63;
}
bool IsNan(TSoftExtended x);

// x rounded to an integral value, ties to even, as the x87's FRNDINT (and
// rint) do: the sign stays, so -0.25 gives -0.
TSoftExtended RoundToIntegral(TSoftExtended x);

// x rounded to a 64-bit integer, ties to even, as the x87's 64-bit integer
// store does: INT64_MIN (the integer indefinite) for a NaN, an infinity or a
// value that rounds outside the 64-bit range.
std::int64_t RoundToInt64(TSoftExtended x);

}  // namespace tarvik
