#include "window/QtText.h"

#include <array>
#include <cstring>

#include "panes/LineBreaks.h"
#include "platform/Windows1252.h"

namespace tarvik {

namespace {

// Unicode of every byte, taken once from the platform table.
const std::array<char16_t, 256>& UnitOfByte() {
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b)
      t[static_cast<std::size_t>(b)] = static_cast<char16_t>(Windows1252ToUnicode(static_cast<unsigned char>(b)));
    return t;
  }();
  return table;
}

}  // namespace

char ToolCharFromUnit(char16_t unit) {
  // The common case first: ASCII and Latin-1 letters are their own byte.
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
  const int byte = UnicodeToWindows1252(unit);
  return byte < 0 ? '?' : static_cast<char>(byte);
}

QString QStringFromToolText(std::string_view bytes) {
  const auto& table = UnitOfByte();
  QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  char16_t* dst = reinterpret_cast<char16_t*>(out.data());
  for (char b : bytes) *dst++ = table[static_cast<unsigned char>(b)];
  return out;
}

std::string ToolTextFromQString(QStringView text) {
  std::string out(static_cast<std::size_t>(text.size()), '\0');
  char* dst = out.data();
  for (QChar c : text) *dst++ = ToolCharFromUnit(c.unicode());
  return out;
}

}  // namespace tarvik

namespace tarvik {

bool IsPlainAscii(std::string_view text) { return AsciiPrefixLength(text) == text.size(); }

std::string DocumentTextFromToolText(std::string_view bytes) {
  if (IsPlainAscii(bytes)) return std::string(bytes);
  return Windows1252ToUtf8(bytes);
}

void AppendToolTextFromDocument(std::string_view utf8, std::string& out) {
  if (IsPlainAscii(utf8)) {
    out.append(utf8);
    return;
  }
  AppendUtf8AsWindows1252(utf8, out);
}

std::int64_t ToolLengthOfDocumentText(std::string_view utf8) {
  std::int64_t continuation = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    i += AsciiPrefixLength(utf8.substr(i));  // no continuation byte among them
    if (i == utf8.size()) break;
    continuation += (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80;
  }
  return static_cast<std::int64_t>(utf8.size()) - continuation;
}

std::string AcceptedDocumentText(std::string_view utf8) {
  std::string tool;
  AppendToolTextFromDocument(CutAtNul(utf8), tool);
  if (HasLoneLineBreak(tool)) tool = NormaliseLineBreaks(tool);
  return DocumentTextFromToolText(tool);
}

}  // namespace tarvik
