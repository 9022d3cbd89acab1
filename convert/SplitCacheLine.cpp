#include "convert/SplitCacheLine.h"

#include <cstdint>
#include <cstring>

namespace tarvik {

namespace {

inline bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

// The position of the first comma or blank at or after pos, or size. Looks at
// eight bytes at a time: in each, the flags mark bytes below 33 (a line copy
// holds no byte 0) and bytes equal to ','; a flag can be wrong only above a
// right one, so the lowest flag is the first such byte.
inline std::size_t FieldEnd(const char* s, std::size_t size, std::size_t pos) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  for (; pos + 8 <= size; pos += 8) {
    std::uint64_t x;
    std::memcpy(&x, s + pos, sizeof x);
    const std::uint64_t below33 = (x - 33 * kOnes) & ~x & kHighs;
    const std::uint64_t commas = x ^ (',' * kOnes);
    const std::uint64_t isComma = (commas - kOnes) & ~commas & kHighs;
    if (const std::uint64_t flags = below33 | isComma)
      return pos + static_cast<std::size_t>(__builtin_ctzll(flags)) / 8;
  }
  while (pos < size) {
    const unsigned char c = static_cast<unsigned char>(s[pos]);
    if (c == ',' || IsBlank(c)) break;
    ++pos;
  }
  return pos;
}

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
      const std::size_t end = FieldEnd(s, size, pos);
      fields.AddSpan(pos, end - pos);
      pos = end;
    }
    pos = SkipBlanks(s, size, pos);
    if (pos < size && s[pos] == ',') pos = SkipBlanks(s, size, pos + 1);
  }
}

}  // namespace tarvik
