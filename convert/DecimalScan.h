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
// fraction digits. While M * 10 + 9 stays below 2^64 every step is exact in
// the extended type, whose significand holds such integers whole, so those
// steps run in 64-bit integers; M goes over to the extended type, exactly,
// only once it has grown past that, and from there each step rounds.

#include <cstdint>
#include <string_view>

#include "platform/Extended.h"

namespace tarvik {

struct TDecimalScan {
  bool negative = false;
  bool wide = false;               // M is wideDigits, else it is digits
  std::uint64_t digits = 0;        // M while it fits, exactly
  Extended wideDigits = 0;         // M past 2^64; may be infinite
  std::int64_t fractionCount = 0;  // digits after the separator
  int exponent = 0;                // signed, |exponent| below 5000
};

// Fills scan and returns true when text is a number in the syntax above,
// with separator as the decimal separator.
bool ScanDecimal(std::string_view text, char separator, TDecimalScan& scan);

}  // namespace tarvik
