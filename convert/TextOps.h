#pragma once
// Leading characters of a text, and copying a short text.
// Counts are in bytes.

#include <cstring>
#include <string_view>

namespace tarvik {

// The first count characters of text; the whole text when it is shorter; the
// empty text for a count of 0 or below. LeadingText("Traditional", 4) is "Trad".
inline std::string_view LeadingText(std::string_view text, int count) {
  if (count <= 0) return {};
  const std::size_t n = static_cast<std::size_t>(count);
  return n < text.size() ? std::string_view(text.data(), n) : text;
}

// Copies text to out; returns the end of the copy. The texts copied are
// mostly short (the parts of a POI line, a number's digits): up to 64 bytes go
// as fixed-size copies, the last one overlapping the one before (or as single
// bytes), which the compiler makes plain moves, where a copy of a variable
// size is a call. Nothing is read outside text, nothing written past its end.
// Side by side against one memcpy of the text's size (bench/speed_paths.sh
// short-copies: a 1,000,000-line list, medians of 3 sessions of 10 runs):
// tarvik-convert -j 1 243 ms against 271 ms (1.12x), the window's Convert
// 434 ms against 458 ms (1.06x).
__attribute__((always_inline)) inline char* PutText(char* out, std::string_view text) {
  const std::size_t n = text.size();
  const char* s = text.data();  // an empty view may hold no pointer: n = 0 reads nothing
  if (n > 16 && n <= 64) {
    for (std::size_t i = 0; i + 16 < n; i += 16) std::memcpy(out + i, s + i, 16);
    std::memcpy(out + n - 16, s + n - 16, 16);
  } else if (n >= 8 && n <= 16) {
    std::memcpy(out, s, 8);
    std::memcpy(out + n - 8, s + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(out, s, 4);
    std::memcpy(out + n - 4, s + n - 4, 4);
  } else if (n < 4) {
    for (std::size_t i = 0; i < n; ++i) out[i] = s[i];
  } else {
    std::memcpy(out, s, n);
  }
  return out + n;
}

}  // namespace tarvik
