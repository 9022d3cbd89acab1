#include "convert/FormatFixed.h"

#include <cmath>
#include <cstdint>

#include "platform/DecimalSeparator.h"
#include "platform/Extended.h"
#include "platform/PowersOfTen.h"

namespace tarvik {

namespace {

constexpr int kDigits = 18;
constexpr Extended kTenTo18 = 1e18L;  // exact

// floor(a / b) for b > 0.
inline int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The 18 decimal digits of |x| and their decimal exponent E, so that |x| is
// about 0.G1...G18 * 10^E. x is not zero.
inline int EighteenDigits(double x, char digits[kDigits]) {
  int binaryExponent;
  std::frexp(x, &binaryExponent);  // |x| = f * 2^binaryExponent, 0.5 <= f < 1
  const int e = binaryExponent - 1;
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

  std::uint64_t v = static_cast<std::uint64_t>(s);
  for (int i = kDigits - 1; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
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

  if (decimalExponent > kDigits) {
    if (negative) out += '-';
    out += digits[0];
    if (count > 1) {
      out += separator;
      out.append(digits + 1, static_cast<std::size_t>(count - 1));
    }
    out += 'E';
    out += std::to_string(decimalExponent - 1);
    return;
  }

  if (negative && count > 0) out += '-';
  int next = 0;  // the next digit of the digit string to write
  if (decimalExponent <= 0) {
    out += '0';
  } else {
    for (int i = 0; i < decimalExponent; ++i) out += next < count ? digits[next++] : '0';
  }
  if (d > 0) {
    out += separator;
    int written = 0;
    if (decimalExponent < 0) {
      const int zeros = d < -decimalExponent ? d : -decimalExponent;
      out.append(static_cast<std::size_t>(zeros), '0');
      written = zeros;
    }
    for (; written < d; ++written) out += next < count ? digits[next++] : '0';
  }
}

std::string FormatFixed(double x, int d) {
  std::string out;
  AppendFixed(x, d, DecimalSeparator(), out);
  return out;
}

}  // namespace tarvik
