#include "formats/GpxCacheLine.h"

#include <algorithm>
#include <cstring>

#include "platform/Windows1252.h"

namespace tarvik {

namespace {

// The field in double quotes at to, as Windows-1252, an inner double quote
// doubled and a CR or LF made a blank; the position after it. Takes at most
// 2 * utf8.size() + 2 bytes (conversion never lengthens a text).
char* PutField(char* to, std::string_view utf8) {
  // The usual field, ASCII without a double quote, CR or LF, is copied as it
  // is (the test has no early exit, so that it is done many bytes at a time).
  unsigned special = 0;
  for (const char c : utf8)
    special |= static_cast<unsigned>(c == '"') | static_cast<unsigned>(c == '\r') | static_cast<unsigned>(c == '\n') |
               static_cast<unsigned>(static_cast<unsigned char>(c) >= 0x80);
  *to++ = '"';
  if (special == 0) {
    if (!utf8.empty()) std::memcpy(to, utf8.data(), utf8.size());
    to += utf8.size();
    *to++ = '"';
    return to;
  }
  std::string converted;
  if (!std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    utf8 = converted = Utf8ToWindows1252(utf8);
  for (const char c : utf8) {
    if (c == '"') *to++ = '"';
    *to++ = c == '\r' || c == '\n' ? ' ' : c;
  }
  *to++ = '"';
  return to;
}

char* PutLine(char* to, const TGpxCacheText& cache) {
  to = PutField(to, cache.code);
  *to++ = ',';
  to = PutField(to, cache.name);
  *to++ = ',';
  to = PutField(to, cache.owner.empty() ? cache.placedBy : cache.owner);
  *to++ = ',';
  to = PutField(to, cache.time.substr(0, cache.time.find('T')));
  *to++ = ',';
  std::memcpy(to, cache.available ? "\"Y\"," : "\"N\",", 4);
  to += 4;
  for (const std::string_view field : {cache.lat, cache.lon, cache.type, cache.container}) {
    to = PutField(to, field);
    *to++ = ',';
  }
  to = PutField(to, cache.code);
  *to++ = '\r';
  *to++ = '\n';
  return to;
}

}  // namespace

void AppendGpxCacheLine(std::string& out, const TGpxCacheText& cache) {
  // Room for every field with each of its bytes doubled: nine fields' quotes,
  // eight commas, "Y", (or "N",) and CR LF, and each text (the owner and the
  // placer both, the whole time).
  std::size_t bound = 9 * 2 + 8 + 4 + 2;
  for (const std::string_view field : {cache.code, cache.name, cache.owner, cache.placedBy, cache.time, cache.lat,
                                       cache.lon, cache.type, cache.container, cache.code})
    bound += 2 * field.size();
  char small[2048];
  if (bound <= sizeof small) {
    out.append(small, static_cast<std::size_t>(PutLine(small, cache) - small));
    return;
  }
  std::string line(bound, '\0');
  line.resize(static_cast<std::size_t>(PutLine(line.data(), cache) - line.data()));
  out += line;
}

}  // namespace tarvik
