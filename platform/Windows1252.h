#pragma once
// The Windows-1252 byte/character table: tool text is 8-bit bytes, one byte a
// character. The five bytes that Windows-1252 leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so every byte
// has a character and every such character its byte: all 256 bytes round-trip.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvik {

// How many of text's first bytes are ASCII (below 0x80): text.size() when all
// are. Looks at 16 bytes at a time.
std::size_t AsciiPrefixLength(std::string_view text);

// The Unicode code point of a Windows-1252 byte.
char32_t Windows1252ToUnicode(unsigned char byte);

// The byte of a code point, or -1 when Windows-1252 has no byte for it.
int UnicodeToWindows1252(char32_t codePoint);

// Tool text to UTF-8, one code point per byte.
std::string Windows1252ToUtf8(std::string_view bytes);
// The same, appended to out.
void AppendWindows1252AsUtf8(std::string_view bytes, std::string& out);
// The length of Windows1252ToUtf8(bytes), without making it.
std::size_t Utf8LengthOfWindows1252(std::string_view bytes);

// Appends the UTF-8 form of code point c (at most U+10FFFF, no surrogate):
// U+20AC gives "\xE2\x82\xAC".
void AppendUtf8(std::string& out, char32_t c);

// UTF-8 to tool text, one byte per code point. A code point that Windows-1252
// lacks, and each malformed sequence (a stray continuation byte, a truncated,
// overlong or surrogate form, a value above U+10FFFF), gives one "?":
// "\xE2\x82\xAC\xE4\xB8\x80" (U+20AC U+4E00) gives "\x80?".
std::string Utf8ToWindows1252(std::string_view utf8);
// The same, appended to out.
void AppendUtf8AsWindows1252(std::string_view utf8, std::string& out);

// Utf8ToWindows1252 that refuses instead of replacing: false, with out
// unspecified, when utf8 is not well-formed UTF-8 or holds a code point that
// Windows-1252 lacks.
bool Utf8ToWindows1252Exactly(std::string_view utf8, std::string& out);

// The length of the longest beginning of utf8 of at most limit bytes that
// ends where a UTF-8 character ends (before a continuation byte): the whole
// length when it is no longer than limit. "a\xC3\xA4" cut at 2 gives 1.
inline std::size_t Utf8CutLength(std::string_view utf8, std::size_t limit) {
  if (utf8.size() <= limit) return utf8.size();
  std::size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  return n;
}

}  // namespace tarvik
