#pragma once
// Reading a decimal number into the extended type, and storing it as a double.
//
// The value is computed step by step in 80-bit extended arithmetic, each
// operation rounded to nearest (ties to even):
//   M := M * 10 + d for every digit, integer and fraction digits alike;
//   N := exponent - (number of fraction digits);
//   M is multiplied (N > 0) or divided (N < 0) by up to three rounded powers
//   of ten, in this order: 10^(|N| mod 32), 10^(32 * ((|N| / 32) mod 16)),
//   10^(512 * (|N| / 512)); for N <= -5120 the value is 0;
//   a "-" sign negates the result, so "-." is negative zero.
// A text outside the syntax of DecimalScan.h, or whose value overflows the
// extended range during the accumulation or the scaling, is not a number.
// Underflow is no error: "1E-4999" reads as 0.
//
// Examples: "  12  " -> 12, "2.5E-1" -> 0.25, "1E" -> 1, "1E400" -> 1e400
// (an extended value, too large for a double); "1E4999" and "1,5" (with the
// separator ".") are not numbers.

#include <cmath>
#include <string_view>

#include "platform/Extended.h"

namespace tarvik {

// Reads text with the process-wide decimal separator. Raises EConvertError
// "'<text>' ist kein gültiger Gleitkommawert" when text is not a number.
Extended DecimalFromText(std::string_view text);

// The same without raising: false when text is not a number.
bool TryDecimalFromText(std::string_view text, Extended& value);
bool TryDecimalFromText(std::string_view text, char separator, Extended& value);

// Stores an extended value into an 8-byte double, rounding to nearest (ties to
// even). Raises EOverflow "Gleitkommaüberlauf" when the magnitude rounds above
// the largest double; a value too small becomes a denormal or 0.
double StoreAsDouble(Extended value);
inline bool TryStoreAsDouble(Extended value, double& result) {
  const double d = static_cast<double>(value);
  if (std::isinf(d)) return false;
  result = d;
  return true;
}

// TryDecimalFromText and then TryStoreAsDouble in one call, the extended value
// never leaving the processor's registers: what a coordinate field takes.
enum class TDoubleReading { Stored, NotANumber, Overflow };
TDoubleReading TryDoubleFromText(std::string_view text, char separator, double& value);

// The parts of a text of the common short form [-]I[separator F]: digits
// only, at least one and at most 18 in all. Views of the text.
struct TShortDecimal {
  bool negative;
  std::string_view integer;   // I, possibly empty
  std::string_view fraction;  // F, possibly empty
};
// TryDoubleFromText, which also tells the parts of a text of the short form
// (short true) as it reads them.
TDoubleReading TryDoubleFromText(std::string_view text, char separator, double& value, TShortDecimal& parts,
                                 bool& isShort);

}  // namespace tarvik
