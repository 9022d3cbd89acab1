#include "convert/DecimalScan.h"

namespace tarvik {

namespace {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline unsigned DigitValue(char c) {  // above 9 for a character that is no digit
  return static_cast<unsigned char>(c) - static_cast<unsigned>('0');
}

// M := M * 10 + d for the digits from p on; returns the first non-digit.
const char* AddDigits(const char* p, const char* end, TDecimalScan& scan) {
  constexpr std::uint64_t kExactLimit = (UINT64_MAX - 9) / 10;  // M * 10 + 9 < 2^64
  if (!scan.wide) {
    for (; p < end; ++p) {
      const unsigned d = DigitValue(*p);
      if (d > 9) return p;
      if (scan.digits > kExactLimit) {
        scan.wide = true;
        scan.wideDigits = static_cast<Extended>(scan.digits);
        break;
      }
      scan.digits = scan.digits * 10 + d;
    }
    if (!scan.wide) return p;
  }
  Extended m = scan.wideDigits;
  for (; p < end; ++p) {
    const unsigned d = DigitValue(*p);
    if (d > 9) break;
    m = m * Extended(10);
    m = m + static_cast<Extended>(d);
  }
  scan.wideDigits = m;
  return p;
}

}  // namespace

bool ScanDecimal(std::string_view text, char separator, TDecimalScan& scan) {
  scan = TDecimalScan{};
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && *p == ' ') ++p;
  if (p < end && (*p == '+' || *p == '-')) {
    scan.negative = *p == '-';
    ++p;
  }

  const char* start = p;
  p = AddDigits(p, end, scan);
  bool tookAny = p != start;
  if (p < end && *p == separator) {
    tookAny = true;
    start = ++p;
    p = AddDigits(p, end, scan);
    scan.fractionCount = p - start;
  }
  if (!tookAny) return false;

  if (p < end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool negativeExponent = false;
    if (p < end && (*p == '+' || *p == '-')) {
      negativeExponent = *p == '-';
      ++p;
    }
    int x = 0;
    while (p < end && IsDigit(*p) && x < 500) {
      x = x * 10 + (*p - '0');
      ++p;
    }
    scan.exponent = negativeExponent ? -x : x;
  }

  while (p < end && *p == ' ') ++p;
  return p == end;
}

}  // namespace tarvik
