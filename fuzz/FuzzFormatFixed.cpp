// Fuzz target: WriteFixed over every finite double bit pattern, d from 0 to
// 18 and the separators "." and ",".
//
// Input: byte 0 picks d (low bits) and the separator (top bit); byte 1 picks
// how the value is made: the next 8 bytes as the bits of a double, or the
// next 5 bytes as a signed integer n and one more as j, the value n / 2^j
// (values with few decimal digits, which the fixed-point path must write
// exactly). Infinities and NaNs are outside WriteFixed's domain (a stored
// coordinate is always finite) and are skipped.
//
// Properties:
//  - the text for every d from 0 to 18 is the exact oracle's (tests/oracle);
//  - the text is [-]digits[sep d digits] without a leading zero in the
//    integer part, or, from 10^18 on, [-]D[sep digits without a trailing
//    zero]E<exponent of 18 or more>;
//  - it has a "-" exactly when x is negative and a non-zero digit is written;
//  - -x gives the same text with the sign swapped, and the separator ","
//    gives the same text with "," for ".";
//  - for 1 <= |x| < 10^17, WriteFixed(x, 18) shows all 18 digits, and
//    WriteFixed(x, d) is that text rounded half up on the digit after the
//    d-th decimal;
//  - when the exact value of x has at most 17 significant digits and
//    10^-9 <= |x| < 10^17, every step is exact and the text is the exact
//    value rounded half away from zero to d decimals.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "convert/FormatFixed.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "tests/oracle/ExactNumbers.h"
#include "tests/support/FixedText.h"
#include "tests/support/Models.h"
#include "tests/support/TextForms.h"

namespace tarvik::fuzz {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Swapped(std::string s, char from, char to) {
  for (char& c : s)
    if (c == from) c = to;
  return s;
}

int SignificantDigits(const std::string& decimal) {
  std::string digits;
  for (char c : decimal)
    if (IsDigit(c)) digits += c;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  const std::size_t last = digits.find_last_not_of('0');
  return static_cast<int>(last - first + 1);
}

std::string Case(double x, int d) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", x);
  return "x = " + std::string(text) + " (" + DoubleBits(x) + "), d = " + std::to_string(d);
}

}  // namespace

void FuzzOne(TFuzzInput& in) {
  const std::uint8_t first = in.Byte();
  const int d = (first & 0x7F) % 19;
  const char separator = (first & 0x80) ? ',' : '.';
  double x;
  if (in.Byte() & 1) {
    std::int64_t n = 0;
    std::string_view b = in.Bytes(5);
    std::memcpy(&n, b.data(), b.size());
    n = (n << 24) >> 24;  // sign-extend the 40 bits
    x = std::ldexp(static_cast<double>(n), -static_cast<int>(in.Byte() % 40));
  } else {
    std::uint64_t bits = 0;
    std::string_view b = in.Bytes(8);
    std::memcpy(&bits, b.data(), b.size());
    std::memcpy(&x, &bits, sizeof x);
  }
  if (!std::isfinite(x)) return;

  const tarvik::oracle::TEighteenDigits digits = tarvik::oracle::ExactEighteenDigits(x);
  for (int k = 0; k <= 18; ++k) {
    const std::string fixed = testing_support::FixedText(x, k, separator);
    const std::string expected = tarvik::oracle::ExactFixedText(digits, std::signbit(x), k, separator);
    FUZZ_CHECK(fixed == expected, Case(x, k) + " gives [" + fixed + "], the oracle [" + expected + "]");
  }

  std::string text = testing_support::FixedText(x, d, '.');

  const bool exponentForm = text.find('E') != std::string::npos;
  FUZZ_CHECK(exponentForm ? IsExponentForm(text, '.') && std::fabs(x) >= 1e17
                          : IsFixedForm(text, d, '.') && std::fabs(x) < 1e19,
             Case(x, d) + " gives [" + text + "]");
  FUZZ_CHECK((text[0] == '-') == (std::signbit(x) && HasNonZeroDigit(text)), Case(x, d) + " gives [" + text + "]");

  const std::string negated = testing_support::FixedText(-x, d, '.');
  const std::string unsignedText = text[0] == '-' ? text.substr(1) : text;
  const bool negatedSign = !std::signbit(x) && HasNonZeroDigit(text);
  FUZZ_CHECK(negated == (negatedSign ? "-" : "") + unsignedText,
             Case(x, d) + " gives [" + text + "], negated [" + negated + "]");

  const std::string comma = testing_support::FixedText(x, d, ',');
  FUZZ_CHECK(comma == Swapped(text, '.', ','), Case(x, d) + " gives [" + text + "] and [" + comma + "]");
  if (separator == ',') text = comma;

  if (std::fabs(x) >= 1 && std::fabs(x) < 1e17) {
    const std::string all = testing_support::FixedText(x, 18, '.');
    const std::string expected = RoundHalfAway(all, d);
    FUZZ_CHECK(Swapped(text, ',', '.') == expected,
               Case(x, d) + " gives [" + text + "], 18 decimals [" + all + "] round to [" + expected + "]");
  }

  const double magnitude = std::fabs(x);
  if (magnitude >= 1e-9 && magnitude < 1e17) {
    const std::string exact = ExactDecimal(x);
    if (SignificantDigits(exact) <= 17) {
      const std::string expected = RoundHalfAway(exact, d);
      FUZZ_CHECK(Swapped(text, ',', '.') == expected,
                 Case(x, d) + " = " + exact + " gives [" + text + "], not [" + expected + "]");
    }
  }
}

}  // namespace tarvik::fuzz
