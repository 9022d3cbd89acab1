#include "convert/IntegerText.h"

#include "platform/Exceptions.h"

namespace tarvik {

namespace {

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads hex digits to the end of digits; false when there are none, another
// character follows, or the value exceeds FFFFFFFF.
bool ReadHex(std::string_view digits, std::int32_t& value) {
  if (digits.empty()) return false;
  std::uint64_t v = 0;
  for (char c : digits) {
    int d = HexDigitValue(c);
    if (d < 0) return false;
    v = v * 16 + static_cast<unsigned>(d);
    if (v > 0xFFFFFFFFu) return false;
  }
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return true;
}

bool ReadDecimal(std::string_view digits, bool negative, std::int32_t& value) {
  if (digits.empty()) return false;
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
    if (v > limit) return false;
  }
  value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v));
  return true;
}

}  // namespace

bool TryIntegerFromText(std::string_view text, std::int32_t& value) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  std::string_view s = text.substr(pos);
  if (s.empty()) return false;
  if (s[0] == '$' || s[0] == 'x' || s[0] == 'X') return ReadHex(s.substr(1), value);
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return ReadHex(s.substr(2), value);
  if (s[0] == '+' || s[0] == '-') return ReadDecimal(s.substr(1), s[0] == '-', value);
  return ReadDecimal(s, false, value);
}

std::int32_t IntegerFromText(std::string_view text) {
  std::int32_t value;
  if (!TryIntegerFromText(text, value)) throw EConvertError::NotAnInteger(text);
  return value;
}

std::string IntegerToText(std::int32_t value) { return std::to_string(value); }

}  // namespace tarvik
