/*
 * Checks the conversions between text and numbers: decimal text to an extended value, that value
 * to a double, and 32-bit integers in both directions. Accepted texts are compared with exact
 * results, while rejected ones must raise EConvertError with the complete input quoted. The
 * decimal separator is shared state, so the decimal tests use a fixture that sets it to a dot
 * before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "convert/DecimalFromText.h"
#include "convert/IntegerText.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "tests/support/ShowValues.h"

namespace tarvik {
namespace {

using testing_support::ExtendedBits;

class SeparatorDot : public testing::Test {
 protected:
  void SetUp() override { SetDecimalSeparator('.'); }
};

struct AcceptCase {
  const char* text;
  double value;  // exact in a double, so the extended value too
};

using DecimalFromTextTest = SeparatorDot;

TEST_F(DecimalFromTextTest, AcceptsWithExactValues) {
  // Comparing bits keeps the sign of zero visible: -0.0 == 0.0 holds, yet "-." and "-0" must give
  // the negative zero. The 0 beside 1E500 is only a filler.
  const AcceptCase cases[] = {
      {".", 0.0},       {"-.", -0.0},     {"+.5", 0.5},     {"5.", 5.0},      {"1E", 1.0},
      {"1E-", 1.0},     {"1e+3", 1000.0}, {"2.5E-1", 0.25}, {"  12  ", 12.0}, {"-180.0", -180.0},
      {"180.0", 180.0}, {"8.25", 8.25},   {"007", 7.0},     {"1E-4999", 0.0}, {"1E500", 0},  // value checked below
      {".E5", 0.0},     {"-0", -0.0},
  };
  for (const auto& c : cases) {
    Extended v = DecimalFromText(c.text);
    if (std::strcmp(c.text, "1E500") == 0) {  // 2^1660 < 1e500 < 2^1661
      EXPECT_TRUE(v > MakeExtended(1, 1660) && v < MakeExtended(1, 1661)) << ExtendedBits(v);
      continue;
    }
    EXPECT_EQ(ExtendedBits(v), ExtendedBits(Extended(c.value))) << c.text;
  }
}

TEST_F(DecimalFromTextTest, RejectsWithTheWholeTextInTheMessage) {
  // Blanks around a number are accepted, but not a tab or an inner blank. The exponent has its own
  // limit: 1E-4999 reads as 0 above, 1E-5000 is an error.
  const char* rejected[] = {"",    "   ",    "-",       "E5",      "1,5", "1 000", "- 5", "1.2.3", "0x10", "5 E3",
                            "\t5", "1E4999", "1E50000", "1E-5000", "+-1", "1e5x",  "..",  "1E+-3", " 4,5 "};
  for (const char* text : rejected) {
    try {
      (void)DecimalFromText(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + text + "' ist kein g\xFCltiger Gleitkommawert");
    }
  }
}

TEST_F(DecimalFromTextTest, OverflowInTheAccumulationIsRejected) {
  std::string digits(4940, '9');  // about 1e4940: above the extended range
  EXPECT_THROW((void)DecimalFromText(digits), EConvertError);
  // The same digits as a fraction scale back into range.
  EXPECT_NO_THROW((void)DecimalFromText("." + std::string(4900, '9')));
  // Leading zeros in a long fraction: N below -5120 reads as 0.
  EXPECT_EQ(ExtendedBits(DecimalFromText("0." + std::string(6000, '0') + "1")), ExtendedBits(Extended(0)));
}

TEST_F(DecimalFromTextTest, FollowsTheSeparator) {
  SetDecimalSeparator(',');
  EXPECT_EQ(ExtendedBits(DecimalFromText("1,5")), ExtendedBits(Extended(1.5)));
  EXPECT_THROW((void)DecimalFromText("1.5"), EConvertError);
}

// A double has fewer mantissa bits, so storing rounds 47.1 up but 13.37 and 8.1 down; the two
// formats differ even for the same text.
TEST_F(DecimalFromTextTest, DoubleAndExtendedOfTheSameTextDiffer) {
  // The bound tests compare exactly these pairs.
  EXPECT_GT(static_cast<Extended>(StoreAsDouble(DecimalFromText("47.1"))), DecimalFromText("47.1"));
  EXPECT_LT(static_cast<Extended>(StoreAsDouble(DecimalFromText("13.37"))), DecimalFromText("13.37"));
  EXPECT_LT(static_cast<Extended>(StoreAsDouble(DecimalFromText("8.1"))), DecimalFromText("8.1"));
}

TEST_F(DecimalFromTextTest, StoringAsDoubleOverflowsOnlyAboveTheLargestDouble) {
  EXPECT_THROW((void)StoreAsDouble(DecimalFromText("1E400")), EOverflow);
  // 1e309 is above the largest double, about 1.798e308, while 1e308 fits. At the edge rounding
  // decides: ...157E308 gives the largest double, ...159E308 lies past the halfway point. Too
  // small a value raises nothing and becomes 0.
  EXPECT_THROW((void)StoreAsDouble(DecimalFromText("1" + std::string(309, '0'))), EOverflow);
  EXPECT_EQ(StoreAsDouble(DecimalFromText("1" + std::string(308, '0'))), 1e308);
  EXPECT_EQ(StoreAsDouble(DecimalFromText("1.7976931348623157E308")), 1.7976931348623157e308);
  EXPECT_THROW((void)StoreAsDouble(DecimalFromText("1.7976931348623159E308")), EOverflow);
  EXPECT_EQ(StoreAsDouble(DecimalFromText("4.9406564584124654E-324")), 4.9406564584124654e-324);
  EXPECT_EQ(StoreAsDouble(DecimalFromText("1E-400")), 0.0);
  try {
    (void)StoreAsDouble(MakeExtended(1, 1329));  // about 1.2e400
    FAIL() << "1e400 stored as a double";
  } catch (const EOverflow& e) {
    // The literal is split because b is a hex digit and would otherwise extend the \xFC escape.
    EXPECT_EQ(e.Message(),
              "Gleitkomma\xFC"
              "berlauf");
  }
}

// Hexadecimal digits fill the 32 bits directly, so $FFFFFFFF is -1, and leading zeros do not count
// towards the width. Without an x, 0040 stays decimal 40, not octal 32.
TEST(IntegerFromText, AcceptsTheDecimalAndHexadecimalForms) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {" 40", 40},
      {"+7", 7},
      {"007", 7},
      {"$1F", 31},
      {"x1F", 31},
      {"X1f", 31},
      {"0x1f", 31},
      {"0X1F", 31},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"0", 0},
      {"-0", 0},
      {"$000000001", 1},
      {"0040", 40},
      {"-5", -5},
  };
  for (const auto& c : cases) EXPECT_EQ(IntegerFromText(c.text), c.value) << c.text;
}

TEST(IntegerFromText, RejectsWithTheWholeTextInTheMessage) {
  // Unlike decimal text, an integer may have blanks only in front, and no sign before a
  // hexadecimal prefix.
  const char* rejected[] = {"40 ", "2147483648", "-2147483649", "-$10", "$",   "",     "   ", "+", "-",
                            "0x",  "$100000000", "4.0",         "1e3",  "+$1", "0x-1", "\t4", "$G"};
  for (const char* text : rejected) {
    try {
      (void)IntegerFromText(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), std::string("'") + text + "' ist kein g\xFCltiger Integerwert");
    }
  }
}

TEST(IntegerToText, WritesPlainDigits) {
  EXPECT_EQ(IntegerToText(0), "0");
  EXPECT_EQ(IntegerToText(1523), "1523");
  EXPECT_EQ(IntegerToText(-17), "-17");
  // INT32_MIN has no positive counterpart in 32 bits, so negating it first would overflow.
  EXPECT_EQ(IntegerToText(INT32_MIN), "-2147483648");
  EXPECT_EQ(IntegerToText(INT32_MAX), "2147483647");
}

}  // namespace
}  // namespace tarvik
