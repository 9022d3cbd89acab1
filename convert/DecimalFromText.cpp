#include "convert/DecimalFromText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "convert/DecimalScan.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "platform/PowersOfTen.h"

namespace tarvik {

namespace {

// m * 10^n (n > 0) or m / 10^-n (n < 0), as three rounded steps.
inline Extended Scale(Extended m, std::int64_t n) {
  if (n == 0) return m;
  if (n <= -5120) return Extended(0);
  const std::int64_t a = n < 0 ? -n : n;
  const int small = static_cast<int>(a % 32);
  const int mid = static_cast<int>((a / 32) % 16);
  const int large = static_cast<int>(a / 512);  // at most 9: |n| < 5120
  if (n > 0) {
    m = m * Pow10Small(small);
    if (mid != 0) m = m * kPow10Mid[mid];
    if (large != 0) m = m * kPow10Large[large];
  } else {
    m = m / Pow10Small(small);
    if (mid != 0) m = m / kPow10Mid[mid];
    if (large != 0) m = m / kPow10Large[large];
  }
  return m;
}

// M of a scan in the extended type, exactly (a wide M is one already).
inline Extended DigitsValue(const TDecimalScan& scan) {
  if (scan.wide) return scan.wideDigits;
  if (scan.digits <= static_cast<std::uint64_t>(INT64_MAX))  // one integer load
    return static_cast<Extended>(static_cast<std::int64_t>(scan.digits));
  return static_cast<Extended>(scan.digits);
}

// The value of a scanned text; false when it overflows the extended range.
inline bool TryValue(const TDecimalScan& scan, Extended& value) {
  Extended m = DigitsValue(scan);
  if (IsInfinite(m)) return false;
  m = Scale(m, static_cast<std::int64_t>(scan.exponent) - scan.fractionCount);
  if (IsInfinite(m)) return false;
  value = scan.negative ? -m : m;
  return true;
}

// The common coordinate text, [-]digits[separator digits] with at most 18
// digits in all and nothing else, read in one pass: M is then exact in 64
// bits and in the extended type, and the scaling a single division by
// 10^(fraction digits), so the steps are those of the general reading, in its
// order, on the same values. False (value untouched) for any other text.
// With WriteFixedOfShortDecimal, side by side against the general reading and
// writing (bench/speed_paths.sh short-decimals: a 1,000,000-line list, medians
// of 4 sessions of 10 runs): tarvik-convert -j 1 231 ms against 289 ms
// (1.25x), the window's Convert 424 ms against 475 ms (1.12x).
inline bool TryShortDecimal(std::string_view text, char separator, Extended& value, TShortDecimal& parts) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  const char* const digitsStart = p;
  std::uint64_t m = 0;
  for (; p < end && static_cast<unsigned>(*p - '0') <= 9; ++p) m = m * 10 + static_cast<unsigned>(*p - '0');
  std::ptrdiff_t digits = p - digitsStart;
  std::ptrdiff_t fractionCount = 0;
  if (p < end && *p == separator) {
    const char* const fractionStart = ++p;
    for (; p < end && static_cast<unsigned>(*p - '0') <= 9; ++p) m = m * 10 + static_cast<unsigned>(*p - '0');
    fractionCount = p - fractionStart;
    digits += fractionCount;
  }
  if (p != end || digits == 0 || digits > 18) return false;
  const std::size_t integerLength = static_cast<std::size_t>(digits - fractionCount);
  parts = {negative, std::string_view(digitsStart, integerLength),
           std::string_view(end - fractionCount, static_cast<std::size_t>(fractionCount))};
  Extended x = static_cast<Extended>(static_cast<std::int64_t>(m));
  if (fractionCount != 0) x = x / Pow10Small(static_cast<int>(fractionCount));
  value = negative ? -x : x;
  return true;
}

}  // namespace

bool TryDecimalFromText(std::string_view text, char separator, Extended& value) {
  TShortDecimal parts;
  if (TryShortDecimal(text, separator, value, parts)) return true;
  TDecimalScan scan;
  return ScanDecimal(text, separator, scan) && TryValue(scan, value);
}

bool TryDecimalFromText(std::string_view text, Extended& value) {
  return TryDecimalFromText(text, DecimalSeparator(), value);
}

TDoubleReading TryDoubleFromText(std::string_view text, char separator, double& value) {
  TShortDecimal parts;
  bool isShort;
  return TryDoubleFromText(text, separator, value, parts, isShort);
}

TDoubleReading TryDoubleFromText(std::string_view text, char separator, double& value, TShortDecimal& parts,
                                 bool& isShort) {
  Extended x;
  isShort = TryShortDecimal(text, separator, x, parts);
  if (isShort) return TryStoreAsDouble(x, value) ? TDoubleReading::Stored : TDoubleReading::Overflow;
  TDecimalScan scan;
  if (!ScanDecimal(text, separator, scan) || !TryValue(scan, x)) return TDoubleReading::NotANumber;
  return TryStoreAsDouble(x, value) ? TDoubleReading::Stored : TDoubleReading::Overflow;
}

Extended DecimalFromText(std::string_view text) {
  Extended value;
  if (!TryDecimalFromText(text, value)) throw EConvertError::NotAFloat(text);
  return value;
}

double StoreAsDouble(Extended value) {
  double d;
  if (!TryStoreAsDouble(value, d)) throw EOverflow();
  return d;
}

}  // namespace tarvik
