#include "convert/FormatFixed.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/DecimalSeparator.h"
#include "platform/Extended.h"
#include "platform/PowersOfTen.h"

namespace tarvik {

namespace {

constexpr int kDigits = 18;
constexpr Extended kTenTo18 = 1e18L;  // exact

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

// "00" to "99".
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

// Writes v < 10^9 as exactly 9 digits, leading zeros included, two at a time.
inline void WriteNineDigits(std::uint32_t v, char* out) {
  for (int i = 7; i >= 1; i -= 2) {
    std::memcpy(out + i, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  out[0] = static_cast<char>('0' + v);
}

// Writes v < 10^18 as exactly 18 digits: two 9-digit halves, which the
// processor can work on side by side.
inline void WriteEighteenDigits(std::uint64_t v, char digits[kDigits]) {
  constexpr std::uint64_t kBillion = 1000000000;
  WriteNineDigits(static_cast<std::uint32_t>(v / kBillion), digits);
  WriteNineDigits(static_cast<std::uint32_t>(v % kBillion), digits + 9);
}

// The 18 decimal digits of |x| and their decimal exponent E, so that |x| is
// about 0.G1...G18 * 10^E. x is not zero.
inline int EighteenDigits(double x, char digits[kDigits]) {
  const int e = BinaryExponent(x);
  int decimalExponent = FloorDiv(e * 19728, 65536) + 1;

  Extended s = std::fabs(static_cast<Extended>(x));
  const int p = kDigits - decimalExponent;
  const int m = p < 0 ? -p : p;  // below 512 for any double
  if (p > 0) {
    s = s * kPow10Small[m % 32];
    if (m / 32 != 0) s = s * kPow10Mid[m / 32];
  } else if (p < 0) {
    s = s / kPow10Small[m % 32];
    if (m / 32 != 0) s = s / kPow10Mid[m / 32];
  }
  s = std::rint(s);
  if (s >= kTenTo18) {
    s = s / 10.0L;
    ++decimalExponent;
  }
  s = std::rint(s);

  WriteEighteenDigits(IntegralExtendedToUnsigned(s), digits);
  return decimalExponent;
}

// Keeps the first k of the 18 digits with one round-half-up on G(k+1); drops
// trailing zeros. Returns the number of digits kept; may change E.
inline int RoundDigits(char digits[kDigits], int d, int& decimalExponent) {
  const int k = decimalExponent + d;
  int count;
  if (k < 0) {
    decimalExponent = 0;
    return 0;
  }
  if (k >= kDigits) {
    count = kDigits;
  } else {
    count = k;
    if (digits[k] >= '5') {
      int i = k - 1;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {  // the carry ran past G1
        digits[0] = '1';
        count = 1;
        ++decimalExponent;
      }
    }
  }
  while (count > 0 && digits[count - 1] == '0') --count;
  return count;
}

}  // namespace

void AppendFixed(double x, int d, char separator, std::string& out) {
  char digits[kDigits];
  int count = 0;
  int decimalExponent = 0;
  if (x != 0.0) {
    decimalExponent = EighteenDigits(x, digits);
    count = RoundDigits(digits, d, decimalExponent);
  }
  const bool negative = std::signbit(x);

  // At most a sign, 18 integer digits, the separator and d decimals; d above
  // 18, which this system never asks for, gets a buffer of its own.
  char local[2 * kDigits + 2];
  std::string wide;
  char* text = local;
  if (d > kDigits) {
    wide.resize(static_cast<std::size_t>(d) + kDigits + 2);
    text = wide.data();
  }
  char* p = text;
  if (decimalExponent > kDigits) {
    if (negative) *p++ = '-';
    *p++ = digits[0];
    if (count > 1) {
      *p++ = separator;
      for (int i = 1; i < count; ++i) *p++ = digits[i];
    }
    *p++ = 'E';
    out.append(text, static_cast<std::size_t>(p - text));
    out += std::to_string(decimalExponent - 1);
    return;
  }

  if (negative && count > 0) *p++ = '-';
  int next = 0;  // the next digit of the digit string to write
  if (decimalExponent <= 0) {
    *p++ = '0';
  } else {
    for (int i = 0; i < decimalExponent; ++i) *p++ = next < count ? digits[next++] : '0';
  }
  if (d > 0) {
    *p++ = separator;
    int written = 0;
    if (decimalExponent < 0) {
      const int zeros = d < -decimalExponent ? d : -decimalExponent;
      for (; written < zeros; ++written) *p++ = '0';
    }
    for (; written < d; ++written) *p++ = next < count ? digits[next++] : '0';
  }
  out.append(text, static_cast<std::size_t>(p - text));
}

std::string FormatFixed(double x, int d) {
  std::string out;
  AppendFixed(x, d, DecimalSeparator(), out);
  return out;
}

}  // namespace tarvik
