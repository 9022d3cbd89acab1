#pragma once
// Fixed-point writing of a double with d decimals (0 to kMaxDecimals), in the
// legacy two-rounding way. It does NOT round the exact binary value once; it
//   1. estimates the decimal exponent E := floor(e * 19728 / 2^16) + 1 from
//      the binary exponent e of |x| (2^e <= |x| < 2^(e+1));
//   2. scales s := |x| * 10^(18 - E) in extended arithmetic, the power applied
//      as 10^(m mod 32) then 10^(32 * floor(m / 32)), m = |18 - E|, each factor
//      a rounded 64-bit-significand power and each step rounded;
//   3. rounds s to an integer (ties to even); when s >= 10^18, s := s / 10
//      (rounded) and E := E + 1; rounds again: the 18 digits G1..G18 of s;
//   4. keeps k = E + d digits, adding one unit when G(k+1) >= 5 (the digits
//      after G(k+1) play no part), then drops trailing zeros;
//   5. writes [-]integer[sep d decimals] (the fixed form), or, when E > 18,
//      [-]D[sep more]E<E-1> (the E form).
// Negative values that end up as zero, and -0, get no sign.
//
// x must be finite: the conversion passes stored coordinates only, which
// StoreAsDouble never leaves infinite, and no reading gives a NaN. For an
// infinity or a NaN the steps above have no binary exponent to start from.
//
// So 10.5490195 (the double just below ...0195) gives "10.549020" with d = 6,
// and 12.475555 gives "12.47556" with d = 5, where one exact rounding would
// give "10.549019" and "12.47555". 1.5e20 gives "1.5E20". A d outside 0 to
// kMaxDecimals raises std::out_of_range; nothing else fails.

#include <string>
#include <string_view>

namespace tarvik {

// The most decimals a text can have: the 18 digits of step 3.
inline constexpr int kMaxDecimals = 18;

// The longest text: a sign, 18 integer digits, the separator, 18 decimals.
inline constexpr int kMaxFixedLength = 1 + 18 + 1 + kMaxDecimals;

// Writes the text of x with d decimals at out, using separator; returns the
// end of the text, at most kMaxFixedLength characters on.
char* WriteFixed(double x, int d, char separator, char* out);

// WriteFixed of the value that a coordinate text of the common form reads as,
// written straight from the text's digits as its reading gave them (parts, of
// TryDoubleFromText's short form), where they are sure to be what the
// two roundings give: text is [-]I[separator F] with I at most 3 digits (none,
// "0", or no leading zero), F at most d digits, a digit in all, and d at most
// 9. Returns nullptr, writing nothing, for any other text or d.
//
// Why the digits stand: the text's value v has at most k = E + d <= 12 digits
// down to the place 10^-d, the place where step 4 rounds. The double read
// from it is v(1 + r), |r| <= 2^-53 + 2^-64 (an exact quotient rounded to
// extended, then to double); step 2 scales it by one exact power (10^m, m <=
// 27) with one more extended rounding, and step 3 rounds to units (and at
// most once more after a division by 10). The 18 digits, below 2.04 * 10^18,
// are then v's digits followed by zeros, give or take less than 500 units
// (2.04 * 10^18 * 2^-52 < 453, plus the unit roundings). With 18 - k >= 6
// places after v's digits, an error up to 500 above leaves place k + 1 a 0
// and one below leaves it a 9, which step 4 rounds back up: the k digits kept
// are v's either way. Zero and -0 get no sign, as there.
struct TShortDecimal;
char* WriteFixedOfShortDecimal(const TShortDecimal& parts, int d, char separator, char* out);

}  // namespace tarvik
