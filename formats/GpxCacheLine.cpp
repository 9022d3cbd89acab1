#include "formats/GpxCacheLine.h"

#include <algorithm>

#include "platform/Windows1252.h"

namespace tarvik {

namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void AppendField(std::string& line, std::string_view utf8) {
  std::string converted;
  std::string_view text = utf8;
  if (!IsAscii(utf8)) text = converted = Utf8ToWindows1252(utf8);
  line += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '"' && c != '\r' && c != '\n') continue;
    line.append(text.data() + run, i - run);
    line += c == '"' ? "\"\"" : " ";
    run = i + 1;
  }
  line.append(text.data() + run, text.size() - run);
  line += '"';
}

}  // namespace

void AppendGpxCacheLine(std::string& out, const TGpxCacheText& cache) {
  AppendField(out, cache.code);
  out += ',';
  AppendField(out, cache.name);
  out += ',';
  AppendField(out, cache.owner.empty() ? cache.placedBy : cache.owner);
  out += ',';
  AppendField(out, cache.time.substr(0, cache.time.find('T')));
  out += ',';
  out += cache.available ? "\"Y\"," : "\"N\",";
  AppendField(out, cache.lat);
  out += ',';
  AppendField(out, cache.lon);
  out += ',';
  AppendField(out, cache.type);
  out += ',';
  AppendField(out, cache.container);
  out += ',';
  AppendField(out, cache.code);
  out += "\r\n";
}

}  // namespace tarvik
