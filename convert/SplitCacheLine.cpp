#include "convert/SplitCacheLine.h"

#include <cstring>

namespace tarvik {

namespace {

inline bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

inline std::size_t SkipBlanks(std::string_view s, std::size_t pos) {
  while (pos < s.size() && IsBlank(static_cast<unsigned char>(s[pos]))) ++pos;
  return pos;
}

// Reads the quoted field whose opening quote is at pos; returns the position
// right after its closing quote, or the end of the line when none follows.
std::size_t ReadQuotedField(std::string_view s, std::size_t pos, TFieldList& fields) {
  ++pos;  // the opening quote
  fields.StartField();
  for (;;) {
    std::size_t quote = s.find('"', pos);
    if (quote == std::string_view::npos) {
      fields.AppendToField(s.substr(pos));
      pos = s.size();
      break;
    }
    if (quote + 1 < s.size() && s[quote + 1] == '"') {
      fields.AppendToField(s.substr(pos, quote + 1 - pos));  // keeps one quote
      pos = quote + 2;
      continue;
    }
    fields.AppendToField(s.substr(pos, quote - pos));
    pos = quote + 1;
    break;
  }
  fields.EndField();
  return pos;
}

}  // namespace

void SplitCacheLine(std::string_view line, TFieldList& fields) {
  fields.Clear();
  if (const void* nul = std::memchr(line.data(), '\0', line.size()))
    line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - line.data()));

  std::size_t pos = SkipBlanks(line, 0);
  while (pos < line.size()) {
    if (line[pos] == '"') {
      pos = ReadQuotedField(line, pos, fields);
    } else {
      std::size_t end = pos;
      while (end < line.size()) {
        unsigned char c = static_cast<unsigned char>(line[end]);
        if (c == ',' || IsBlank(c)) break;
        ++end;
      }
      fields.Add(line.substr(pos, end - pos));
      pos = end;
    }
    pos = SkipBlanks(line, pos);
    if (pos < line.size() && line[pos] == ',') pos = SkipBlanks(line, pos + 1);
  }
}

}  // namespace tarvik
