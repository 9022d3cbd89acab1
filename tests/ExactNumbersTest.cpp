// Checks of the exact number oracle itself: its soft arithmetic against the
// x87 one operation at a time (where the hardware rounds correctly by
// definition; on x86 only, whichever type Extended is), its powers of ten against the table the number code uses, and
// its readings and writings against the known examples of the legacy behaviour.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/Extended.h"
#include "platform/PowersOfTen.h"
#include "tests/oracle/ExactNumbers.h"
#include "tests/support/ShowValues.h"

namespace tarvik::oracle {
namespace {

using testing_support::DoubleBitsOf;
using testing_support::DoubleFromBits;

TExtendedBytes BytesOf(Extended x) {
  const TExtendedBits bits = ExtendedBitsOf(x);
  TExtendedBytes b;
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(bits.significand >> (8 * i));
  b[8] = static_cast<std::uint8_t>(bits.signExponent);
  b[9] = static_cast<std::uint8_t>(bits.signExponent >> 8);
  return b;
}

#if TARVIK_LONG_DOUBLE_IS_X87
// The oracle's arithmetic against the x87's, whatever type Extended is.

TExtendedBytes HardwareBytesOf(long double x) {
  TExtendedBytes b;
  std::memcpy(b.data(), &x, b.size());
  return b;
}

long double HardwareOf(const TSoftFloat& x) {
  const TExtendedBytes b = ToExtendedBytes(x);
  long double v = 0;
  std::memcpy(&v, b.data(), b.size());
  return v;
}

// A random finite extended value: any sign, exponent and significand, with
// denormals, values near the overflow threshold and small integers often.
long double RandomExtended(std::mt19937_64& rng) {
  TSoftFloat x;
  x.negative = rng() & 1;
  switch (rng() % 4) {
    case 0:  // denormal
      x.significand = rng() >> (rng() % 64);
      x.exponent = kExtendedFormat.minQuantumExponent;
      return HardwareOf(x);
    case 1:  // small integer
      return static_cast<long double>(rng() % 1000000) * (x.negative ? -1 : 1);
    default: {
      x.significand = rng() | (std::uint64_t{1} << 63);
      const int range = rng() % 3 == 0 ? 200 : 16382;
      x.exponent = static_cast<int>(rng() % (2 * range + 1)) - range - 63;
      if (rng() % 8 == 0) x.exponent = 16383 - 63 - static_cast<int>(rng() % 3);
      if (rng() % 8 == 0) x.exponent = -16382 - 63 + static_cast<int>(rng() % 3);
      return HardwareOf(x);
    }
  }
}

TEST(SoftFloat, EachOperationRoundsAsTheX87Does) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 200000; ++i) {
    const long double a = RandomExtended(rng);
    const long double b = RandomExtended(rng);
    const TSoftFloat sa = FromExtendedBytes(HardwareBytesOf(a));
    const TSoftFloat sb = FromExtendedBytes(HardwareBytesOf(b));
    ASSERT_EQ(HexExtended(ToExtendedBytes(Multiply(sa, sb, kExtendedFormat))), HexExtended(HardwareBytesOf(a * b)))
        << HexExtended(HardwareBytesOf(a)) << " * " << HexExtended(HardwareBytesOf(b));
    if (b != 0) {
      ASSERT_EQ(HexExtended(ToExtendedBytes(Divide(sa, sb, kExtendedFormat))), HexExtended(HardwareBytesOf(a / b)))
          << HexExtended(HardwareBytesOf(a)) << " / " << HexExtended(HardwareBytesOf(b));
    }
    if (std::signbit(a) == std::signbit(b)) {
      ASSERT_EQ(HexExtended(ToExtendedBytes(Add(sa, sb, kExtendedFormat))), HexExtended(HardwareBytesOf(a + b)))
          << HexExtended(HardwareBytesOf(a)) << " + " << HexExtended(HardwareBytesOf(b));
    }
    ASSERT_EQ(HexExtended(ToExtendedBytes(RoundToInteger(sa, kExtendedFormat))),
              HexExtended(HardwareBytesOf(std::rint(a))))
        << "rint " << HexExtended(HardwareBytesOf(a));
    TSoftFloat stored;
    const double d = static_cast<double>(a);
    ASSERT_EQ(ExactStoreAsDouble(sa, stored), !std::isinf(d)) << HexExtended(HardwareBytesOf(a));
    if (!std::isinf(d)) {
      ASSERT_EQ(HexDouble(ToDoubleBits(stored)), HexDouble(DoubleBitsOf(d))) << HexExtended(HardwareBytesOf(a));
    }
  }
}

#endif  // TARVIK_LONG_DOUBLE_IS_X87

TEST(SoftFloat, RoundsHalfwayToEvenAndOverflowsAtTheRangeEnd) {
  // 2^64 + 1 and 2^64 + 3 lie halfway between neighbours 2 apart.
  const BigInt two64 = BigInt(1) << 64;
  BigInt n = two64;
  EXPECT_EQ(RoundExact(false, n.AddSmall(1), 0, false, kExtendedFormat).significand, std::uint64_t{1} << 63);
  n = two64;
  EXPECT_EQ(RoundExact(false, n.AddSmall(3), 0, false, kExtendedFormat).significand, (std::uint64_t{1} << 63) + 2);
  // Just above halfway: the sticky fraction decides.
  n = two64;
  EXPECT_EQ(RoundExact(false, n.AddSmall(1), 0, true, kExtendedFormat).significand, (std::uint64_t{1} << 63) + 1);
  // The largest double plus half its last step is a tie that rounds to 2^1024.
  BigInt halfAbove = (BigInt((std::uint64_t{1} << 54) - 1)) << 970;
  EXPECT_TRUE(RoundExact(false, halfAbove, 0, false, kDoubleFormat).infinite);
  EXPECT_FALSE(RoundExact(false, halfAbove, 0, false, kExtendedFormat).infinite);
  // Half the smallest denormal rounds to zero (even), a little more to it.
  EXPECT_TRUE(RoundExact(false, BigInt(1), -1075, false, kDoubleFormat).IsZero());
  EXPECT_EQ(RoundExact(false, BigInt(1), -1075, true, kDoubleFormat).significand, 1u);
}

TEST(PowersOfTen, EveryEntryIsTheRoundedBigInteger) {
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(HexExtended(BytesOf(kPow10Small[i])), HexExtended(ToExtendedBytes(ExtendedPowerOfTen(i)))) << "1e" << i;
    EXPECT_EQ(HexExtended(BytesOf(Pow10Small(i))), HexExtended(BytesOf(kPow10Small[i]))) << "1e" << i;
  }
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(HexExtended(BytesOf(kPow10Mid[i])), HexExtended(ToExtendedBytes(ExtendedPowerOfTen(32 * i))))
        << "1e" << 32 * i;
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(HexExtended(BytesOf(kPow10Large[i])), HexExtended(ToExtendedBytes(ExtendedPowerOfTen(512 * i))))
        << "1e" << 512 * i;
}

TEST(PowersOfTen, ExactUpTo1e27AndRoundedBeyond) {
  for (int i = 0; i <= 40; ++i) {
    const TSoftFloat p = ExtendedPowerOfTen(i);
    EXPECT_EQ(Magnitude(p, std::min(p.exponent, 0)) == (BigInt::PowerOfTen(i) << std::max(-p.exponent, 0)), i <= 27)
        << "1e" << i;
  }
}

// The multiplication stands in for the division over the whole domain: at
// every multiple of the divisor and one below it (where a quotient too large
// or too small by one shows first), at the top of the domain, and at random.
TEST(PowersOfTen, DividePow10IsTheIntegerDivisionBelow2To60) {
  constexpr std::uint64_t kLimit = std::uint64_t{1} << 60;
  std::mt19937_64 rng(60);
  for (int n = 0; n <= 18; ++n) {
    const auto divisor = static_cast<std::uint64_t>(kPow10Integer[n]);
    const std::uint64_t lastQuotient = (kLimit - 1) / divisor;
    std::vector<std::uint64_t> values = {0, 1, kLimit - 1, kLimit - 2, divisor - 1, divisor};
    for (int i = 0; i < 20000; ++i) {
      const std::uint64_t q =
          i < 100 ? lastQuotient - static_cast<std::uint64_t>(i) % (lastQuotient + 1) : rng() % (lastQuotient + 1);
      values.push_back(q * divisor);
      if (q != 0) values.push_back(q * divisor - 1);
      values.push_back(rng() % kLimit);
    }
    for (std::uint64_t v : values) ASSERT_EQ(DividePow10(v, n), v / divisor) << v << " / 1e" << n;
  }
}

std::string OracleReading(const char* text) {
  TSoftFloat v;
  if (!ExactDecimalFromText(text, '.', v)) return "invalid";
  return HexExtended(ToExtendedBytes(v));
}

TEST(ExactDecimalFromText, FollowsTheKnownExamples) {
  const struct {
    const char* text;
    double value;  // exact in a double
  } accepted[] = {
      {".", 0.0},       {"-.", -0.0},     {"+.5", 0.5},     {"5.", 5.0},      {"1E", 1.0},    {"1E-", 1.0},
      {"1e+3", 1000.0}, {"2.5E-1", 0.25}, {"  12  ", 12.0}, {"1E-4999", 0.0}, {"8.25", 8.25}, {"-180.0", -180.0},
  };
  for (const auto& c : accepted) EXPECT_EQ(OracleReading(c.text), HexExtended(BytesOf(Extended(c.value)))) << c.text;

  const char* rejected[] = {"",      "   ",  "-",    "E5",  "1,5",    "1 000",   "- 5",
                            "1.2.3", "0x10", "5 E3", "\t5", "1E4999", "1E50000", "1E-5000"};
  for (const char* text : rejected) EXPECT_EQ(OracleReading(text), "invalid") << "'" << text << "'";

  // 1E400 is an extended value that no double holds.
  TSoftFloat v, d;
  ASSERT_TRUE(ExactDecimalFromText("1E400", '.', v));
  EXPECT_FALSE(ExactStoreAsDouble(v, d));
  // 1 followed by 308 zeros is a double, with 309 zeros it is not.
  ASSERT_TRUE(ExactDecimalFromText("1" + std::string(308, '0'), '.', v));
  EXPECT_TRUE(ExactStoreAsDouble(v, d));
  ASSERT_TRUE(ExactDecimalFromText("1" + std::string(309, '0'), '.', v));
  EXPECT_FALSE(ExactStoreAsDouble(v, d));
}

TEST(ExactDecimalFromText, DoubleAndExtendedOfTheSameTextDiffer) {
  auto compare = [](const char* text) {
    TSoftFloat v, d;
    EXPECT_TRUE(ExactDecimalFromText(text, '.', v));
    EXPECT_TRUE(ExactStoreAsDouble(v, d));
    d = RoundExact(d.negative, BigInt(d.significand), d.exponent, false, kExtendedFormat);
    return CompareMagnitude(d, v);
  };
  EXPECT_GT(compare("47.1"), 0);
  EXPECT_LT(compare("13.37"), 0);
  EXPECT_LT(compare("8.1"), 0);
}

struct FixedExample {
  const char* text;
  int d;
  const char* expected;
};

TEST(ExactFormatFixed, FollowsTheKnownExamples) {
  const FixedExample examples[] = {
      {"8.25", 6, "8.250000"},        {"47.5", 5, "47.50000"},        {"151.2093", 6, "151.209300"},
      {"-33.8688", 5, "-33.86880"},   {"0.05", 6, "0.050000"},        {"179.9999995", 6, "180.000000"},
      {"-0.0000004", 6, "0.000000"},  {"-0.0000006", 6, "-0.000001"}, {"-0", 6, "0.000000"},
      {"10.5490195", 6, "10.549020"}, {"12.475555", 5, "12.47556"},   {"1.5E20", 6, "1.5E20"},
  };
  for (const auto& e : examples) {
    TSoftFloat v, stored;
    ASSERT_TRUE(ExactDecimalFromText(e.text, '.', v)) << e.text;
    ASSERT_TRUE(ExactStoreAsDouble(v, stored)) << e.text;
    const double x = DoubleFromBits(ToDoubleBits(stored));
    EXPECT_EQ(ExactFormatFixed(x, e.d, '.'), e.expected) << e.text;
  }
}

TEST(ExactFormatFixed, TakesTheLegacyEighteenDigits) {
  // 10.5490195: just below halfway, its 18 digits are 105490195 and nine zeros.
  TEighteenDigits g = ExactEighteenDigits(10.5490195);
  EXPECT_EQ(g.digits, "105490195000000000");
  EXPECT_EQ(g.exponent, 2);
  // 12.475555: 10^17 times it is 1247555499999999995; divided by ten it is a
  // tie that goes to the even 124755550000000000.
  g = ExactEighteenDigits(12.475555);
  EXPECT_EQ(g.digits, "124755550000000000");
  EXPECT_EQ(g.exponent, 2);
  g = ExactEighteenDigits(-0.0);
  EXPECT_EQ(g.digits, "");
  EXPECT_EQ(g.exponent, 0);
}

TEST(ExactFormatFixed, UsesTheSeparatorItIsGiven) {
  EXPECT_EQ(ExactFormatFixed(8.25, 6, ','), "8,250000");
  EXPECT_EQ(ExactFormatFixed(1.5e20, 6, ','), "1,5E20");
}

}  // namespace
}  // namespace tarvik::oracle
