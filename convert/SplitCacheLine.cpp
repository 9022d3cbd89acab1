#include "convert/SplitCacheLine.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <climits>
#include <cstring>

namespace tarvik {

namespace {

inline bool IsBlank(unsigned char c) { return c >= 1 && c <= 32; }

#if defined(__SSE2__)

// Reads a line 16 bytes at a time with SSE2, from any position, and never
// past the line: where fewer than 16 bytes are left it reads the line's last
// 16 bytes and shifts the mask of the bytes already passed out (or, for a
// line under 16 bytes, reads a copy). Side by side against a byte loop
// (bench/speed_paths.sh sse2-cache-line-fields: a 1,000,000-line list,
// medians of 4 sessions of 10 runs): tarvik-convert -j 1 231 ms against
// 304 ms (1.32x), the window's Convert 424 ms against 510 ms (1.20x).
class TBlocks {
 public:
  TBlocks(const char* s, std::size_t size) : s_(s), size_(size) {}

  // The first position at or after pos whose byte matches (a mask of 16 byte
  // results per block), or size when none does before the end.
  template <typename Match>
  std::size_t Find(std::size_t pos, Match match) const {
    for (; pos + 16 <= size_; pos += 16) {
      const unsigned bits = Mask(match, s_ + pos);
      if (bits) return pos + static_cast<std::size_t>(__builtin_ctz(bits));
    }
    if (pos >= size_) return size_;
    unsigned bits;
    if (size_ >= 16) {
      bits = Mask(match, s_ + size_ - 16) >> (pos + 16 - size_);
    } else {
      alignas(16) char copy[16] = {};
      std::memcpy(copy, s_, size_);
      bits = (Mask(match, copy) & ((1u << size_) - 1)) >> pos;
    }
    return bits ? pos + static_cast<std::size_t>(__builtin_ctz(bits)) : size_;
  }

 private:
  template <typename Match>
  static unsigned Mask(Match match, const char* p) {
    return static_cast<unsigned>(_mm_movemask_epi8(match(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))));
  }

  const char* s_;
  std::size_t size_;
};

// Bytes 0 to 32 (a blank or a NUL) and commas: where an unquoted field ends.
inline __m128i FieldEnds(__m128i v) {
  const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(32)), v);
  return _mm_or_si128(low, _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
}

// Double quotes and bytes 0 to 31: what a quoted field's reading stops at.
inline __m128i QuoteStops(__m128i v) {
  const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v);
  return _mm_or_si128(low, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
}

#else

// Where SSE2 is missing: the same search a byte at a time, with the same
// contract (the first matching position at or after pos, or size).
class TBlocks {
 public:
  TBlocks(const char* s, std::size_t size) : s_(s), size_(size) {}

  template <typename Match>
  std::size_t Find(std::size_t pos, Match match) const {
    while (pos < size_ && !match(static_cast<unsigned char>(s_[pos]))) ++pos;
    return pos < size_ ? pos : size_;
  }

 private:
  const char* s_;
  std::size_t size_;
};

inline bool FieldEnds(unsigned char c) { return c <= 32 || c == ','; }

inline bool QuoteStops(unsigned char c) { return c <= 31 || c == '"'; }

#endif

inline std::size_t SkipBlanks(const char* s, std::size_t size, std::size_t pos) {
  while (pos < size && IsBlank(static_cast<unsigned char>(s[pos]))) ++pos;
  return pos;
}

// Reads the quoted field whose opening quote is at pos and adds it: a view of
// the line when it holds no doubled quote, else a copy with each doubled
// quote taken as one. Returns the position right after the closing quote, or
// where the line ends (its end or a NUL) when none follows; size becomes that
// NUL's position.
std::size_t ReadQuotedField(const char* s, std::size_t& size, const TBlocks& blocks, std::size_t pos,
                            TFieldList& fields, TSplitNotes& notes) {
  const std::size_t begin = pos + 1;
  std::size_t read = begin;  // the start of the text not yet taken
  bool copied = false;
  auto take = [&](std::size_t end) {
    if (!copied) {
      fields.StartField();
      copied = true;
    }
    fields.AppendToField(std::string_view(s + read, end - read));
  };
  auto finish = [&](std::size_t end) {
    if (!copied) {
      fields.AddSpan(begin, end - begin);
      return;
    }
    take(end);
    fields.EndField();
  };
  for (std::size_t at = read;;) {
    const std::size_t stop = blocks.Find(at, QuoteStops);
    if (stop == size || s[stop] == '\0') {
      size = stop;
      finish(stop);
      return stop;
    }
    if (s[stop] != '"') {  // a control character other than NUL
      if (s[stop] == '\r' || s[stop] == '\n') notes.lineBreakInQuotes = true;
      at = stop + 1;
      continue;
    }
    if (stop + 1 < size && s[stop + 1] == '"') {
      take(stop + 1);  // keeps one quote
      read = at = stop + 2;
      continue;
    }
    finish(stop);
    return stop + 1;
  }
}

}  // namespace

void SplitCacheLine(std::string_view line, TFieldList& fields, int fieldLimit, TSplitNotes& notes) {
  fields.StartLine(line);
  const char* s = line.data();
  std::size_t size = line.size();
  const TBlocks blocks(s, size);

  std::size_t pos = SkipBlanks(s, size, 0);
  while (pos < size && s[pos] != '\0' && fields.Count() < fieldLimit) {
    if (s[pos] == '"') {
      pos = ReadQuotedField(s, size, blocks, pos, fields, notes);
    } else {
      const std::size_t end = blocks.Find(pos, FieldEnds);
      fields.AddSpan(pos, end - pos);
      pos = end;
    }
    pos = SkipBlanks(s, size, pos);
    if (pos < size && s[pos] == ',') pos = SkipBlanks(s, size, pos + 1);
  }
}

void SplitCacheLine(std::string_view line, TFieldList& fields) {
  TSplitNotes notes;
  SplitCacheLine(line, fields, INT_MAX, notes);
}

}  // namespace tarvik
