#include "tests/support/Models.h"

#include <cstdio>
#include <vector>

namespace tarvik::testing_support {

namespace {

bool IsBlank(char c) {
  const unsigned char b = static_cast<unsigned char>(c);
  return b >= 1 && b <= 32;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<std::string> ModelSplit(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && line[n] != '\0') ++n;
  std::vector<std::string> fields;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < n && IsBlank(line[i])) ++i;
  };
  skipBlanks();
  while (i < n) {
    std::string field;
    if (line[i] == '"') {
      ++i;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;  // the closing quote
          break;
        }
        field += line[i++];
      }
    } else {
      while (i < n && line[i] != ',' && !IsBlank(line[i])) field += line[i++];
    }
    fields.push_back(field);
    skipBlanks();
    if (i < n && line[i] == ',') {
      ++i;
      skipBlanks();
    }
  }
  return fields;
}

std::string ModelNormalise(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ModelHasLoneBreak(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) return true;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return true;
  }
  return false;
}

std::string ModelWithoutBreaks(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

std::string ModelCutAtNul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

void ModelAppendLine(std::string& paneText, std::string_view line) {
  const std::string s = ModelCutAtNul(line);
  const bool endsWithBreak = paneText.size() >= 2 && paneText[paneText.size() - 2] == '\r' && paneText.back() == '\n';
  if (paneText.empty() || endsWithBreak)
    paneText += s + "\r\n";
  else
    paneText += "\r\n" + s;
}

std::vector<std::string> ModelLines(std::string_view paneText, std::size_t limit) {
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < paneText.size(); ++i) {
    if (paneText[i] == '\r' && i + 1 < paneText.size() && paneText[i + 1] == '\n') {
      pieces.emplace_back();
      ++i;
    } else {
      pieces.back() += paneText[i];
    }
  }
  if (pieces.back().empty()) pieces.pop_back();
  for (std::string& p : pieces)
    if (p.size() > limit) p.resize(limit);
  return pieces;
}

std::optional<std::int32_t> ModelIntegerFromText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string_view s = text.substr(i);
  std::size_t prefix = 0;
  if (!s.empty() && (s[0] == '$' || s[0] == 'x' || s[0] == 'X'))
    prefix = 1;
  else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    prefix = 2;
  if (prefix) {
    std::string_view h = s.substr(prefix);
    if (h.empty()) return std::nullopt;
    unsigned long long v = 0;
    for (char c : h) {
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return std::nullopt;
      v = v * 16 + static_cast<unsigned>(d);
      if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<std::int32_t>(v >= 0x80000000ull ? static_cast<long long>(v) - 0x100000000ll
                                                        : static_cast<long long>(v));
  }
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return std::nullopt;
  long long v = 0;
  for (char c : s) {
    if (!IsDigit(c)) return std::nullopt;
    v = v * 10 + (c - '0');
    if (v > 2147483648ll) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < -2147483648ll || v > 2147483647ll) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

std::optional<TModelDecimal> ModelDecimalSyntax(std::string_view text, char separator) {
  TModelDecimal m;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) m.negative = text[i++] == '-';
  bool tookSomething = false;
  while (i < text.size() && IsDigit(text[i])) {
    m.digits += text[i++];
    tookSomething = true;
  }
  if (i < text.size() && text[i] == separator) {
    ++i;
    tookSomething = true;
    while (i < text.size() && IsDigit(text[i])) {
      m.digits += text[i++];
      ++m.fractionDigits;
    }
  }
  if (!tookSomething) return std::nullopt;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    int x = 0;
    while (i < text.size() && IsDigit(text[i]) && x < 500) x = x * 10 + (text[i++] - '0');
    m.exponent = negativeExponent ? -x : x;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return std::nullopt;
  return m;
}

std::string ExactDecimal(double x) {
  // A double has at most 1074 fraction digits; glibc prints them exactly.
  std::vector<char> buffer(1500);
  std::snprintf(buffer.data(), buffer.size(), "%.1100f", x);
  std::string s(buffer.data());
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string RoundHalfAway(std::string_view decimal, int d) {
  bool negative = false;
  if (!decimal.empty() && decimal[0] == '-') {
    negative = true;
    decimal.remove_prefix(1);
  }
  const std::size_t dot = decimal.find('.');
  std::string integer(decimal.substr(0, dot));
  std::string fraction(dot == std::string_view::npos ? "" : decimal.substr(dot + 1));
  if (integer.empty()) integer = "0";
  fraction.resize(static_cast<std::size_t>(d) + 1 > fraction.size() ? d + 1 : fraction.size(), '0');
  const bool up = fraction[static_cast<std::size_t>(d)] >= '5';
  std::string digits = integer + fraction.substr(0, static_cast<std::size_t>(d));
  if (up) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0)
      digits.insert(digits.begin(), '1');
    else
      ++digits[i - 1];
  }
  std::string intPart = digits.substr(0, digits.size() - static_cast<std::size_t>(d));
  const std::size_t nonZero = intPart.find_first_not_of('0');
  intPart = nonZero == std::string::npos ? "0" : intPart.substr(nonZero);
  std::string out;
  if (negative && digits.find_first_not_of('0') != std::string::npos) out += '-';
  out += intPart;
  if (d > 0) {
    out += '.';
    out += digits.substr(digits.size() - static_cast<std::size_t>(d));
  }
  return out;
}

}  // namespace tarvik::testing_support
