#pragma once
// How the tests and the fuzz targets show the values they compare: bytes with
// everything unprintable escaped, and numbers as their exact bit patterns, so
// that a failure names the value to the last bit.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Extended.h"

namespace tarvik::testing_support {

// The bytes of s with everything outside 0x20..0x7E (and the backslash)
// written as \xNN.
std::string Printable(std::string_view s);

// Ten bytes of the x87 extended format, given in memory order (significand
// first), as "sign+exponent_significand" in hex: "3fff_8000000000000000" for 1.
std::string ExtendedBytesHex(const std::uint8_t* tenBytes);

// The bit pattern of an extended value in that form.
std::string ExtendedBits(Extended x);
std::string ExtendedBits(TExtendedBits bits);

// The 64 bits of a double and back.
std::uint64_t DoubleBitsOf(double x);
double DoubleFromBits(std::uint64_t bits);

// 64 bits in hex: "3ff0000000000000" for the bits of 1.0.
std::string HexBits(std::uint64_t bits);

// The bit pattern of a double in that form.
std::string DoubleBits(double x);

}  // namespace tarvik::testing_support
