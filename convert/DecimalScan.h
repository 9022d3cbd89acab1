#pragma once
// Scanning a decimal number text: the syntax of DecimalFromText, without
// computing the value.
//
//   [spaces] [+|-] digits [sep digits] [(E|e) [+|-] exponent-digits] [spaces]
//
// Spaces are byte 32 only. At least one digit or the separator must stand
// before the exponent, so "." and "-." are numbers and "E5" is not. Exponent
// digits may be absent (the exponent is then 0); reading them stops as soon as
// the exponent has reached 500, so a digit left over after that makes the
// text invalid ("1E50000"). Nothing but spaces may follow.

#include <cstdint>
#include <string_view>

namespace tarvik {

struct TDecimalScan {
  bool negative = false;
  std::string_view integerDigits;   // digits before the separator
  std::string_view fractionDigits;  // digits after it
  int exponent = 0;                 // signed, |exponent| below 5000
};

// Fills scan and returns true when text is a number in the syntax above,
// with separator as the decimal separator.
bool ScanDecimal(std::string_view text, char separator, TDecimalScan& scan);

}  // namespace tarvik
