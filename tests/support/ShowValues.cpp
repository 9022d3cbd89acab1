#include "tests/support/ShowValues.h"

#include <cstdio>
#include <cstring>

namespace tarvik::testing_support {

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

std::string ExtendedBytesHex(const std::uint8_t* b) {
  char out[32];
  std::snprintf(out, sizeof out, "%02x%02x_%02x%02x%02x%02x%02x%02x%02x%02x", b[9], b[8], b[7], b[6], b[5], b[4], b[3],
                b[2], b[1], b[0]);
  return out;
}

std::string ExtendedBits(TExtendedBits bits) {
  std::uint8_t b[10];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<std::uint8_t>(bits.significand >> (8 * i));
  b[8] = static_cast<std::uint8_t>(bits.signExponent);
  b[9] = static_cast<std::uint8_t>(bits.signExponent >> 8);
  return ExtendedBytesHex(b);
}

std::string ExtendedBits(Extended x) { return ExtendedBits(ExtendedBitsOf(x)); }

std::uint64_t DoubleBitsOf(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

double DoubleFromBits(std::uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

std::string HexBits(std::uint64_t bits) {
  char out[20];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(bits));
  return out;
}

std::string DoubleBits(double x) { return HexBits(DoubleBitsOf(x)); }

}  // namespace tarvik::testing_support
