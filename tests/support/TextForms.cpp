#include "tests/support/TextForms.h"

#include <string>

namespace tarvik::testing_support {

namespace {

bool AllDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

bool IsFixedForm(std::string_view s, int d, char separator) {
  if (!s.empty() && s[0] == '-') s.remove_prefix(1);
  const std::size_t sep = s.find(separator);
  const std::string_view integer = s.substr(0, sep);
  if (integer.empty() || !AllDigits(integer) || (integer.size() > 1 && integer[0] == '0')) return false;
  if (d == 0) return sep == std::string_view::npos;
  if (sep == std::string_view::npos) return false;
  const std::string_view fraction = s.substr(sep + 1);
  return fraction.size() == static_cast<std::size_t>(d) && AllDigits(fraction);
}

bool IsExponentForm(std::string_view s, char separator) {
  if (!s.empty() && s[0] == '-') s.remove_prefix(1);
  const std::size_t e = s.find('E');
  if (e == std::string_view::npos) return false;
  const std::string_view mantissa = s.substr(0, e);
  const std::string_view exponent = s.substr(e + 1);
  if (mantissa.empty() || mantissa[0] < '1' || mantissa[0] > '9') return false;
  if (mantissa.size() > 1) {
    if (mantissa[1] != separator || mantissa.size() < 3 || !AllDigits(mantissa.substr(2)) || mantissa.back() == '0')
      return false;
  }
  if (exponent.empty() || exponent.size() > 4 || !AllDigits(exponent) || exponent[0] == '0') return false;
  return std::stoi(std::string(exponent)) >= 18;
}

bool HasNonZeroDigit(std::string_view s) {
  for (char c : s)
    if (c >= '1' && c <= '9') return true;
  return false;
}

}  // namespace tarvik::testing_support
