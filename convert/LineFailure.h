#pragma once
// Why one cache line failed: the failures of a line, named once, with the
// exception each one raises.

#include <cstdint>
#include <string_view>

namespace tarvik {

enum class TLineFailureKind : std::uint8_t {
  None,
  MissingField,  // EStringListError with the field index
  NotAFloat,     // EConvertError with the text
  NotAnInteger,  // EConvertError with the text
  Overflow,      // EOverflow: a coordinate too large for a double
};

struct TLineFailure {
  TLineFailureKind kind = TLineFailureKind::None;
  int index = 0;          // MissingField: the index asked for
  std::string_view text;  // NotAFloat, NotAnInteger: the whole text
};

// Throws the exception that names this failure.
[[noreturn]] void RaiseLineFailure(const TLineFailure& failure);

}  // namespace tarvik
