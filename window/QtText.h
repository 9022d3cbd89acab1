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
#include <string>
#include <string_view>

namespace tarvik {

// The byte for one UTF-16 unit, "?" where Windows-1252 has none.
char ToolCharFromUnit(char16_t unit);

QString QStringFromToolText(std::string_view bytes);
std::string ToolTextFromQString(QStringView text);

}  // namespace tarvik
