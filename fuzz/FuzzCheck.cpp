#include "fuzz/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tarvik::fuzz {

std::string Printable(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b <= 0x7E && b != '\\') {
      out += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out;
}

std::string ExtendedBits(long double x) {
  unsigned char b[sizeof(long double)] = {};
  std::memcpy(b, &x, 10);
  std::string out;
  char hex[4];
  for (int i = 9; i >= 0; --i) {
    std::snprintf(hex, sizeof hex, "%02x", b[i]);
    out += hex;
    if (i == 8) out += '_';
  }
  return out;
}

std::string DoubleBits(double x) {
  unsigned long long bits;
  std::memcpy(&bits, &x, sizeof bits);
  char hex[24];
  std::snprintf(hex, sizeof hex, "%016llx", bits);
  return hex;
}

void Fail(const char* file, int line, const char* property, const std::string& detail) {
  std::fprintf(stderr, "\nPROPERTY FAILED at %s:%d\n  %s\n  %s\n", file, line, property,
               detail.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace tarvik::fuzz
