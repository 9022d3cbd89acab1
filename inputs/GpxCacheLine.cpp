#include "inputs/GpxCacheLine.h"

#include <algorithm>
#include <cstring>

#include "platform/Windows1252.h"

namespace tarvik {

namespace {

// The first byte at or after p (before e) that a field cannot take as it
// is: a double quote, a CR or LF, or a byte from 0x80 (UTF-8 to convert).
const char* SkipPlainFieldBytes(const char* p, const char* e) {
  while (p < e && *p != '"' && *p != '\r' && *p != '\n' && static_cast<unsigned char>(*p) < 0x80) ++p;
  return p;
}

// The field in double quotes at to, as Windows-1252, an inner double quote
// doubled and a CR or LF made a blank; the position after it. Takes at most
// 2 * utf8.size() + 2 bytes (conversion never lengthens a text).
char* PutField(char* to, std::string_view utf8) {
  *to++ = '"';
  const char* const plainEnd = SkipPlainFieldBytes(utf8.data(), utf8.data() + utf8.size());
  const std::size_t plain = static_cast<std::size_t>(plainEnd - utf8.data());
  if (plain > 0) std::memcpy(to, utf8.data(), plain);
  to += plain;
  if (plain < utf8.size()) {
    std::string converted;
    std::string_view rest = utf8.substr(plain);
    if (!std::all_of(rest.begin(), rest.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      rest = converted = Utf8ToWindows1252(rest);
    for (const char c : rest) {
      if (c == '"') *to++ = '"';
      *to++ = c == '\r' || c == '\n' ? ' ' : c;
    }
  }
  *to++ = '"';
  return to;
}

char* PutLine(char* to, const TGpxLineFields& fields) {
  for (int i = 0; i < kGpxLineFieldCount; ++i) {
    if (i > 0) *to++ = ',';
    to = PutField(to, fields[i]);
  }
  *to++ = '\r';
  *to++ = '\n';
  return to;
}

}  // namespace

void AppendGpxLine(std::string& out, const TGpxLineFields& fields) {
  // Room for every field with each of its bytes doubled, its quotes and
  // comma, and CR LF.
  std::size_t bound = 3 * kGpxLineFieldCount + 2;
  for (const std::string_view field : fields) bound += 2 * field.size();
  char small[2048];
  if (bound <= sizeof small) {
    out.append(small, static_cast<std::size_t>(PutLine(small, fields) - small));
    return;
  }
  std::string line(bound, '\0');
  line.resize(static_cast<std::size_t>(PutLine(line.data(), fields) - line.data()));
  out += line;
}

}  // namespace tarvik
