#pragma once
// Tool text at the widget boundary: Windows-1252 bytes to and from Qt strings,
// one byte one UTF-16 unit, through the platform's byte/character table.
//
// Every byte maps to one character and back, so text that came from bytes
// returns unchanged. A unit that Windows-1252 has no byte for (typed or pasted
// by the user: CJK, a half of a surrogate pair, U+2028, ...) becomes "?", one
// byte per unit, so a text's length in bytes always equals its length in units.

#include <QString>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

// The byte for one UTF-16 unit, "?" where Windows-1252 has none.
char ToolCharFromUnit(char16_t unit);

QString QStringFromToolText(std::string_view bytes);
std::string ToolTextFromQString(QStringView text);

}  // namespace tarvik

namespace tarvik {

// True when every byte of text is below 0x80 (its UTF-8 form is itself).
bool IsPlainAscii(std::string_view text);

// Tool text in an editor document that holds UTF-8: each byte becomes the
// UTF-8 form of its Windows-1252 character (1 to 3 bytes), so every non-zero
// byte shows as its own character and comes back unchanged.
std::string DocumentTextFromToolText(std::string_view bytes);
// Appends the tool text of a document's UTF-8 to out: one byte per character,
// "?" for a character that Windows-1252 lacks.
void AppendToolTextFromDocument(std::string_view utf8, std::string& out);
// The number of tool characters in a document's UTF-8 (its bytes less its
// continuation bytes).
std::int64_t ToolLengthOfDocumentText(std::string_view utf8);

// What an insertion of UTF-8 typed, pasted or dropped by the user becomes in
// the document, so that the pane holds what it shows: the text up to its first
// NUL, each character that Windows-1252 lacks as "?" (one per character), each
// lone CR or LF as CR LF. "a\r\xE6\x97\xA5" (a CR U+65E5) gives "a\r\n?".
std::string AcceptedDocumentText(std::string_view utf8);

}  // namespace tarvik
