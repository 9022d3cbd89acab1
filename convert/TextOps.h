#pragma once
// Leading characters of a text and text equality. Counts are in bytes.

#include <string_view>

namespace tarvik {

// The first count characters of text; the whole text when it is shorter; the
// empty text for a count of 0 or below. LeadingText("Traditional", 4) is "Trad".
inline std::string_view LeadingText(std::string_view text, int count) {
  if (count <= 0) return {};
  const std::size_t n = static_cast<std::size_t>(count);
  return n < text.size() ? std::string_view(text.data(), n) : text;
}

// Exact, case-sensitive equality: same length, same bytes.
inline bool TextEquals(std::string_view a, std::string_view b) { return a == b; }

}  // namespace tarvik
