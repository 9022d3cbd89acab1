#pragma once
// The exact number oracle: slow, independent implementations of the legacy
// decimal reading and fixed-point writing, for cross-checks and fuzzing.
//
// Every step runs in software arithmetic (SoftFloat.h) on big integers: each
// operation the legacy steps name is computed exactly and rounded once to a
// 64-bit significand, to nearest with ties to even, with the extended range's
// overflow at 2^16384 and its denormals down to 2^-16445. The powers of ten
// are rounded here from exact big integers; nothing is taken from the
// hardware's long double or from the code under test.

#include <string>
#include <string_view>

#include "tests/oracle/SoftFloat.h"

namespace tarvik::oracle {

// 10^n (n >= 0) rounded to the nearest extended value.
TSoftFloat ExtendedPowerOfTen(int n);

// The legacy decimal reading: spaces (byte 32), an optional sign, digits with
// at most one separator (M := M * 10 + d, each step rounded), an optional
// exponent (reading stops once it reaches 500), spaces, the end. The value is
// M scaled by 10^(exponent - fraction digits) through up to three rounded
// factors 10^(|N| mod 32), 10^(32 ((|N| div 32) mod 16)), 10^(512 (|N| div 512));
// 0 for N <= -5120; negated for "-". False when the text is not a number,
// overflow of the extended range at any step included.
bool ExactDecimalFromText(std::string_view text, char separator, TSoftFloat& value);

// Rounds an extended value to a double; false when it overflows.
bool ExactStoreAsDouble(const TSoftFloat& extended, TSoftFloat& result);

// The 18 digits G1..G18 (leading zeros kept) and the decimal exponent E of
// the legacy fixed-point writing, before the decimal rounding: |x| is about
// 0.G1...G18 * 10^E. For 0 and -0 the digits are empty and E is 0.
struct TEighteenDigits {
  std::string digits;
  int exponent = 0;
};
TEighteenDigits ExactEighteenDigits(double x);

// The legacy fixed-point text of x with d decimals (0 to 18).
std::string ExactFormatFixed(double x, int d, char separator);

// The same from the digits of ExactEighteenDigits and the sign bit of x, so
// that one set of digits serves every d.
std::string ExactFixedText(const TEighteenDigits& digits, bool negative, int d, char separator);

}  // namespace tarvik::oracle
