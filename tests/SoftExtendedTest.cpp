// The software extended type against the x87 long double, side by side in
// one program, operation by operation, bit patterns compared: sums,
// differences, products, quotients, the store to a double, the loads of
// doubles and 64-bit integers, the rounding to integers and the comparisons.
// Operands are random and adversarial: halfway cases, carries into the
// exponent, both ends of the range, denormals and pseudo-denormals, overflow,
// exact results, signed zeros, infinities, NaNs and the encodings the x87
// refuses. Where long double is the x87 type (x86), whichever type Extended
// is; elsewhere there is no hardware to compare with.
//
// The default run takes a few hundred thousand operations of each kind;
// TARVIK_LONG_SWEEP=1 takes 100 million of each. TARVIK_SWEEP_SEED repeats
// a run.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "platform/Extended.h"
#include "platform/SoftExtended.h"
#include "tests/support/ShowValues.h"

namespace tarvik {
namespace {

using testing_support::ExtendedBits;
using testing_support::HexBits;

#if TARVIK_LONG_DOUBLE_IS_X87

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

bool LongSweep() {
  const char* v = std::getenv("TARVIK_LONG_SWEEP");
  return v && std::strcmp(v, "1") == 0;
}

long OperationCount() { return LongSweep() ? 100000000 : 300000; }

std::uint64_t Seed(const char* sweep) {
  std::uint64_t seed = 20240613;
  if (const char* v = std::getenv("TARVIK_SWEEP_SEED")) seed = std::strtoull(v, nullptr, 0);
  std::cout << "[ sweep    ] " << sweep << ": seed " << seed << " (TARVIK_SWEEP_SEED)" << std::endl;
  return seed;
}

// --- the two sides -----------------------------------------------------------

long double Hardware(TExtendedBits b) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &b.significand, 8);
  bytes[8] = static_cast<unsigned char>(b.signExponent);
  bytes[9] = static_cast<unsigned char>(b.signExponent >> 8);
  long double x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

TExtendedBits BitsOf(long double x) {
  unsigned char bytes[10];
  std::memcpy(bytes, &x, sizeof bytes);
  TExtendedBits b{};
  std::memcpy(&b.significand, bytes, 8);
  b.signExponent = static_cast<std::uint16_t>(bytes[9] << 8 | bytes[8]);
  return b;
}

TSoftExtended Soft(TExtendedBits b) { return TSoftExtended::FromBits(b); }

bool SameBits(TExtendedBits a, TExtendedBits b) {
  return a.signExponent == b.signExponent && a.significand == b.significand;
}

std::string Hex(TExtendedBits b) { return ExtendedBits(b); }

std::int64_t HardwareRoundToInt64(long double x) {
  std::int64_t i;
  asm("fistpll %0" : "=m"(i) : "t"(x) : "st");
  return i;
}

// The outcomes of the six comparisons as bits.
template <typename T>
int Comparisons(T a, T b) {
  return (a < b) | (a > b) << 1 | (a == b) << 2 | (a <= b) << 3 | (a >= b) << 4 | (a != b) << 5;
}

// Counts mismatches and shows the first few.
class TMismatches {
 public:
  explicit TMismatches(const char* kind) : kind_(kind) {}
  ~TMismatches() {
    std::cout << "[ sweep    ] " << kind_ << ": " << checked_ << " operations, " << count_ << " mismatches"
              << std::endl;
    if (count_ > kShown) ADD_FAILURE() << count_ << " mismatches in all, " << kShown << " shown";
  }
  void Check(bool same, const std::function<std::string()>& report) {
    ++checked_;
    if (!same && ++count_ <= kShown) ADD_FAILURE() << kind_ << ": " << report();
  }

 private:
  static constexpr long kShown = 20;
  const char* kind_;
  long checked_ = 0;
  long count_ = 0;
};

// --- operands ----------------------------------------------------------------

TExtendedBits Bits(std::uint16_t signExponent, std::uint64_t significand) { return {signExponent, significand}; }

// Values that every kind of operation meets: zeros, the ends of the range,
// denormals and pseudo-denormals, values next to 1, 2^63 and 2^64, ties for
// the integer roundings, the double range's ends, infinities, NaNs and the
// encodings that are no values (unnormal, pseudo-infinity, pseudo-NaN).
std::vector<TExtendedBits> SpecialOperands() {
  const std::vector<TExtendedBits> magnitudes = {
      Bits(0x0000, 0),                   // zero
      Bits(0x0000, 1),                   // the smallest denormal
      Bits(0x0000, 3),                   //
      Bits(0x0000, 0x7FFFFFFFFFFFFFFF),  // the largest denormal
      Bits(0x0000, 0x4000000000000000),  //
      Bits(0x0000, kTop),                // pseudo-denormals
      Bits(0x0000, 0xFFFFFFFFFFFFFFFF),  //
      Bits(0x0001, kTop),                // the smallest normal
      Bits(0x0001, kTop | 1),            //
      Bits(0x0002, kTop),                //
      Bits(0x7FFE, 0xFFFFFFFFFFFFFFFF),  // the largest value
      Bits(0x7FFE, kTop),                //
      Bits(0x7FFD, 0xFFFFFFFFFFFFFFFF),  //
      Bits(0x3FFF, kTop),                // 1
      Bits(0x3FFF, kTop | 1),            // 1 + ulp
      Bits(0x3FFE, 0xFFFFFFFFFFFFFFFF),  // 1 - ulp/2
      Bits(0x3FFF, 0xFFFFFFFFFFFFFFFF),  // 2 - ulp
      Bits(0x3FFE, kTop),                // 0.5
      Bits(0x3FFF, 0xC000000000000000),  // 1.5
      Bits(0x4000, 0xA000000000000000),  // 2.5
      Bits(0x4000, 0xC000000000000000),  // 3
      Bits(0x4002, 0xA000000000000000),  // 10
      Bits(0x3FFD, 0xFFFFFFFFFFFFFFFF),  // just below 0.5
      Bits(0x403E, kTop),                // 2^63
      Bits(0x403D, 0xFFFFFFFFFFFFFFFF),  // 2^63 - 1/2
      Bits(0x403E, kTop | 1),            // 2^63 + 1
      Bits(0x403E, 0xFFFFFFFFFFFFFFFF),  // 2^64 - 1
      Bits(0x403F, kTop),                // 2^64
      Bits(0x403C, 0xFFFFFFFFFFFFFFFF),  // 2^62 - 1/4
      Bits(0x43FE, 0xFFFFFFFFFFFFF800),  // the largest double
      Bits(0x43FE, 0xFFFFFFFFFFFFFC00),  // halfway above it
      Bits(0x43FE, 0xFFFFFFFFFFFFFBFF),  // just below halfway
      Bits(0x43FF, kTop),                // 2^1024
      Bits(0x3C01, kTop),                // the smallest normal double
      Bits(0x3C00, 0xFFFFFFFFFFFFF800),  // just below it
      Bits(0x3C00, 0xFFFFFFFFFFFFFC00),  // halfway below it: rounds up to it
      Bits(0x3BCD, kTop),                // the smallest denormal double
      Bits(0x3BCC, kTop),                // half of it: a tie to zero
      Bits(0x3BCC, kTop | 1),            // a little more: rounds to it
      Bits(0x3BCD, 0xC000000000000000),  // 1.5 of it: a tie to 2
      Bits(0x7FFF, kTop),                // infinity
      Bits(0x7FFF, 0xC000000000000000),  // the default NaN's significand
      Bits(0x7FFF, 0xC000000000000001),  // quiet NaNs
      Bits(0x7FFF, 0xFFFFFFFFFFFFFFFF),  //
      Bits(0x7FFF, kTop | 1),            // signalling NaNs
      Bits(0x7FFF, 0xBFFFFFFFFFFFFFFF),  //
      Bits(0x7FFF, 0),                   // pseudo-infinity
      Bits(0x7FFF, 0x4000000000000000),  // pseudo-NaN
      Bits(0x3FFF, 0x7FFFFFFFFFFFFFFF),  // unnormals
      Bits(0x3FFF, 0),                   //
  };
  std::vector<TExtendedBits> all;
  for (const TExtendedBits& m : magnitudes) {
    all.push_back(m);
    all.push_back(Bits(static_cast<std::uint16_t>(m.signExponent | 0x8000), m.significand));
  }
  return all;
}

// A significand with the bit patterns where rounding decides: ties, runs of
// ones that carry, single bits, small integers, and plain random ones.
std::uint64_t RandomSignificand(std::mt19937_64& rng) {
  const int k = 1 + static_cast<int>(rng() % 64);  // the length of a tail
  const std::uint64_t tailMask = k == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << k) - 1;
  const std::uint64_t tailTop = std::uint64_t{1} << (k - 1);
  std::uint64_t s = rng();
  switch (rng() % 10) {
    case 0:  // a tie at bit k - 1: 100...0
      s = (s & ~tailMask) | tailTop;
      break;
    case 1:  // just below a tie: 011...1
      s = (s & ~tailMask) | (tailTop - 1);
      break;
    case 2:  // ones to the end: a carry on rounding up
      s |= tailMask;
      break;
    case 3:  // zeros to the end: exact in fewer bits
      s &= ~tailMask;
      break;
    case 4:
      s = ~std::uint64_t{0} << (rng() % 64);
      break;
    case 5:  // a small integer
      s = rng() % 100000;
      break;
    default:
      break;
  }
  return s;
}

// A normalised random value (or, now and then, a denormal or special one).
TExtendedBits RandomOperand(std::mt19937_64& rng) {
  static const std::vector<TExtendedBits> specials = SpecialOperands();
  const std::uint16_t sign = rng() % 2 ? 0x8000 : 0;
  std::uint64_t significand = RandomSignificand(rng);
  int biased;
  switch (rng() % 12) {
    case 0:
      return specials[rng() % specials.size()];
    case 1:  // a denormal, or a pseudo-denormal now and then
      return Bits(sign, rng() % 8 == 0 ? significand | kTop : (significand & ~kTop) >> (rng() % 64));
    case 2:
      biased = 1 + static_cast<int>(rng() % 80);  // just above the denormals
      break;
    case 3:
      biased = 0x7FFE - static_cast<int>(rng() % 80);  // near overflow
      break;
    case 4:
      biased = 0x3C00 - 70 + static_cast<int>(rng() % 140);  // the double's denormals and smallest normals
      break;
    case 5:
      biased = 0x43FE - 4 + static_cast<int>(rng() % 8);  // the double's overflow
      break;
    case 6:
    case 7:
      biased = 16383 - 70 + static_cast<int>(rng() % 140);  // the integers and fractions near 1
      break;
    default:
      biased = 1 + static_cast<int>(rng() % 0x7FFE);
      break;
  }
  if (significand == 0) significand = 1;
  const int shift = CountLeadingZeros(significand);
  return Bits(static_cast<std::uint16_t>(sign | biased), significand << shift);
}

// A second operand for a: at a set distance in exponent, where sums round,
// cancel or carry, or just random.
TExtendedBits Partner(std::mt19937_64& rng, TExtendedBits a) {
  static const int kDistances[] = {0, 0, 1, 1, 2, 3, 62, 63, 64, 65, 66, 67};
  if (rng() % 3 == 0) return RandomOperand(rng);
  const int biased = a.signExponent & 0x7FFF;
  if (biased == 0 || biased == 0x7FFF) return RandomOperand(rng);
  const int distance = kDistances[rng() % std::size(kDistances)];
  const int b = rng() % 4 == 0 ? biased + distance : biased - distance;
  if (b < 1 || b > 0x7FFE) return RandomOperand(rng);
  std::uint64_t significand = RandomSignificand(rng) | kTop;
  switch (rng() % 4) {
    case 0:
      significand = a.significand + (rng() % 5) - 2;  // next to a's, for cancellation
      if ((significand & kTop) == 0) significand = a.significand;
      break;
    case 1:
      significand = kTop;  // half a unit of a, or a power of two
      break;
    default:
      break;
  }
  const std::uint16_t sign = rng() % 2 ? 0x8000 : 0;
  return Bits(static_cast<std::uint16_t>(sign | b), significand);
}

// Two factors whose exact product has 65 significant bits ending in a 1: a
// tie for the rounding to 64 bits, and for the rounding to a denormal too
// when the exponents are chosen low.
void TieFactors(std::mt19937_64& rng, TExtendedBits& a, TExtendedBits& b) {
  std::uint64_t x, y;
  do {
    x = (rng() >> 31) | 1 | std::uint64_t{1} << 32;  // 33 bits, odd
    y = (rng() >> 32) | 1 | std::uint64_t{1} << 31;  // 32 bits, odd
  } while (MultiplyWide(x, y).high == 0);            // 65 bits: at least 2^64
  const std::uint16_t sa = rng() % 2 ? 0x8000 : 0, sb = rng() % 2 ? 0x8000 : 0;
  int ea, eb;
  if (rng() % 3 == 0) {  // a product in or near the denormals
    ea = 1 + static_cast<int>(rng() % 40);
    eb = 16383 - static_cast<int>(rng() % 100);
  } else {
    ea = 16383 + static_cast<int>(rng() % 200) - 100;
    eb = 16383 + static_cast<int>(rng() % 200) - 100;
  }
  a = Bits(static_cast<std::uint16_t>(sa | ea), x << CountLeadingZeros(x));
  b = Bits(static_cast<std::uint16_t>(sb | eb), y << CountLeadingZeros(y));
}

// A pair of operands for a binary operation.
void RandomPair(std::mt19937_64& rng, TExtendedBits& a, TExtendedBits& b) {
  static const std::vector<TExtendedBits> specials = SpecialOperands();
  switch (rng() % 8) {
    case 0:
      TieFactors(rng, a, b);
      return;
    case 1:
      a = specials[rng() % specials.size()];
      b = rng() % 2 ? specials[rng() % specials.size()] : RandomOperand(rng);
      return;
    case 2:  // exact results: small integers
      a = BitsOf(static_cast<long double>(static_cast<std::int64_t>(rng() % 2000001) - 1000000));
      b = BitsOf(static_cast<long double>(static_cast<std::int64_t>(rng() % 2001) - 1000));
      return;
    default:
      a = RandomOperand(rng);
      b = Partner(rng, a);
      if (rng() % 2) std::swap(a, b);
      return;
  }
}

// --- the sweeps --------------------------------------------------------------

void SweepBinary(const char* kind, const char* sign, TExtendedBits (*soft)(TSoftExtended, TSoftExtended),
                 long double (*hardware)(long double, long double)) {
  std::mt19937_64 rng(Seed(kind));
  TMismatches mismatches(kind);
  auto check = [&](TExtendedBits a, TExtendedBits b) {
    const TExtendedBits ours = soft(Soft(a), Soft(b));
    const TExtendedBits x87 = BitsOf(hardware(Hardware(a), Hardware(b)));
    mismatches.Check(SameBits(ours, x87), [&] {
      return Hex(a) + " " + sign + " " + Hex(b) + ": software " + Hex(ours) + ", x87 " + Hex(x87);
    });
  };
  const std::vector<TExtendedBits> specials = SpecialOperands();
  for (const TExtendedBits& a : specials)
    for (const TExtendedBits& b : specials) check(a, b);
  const long n = OperationCount();
  TExtendedBits a, b;
  for (long i = 0; i < n; ++i) {
    RandomPair(rng, a, b);
    check(a, b);
  }
}

TEST(SoftExtendedAgainstX87, Add) {
  SweepBinary(
      "add", "+", [](TSoftExtended a, TSoftExtended b) { return (a + b).Bits(); },
      [](long double a, long double b) { return a + b; });
}

TEST(SoftExtendedAgainstX87, Subtract) {
  SweepBinary(
      "subtract", "-", [](TSoftExtended a, TSoftExtended b) { return (a - b).Bits(); },
      [](long double a, long double b) { return a - b; });
}

TEST(SoftExtendedAgainstX87, Multiply) {
  SweepBinary(
      "multiply", "*", [](TSoftExtended a, TSoftExtended b) { return (a * b).Bits(); },
      [](long double a, long double b) { return a * b; });
}

TEST(SoftExtendedAgainstX87, Divide) {
  SweepBinary(
      "divide", "/", [](TSoftExtended a, TSoftExtended b) { return (a / b).Bits(); },
      [](long double a, long double b) { return a / b; });
}

TEST(SoftExtendedAgainstX87, Compare) {
  std::mt19937_64 rng(Seed("compare"));
  TMismatches mismatches("compare");
  auto check = [&](TExtendedBits a, TExtendedBits b) {
    const int ours = Comparisons(Soft(a), Soft(b));
    const int x87 = Comparisons(Hardware(a), Hardware(b));
    mismatches.Check(ours == x87, [&] {
      return Hex(a) + " vs " + Hex(b) + ": software " + std::to_string(ours) + ", x87 " + std::to_string(x87) +
             " (bits: < > == <= >= !=)";
    });
  };
  const std::vector<TExtendedBits> specials = SpecialOperands();
  for (const TExtendedBits& a : specials)
    for (const TExtendedBits& b : specials) check(a, b);
  const long n = OperationCount();
  TExtendedBits a, b;
  for (long i = 0; i < n; ++i) {
    RandomPair(rng, a, b);
    if (rng() % 4 == 0) b = a;                                                                   // equal
    if (rng() % 8 == 0) b = BitsOf(static_cast<long double>(static_cast<double>(Hardware(a))));  // its double
    check(a, b);
  }
}

// Unary operations: one operand, one result of type R shown by show.
template <typename R>
void SweepUnary(const char* kind, R (*soft)(TSoftExtended), R (*hardware)(long double), std::string (*show)(R),
                bool (*same)(R, R)) {
  std::mt19937_64 rng(Seed(kind));
  TMismatches mismatches(kind);
  auto check = [&](TExtendedBits a) {
    const R ours = soft(Soft(a));
    const R x87 = hardware(Hardware(a));
    mismatches.Check(same(ours, x87), [&] { return Hex(a) + ": software " + show(ours) + ", x87 " + show(x87); });
  };
  for (const TExtendedBits& a : SpecialOperands()) check(a);
  const long n = OperationCount();
  for (long i = 0; i < n; ++i) {
    TExtendedBits a = RandomOperand(rng);
    if (rng() % 4 == 0) {  // near the integers: halves, 2^63 and 2^64, below 1
      const int biased = 16383 + static_cast<int>(rng() % 68) - 2;
      a = Bits(static_cast<std::uint16_t>((a.signExponent & 0x8000) | biased), RandomSignificand(rng) | kTop);
    }
    check(a);
  }
}

std::string ShowBits(TExtendedBits b) { return Hex(b); }
std::string ShowDouble(std::uint64_t bits) { return HexBits(bits); }
std::string ShowInteger(std::int64_t i) { return std::to_string(i); }
bool SameInteger(std::int64_t a, std::int64_t b) { return a == b; }
bool SameDouble(std::uint64_t a, std::uint64_t b) { return a == b; }

std::uint64_t DoubleBits(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits;
}

TEST(SoftExtendedAgainstX87, StoreToDouble) {
  SweepUnary<std::uint64_t>(
      "store to double", [](TSoftExtended a) { return DoubleBits(static_cast<double>(a)); },
      [](long double a) { return DoubleBits(static_cast<double>(a)); }, ShowDouble, SameDouble);
}

TEST(SoftExtendedAgainstX87, RoundToInt64) {
  SweepUnary<std::int64_t>(
      "round to int64", [](TSoftExtended a) { return RoundToInt64(a); }, HardwareRoundToInt64, ShowInteger,
      SameInteger);
}

TEST(SoftExtendedAgainstX87, RoundToIntegral) {
  SweepUnary<TExtendedBits>(
      "round to integral", [](TSoftExtended a) { return RoundToIntegral(a).Bits(); },
      [](long double a) { return BitsOf(std::rint(a)); }, ShowBits, SameBits);
}

// Negation, fabs, signbit, isinf and isnan.
struct TSignAndClass {
  TExtendedBits negated, magnitude;
  bool sign, infinite, nan;
};

bool SameSignAndClass(TSignAndClass a, TSignAndClass b) {
  return SameBits(a.negated, b.negated) && SameBits(a.magnitude, b.magnitude) && a.sign == b.sign &&
         a.infinite == b.infinite && a.nan == b.nan;
}

std::string ShowSignAndClass(TSignAndClass c) {
  return "-x " + Hex(c.negated) + ", fabs " + Hex(c.magnitude) + ", signbit " + std::to_string(c.sign) + ", isinf " +
         std::to_string(c.infinite) + ", isnan " + std::to_string(c.nan);
}

TEST(SoftExtendedAgainstX87, SignAndClass) {
  SweepUnary<TSignAndClass>(
      "sign and class",
      [](TSoftExtended a) {
        return TSignAndClass{(-a).Bits(), Abs(a).Bits(), SignBit(a), IsInfinite(a), IsNan(a)};
      },
      [](long double a) {
        return TSignAndClass{BitsOf(-a), BitsOf(std::fabs(a)), std::signbit(a) != 0, std::isinf(a), std::isnan(a)};
      },
      ShowSignAndClass, SameSignAndClass);
}

// The loads: every double (denormals, infinities and NaNs too) and every
// 64-bit integer, signed and unsigned, converted exactly.
TEST(SoftExtendedAgainstX87, FromDoubleAndIntegers) {
  std::mt19937_64 rng(Seed("from double, int64, uint64"));
  TMismatches fromDouble("from double"), fromInt64("from int64"), fromUint64("from uint64");
  const std::vector<std::uint64_t> edges = {0,
                                            1,
                                            2,
                                            0x7FFFFFFFFFFFFFFF,
                                            0x8000000000000000,
                                            0x8000000000000001,
                                            0xFFFFFFFFFFFFFFFF,
                                            0x000FFFFFFFFFFFFF,
                                            0x0010000000000000,
                                            0x7FEFFFFFFFFFFFFF,
                                            0x7FF0000000000000,
                                            0x7FF0000000000001,
                                            0x7FF8000000000000,
                                            0x7FFFFFFFFFFFFFFF,
                                            0xFFF8000000000000};
  const long n = OperationCount() + static_cast<long>(edges.size());
  for (long i = 0; i < n; ++i) {
    std::uint64_t v = i < static_cast<long>(edges.size()) ? edges[static_cast<std::size_t>(i)] : rng();
    if (i >= static_cast<long>(edges.size()) && rng() % 2) v >>= rng() % 64;  // every length
    double d;
    std::memcpy(&d, &v, sizeof d);
    const TExtendedBits ours = TSoftExtended(d).Bits(), x87 = BitsOf(static_cast<long double>(d));
    fromDouble.Check(SameBits(ours, x87), [&] { return HexBits(v) + ": software " + Hex(ours) + ", x87 " + Hex(x87); });
    const auto s = static_cast<std::int64_t>(v);
    const TExtendedBits oursSigned = TSoftExtended(s).Bits(), x87Signed = BitsOf(static_cast<long double>(s));
    fromInt64.Check(SameBits(oursSigned, x87Signed),
                    [&] { return std::to_string(s) + ": software " + Hex(oursSigned) + ", x87 " + Hex(x87Signed); });
    const TExtendedBits oursUnsigned = TSoftExtended(v).Bits(), x87Unsigned = BitsOf(static_cast<long double>(v));
    fromUint64.Check(SameBits(oursUnsigned, x87Unsigned), [&] {
      return std::to_string(v) + ": software " + Hex(oursUnsigned) + ", x87 " + Hex(x87Unsigned);
    });
  }
}

// The constant maker of the tables: significand * 2^exponent over the whole
// normal range.
TEST(SoftExtendedAgainstX87, MakeFromSignificandAndExponent) {
  std::mt19937_64 rng(Seed("make"));
  TMismatches mismatches("make");
  const long n = OperationCount();
  for (long i = 0; i < n; ++i) {
    const std::uint64_t significand = RandomSignificand(rng) | 1;
    const int exponent = static_cast<int>(rng() % (16383 + 16382)) - 16382 - 63 + CountLeadingZeros(significand);
    const TExtendedBits ours = TSoftExtended::Make(significand, exponent).Bits();
    const TExtendedBits x87 = BitsOf(std::ldexp(static_cast<long double>(significand), exponent));
    mismatches.Check(SameBits(ours, x87), [&] {
      return HexBits(significand) + " * 2^" + std::to_string(exponent) + ": software " + Hex(ours) + ", x87 " +
             Hex(x87);
    });
  }
}

#else

TEST(SoftExtendedAgainstX87, NeedsTheX87) { GTEST_SKIP() << "long double is not the x87 type here"; }

#endif  // TARVIK_LONG_DOUBLE_IS_X87

}  // namespace
}  // namespace tarvik
