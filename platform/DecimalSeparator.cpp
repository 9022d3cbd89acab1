/*
 * Holds one process-wide character, set directly or from the current C locale.
 */
#include "platform/DecimalSeparator.h"

#include <clocale>

namespace tarvik {

namespace {
char gDecimalSeparator = '.';
}

char DecimalSeparator() { return gDecimalSeparator; }

void SetDecimalSeparator(char separator) { gDecimalSeparator = separator; }

void SetDecimalSeparatorFromUserLocale() {
  const std::lconv* conv = std::localeconv();
  const char* point = conv ? conv->decimal_point : nullptr;
  // Accepts exactly one byte: "," is taken, an empty or two-byte string gives '.'.
  if (point && point[0] != '\0' && point[1] == '\0')
    gDecimalSeparator = point[0];
  else
    gDecimalSeparator = '.';
}

}  // namespace tarvik
