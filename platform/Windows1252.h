#pragma once
// The Windows-1252 byte/character table: tool text is 8-bit bytes, one byte a
// character. The five bytes that Windows-1252 leaves unassigned (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so every byte
// has a character and every such character its byte: all 256 bytes round-trip.

#include <string>
#include <string_view>

namespace tarvik {

// The Unicode code point of a Windows-1252 byte.
char32_t Windows1252ToUnicode(unsigned char byte);

// The byte of a code point, or -1 when Windows-1252 has no byte for it.
int UnicodeToWindows1252(char32_t codePoint);

// Tool text to UTF-8, one code point per byte.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace tarvik
