#include "tests/oracle/SoftFloat.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/ShowValues.h"

namespace tarvik::oracle {

namespace {

TSoftFloat Zero(bool negative) {
  TSoftFloat z;
  z.negative = negative;
  return z;
}

void RequireFinite(const TSoftFloat& x) {
  if (x.infinite) throw std::logic_error("oracle arithmetic on an infinity");
}

}  // namespace

int TSoftFloat::BinaryExponent() const { return exponent + (64 - __builtin_clzll(significand)) - 1; }

TSoftFloat RoundExact(bool negative, const BigInt& n, std::int64_t q, bool sticky, const TFloatFormat& format) {
  if (n.IsZero()) {
    if (sticky) throw std::logic_error("RoundExact: a fraction without its integer bits");
    return Zero(negative);
  }
  const std::int64_t top = n.BitLength() + q;  // n * 2^q < 2^top
  std::int64_t quantum = std::max<std::int64_t>(top - format.precision, format.minQuantumExponent);
  const std::int64_t shift = quantum - q;  // bits of n below the last kept place

  BigInt kept;
  if (shift <= 0) {
    // The grid is at least as fine as n's last bit: exact, unless a fraction
    // below n's last bit was given, whose round bit is then unknown.
    if (sticky) throw std::logic_error("RoundExact: too few bits for the fraction");
    kept = n << static_cast<int>(-shift);
  } else if (shift > n.BitLength() + 1) {
    kept = BigInt();  // far below half the smallest step: rounds to zero
  } else {
    const int s = static_cast<int>(shift);
    kept = n >> s;
    const bool roundBit = n.TestBit(s - 1);
    const bool below = sticky || n.AnyBitBelow(s - 1);
    if (roundBit && (below || kept.TestBit(0))) {
      kept.AddSmall(1);
      if (kept.BitLength() > format.precision) {  // carried to the next power of two
        kept >>= 1;
        ++quantum;
      }
    }
  }

  TSoftFloat r = Zero(negative);
  if (kept.IsZero()) return r;
  if (kept.BitLength() + quantum > format.overflowExponent) {
    r.infinite = true;
    return r;
  }
  r.significand = kept.Low64();
  r.exponent = static_cast<int>(quantum);
  return r;
}

BigInt Magnitude(const TSoftFloat& x, int exponent) {
  RequireFinite(x);
  if (x.IsZero()) return BigInt();
  if (x.exponent < exponent) throw std::logic_error("Magnitude: exponent above the value's last bit");
  return BigInt(x.significand) << (x.exponent - exponent);
}

BigInt IntegerMagnitude(const TSoftFloat& x) {
  RequireFinite(x);
  if (x.exponent >= 0) return Magnitude(x, 0);
  const BigInt n(x.significand);
  if (n.AnyBitBelow(-x.exponent)) throw std::logic_error("IntegerMagnitude of a fraction");
  return n >> -x.exponent;
}

TSoftFloat Multiply(const TSoftFloat& a, const TSoftFloat& b, const TFloatFormat& format) {
  RequireFinite(a);
  RequireFinite(b);
  const bool negative = a.negative != b.negative;
  if (a.IsZero() || b.IsZero()) return Zero(negative);
  const BigInt product = BigInt::FromU128(u128{a.significand} * b.significand);
  return RoundExact(negative, product, std::int64_t{a.exponent} + b.exponent, false, format);
}

TSoftFloat Divide(const TSoftFloat& a, const TSoftFloat& b, const TFloatFormat& format) {
  RequireFinite(a);
  RequireFinite(b);
  if (b.IsZero()) throw std::logic_error("oracle division by zero");
  const bool negative = a.negative != b.negative;
  if (a.IsZero()) return Zero(negative);
  // a.significand * 2^k / b.significand keeps at least precision + 2 bits,
  // so the remainder only has to say whether anything is left.
  const int k = format.precision + 66;
  BigInt quotient = BigInt(a.significand) << k;
  const std::uint64_t remainder = quotient.DivideSmall(b.significand);
  return RoundExact(negative, quotient, std::int64_t{a.exponent} - b.exponent - k, remainder != 0, format);
}

TSoftFloat Add(const TSoftFloat& a, const TSoftFloat& b, const TFloatFormat& format) {
  RequireFinite(a);
  RequireFinite(b);
  if (a.IsZero()) return RoundExact(b.negative, BigInt(b.significand), b.exponent, false, format);
  if (b.IsZero()) return RoundExact(a.negative, BigInt(a.significand), a.exponent, false, format);
  if (a.negative != b.negative) throw std::logic_error("oracle Add of opposite signs");
  const int e = std::min(a.exponent, b.exponent);
  BigInt sum = Magnitude(a, e);
  sum += Magnitude(b, e);
  return RoundExact(a.negative, sum, e, false, format);
}

TSoftFloat RoundToInteger(const TSoftFloat& x, const TFloatFormat& format) {
  RequireFinite(x);
  if (x.IsZero() || x.exponent >= 0) return x;
  const BigInt n(x.significand);
  const int shift = -x.exponent;
  BigInt kept = n >> shift;
  if (n.TestBit(shift - 1) && (n.AnyBitBelow(shift - 1) || kept.TestBit(0))) kept.AddSmall(1);
  return RoundExact(x.negative, kept, 0, false, format);
}

int CompareMagnitude(const TSoftFloat& a, const TSoftFloat& b) {
  RequireFinite(a);
  RequireFinite(b);
  if (a.IsZero() || b.IsZero()) return (a.IsZero() ? 0 : 1) - (b.IsZero() ? 0 : 1);
  const int e = std::min(a.exponent, b.exponent);
  return Compare(Magnitude(a, e), Magnitude(b, e));
}

TSoftFloat FromInteger(std::uint64_t n, const TFloatFormat& format) {
  return RoundExact(false, BigInt(n), 0, false, format);
}

TExtendedBytes ToExtendedBytes(const TSoftFloat& x) {
  std::uint64_t significand = x.significand;
  unsigned biased = 0;
  if (x.infinite) {
    biased = 0x7FFF;
    significand = std::uint64_t{1} << 63;
  } else if (significand >> 63) {
    const int b = x.exponent + 63 + 16383;
    if (b < 1 || b > 0x7FFE) throw std::logic_error("ToExtendedBytes: exponent out of range");
    biased = static_cast<unsigned>(b);
  } else if (significand != 0 && x.exponent != kExtendedFormat.minQuantumExponent) {
    throw std::logic_error("ToExtendedBytes: not a canonical extended value");
  }
  TExtendedBytes bytes{};
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(significand >> (8 * i));
  const unsigned word = biased | (x.negative ? 0x8000u : 0u);
  bytes[8] = static_cast<std::uint8_t>(word);
  bytes[9] = static_cast<std::uint8_t>(word >> 8);
  return bytes;
}

TSoftFloat FromExtendedBytes(const TExtendedBytes& bytes) {
  TSoftFloat x;
  for (int i = 0; i < 8; ++i) x.significand |= std::uint64_t{bytes[i]} << (8 * i);
  const unsigned word = bytes[8] | (unsigned{bytes[9]} << 8);
  x.negative = (word & 0x8000u) != 0;
  const int biased = static_cast<int>(word & 0x7FFFu);
  if (biased == 0x7FFF) {
    if (x.significand != (std::uint64_t{1} << 63)) throw std::logic_error("extended NaN");
    x.infinite = true;
    x.significand = 0;
    return x;
  }
  x.exponent = biased == 0 ? kExtendedFormat.minQuantumExponent : biased - 16383 - 63;
  return x;
}

std::uint64_t ToDoubleBits(const TSoftFloat& x) {
  std::uint64_t bits = x.negative ? std::uint64_t{1} << 63 : 0;
  constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;
  if (x.infinite) return bits | (std::uint64_t{0x7FF} << 52);
  if (x.significand >= 2 * kHidden) throw std::logic_error("ToDoubleBits: significand too wide");
  if (x.significand & kHidden) {
    const int b = x.exponent + 52 + 1023;
    if (b < 1 || b > 0x7FE) throw std::logic_error("ToDoubleBits: exponent out of range");
    return bits | (std::uint64_t(b) << 52) | (x.significand - kHidden);
  }
  if (x.significand != 0 && x.exponent != kDoubleFormat.minQuantumExponent)
    throw std::logic_error("ToDoubleBits: not a canonical double");
  return bits | x.significand;
}

TSoftFloat FromDoubleBits(std::uint64_t bits) {
  TSoftFloat x;
  x.negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (biased == 0x7FF) {
    if (fraction != 0) throw std::logic_error("double NaN");
    x.infinite = true;
    return x;
  }
  if (biased == 0) {
    x.significand = fraction;
    x.exponent = kDoubleFormat.minQuantumExponent;
  } else {
    x.significand = fraction | (std::uint64_t{1} << 52);
    x.exponent = biased - 1023 - 52;
  }
  return x;
}

std::string HexExtended(const TExtendedBytes& b) { return testing_support::ExtendedBytesHex(b.data()); }

std::string HexDouble(std::uint64_t bits) { return testing_support::HexBits(bits); }

}  // namespace tarvik::oracle
