#pragma once
// The exit checks of the five numeric fields, one rule each for the window
// (a field that fails keeps the focus and its message goes to the error box)
// and tarvik-convert (the message becomes the option's reason).

#include <string_view>

namespace tarvik {

// A bound field (Edit1 to Edit4, --lon-min ... --lat-max): the whole text as
// a decimal number that fits a double. Raises EConvertError when it is no
// number, EOverflow when it is one past the double range ("1e400").
void CheckBoundText(std::string_view text);

// The length field (Edit5, --text-length): the whole text as a signed
// 32-bit integer. Raises EConvertError otherwise.
void CheckLengthText(std::string_view text);

}  // namespace tarvik
