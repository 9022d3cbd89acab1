#pragma once
// Plain restatements of the tool's text rules, written character by
// character for clarity rather than speed, so that the tests and the fuzz
// targets can compare the real code against an independent reading of the
// same rules. None of it calls the code it models.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik::testing_support {

// The fields of a cache line: blanks are bytes 1 to 32, a NUL ends the line,
// a comma with blanks around it or a run of blanks separates, a leading double
// quote opens a quoted field ("" for one quote; an unclosed field runs to the
// end of the line and keeps its last character).
std::vector<std::string> ModelSplit(std::string_view line);

// Every lone CR and lone LF written as CR LF; everything else copied.
std::string ModelNormalise(std::string_view text);

// Whether text holds a CR without an LF after it or an LF without a CR
// before it.
bool ModelHasLoneBreak(std::string_view text);

// text with its CR and LF bytes left out.
std::string ModelWithoutBreaks(std::string_view text);

// text up to its first NUL (all of it when it has none).
std::string ModelCutAtNul(std::string_view text);

// A pane text after appending line: the line, cut at its first NUL, follows
// the last CR LF with a CR LF of its own; after an unbroken last line (one
// not ending in CR LF) a CR LF goes first and none after.
void ModelAppendLine(std::string& paneText, std::string_view line);

// The lines of a pane text: the pieces between CR LF pairs, an empty last
// piece dropped, each cut to limit characters.
std::vector<std::string> ModelLines(std::string_view paneText, std::size_t limit);

// A signed 32-bit integer in the decimal or hexadecimal form, or none.
std::optional<std::int32_t> ModelIntegerFromText(std::string_view text);

// The parts of a decimal number text, or none when its syntax is wrong.
struct TModelDecimal {
  bool negative = false;
  std::string digits;  // integer digits, then fraction digits
  int fractionDigits = 0;
  int exponent = 0;  // signed, as read (reading stops once it reaches 500)
};
std::optional<TModelDecimal> ModelDecimalSyntax(std::string_view text, char separator);

// The exact decimal expansion of a finite double: an optional "-", integer
// digits, "." and every fraction digit up to the last non-zero one.
std::string ExactDecimal(double x);

// Rounds a plain decimal text ([-]digits[.digits]) to d decimals, half away
// from zero, and writes it as [-]digits[.d digits]; "-" only when a non-zero
// digit remains.
std::string RoundHalfAway(std::string_view decimal, int d);

}  // namespace tarvik::testing_support
