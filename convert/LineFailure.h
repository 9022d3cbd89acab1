#pragma once
// Why one cache line failed, as a value: the failures of a line, named once,
// each with the message of the exception the legacy conversion raised for it.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exceptions.h"

namespace tarvik {

enum class TLineFailureKind : std::uint8_t {
  None,
  MissingField,  // EStringListError with the field index
  NotAFloat,     // EConvertError with the text
  NotAnInteger,  // EConvertError with the text
  Overflow,      // EOverflow: a coordinate too large for a double
  Other,         // any other exception, exhausted memory among them: its text
};

struct TLineFailure {
  TLineFailureKind kind = TLineFailureKind::None;
  int index = 0;          // MissingField: the index asked for
  std::string_view text;  // NotAFloat, NotAnInteger: the whole text; Other: the message
};

// Appends the message of that exception to out, raising nothing: the same text
// as the exception's Message() or DisplayMessage(). An Other failure's text is
// appended as it stands.
void AppendLineFailureMessage(const TLineFailure& failure, TMessageEncoding encoding, std::string& out);

}  // namespace tarvik
