#pragma once
// The two shapes of a WriteFixed text, for the fuzz targets' checks.

#include <string_view>

namespace tarvik::testing_support {

// [-]digits[sep d digits], the integer part without a leading zero.
bool IsFixedForm(std::string_view s, int d, char separator);

// [-]D[sep digits without a trailing zero]E<exponent of 18 or more, no
// sign or leading zero>.
bool IsExponentForm(std::string_view s, char separator);

bool HasNonZeroDigit(std::string_view s);

}  // namespace tarvik::testing_support
