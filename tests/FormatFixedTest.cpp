/*
 * Checks number-to-text conversion with a set count of decimals, by two routes. One starts from a
 * double: table rows are read from text, stored as a double and formatted, and further tests vary
 * the separator, the count of decimals and the buffer behind the text. The other writes a
 * coordinate's text straight from its digits, or declines with a null pointer. The double route is
 * the yardstick for it, first on chosen texts, then on 300000 generated ones. The buffer tests
 * fill the space with '#' first, so that a stray write shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

#include "convert/DecimalFromText.h"
#include "convert/FormatFixed.h"
#include "platform/DecimalSeparator.h"
#include "tests/support/FixedText.h"

namespace tarvik {
namespace {

using testing_support::FixedText;
using testing_support::WriteFixedOfCoordinateText;

double Read(const char* text) { return StoreAsDouble(DecimalFromText(text)); }

struct FixedCase {
  const char* name;
  const char* text;  // read as a coordinate is
  int d;
  const char* expected;
};

class FormatFixedTable : public testing::TestWithParam<FixedCase> {
 protected:
  // Read hands over no separator, unlike FixedText, so the point is set before each row is read.
  void SetUp() override { SetDecimalSeparator('.'); }
};

TEST_P(FormatFixedTable, WritesTheLegacyDigits) {
  const FixedCase& c = GetParam();
  EXPECT_EQ(FixedText(Read(c.text), c.d, '.'), c.expected);
}

// Ties round away from zero, but on the stored double: 0.5 with no decimals gives 1, while
// 0.0000005 with six gives 0.000000, its double lying just under the half. A carry may run through
// the point, as from 179.9999995 to 180.000000. The minus sign goes when no digit but zero is
// left, so -0.0000004 loses it and -0.0000006 becomes -0.000001. From 1E18 on the rows expect the
// exponential form, which ignores the count of decimals.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatFixedTable,
    testing::Values(
        FixedCase{"Quarter", "8.25", 6, "8.250000"}, FixedCase{"Half", "47.5", 5, "47.50000"},
        FixedCase{"Sydney", "151.2093", 6, "151.209300"}, FixedCase{"NegativeLat", "-33.8688", 5, "-33.86880"},
        FixedCase{"Small", "0.05", 6, "0.050000"}, FixedCase{"CarryIntoInteger", "179.9999995", 6, "180.000000"},
        FixedCase{"NegativeToZeroHasNoSign", "-0.0000004", 6, "0.000000"},
        FixedCase{"NegativeRoundsAway", "-0.0000006", 6, "-0.000001"}, FixedCase{"NegativeZero", "-0", 6, "0.000000"},
        FixedCase{"TwoRoundingsUp", "10.5490195", 6, "10.549020"},
        FixedCase{"DivideByTenTie", "12.475555", 5, "12.47556"}, FixedCase{"Zero", "0", 5, "0.00000"},
        FixedCase{"NoDecimals", "2.5", 0, "3"}, FixedCase{"NoDecimalsHalfToUp", "0.5", 0, "1"},
        FixedCase{"NoDecimalsSmall", "0.4", 0, "0"}, FixedCase{"NoDecimalsNegative", "-0.4", 0, "0"},
        FixedCase{"EighteenDecimals", "0.1", 18, "0.100000000000000006"}, FixedCase{"Hundred", "100", 6, "100.000000"},
        FixedCase{"Tiny", "1E-300", 6, "0.000000"}, FixedCase{"Denormal", "4.9406564584124654E-324", 6, "0.000000"},
        FixedCase{"BelowEighteenDigits", "123456789012345678", 0, "123456789012345680"},
        // The two rounded factors of 10^-291 leave a 1 in the 18th digit.
        FixedCase{"LargestDouble", "1.7976931348623157E308", 6, "1.79769313486231571E308"},
        FixedCase{"Exponential", "1.5E20", 6, "1.5E20"}, FixedCase{"ExponentialNegative", "-2E19", 5, "-2E19"},
        FixedCase{"ExponentialTenTo18", "1E18", 6, "1E18"}, FixedCase{"HalfBelowItsDouble", "0.0000005", 6, "0.000000"},
        FixedCase{"ManyNines", "9.9999999", 6, "10.000000"}),
    [](const testing::TestParamInfo<FixedCase>& info) { return std::string(info.param.name); });

// The exponential form takes the separator too, not just the fixed one.
TEST(FormatFixed, WritesTheSeparatorItIsGiven) {
  EXPECT_EQ(FixedText(8.25, 6, ','), "8,250000");
  EXPECT_EQ(FixedText(1.5e20, 6, ','), "1,5E20");
  EXPECT_EQ(FixedText(8.25, 6, '.'), "8.250000");
}

TEST(FormatFixed, DecimalsOutsideTheDomainRaise) {
  // Both neighbours of the valid range 0 to kMaxDecimals are tried, and one value far outside.
  for (int d : {-1, kMaxDecimals + 1, 1000}) EXPECT_THROW(FixedText(8.25, d, '.'), std::out_of_range) << d;
}

TEST(FormatFixed, NeverWritesMoreThanTheDecimalsAskedFor) {
  const double values[] = {DBL_MIN, DBL_TRUE_MIN, 1e-7, 9.999999e17, 1e17, 0.1, 1.0 / 3};
  for (double v : values)
    for (int d = 0; d <= 18; ++d) {
      const std::string s = FixedText(v, d, '.');
      const auto dot = s.find('.');
      // The exponential form has no fixed count of decimals to compare.
      if (s.find('E') != std::string::npos) continue;
      // With no decimals the point must be missing as well, which counts as 0; otherwise the
      // characters behind it must number exactly d, trailing zeros included.
      EXPECT_EQ(dot == std::string::npos ? 0 : s.size() - dot - 1, static_cast<std::size_t>(d)) << s;
    }
}

// The text is written in wide stores; none may reach past the text's end,
// where a caller's next bytes already stand.
TEST(FormatFixed, WritesNothingPastTheEnd) {
  const double values[] = {5.0, -5.0, 47.5, -33.8688, 151.2093, -179.9999995, 999.5, 1234.5, 0.0, 1.5e20};
  for (double v : values)
    for (int d = 0; d <= kMaxDecimals; ++d) {
      // Twice the longest text, so that a store running past the end still lands inside the array,
      // where the comparison finds it.
      char buffer[2 * kMaxFixedLength];
      std::fill(std::begin(buffer), std::end(buffer), '#');
      const char* const end = WriteFixed(v, d, '.', buffer);
      const char* const bufferEnd = std::end(buffer);
      EXPECT_EQ(std::string(static_cast<const char*>(buffer), end), FixedText(v, d, '.'));
      // The tail must be untouched from the returned end on, which also rules out a closing NUL.
      EXPECT_EQ(std::string(end, bufferEnd), std::string(static_cast<std::size_t>(bufferEnd - end), '#'))
          << v << " with " << d << " decimals";
    }
}

// A coordinate text of the common form gives its fixed text straight from its
// digits: the one the legacy roundings give for the value it reads as, for
// every count of decimals it applies to, and nothing written past its end.
// Any other text is left to those roundings.
TEST(FormatFixed, CommonCoordinateTextsKeepTheirDigits) {
  // The refused texts mark the limits: a fourth integer digit, a leading zero before another
  // digit, an exponent, a plus sign, blanks, a comma where the point is asked for, no digit at
  // all, or ten decimals. 1.1234567 has seven fraction digits for six decimals and would need
  // rounding, which this route leaves to the other.
  const struct {
    const char* text;
    int d;
    const char* fixed;  // nullptr: not written from the text
  } cases[] = {
      {"-0.000", 6, "0.000000"},
      {".5", 5, "0.50000"},
      {"5.", 6, "5.000000"},
      {"-12", 5, "-12.00000"},
      {"999.999999", 6, "999.999999"},
      {"-0.000001", 6, "-0.000001"},
      {"7", 0, "7"},
      {"0.123456789", 9, "0.123456789"},
      {"1234.5", 6, nullptr},
      {"01.5", 6, nullptr},
      {"1.5e3", 6, nullptr},
      {"+1.5", 6, nullptr},
      {" 1.5", 6, nullptr},
      {"1.5 ", 6, nullptr},
      {"", 6, nullptr},
      {"-", 6, nullptr},
      {".", 6, nullptr},
      {"1.1234567", 6, nullptr},
      {"1,5", 6, nullptr},
      {"1.5", 10, nullptr},
  };
  const auto Legacy = [](double x, int d) { return FixedText(x, d, '.'); };
  for (const auto& c : cases) {
    char buffer[64];
    const char* const end = WriteFixedOfCoordinateText(c.text, c.d, '.', buffer);
    if (!c.fixed) {
      EXPECT_EQ(end, nullptr) << c.text;
      continue;
    }
    // Has to stop the test here, since the next line builds a string up to this pointer.
    ASSERT_NE(end, nullptr) << c.text;
    EXPECT_EQ(std::string(static_cast<const char*>(buffer), end), c.fixed) << c.text;
    double x;
    ASSERT_EQ(TryDoubleFromText(c.text, '.', x), TDoubleReading::Stored) << c.text;
    EXPECT_EQ(Legacy(x, c.d), c.fixed) << c.text;
  }

  // The fixed seed gives the same texts in each run, so a failure can be repeated.
  std::mt19937 rng(11);
  for (int n = 0; n < 300000; ++n) {
    // 0 to 9 decimals, as ten are refused above.
    const int d = static_cast<int>(rng() % 10);
    std::string text = rng() % 2 ? "-" : "";
    const int integerDigits = static_cast<int>(rng() % 4);
    for (int i = 0; i < integerDigits; ++i)
      text += static_cast<char>('0' + (i == 0 && integerDigits > 1 ? 1 + rng() % 9 : rng() % 10));
    // No more fraction digits than decimals asked for, so that no text needs rounding and a null
    // result is a failure.
    const int fractionDigits = d == 0 ? 0 : static_cast<int>(rng() % (d + 1));
    // A text needs at least one digit: a bare "-" or "." would be refused.
    if (integerDigits + fractionDigits == 0) text += '0';
    // Without fraction digits the point is left to chance, so both "5" and "5." occur.
    if (fractionDigits > 0 || rng() % 2) text += '.';
    for (int i = 0; i < fractionDigits; ++i) text += static_cast<char>('0' + rng() % 10);
    double x;
    ASSERT_EQ(TryDoubleFromText(text, '.', x), TDoubleReading::Stored) << text;
    char buffer[2 * kMaxFixedLength];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    const char* const end = WriteFixedOfCoordinateText(text, d, '.', buffer);
    ASSERT_NE(end, nullptr) << text;
    ASSERT_EQ(std::string(static_cast<const char*>(buffer), end), Legacy(x, d)) << text << " with " << d;
    ASSERT_EQ(std::string(static_cast<const char*>(end), static_cast<const char*>(std::end(buffer))),
              std::string(static_cast<std::size_t>(std::end(buffer) - end), '#'))
        << text << " with " << d;
  }
}

}  // namespace
}  // namespace tarvik
