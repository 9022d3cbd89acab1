#include "tests/oracle/ExactNumbers.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace tarvik::oracle {

namespace {

const TFloatFormat& X = kExtendedFormat;

TSoftFloat RoundedPowerOfTen(int n) { return RoundExact(false, BigInt::PowerOfTen(n), 0, false, X); }

// The powers the legacy steps use: 10^0..10^31, 10^(32k) for k < 16 and
// 10^(512k) for k < 10, rounded once at first use.
struct TPowerTable {
  std::array<TSoftFloat, 32> small;
  std::array<TSoftFloat, 16> mid;
  std::array<TSoftFloat, 10> large;
  TPowerTable() {
    for (int i = 0; i < 32; ++i) small[i] = RoundedPowerOfTen(i);
    for (int i = 0; i < 16; ++i) mid[i] = RoundedPowerOfTen(32 * i);
    for (int i = 0; i < 10; ++i) large[i] = RoundedPowerOfTen(512 * i);
  }
};

const TPowerTable& Powers() {
  static const TPowerTable table;
  return table;
}

bool IsDigit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

TSoftFloat ExtendedPowerOfTen(int n) {
  if (n >= 0 && n < 32) return Powers().small[n];
  if (n % 32 == 0 && n / 32 < 16) return Powers().mid[n / 32];
  if (n % 512 == 0 && n / 512 < 10) return Powers().large[n / 512];
  return RoundedPowerOfTen(n);
}

bool ExactDecimalFromText(std::string_view text, char separator, TSoftFloat& value) {
  std::size_t i = 0;
  auto at = [&](std::size_t k) -> int { return k < text.size() ? static_cast<unsigned char>(text[k]) : -1; };
  const int sep = static_cast<unsigned char>(separator);

  while (at(i) == ' ') ++i;
  bool negative = false;
  if (at(i) == '+' || at(i) == '-') negative = at(i++) == '-';

  // M := M * 10 + d, both operations rounded; once M has overflowed the text
  // is refused, but the syntax is still read to its end.
  const TSoftFloat ten = FromInteger(10, X);
  TSoftFloat m;
  bool overflowed = false;
  auto accumulate = [&](int digit) {
    if (overflowed) return;
    m = Multiply(m, ten, X);
    if (!m.infinite) m = Add(m, FromInteger(static_cast<std::uint64_t>(digit), X), X);
    overflowed = m.infinite;
  };

  bool tookAny = false;
  for (; IsDigit(at(i)); ++i, tookAny = true) accumulate(at(i) - '0');
  std::int64_t fractionDigits = 0;
  if (at(i) == sep) {
    tookAny = true;
    for (++i; IsDigit(at(i)); ++i, ++fractionDigits) accumulate(at(i) - '0');
  }
  if (!tookAny) return false;

  std::int64_t exponent = 0;
  if (at(i) == 'E' || at(i) == 'e') {
    ++i;
    bool negativeExponent = false;
    if (at(i) == '+' || at(i) == '-') negativeExponent = at(i++) == '-';
    for (; IsDigit(at(i)) && exponent < 500; ++i) exponent = exponent * 10 + (at(i) - '0');
    if (negativeExponent) exponent = -exponent;
  }
  while (at(i) == ' ') ++i;
  if (i != text.size() || overflowed) return false;

  const std::int64_t n = exponent - fractionDigits;
  if (n <= -5120) {
    m = TSoftFloat();
  } else if (n != 0) {
    const std::int64_t a = n < 0 ? -n : n;
    auto scale = [&](const TSoftFloat& factor) {
      m = n > 0 ? Multiply(m, factor, X) : Divide(m, factor, X);
      return !m.infinite;
    };
    if (!scale(Powers().small[a % 32])) return false;
    if ((a / 32) % 16 != 0 && !scale(Powers().mid[(a / 32) % 16])) return false;
    if (a / 512 != 0 && !scale(Powers().large[a / 512])) return false;
  }
  m.negative = negative;
  value = m;
  return true;
}

bool ExactStoreAsDouble(const TSoftFloat& extended, TSoftFloat& result) {
  if (extended.infinite) return false;
  const TSoftFloat d =
      RoundExact(extended.negative, BigInt(extended.significand), extended.exponent, false, kDoubleFormat);
  if (d.infinite) return false;
  result = d;
  return true;
}

TEighteenDigits ExactEighteenDigits(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  TSoftFloat v = FromDoubleBits(bits);
  if (v.infinite) throw std::invalid_argument("ExactEighteenDigits of an infinity");
  TEighteenDigits r;
  if (v.IsZero()) return r;
  v.negative = false;

  // E := floor(e * 19728 / 2^16) + 1; the quotient is exact in a double.
  const int e = v.BinaryExponent();
  int E = static_cast<int>(std::floor(e * 19728.0 / 65536.0)) + 1;

  // s := |x| * 10^(18 - E): the double widened exactly, then at most two
  // rounded factors, 10^(m mod 32) and 10^(32 floor(m / 32)).
  TSoftFloat s = RoundExact(false, BigInt(v.significand), v.exponent, false, X);
  const int p = 18 - E;
  const int m = p < 0 ? -p : p;
  if (m >= 512) throw std::logic_error("ExactEighteenDigits: scale beyond the table");
  if (p != 0) {
    auto scale = [&](int power) {
      const TSoftFloat f = ExtendedPowerOfTen(power);
      s = p > 0 ? Multiply(s, f, X) : Divide(s, f, X);
    };
    scale(m % 32);
    if (m / 32 != 0) scale(32 * (m / 32));
  }

  s = RoundToInteger(s, X);
  if (CompareMagnitude(s, RoundedPowerOfTen(18)) >= 0) {
    s = Divide(s, FromInteger(10, X), X);
    ++E;
  }
  s = RoundToInteger(s, X);

  const BigInt g = IntegerMagnitude(s);
  if (Compare(g, BigInt::PowerOfTen(18)) >= 0) throw std::logic_error("ExactEighteenDigits: more than 18 digits");
  const std::string text = g.ToDecimal();
  r.digits = std::string(18 - text.size(), '0') + text;
  r.exponent = E;
  return r;
}

std::string ExactFormatFixed(double x, int d, char separator) {
  return ExactFixedText(ExactEighteenDigits(x), std::signbit(x), d, separator);
}

std::string ExactFixedText(const TEighteenDigits& g, bool negative, int d, char separator) {
  if (d < 0 || d > 18) throw std::invalid_argument("ExactFixedText: d outside 0..18");
  std::string digits = g.digits;
  int E = g.exponent;

  // Decimal rounding: keep k = E + d digits, plus one unit in the last kept
  // place when G(k+1) >= 5. The kept digits are taken as an integer D < 10^k;
  // D + 1 = 10^k is the carry past G1, which leaves the single digit 1.
  if (!digits.empty()) {
    const int k = E + d;
    if (k < 0) {
      digits.clear();
      E = 0;
    } else if (k < 18) {
      BigInt kept;
      for (int i = 0; i < k; ++i) kept.MultiplySmall(10).AddSmall(static_cast<unsigned>(digits[i] - '0'));
      bool carriedPastG1 = false;
      if (digits[k] >= '5') {
        kept.AddSmall(1);
        carriedPastG1 = kept == BigInt::PowerOfTen(k);
      }
      if (carriedPastG1) {
        digits = "1";
        ++E;
      } else {
        const std::string t = kept.IsZero() ? "" : kept.ToDecimal();
        digits = std::string(static_cast<std::size_t>(k) - t.size(), '0') + t;
      }
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
  }

  std::string out;
  if (E > 18) {
    if (digits.empty()) throw std::logic_error("ExactFixedText: no digit for the E form");
    if (negative) out += '-';
    out += digits[0];
    if (digits.size() > 1) {
      out += separator;
      out.append(digits, 1, std::string::npos);
    }
    return out + "E" + std::to_string(E - 1);
  }

  // 0.digits * 10^E written with d decimals: W = digits * 10^(E + d - length)
  // is the value in units of 10^-d, an integer since at most E + d digits stay.
  if (negative && !digits.empty()) out += '-';
  BigInt w;
  for (char c : digits) w.MultiplySmall(10).AddSmall(static_cast<unsigned>(c - '0'));
  const int scale = E + d - static_cast<int>(digits.size());
  if (!digits.empty()) {
    if (scale < 0) throw std::logic_error("ExactFixedText: more digits than places");
    w = w * BigInt::PowerOfTen(scale);
  }
  std::string units = w.ToDecimal();
  if (units.size() < static_cast<std::size_t>(d) + 1)
    units.insert(0, static_cast<std::size_t>(d) + 1 - units.size(), '0');
  out.append(units, 0, units.size() - static_cast<std::size_t>(d));
  if (d > 0) {
    out += separator;
    out.append(units, units.size() - static_cast<std::size_t>(d), std::string::npos);
  }
  return out;
}

}  // namespace tarvik::oracle
