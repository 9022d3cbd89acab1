#include "panes/LineBreaks.h"

// Where SSE2 is missing (arm64, say), each loop below that takes 16 or 64
// bytes at a time is left out, and the byte loop after it, written for the
// last few bytes, takes the whole text: the same results, a byte at a time.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tarvik {

namespace {

// Finds the CR and LF bytes of a text in order. Each byte kind is searched
// with memchr only once its last found position has been passed, so a whole
// scan costs one pass per kind.
class TBreakScanner {
 public:
  explicit TBreakScanner(std::string_view text) : text_(text) {}

  // The position of the first CR or LF at or after pos, or the text's size.
  std::size_t Next(std::size_t pos) {
    if (nextCr_ < pos || nextCr_ == kUnknown) nextCr_ = Find('\r', pos);
    if (nextLf_ < pos || nextLf_ == kUnknown) nextLf_ = Find('\n', pos);
    return nextCr_ < nextLf_ ? nextCr_ : nextLf_;
  }

 private:
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);

  std::size_t Find(char c, std::size_t pos) const {
    if (pos >= text_.size()) return text_.size();
    const void* hit = std::memchr(text_.data() + pos, c, text_.size() - pos);
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text_.data()) : text_.size();
  }

  std::string_view text_;
  std::size_t nextCr_ = kUnknown;
  std::size_t nextLf_ = kUnknown;
};

#if defined(__SSE2__)
// The CR bytes and the LF bytes of the 16 bytes at s, as bit masks (bit i
// for s[i]).
inline void BreakMasks(const char* s, unsigned& cr, unsigned& lf) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  cr = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
  lf = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
}

// The CR bytes and the LF bytes of the 64 bytes at s, as bit masks (bit i
// for s[i]), from four SSE2 blocks.
inline void BreakMasks64(const char* s, std::uint64_t& cr, std::uint64_t& lf) {
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  cr = lf = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
    cr |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)))) << (16 * k);
    lf |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lfs)))) << (16 * k);
  }
}

// The stretch of positions [begin, begin + kSpan) (begin >= 1) holds no lone
// break exactly when at each position an LF stands just where a CR stands
// one byte before; anyLf tells whether it holds an LF. Each position is
// compared with the byte before it, 16 at a time (SSE2), and the results
// are gathered and looked at once: no work a break or a line. tarvik-convert
// -j 1 on a million lines, its chunks checked 64 bytes at a time as bit masks
// instead, took 3 % more processor time (311.1 against 302.4 ms, medians side
// by side, when each chunk was checked again in a pane).
constexpr std::size_t kSpan = 2048;
inline bool SpanPaired(const char* s, std::size_t begin, bool& anyLf) {
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  __m128i mismatch = _mm_setzero_si128();
  __m128i lf = _mm_setzero_si128();
  for (std::size_t j = begin; j < begin + kSpan; j += 16) {
    const __m128i isLf = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j)), lfs);
    const __m128i crBefore = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j - 1)), crs);
    mismatch = _mm_or_si128(mismatch, _mm_xor_si128(isLf, crBefore));
    lf = _mm_or_si128(lf, isLf);
  }
  anyLf = _mm_movemask_epi8(lf) != 0;
  return _mm_movemask_epi8(mismatch) == 0;
}
#endif

}  // namespace

// A text holds no lone break exactly when every LF has a CR just before it
// and every CR an LF just after it: when the CR positions, moved on by one,
// are the LF positions. Compared a span at a time (SpanPaired) after the
// first byte, the rest byte by byte, a CR in the last byte lone. Side by side
// against the byte loop (bench/speed_paths.sh sse2-lone-breaks: a
// 1,000,000-line list, medians of 3 sessions of 10 runs): Read in the window
// 182.4 ms against 256.4 ms (1.41x).
bool HasLoneLineBreak(std::string_view text) {
  const char* const s = text.data();
  const std::size_t size = text.size();
  std::uint64_t carry = 0;  // the byte before is a CR
  std::size_t i = 0;
#if defined(__SSE2__)
  if (size > kSpan) {
    if (s[0] == '\n') return true;
    bool anyLf;
    for (i = 1; i + kSpan <= size; i += kSpan)
      if (!SpanPaired(s, i, anyLf)) return true;
    carry = s[i - 1] == '\r';
  }
#endif
  for (; i < size; ++i) {
    const bool lf = s[i] == '\n';
    if (lf != (carry != 0)) return true;
    carry = s[i] == '\r';
  }
  return carry != 0;  // a CR as the last byte
}

// Every CR and every LF ends a piece once normalised: a CR LF as one break,
// each lone one as a break of its own, which adds a byte. The breaks are
// taken in order from bit masks of 16 bytes at a time (SSE2); the LF of a CR
// LF lies before the piece that its CR began, and is passed over. Side by
// side against the byte loop (bench/speed_paths.sh sse2-normalised-size: a
// 1,000,000-line list with LF breaks, medians of 4 sessions of 10 runs): Read
// in the window 216 ms against 273 ms (1.26x).
TNormalisedSize NormalisedSize(std::string_view text) {
  TNormalisedSize size{text.size(), 0};
  const char* const s = text.data();
  const std::size_t n = text.size();
  std::size_t begin = 0;
  const auto breakAt = [&](std::size_t pos) {
    if (pos < begin) return;
    size.LongestPiece = std::max(size.LongestPiece, pos - begin);
    const bool pair = s[pos] == '\r' && pos + 1 < n && s[pos + 1] == '\n';
    size.Length += !pair;
    begin = pos + (pair ? 2 : 1);
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    unsigned cr, lf;
    BreakMasks(s + i, cr, lf);
    for (unsigned mask = cr | lf; mask != 0; mask &= mask - 1)
      breakAt(i + static_cast<std::size_t>(__builtin_ctz(mask)));
  }
#endif
  for (; i < n; ++i)
    if (s[i] == '\r' || s[i] == '\n') breakAt(i);
  size.LongestPiece = std::max(size.LongestPiece, n - begin);
  return size;
}

// The text passes unchanged while it holds no lone break and, with
// LinesAsRead, no line longer than reading it back gives. First a span at a
// time (SpanPaired): a span passes when it holds no lone break and, with
// LinesAsRead, an LF, so that no line reaches across two spans' length
// (LineReadLimit); its first position was compared with the byte before it
// by the span before, or holds no LF when it is the first. Then 64 bytes at
// a time as bit masks (four SSE2 blocks): a block passes when its CRs, moved
// on by one byte, with a CR just before it, are its LFs, a CR in its last
// byte has an LF after it, and the characters before its first break, added
// to the line before, are within LineReadLimit. So the usual text, CR LF
// breaks and short lines, goes through with a few instructions a block and
// nothing done a line. A block that fails is left to AddFrom, from after the
// LF of a CR LF the block before it ended in. The byte before pos is never
// the CR of a CR LF whose LF is at pos. Side by side against the byte loop
// (bench/speed_paths.sh sse2-text-pass: a 1,000,000-line list, medians of 3
// sessions of 10 runs): tarvik-convert 51.3 ms against 72.1 ms (1.41x: its
// chunks are cut one at a time, beside the workers), with -j 1 239.6 against
// 254.3 ms (1.06x); Read in the window 184.1 against 187.6 ms (1.02x).
std::size_t TTextNormaliser::PassUnchanged(std::string_view text, std::size_t pos) {
#if defined(__SSE2__)
  const char* const s = text.data();
  const std::size_t n = text.size();
  // Kept in registers, not in the object, while the blocks go by.
  const bool cutLines = cutLines_;
  std::size_t column = column_;
  constexpr std::size_t kLimit = LineReadLimit;
  static_assert(2 * kSpan <= kLimit, "a line within two spans is read whole");
  std::uint64_t afterCr = 0;  // s[pos - 1] is the CR of a CR LF that passed
  if (pos + kSpan < n && s[pos] != '\n' && (!cutLines || column <= kSpan)) {
    const std::size_t start = pos;
    bool anyLf = true;
    while (pos + kSpan < n && SpanPaired(s, pos + 1, anyLf) && (anyLf || !cutLines)) pos += kSpan;
    if (pos > start) {
      if (s[pos - 1] == '\r') {
        afterCr = 1;  // its LF, s[pos], passed with the span
        column = 0;
      } else if (cutLines) {
        // The span before pos holds an LF, and the line after it starts there.
        const void* lf = memrchr(s + pos - kSpan, '\n', kSpan);
        column = pos - (static_cast<std::size_t>(static_cast<const char*>(lf) - s) + 1);
      }
    }
  }
  for (; pos + 64 < n; pos += 64) {
    std::uint64_t cr, lf;
    BreakMasks64(s + pos, cr, lf);
    if (((cr << 1) | afterCr) != lf) break;
    const std::uint64_t crLast = cr >> 63;
    if (crLast && s[pos + 64] != '\n') break;
    if (cutLines) {
      const std::uint64_t breaks = cr | lf;
      if (breaks == 0) {
        if (column + 64 > kLimit) break;
        column += 64;
      } else {
        if (column + static_cast<std::size_t>(__builtin_ctzll(breaks)) > kLimit) break;
        column = static_cast<std::size_t>(__builtin_clzll(breaks));  // the characters after its last break
      }
    }
    afterCr = crLast;
  }
  column_ = column;
  if (afterCr) {
    column_ = 0;
    return pos + 1;
  }
#else
  (void)text;  // without SSE2, AddFrom takes the text from pos
#endif
  return pos;
}

// From pos on, break by break: each CR LF passes, each lone break is
// written as CR LF, and with LinesAsRead the characters of a line past what
// reading it back gives are left out. What passes unchanged is copied in
// runs, not line by line.
void TTextNormaliser::AddFrom(std::string_view text, std::size_t pos, std::string& out) {
  const char* const s = text.data();
  const std::size_t n = text.size();
  TBreakScanner breaks(text);
  std::size_t pending = pos;  // text[pending, pos) goes out as it is
  for (;;) {
    const std::size_t at = breaks.Next(pos);
    if (cutLines_) {
      const std::size_t run = at - pos;
      const std::size_t kept = LengthAsRead(column_ + run) - LengthAsRead(column_);
      if (kept < run) {
        out.append(s + pending, pos + kept - pending);
        pending = at;
      }
      column_ += run;
    }
    if (at == n) break;
    column_ = 0;
    if (s[at] == '\r' && at + 1 < n && s[at + 1] == '\n') {
      pos = at + 2;
      continue;
    }
    out.append(s + pending, at - pending);
    out.append("\r\n", 2);
    afterCr_ = s[at] == '\r' && at + 1 == n;  // its LF, if one comes, opens the next part
    pos = pending = at + 1;
  }
  out.append(s + pending, n - pending);
}

// text holds no NUL.
void TTextNormaliser::AddCut(std::string_view text, std::string& out) {
  std::size_t pos = 0;
  if (afterCr_) {
    afterCr_ = false;
    if (!text.empty() && text[0] == '\n') pos = 1;  // the second half of the CR LF written
  }
  const std::size_t end = PassUnchanged(text, pos);
  out.append(text.data() + pos, end - pos);
  if (end < text.size()) AddFrom(text, end, out);
}

void TTextNormaliser::Add(std::string_view part, std::string& out) {
  if (ended_) return;
  const std::string_view text = CutAtNul(part);
  ended_ = text.size() < part.size();
  AddCut(text, out);
}

// What comes out unchanged stays where it is; the rest is taken out and
// added back.
void TTextNormaliser::AddInPlace(std::string& text, std::size_t from) {
  if (ended_) {
    text.resize(from);
    return;
  }
  const std::size_t kept = CutAtNul(std::string_view(text).substr(from)).size();
  ended_ = from + kept < text.size();
  text.resize(from + kept);
  // What came before from never ends in a CR without its LF.
  const std::size_t end = afterCr_ ? from : PassUnchanged(text, from);
  if (end == text.size()) return;
  rest_.assign(text, end, std::string::npos);
  text.resize(end);
  AddCut(rest_, text);
}

std::string NormaliseLineBreaks(std::string_view text) {
  std::string out;
  // The exact length, so that the text is built in one block: a growing one
  // would hold the old and the new block at once, three times the text.
  out.reserve(NormalisedSize(text).Length);
  AppendNormalisedLineBreaks(text, out);
  return out;
}

// Each stretch up to a NUL as a text of its own: a CR before a NUL is lone.
void AppendNormalisedLineBreaks(std::string_view text, std::string& out) {
  for (;;) {
    const std::string_view stretch = CutAtNul(text);
    TTextNormaliser().Add(stretch, out);
    if (stretch.size() == text.size()) return;
    out += '\0';
    text.remove_prefix(stretch.size() + 1);
  }
}

std::string_view CutAtNul(std::string_view text) {
  const void* nul = std::memchr(text.data(), '\0', text.size());
  return nul ? text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data())) : text;
}

std::size_t LongestPieceLength(std::string_view text) {
  std::size_t longest = 0;
  std::size_t begin = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const void* cr = std::memchr(text.data() + pos, '\r', text.size() - pos);
    if (!cr) break;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(cr) - text.data());
    if (at + 1 < text.size() && text[at + 1] == '\n') {
      longest = std::max(longest, at - begin);
      begin = at + 2;
      pos = at + 2;
    } else {
      pos = at + 1;
    }
  }
  return std::max(longest, text.size() - begin);
}

}  // namespace tarvik
