#include "convert/FormatFixed.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "convert/DecimalFromText.h"
#include "convert/TextOps.h"
#include "platform/Extended.h"
#include "platform/PowersOfTen.h"

namespace tarvik {

namespace {

constexpr int kDigits = 18;

// 10^0 to 10^18.
inline std::uint64_t Pow10(int k) { return static_cast<std::uint64_t>(kPow10Integer[k]); }
constexpr std::uint64_t kTenTo18 = kPow10Integer[kDigits];
constexpr Extended kTwoTo63 = MakeExtended(1, 63);

// floor(a / b) for b > 0.
inline int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// e with 2^e <= |x| < 2^(e+1), for a finite x that is not zero.
inline int BinaryExponent(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased != 0) return biased - 1023;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);  // a denormal
  return -1074 + 63 - __builtin_clzll(fraction);
}

// s rounded to an integer (to nearest, ties to even), as rint does, for
// 0 <= s < 2^63: the integer store of Extended.h. From 2^63 on the store
// would raise the invalid exception (masked, but slow).
inline std::uint64_t RoundToInteger(Extended s) { return static_cast<std::uint64_t>(RoundToInt64(s)); }

// The 18 digits of step 3 as one integer below 10^18, G1 its most
// significant digit, and their decimal exponent: |x| is about
// 0.G1...G18 * 10^exponent.
struct TEighteenDigits {
  std::uint64_t value;
  int exponent;
};

// x is finite and not zero.
inline TEighteenDigits EighteenDigits(double x) {
  const int e = BinaryExponent(x);
  const int decimalExponent = FloorDiv(e * 19728, 65536) + 1;

  Extended s = Abs(static_cast<Extended>(x));
  const int p = kDigits - decimalExponent;
  const int m = p < 0 ? -p : p;  // below 512 for any double
  if (p > 0) {
    s = s * Pow10Small(m % 32);
    if (m / 32 != 0) s = s * kPow10Mid[m / 32];
  } else if (p < 0) {
    s = s / Pow10Small(m % 32);
    if (m / 32 != 0) s = s / kPow10Mid[m / 32];
  }
  // 2^e lies below 1.02 times 10^E, so s stays below about 2.04 * 10^18 for
  // every double and the check never fails; it keeps the integer store in
  // its domain should the estimate of E ever change.
  if (s < kTwoTo63) {
    const std::uint64_t v = RoundToInteger(s);
    if (v < kTenTo18) return {v, decimalExponent};
    s = static_cast<Extended>(v);  // exact: below 2^63
  } else {
    s = RoundToIntegral(s);
  }
  return {RoundToInteger(s / Extended(10)), decimalExponent + 1};
}

// Writes v < 10^width as exactly width digits, leading zeros included.
inline void WriteDigits(std::uint64_t v, int width, char* out) {
  for (char* p = out + width; p != out; v /= 10) *--p = static_cast<char>('0' + v % 10);
}

// Writes v in decimal without leading zeros ("0" for 0); returns the end.
inline char* WriteInteger(std::uint64_t v, char* out) {
  int width = 1;
  while (width <= kDigits && v >= Pow10(width)) ++width;  // v <= 10^18 here
  WriteDigits(v, width, out);
  return out + width;
}

// Writes v < 1000 in decimal without leading zeros at out, as one 4-byte
// store of its three digit places shifted down by the leading zeros; returns
// the end. The store reaches up to 3 bytes past the end: the caller writes
// there next. No branch on the width, which varies from value to value.
inline char* WriteSmallInteger(std::uint32_t v, char* out) {
  const std::uint32_t width = 1 + (v >= 10) + (v >= 100);
  const std::uint32_t hundreds = v / 100;
  const std::uint32_t tens = v / 10 - 10 * hundreds;
  const std::uint32_t ones = v - 10 * (v / 10);
  std::uint32_t places = ('0' + hundreds) | ('0' + tens) << 8 | ('0' + ones) << 16;
  places >>= 8 * (3 - width);
  std::memcpy(out, &places, sizeof places);
  return out + width;
}

// The fixed form, for an exponent of at most 18: [-]integer[sep d decimals].
// The kept digits are counted in units of 10^-d: keeping the first k = E + d
// of the 18 digits is dividing by 10^(18 - k), and G(k+1) >= 5 is a
// remainder of at least half that divisor. A carry past G1 needs no care of
// its own: the units become 10^k, whose text is the one the carry gives.
inline char* WriteFixedForm(bool negative, TEighteenDigits g, int d, char separator, char* out) {
  const int k = g.exponent + d;
  std::uint64_t integer, fraction;
  int width;  // the decimals are fraction as width digits, then zeros
  bool zero;
  // Every value divided stays below 2^60: the digits below 10^18, the units
  // at most 10^18.
  if (k < kDigits) {
    std::uint64_t units = 0;  // k < 0: no digit stays
    if (k >= 0) {
      units = DividePow10(g.value, kDigits - k);
      units += g.value - units * Pow10(kDigits - k) >= Pow10(kDigits - k) / 2;
    }
    integer = DividePow10(units, d);
    fraction = units - integer * Pow10(d);
    width = d;
    zero = units == 0;
  } else {
    // All 18 digits stay; k >= 18 and d <= 18 make E >= 0. For E >= 1 the
    // scaling left G1 above 0, so the integer has exactly E digits.
    width = kDigits - g.exponent;
    integer = DividePow10(g.value, width);
    fraction = g.value - integer * Pow10(width);
    zero = g.value == 0;
  }
  // The sign is written either way and kept only when it is due: whether a
  // coordinate is negative is as good as random, a branch on it mostly wrong.
  *out = '-';
  out += negative && !zero;
  // With 2 decimals or more a small integer's 4-byte store stays within the
  // text: its separator and decimals follow.
  if (d >= 2 && integer < 1000)
    out = WriteSmallInteger(static_cast<std::uint32_t>(integer), out);
  else
    out = WriteInteger(integer, out);
  if (d > 0) {
    *out++ = separator;
    WriteDigits(fraction, width, out);
    std::memset(out + width, '0', static_cast<std::size_t>(d - width));
    out += d;
  }
  return out;
}

// The E form, for an exponent above 18 (so k > 18 and all digits stay):
// [-]G1[sep G2...]E<E-1>, trailing zeros dropped.
char* WriteExponentForm(bool negative, TEighteenDigits g, char separator, char* out) {
  char digits[kDigits];
  WriteDigits(g.value, kDigits, digits);
  int count = kDigits;
  while (count > 0 && digits[count - 1] == '0') --count;
  if (negative) *out++ = '-';
  *out++ = digits[0];
  if (count > 1) {
    *out++ = separator;
    std::memcpy(out, digits + 1, static_cast<std::size_t>(count - 1));
    out += count - 1;
  }
  *out++ = 'E';
  return WriteInteger(static_cast<std::uint64_t>(g.exponent - 1), out);
}

}  // namespace

char* WriteFixed(double x, int d, char separator, char* out) {
  if (d < 0 || d > kMaxDecimals) throw std::out_of_range("FormatFixed: decimals outside 0 to 18");
  TEighteenDigits g{0, 0};  // zero: no digits, E = 0
  if (x != 0.0) g = EighteenDigits(x);
  const bool negative = std::signbit(x);
  if (g.exponent > kDigits) return WriteExponentForm(negative, g, separator, out);
  return WriteFixedForm(negative, g, d, separator, out);
}

char* WriteFixedOfShortDecimal(const TShortDecimal& parts, int d, char separator, char* out) {
  const std::string_view integer = parts.integer;
  const std::string_view fraction = parts.fraction;
  if (d < 0 || d > 9 || integer.size() > 3 || fraction.size() > static_cast<std::size_t>(d) ||
      (integer.size() > 1 && integer[0] == '0'))
    return nullptr;
  bool zero = integer.empty() || integer == "0";
  for (std::size_t i = 0; zero && i < fraction.size(); ++i) zero = fraction[i] == '0';
  *out = '-';
  out += parts.negative && !zero;
  if (integer.empty()) {
    *out++ = '0';
  } else {
    out = PutText(out, integer);
  }
  if (d > 0) {
    *out++ = separator;
    PutText(out, std::string_view("000000000", static_cast<std::size_t>(d)));  // d <= 9: the places F leaves
    PutText(out, fraction);
    out += d;
  }
  return out;
}

}  // namespace tarvik
