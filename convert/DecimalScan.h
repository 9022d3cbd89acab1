#pragma once
// Scanning a decimal number text and accumulating its digits, in one pass:
// the syntax of DecimalFromText and the digit value M, without the scaling.
//
//   [spaces] [+|-] digits [sep digits] [(E|e) [+|-] exponent-digits] [spaces]
//
// Spaces are byte 32 only. At least one digit or the separator must stand
// before the exponent, so "." and "-." are numbers and "E5" is not. Exponent
// digits may be absent (the exponent is then 0); reading them stops as soon as
// the exponent has reached 500, so a digit left over after that makes the
// text invalid ("1E50000"). Nothing but spaces may follow.
//
// M := M * 10 + d over the integer and then the fraction digits, each
// operation rounded to the extended type: "12.50" gives M = 1250 with two
// fraction digits.

#include <cstdint>
#include <string_view>

#include "platform/Extended.h"

namespace tarvik {

struct TDecimalScan {
  bool negative = false;
  Extended digits = 0;              // M; may be infinite for thousands of digits
  std::int64_t fractionCount = 0;   // digits after the separator
  int exponent = 0;                 // signed, |exponent| below 5000
};

// Fills scan and returns true when text is a number in the syntax above,
// with separator as the decimal separator.
bool ScanDecimal(std::string_view text, char separator, TDecimalScan& scan);

}  // namespace tarvik
