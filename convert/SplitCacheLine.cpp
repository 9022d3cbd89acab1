#include "convert/SplitCacheLine.h"

#include <cstring>

namespace tarvik {

namespace {

inline bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

inline std::size_t SkipBlanks(const char* s, std::size_t size, std::size_t pos) {
  while (pos < size && IsBlank(static_cast<unsigned char>(s[pos]))) ++pos;
  return pos;
}

// Reads the quoted field whose opening quote is at pos in the line copy s,
// folding each doubled quote to one in place: the field's text is written
// from pos + 1 on and is never longer than what it was read from, so the
// writing stays behind the reading. Adds the field; returns the position right
// after the closing quote, or the end of the line when none follows.
std::size_t ReadQuotedField(char* s, std::size_t size, std::size_t pos, TFieldList& fields) {
  const std::size_t begin = pos + 1;
  std::size_t read = begin;
  std::size_t write = begin;
  auto keep = [&](std::size_t end) {  // moves s[read, end) to the write position
    if (write != read) std::memmove(s + write, s + read, end - read);
    write += end - read;
  };
  for (;;) {
    const void* found = std::memchr(s + read, '"', size - read);
    if (!found) {
      keep(size);
      read = size;
      break;
    }
    const std::size_t quote = static_cast<std::size_t>(static_cast<const char*>(found) - s);
    if (quote + 1 < size && s[quote + 1] == '"') {
      keep(quote + 1);  // keeps one quote
      read = quote + 2;
      continue;
    }
    keep(quote);
    read = quote + 1;
    break;
  }
  fields.AddSpan(begin, write - begin);
  return read;
}

}  // namespace

void SplitCacheLine(std::string_view line, TFieldList& fields) {
  if (const void* nul = std::memchr(line.data(), '\0', line.size()))
    line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - line.data()));
  fields.StartLine(line);
  char* s = fields.LineData();
  const std::size_t size = line.size();

  std::size_t pos = SkipBlanks(s, size, 0);
  while (pos < size) {
    if (s[pos] == '"') {
      pos = ReadQuotedField(s, size, pos, fields);
    } else {
      std::size_t end = pos;
      while (end < size) {
        const unsigned char c = static_cast<unsigned char>(s[end]);
        if (c == ',' || IsBlank(c)) break;
        ++end;
      }
      fields.AddSpan(pos, end - pos);
      pos = end;
    }
    pos = SkipBlanks(s, size, pos);
    if (pos < size && s[pos] == ',') pos = SkipBlanks(s, size, pos + 1);
  }
}

}  // namespace tarvik
