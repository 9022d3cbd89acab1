#pragma once
// The fixed-point texts the conversion writes into a POI line (WriteFixed,
// and WriteFixedOfShortDecimal for a coordinate text of the short form), as
// strings for the tests and fuzz targets. Header only: the support library
// links none of the code it helps to check.

#include <string>
#include <string_view>

#include "convert/DecimalFromText.h"
#include "convert/FormatFixed.h"

namespace tarvik::testing_support {

// WriteFixed's text of x with d decimals and separator; raises what it raises.
inline std::string FixedText(double x, int d, char separator) {
  char text[kMaxFixedLength];
  return std::string(text, WriteFixed(x, d, separator, text));
}

// What the conversion writes at out for a coordinate text straight from its
// digits: the text read as it reads one (TryDoubleFromText), then, when it is
// of the short form, WriteFixedOfShortDecimal of its parts. nullptr, writing
// nothing, when the text is not written from its digits.
inline char* WriteFixedOfCoordinateText(std::string_view text, int d, char separator, char* out) {
  double value;
  TShortDecimal parts;
  bool isShort = false;
  if (TryDoubleFromText(text, separator, value, parts, isShort) != TDoubleReading::Stored || !isShort) return nullptr;
  return WriteFixedOfShortDecimal(parts, d, separator, out);
}

}  // namespace tarvik::testing_support
