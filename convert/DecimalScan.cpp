#include "convert/DecimalScan.h"

namespace tarvik {

namespace {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline std::size_t SkipSpaces(std::string_view s, std::size_t pos) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
  return pos;
}

inline std::size_t SkipDigits(std::string_view s, std::size_t pos) {
  while (pos < s.size() && IsDigit(s[pos])) ++pos;
  return pos;
}

}  // namespace

bool ScanDecimal(std::string_view text, char separator, TDecimalScan& scan) {
  scan = TDecimalScan{};
  std::size_t pos = SkipSpaces(text, 0);
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    scan.negative = text[pos] == '-';
    ++pos;
  }

  std::size_t start = pos;
  pos = SkipDigits(text, pos);
  scan.integerDigits = text.substr(start, pos - start);
  bool tookSeparator = false;
  if (pos < text.size() && text[pos] == separator) {
    tookSeparator = true;
    start = ++pos;
    pos = SkipDigits(text, pos);
    scan.fractionDigits = text.substr(start, pos - start);
  }
  if (scan.integerDigits.empty() && scan.fractionDigits.empty() && !tookSeparator) return false;

  if (pos < text.size() && (text[pos] == 'E' || text[pos] == 'e')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      negativeExponent = text[pos] == '-';
      ++pos;
    }
    int x = 0;
    while (pos < text.size() && IsDigit(text[pos]) && x < 500) {
      x = x * 10 + (text[pos] - '0');
      ++pos;
    }
    scan.exponent = negativeExponent ? -x : x;
  }

  pos = SkipSpaces(text, pos);
  return pos == text.size();
}

}  // namespace tarvik
