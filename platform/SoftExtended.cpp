#include "platform/SoftExtended.h"

#include <cstring>

namespace tarvik {

namespace {

constexpr int kBias = 16383;
constexpr int kInfiniteExponent = 0x7FFF;
constexpr std::uint16_t kSign = 0x8000;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

enum class TKind { Zero, Finite, Infinite, Nan, Invalid };

// A finite value that is not zero: significand * 2^(exponent - 16383 - 63),
// the significand's top bit set; exponent is below 1 for a denormal.
struct TUnpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

int BiasedExponent(TExtendedBits b) { return b.signExponent & 0x7FFF; }
bool Negative(TExtendedBits b) { return (b.signExponent & kSign) != 0; }
std::uint16_t SignOf(bool negative) { return negative ? kSign : 0; }

TKind KindOf(TExtendedBits b) {
  const int biased = BiasedExponent(b);
  const bool integerBit = (b.significand & kIntegerBit) != 0;
  if (biased == 0) return b.significand == 0 ? TKind::Zero : TKind::Finite;  // denormals, pseudo-denormals
  if (!integerBit) return TKind::Invalid;  // an unnormal, a pseudo-infinity or a pseudo-NaN
  if (biased == kInfiniteExponent) return b.significand == kIntegerBit ? TKind::Infinite : TKind::Nan;
  return TKind::Finite;
}

// For a Finite kind, whose significand is never zero: the shift is below 64
// and the unpacked significand has its top bit set (said to the compiler and
// the static analyzer, which cannot see it through KindOf). A denormal's
// scale is that of biased 1.
TUnpacked Unpack(TExtendedBits b) {
#if defined(__GNUC__) || defined(__clang__)
  if (b.significand == 0) __builtin_unreachable();
#endif
  const int shift = CountLeadingZeros(b.significand);
  const int biased = BiasedExponent(b);
  return {Negative(b), (biased == 0 ? 1 : biased) - shift, b.significand << shift};
}

TSoftExtended Encode(bool negative, int biased, std::uint64_t significand) {
  return TSoftExtended::FromBits({static_cast<std::uint16_t>(SignOf(negative) | biased), significand});
}

TSoftExtended Infinity(bool negative) { return Encode(negative, kInfiniteExponent, kIntegerBit); }
TSoftExtended Zero(bool negative) { return Encode(negative, 0, 0); }
TSoftExtended DefaultNan() { return Encode(true, kInfiniteExponent, kIntegerBit | kQuietBit); }
TSoftExtended Quiet(TExtendedBits nan) {
  return TSoftExtended::FromBits({nan.signExponent, nan.significand | kQuietBit});
}

// (high:low) shifted right by s, the bits shifted out ORed into the lowest
// bit (kept sticky): rounding at bit 63 of low still sees whether anything
// lay below, as long as that bit is not itself the round bit.
void ShiftRightSticky(std::uint64_t& high, std::uint64_t& low, int s) {
  if (s <= 0) return;
  if (s >= 128) {
    low = (high | low) != 0;
    high = 0;
  } else if (s >= 64) {
    const bool lost = low != 0 || (s > 64 && (high << (128 - s)) != 0);
    low = (s == 64 ? high : high >> (s - 64)) | lost;
    high = 0;
  } else {
    const bool lost = (low << (64 - s)) != 0;
    low = (high << (64 - s) | low >> s) | lost;
    high >>= s;
  }
}

// Rounds (high:low) * 2^(exponent - 16383 - 127), high's top bit set and
// low's lowest bit sticky, to the extended format: denormal below biased 1,
// ties to even at bit 63 of low, infinity from biased 32767 on. A carry out
// of 0xFFFFFFFFFFFFFFFF moves to the next exponent; a denormal that rounds up
// to 2^63 is the smallest normal value (biased 1), never a pseudo-denormal.
TSoftExtended Round(bool negative, int exponent, std::uint64_t high, std::uint64_t low) {
  if (exponent < 1) {
    ShiftRightSticky(high, low, 1 - exponent);
    exponent = 1;
  }
  if (low > kIntegerBit || (low == kIntegerBit && (high & 1) != 0)) {
    if (++high == 0) {
      high = kIntegerBit;
      ++exponent;
    }
  }
  if (exponent >= kInfiniteExponent) return Infinity(negative);
  return Encode(negative, (high & kIntegerBit) != 0 ? exponent : 0, high);
}

// A finite value made canonical (a pseudo-denormal becomes normal).
TSoftExtended Canonical(const TUnpacked& x) { return Round(x.negative, x.exponent, x.significand, 0); }

// The NaN that an operation on a and b gives when either is a NaN or an
// invalid encoding; false when neither is.
bool NanOperand(TExtendedBits a, TKind ka, TExtendedBits b, TKind kb, TSoftExtended& result) {
  if (ka == TKind::Invalid || kb == TKind::Invalid) {
    result = DefaultNan();
    return true;
  }
  if (ka != TKind::Nan && kb != TKind::Nan) return false;
  if (ka != TKind::Nan) {
    result = Quiet(b);
  } else if (kb != TKind::Nan) {
    result = Quiet(a);
  } else {
    const bool aQuiet = (a.significand & kQuietBit) != 0, bQuiet = (b.significand & kQuietBit) != 0;
    if (aQuiet != bQuiet)
      result = Quiet(aQuiet ? a : b);
    else if (a.significand != b.significand)
      result = Quiet(a.significand > b.significand ? a : b);
    else
      result = Quiet(Negative(a) ? b : a);  // equal significands: the positive one
  }
  return true;
}

// a + b for finite values, b's sign flipped when subtract is set.
TSoftExtended AddFinite(TExtendedBits a, TKind ka, TExtendedBits b, TKind kb, bool subtract) {
  const bool bNegative = Negative(b) != subtract;
  if (ka == TKind::Zero && kb == TKind::Zero) return Zero(Negative(a) && bNegative);
  if (kb == TKind::Zero) return Canonical(Unpack(a));
  if (ka == TKind::Zero) {
    TUnpacked y = Unpack(b);
    y.negative = bNegative;
    return Canonical(y);
  }
  TUnpacked x = Unpack(a), y = Unpack(b);
  y.negative = bNegative;
  if (y.exponent > x.exponent || (y.exponent == x.exponent && y.significand > x.significand)) {
    const TUnpacked t = x;
    x = y;
    y = t;
  }
  // Both significands at bits 126..63, the smaller shifted down to the
  // larger's scale: a sum stays below 2^128.
  std::uint64_t xHigh = x.significand >> 1, xLow = x.significand << 63;
  std::uint64_t yHigh = y.significand >> 1, yLow = y.significand << 63;
  const int distance = x.exponent - y.exponent;
  ShiftRightSticky(yHigh, yLow, distance < 130 ? distance : 130);
  if (x.negative == y.negative) {
    std::uint64_t low = xLow + yLow;
    std::uint64_t high = xHigh + yHigh + (low < xLow);
    if ((high & kIntegerBit) != 0) return Round(x.negative, x.exponent + 1, high, low);
    return Round(x.negative, x.exponent, high << 1 | low >> 63, low << 1);
  }
  std::uint64_t low = xLow - yLow;
  std::uint64_t high = xHigh - yHigh - (xLow < yLow);
  if (high == 0 && low == 0) return Zero(false);  // exact cancellation: +0 when rounding to nearest
  // Normalise: a shift by more than one bit means the two were within one
  // exponent of each other, so nothing was shifted out and the sticky bit is 0.
  int shift = high != 0 ? CountLeadingZeros(high) : 64 + CountLeadingZeros(low);
  if (shift >= 64) {
    high = low << (shift - 64);
    low = 0;
  } else if (shift > 0) {
    high = high << shift | low >> (64 - shift);
    low <<= shift;
  }
  return Round(x.negative, x.exponent + 1 - shift, high, low);
}

TSoftExtended Add(TSoftExtended a, TSoftExtended b, bool subtract) {
  const TExtendedBits ab = a.Bits(), bb = b.Bits();
  const TKind ka = KindOf(ab), kb = KindOf(bb);
  TSoftExtended nan;
  if (NanOperand(ab, ka, bb, kb, nan)) return nan;
  const bool bNegative = Negative(bb) != subtract;
  if (ka == TKind::Infinite || kb == TKind::Infinite) {
    if (ka == TKind::Infinite && kb == TKind::Infinite && Negative(ab) != bNegative) return DefaultNan();
    return Infinity(ka == TKind::Infinite ? Negative(ab) : bNegative);
  }
  return AddFinite(ab, ka, bb, kb, subtract);
}

}  // namespace

TSoftExtended::TSoftExtended(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    *this = fraction == 0 ? Infinity(negative)
                          : Encode(negative, kInfiniteExponent, kIntegerBit | kQuietBit | fraction << 11);
  } else if (biased == 0) {
    *this = fraction == 0 ? Zero(negative) : FromMagnitude(negative, fraction);
    if (fraction != 0) signExponent_ = static_cast<std::uint16_t>(signExponent_ - 1074);  // fraction * 2^-1074
  } else {
    *this = Encode(negative, biased - 1023 + kBias, kIntegerBit | fraction << 11);
  }
}

TSoftExtended::operator double() const {
  const TExtendedBits b = Bits();
  const bool negative = Negative(b);
  std::uint64_t bits = negative ? std::uint64_t{1} << 63 : 0;
  constexpr std::uint64_t kInfinite = std::uint64_t{0x7FF} << 52;
  switch (KindOf(b)) {
    case TKind::Zero:
      break;
    case TKind::Infinite:
      bits |= kInfinite;
      break;
    case TKind::Nan:  // quiet, the top 52 bits of the fraction kept
      bits |= kInfinite | std::uint64_t{1} << 51 | (b.significand & ~kIntegerBit) >> 11;
      break;
    case TKind::Invalid:
      bits = std::uint64_t{0xFFF8} << 48;  // the default NaN
      break;
    case TKind::Finite: {
      // value = significand * 2^(e - 63), e = exponent - 16383; the double's
      // biased exponent is e + 1023 where the value is normal.
      const TUnpacked x = Unpack(b);
      int biased = x.exponent - kBias + 1023;
      std::uint64_t high = x.significand, low = 0;
      // Keep 53 bits (11 below them go to low), or fewer for a denormal.
      const int drop = biased >= 1 ? 11 : 11 + 1 - biased;
      if (biased < 1) biased = 1;
      ShiftRightSticky(high, low, drop);  // high the kept bits, low the fraction below them
      if (low > kIntegerBit || (low == kIntegerBit && (high & 1) != 0)) {
        if (++high == std::uint64_t{1} << 53) {
          high >>= 1;
          ++biased;
        }
      }
      if (biased >= 0x7FF) {
        bits |= kInfinite;
      } else if ((high >> 52) != 0) {
        bits |= static_cast<std::uint64_t>(biased) << 52 | (high & ((std::uint64_t{1} << 52) - 1));
      } else {
        bits |= high;  // a denormal or zero
      }
      break;
    }
  }
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

TSoftExtended operator+(TSoftExtended a, TSoftExtended b) { return Add(a, b, false); }
TSoftExtended operator-(TSoftExtended a, TSoftExtended b) { return Add(a, b, true); }

TSoftExtended operator*(TSoftExtended a, TSoftExtended b) {
  const TExtendedBits ab = a.Bits(), bb = b.Bits();
  const TKind ka = KindOf(ab), kb = KindOf(bb);
  TSoftExtended nan;
  if (NanOperand(ab, ka, bb, kb, nan)) return nan;
  const bool negative = Negative(ab) != Negative(bb);
  if (ka == TKind::Infinite || kb == TKind::Infinite) {
    if (ka == TKind::Zero || kb == TKind::Zero) return DefaultNan();
    return Infinity(negative);
  }
  if (ka == TKind::Zero || kb == TKind::Zero) return Zero(negative);
  const TUnpacked x = Unpack(ab), y = Unpack(bb);
  const TWide p = MultiplyWide(x.significand, y.significand);  // at least 2^126
  const int exponent = x.exponent + y.exponent - kBias + 1;
  if ((p.high & kIntegerBit) != 0) return Round(negative, exponent, p.high, p.low);
  return Round(negative, exponent - 1, p.high << 1 | p.low >> 63, p.low << 1);
}

TSoftExtended operator/(TSoftExtended a, TSoftExtended b) {
  const TExtendedBits ab = a.Bits(), bb = b.Bits();
  const TKind ka = KindOf(ab), kb = KindOf(bb);
  TSoftExtended nan;
  if (NanOperand(ab, ka, bb, kb, nan)) return nan;
  const bool negative = Negative(ab) != Negative(bb);
  if (ka == TKind::Infinite) return kb == TKind::Infinite ? DefaultNan() : Infinity(negative);
  if (kb == TKind::Infinite) return Zero(negative);
  if (kb == TKind::Zero) return ka == TKind::Zero ? DefaultNan() : Infinity(negative);
  if (ka == TKind::Zero) return Zero(negative);
  const TUnpacked x = Unpack(ab), y = Unpack(bb);
  // The quotient of x.significand * 2^64 (or * 2^63 where x's is the larger,
  // so that it fits) by y's has exactly 64 bits; the remainder tells the
  // round bit (at least half left) and the sticky bit (anything but 0 or half).
  const bool larger = x.significand >= y.significand;
  const TWide dividend = larger ? TWide{x.significand >> 1, x.significand << 63} : TWide{x.significand, 0};
  std::uint64_t remainder = 0;
  const std::uint64_t q = DivideWide(dividend, y.significand, remainder);
  const std::uint64_t rest = y.significand - remainder;  // the remainder's distance to one more
  const bool roundBit = remainder >= rest;
  const bool sticky = remainder != 0 && remainder != rest;
  const std::uint64_t low = (roundBit ? kIntegerBit : 0) | (sticky ? 1 : 0);
  return Round(negative, x.exponent - y.exponent + kBias - (larger ? 0 : 1), q, low);
}

TSoftExtended::TOrder TSoftExtended::Compare(TSoftExtended a, TSoftExtended b) {
  const TExtendedBits ab = a.Bits(), bb = b.Bits();
  const TKind ka = KindOf(ab), kb = KindOf(bb);
  if (ka == TKind::Nan || ka == TKind::Invalid || kb == TKind::Nan || kb == TKind::Invalid) return TOrder::Unordered;
  if (ka == TKind::Zero && kb == TKind::Zero) return TOrder::Equal;
  const bool aNegative = ka != TKind::Zero && Negative(ab);
  const bool bNegative = kb != TKind::Zero && Negative(bb);
  if (aNegative != bNegative) return aNegative ? TOrder::Less : TOrder::Greater;
  // Same sign: order the magnitudes by the biased exponent read as the x87
  // reads it (0 as 1), then the significand; a zero is below everything.
  auto magnitude = [](TExtendedBits x, TKind k, int& exponent) {
    exponent = k == TKind::Zero ? -1 : BiasedExponent(x) == 0 ? 1 : BiasedExponent(x);
    return k == TKind::Zero ? 0 : x.significand;
  };
  int ea = 0, eb = 0;
  const std::uint64_t sa = magnitude(ab, ka, ea), sb = magnitude(bb, kb, eb);
  int order = ea != eb ? (ea < eb ? -1 : 1) : sa != sb ? (sa < sb ? -1 : 1) : 0;
  if (aNegative) order = -order;
  return order < 0 ? TOrder::Less : order > 0 ? TOrder::Greater : TOrder::Equal;
}

bool IsNan(TSoftExtended x) {
  const TKind k = KindOf(x.Bits());
  return k == TKind::Nan || k == TKind::Invalid;
}

namespace {

// The magnitude of a finite x rounded to an integer, ties to even, when it
// is below 2^64; false when it is 2^63 or more before rounding (then already
// an integer).
bool RoundedMagnitude(TExtendedBits b, std::uint64_t& m) {
  const TUnpacked x = Unpack(b);
  const int e = x.exponent - kBias - 63;  // value = significand * 2^e
  if (e >= 0) return false;
  if (e < -64) {
    m = 0;  // below a half
    return true;
  }
  std::uint64_t high = x.significand, low = 0;
  ShiftRightSticky(high, low, -e);
  if (low > kIntegerBit || (low == kIntegerBit && (high & 1) != 0)) ++high;
  m = high;  // at most 2^63
  return true;
}

}  // namespace

TSoftExtended RoundToIntegral(TSoftExtended x) {
  const TExtendedBits b = x.Bits();
  switch (KindOf(b)) {
    case TKind::Zero:
    case TKind::Infinite:
      return x;
    case TKind::Nan:
      return Quiet(b);
    case TKind::Invalid:
      return DefaultNan();
    case TKind::Finite:
      break;
  }
  std::uint64_t m = 0;
  if (!RoundedMagnitude(b, m)) return Canonical(Unpack(b));
  const TSoftExtended r(m);
  return Negative(b) ? -r : r;
}

std::int64_t RoundToInt64(TSoftExtended x) {
  constexpr std::int64_t kIndefinite = INT64_MIN;
  const TExtendedBits b = x.Bits();
  switch (KindOf(b)) {
    case TKind::Zero:
      return 0;
    case TKind::Finite:
      break;
    default:
      return kIndefinite;
  }
  std::uint64_t m = 0;
  // 2^63 and more is out of range, but for -2^63, which is INT64_MIN anyway.
  if (!RoundedMagnitude(b, m) || m >= kIntegerBit) return kIndefinite;
  const auto i = static_cast<std::int64_t>(m);
  return Negative(b) ? -i : i;
}

}  // namespace tarvik
