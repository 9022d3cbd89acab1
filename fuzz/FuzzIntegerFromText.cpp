// Fuzz target: IntegerFromText and IntegerToText.
//
// Properties, for any bytes as a text:
//  - IntegerFromText accepts exactly the texts that the plain reader in
//    Models.h accepts, with the same value, and TryIntegerFromText agrees;
//  - a rejected text raises EConvertError whose message quotes the whole
//    text unchanged;
//  - the value written back by IntegerToText is plain decimal ("-" only for
//    negatives, no leading zero) and reads back as the same value.
// The first four bytes, taken as a 32-bit integer, also go through
// IntegerToText and back.

#include <cstdint>
#include <cstring>
#include <string>

#include "convert/IntegerText.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "platform/Exceptions.h"
#include "tests/support/Models.h"

namespace tarvik::fuzz {
namespace {

void CheckWritesBack(std::int32_t value) {
  const std::string text = IntegerToText(value);
  char expected[16];
  std::snprintf(expected, sizeof expected, "%d", static_cast<int>(value));
  FUZZ_CHECK(text == expected, std::to_string(value) + " written as [" + text + "]");
  std::int32_t back = 0;
  FUZZ_CHECK(TryIntegerFromText(text, back) && back == value, "[" + text + "] reads back as " + std::to_string(back));
}

}  // namespace

void FuzzOne(TFuzzInput& in) {
  const std::string_view text = in.All();

  const std::optional<std::int32_t> model = ModelIntegerFromText(text);
  std::int32_t tried = 0;
  const bool accepted = TryIntegerFromText(text, tried);
  FUZZ_CHECK(accepted == model.has_value(), "[" + Printable(text) + "] accepted " + std::to_string(accepted));
  try {
    const std::int32_t value = IntegerFromText(text);
    FUZZ_CHECK(model && value == *model && value == tried, "[" + Printable(text) + "] read as " +
                                                               std::to_string(value) + ", model " +
                                                               (model ? std::to_string(*model) : "rejects"));
    CheckWritesBack(value);
  } catch (const EConvertError& e) {
    const std::string expected = "'" + std::string(text) + "' ist kein g\xFCltiger Integerwert";
    FUZZ_CHECK(!model && e.Message() == expected, "[" + Printable(text) + "] raised [" + Printable(e.Message()) + "]");
  }

  if (text.size() >= 4) {
    std::int32_t value;
    std::memcpy(&value, text.data(), 4);
    CheckWritesBack(value);
  }
}

}  // namespace tarvik::fuzz
