#include "convert/DecimalFromText.h"

#include <cmath>
#include <cstdint>

#include "convert/DecimalScan.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/PowersOfTen.h"

namespace tarvik {

namespace {

// M := M * 10 + d over the digits, each operation rounded.
inline Extended Accumulate(Extended m, std::string_view digits) {
  for (char c : digits) {
    m = m * 10.0L;
    m = m + static_cast<Extended>(c - '0');
  }
  return m;
}

// The same over the integer digits and then the fraction digits. While M * 10
// + d stays below 2^64 every step is exact in the extended type, whose
// significand holds such integers whole, so those steps run in integers and M
// goes over to the extended type, exactly, only when it has grown past that.
inline Extended AccumulateDigits(std::string_view integerDigits, std::string_view fractionDigits) {
  constexpr std::uint64_t kExactLimit = (UINT64_MAX - 9) / 10;  // M * 10 + 9 < 2^64
  std::uint64_t m = 0;
  std::string_view parts[2] = {integerDigits, fractionDigits};
  for (int part = 0; part < 2; ++part) {
    const std::string_view digits = parts[part];
    for (std::size_t i = 0; i < digits.size(); ++i) {
      if (m > kExactLimit) {
        const Extended rest = Accumulate(static_cast<Extended>(m), digits.substr(i));
        return part == 0 ? Accumulate(rest, fractionDigits) : rest;
      }
      m = m * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    }
  }
  return static_cast<Extended>(m);
}

// m * 10^n (n > 0) or m / 10^-n (n < 0), as three rounded steps.
inline Extended Scale(Extended m, std::int64_t n) {
  if (n == 0) return m;
  if (n <= -5120) return 0.0L;
  const std::int64_t a = n < 0 ? -n : n;
  const int small = static_cast<int>(a % 32);
  const int mid = static_cast<int>((a / 32) % 16);
  const int large = static_cast<int>(a / 512);  // at most 9: |n| < 5120
  if (n > 0) {
    m = m * kPow10Small[small];
    if (mid != 0) m = m * kPow10Mid[mid];
    if (large != 0) m = m * kPow10Large[large];
  } else {
    m = m / kPow10Small[small];
    if (mid != 0) m = m / kPow10Mid[mid];
    if (large != 0) m = m / kPow10Large[large];
  }
  return m;
}

}  // namespace

bool TryDecimalFromText(std::string_view text, char separator, Extended& value) {
  TDecimalScan scan;
  if (!ScanDecimal(text, separator, scan)) return false;
  Extended m = AccumulateDigits(scan.integerDigits, scan.fractionDigits);
  if (std::isinf(m)) return false;
  const std::int64_t n =
      static_cast<std::int64_t>(scan.exponent) - static_cast<std::int64_t>(scan.fractionDigits.size());
  m = Scale(m, n);
  if (std::isinf(m)) return false;
  value = scan.negative ? -m : m;
  return true;
}

bool TryDecimalFromText(std::string_view text, Extended& value) {
  return TryDecimalFromText(text, DecimalSeparator(), value);
}

Extended DecimalFromText(std::string_view text) {
  Extended value;
  if (!TryDecimalFromText(text, value)) throw EConvertError::NotAFloat(text);
  return value;
}

bool TryStoreAsDouble(Extended value, double& result) {
  const double d = static_cast<double>(value);
  if (std::isinf(d)) return false;
  result = d;
  return true;
}

double StoreAsDouble(Extended value) {
  double d;
  if (!TryStoreAsDouble(value, d)) throw EOverflow();
  return d;
}

}  // namespace tarvik
