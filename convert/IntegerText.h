#pragma once
// Reading and writing signed 32-bit integers.
//
// IntegerFromText accepts, after leading spaces (byte 32 only):
//   decimal:      [+|-] digits, value in -2147483648 .. 2147483647
//   hexadecimal:  ($ | x | X | 0x | 0X) hex-digits, no sign, value at most
//                 FFFFFFFF; 80000000 and above are taken as two's complement
// and nothing after the digits, not even a space.
//   " 40" -> 40, "007" -> 7, "$1F" = "x1F" = "0x1f" -> 31, "$FFFFFFFF" -> -1;
//   "40 ", "2147483648", "-$10", "$" and "" are not integers.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

// Raises EConvertError "'<text>' ist kein gültiger Integerwert" when text is
// not an integer.
std::int32_t IntegerFromText(std::string_view text);
bool TryIntegerFromText(std::string_view text, std::int32_t& value);

// Plain decimal digits, "-" for negative values, "0" for zero. Never fails.
std::string IntegerToText(std::int32_t value);

}  // namespace tarvik
