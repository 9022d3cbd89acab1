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
#endif

}  // namespace

// A text holds no lone break exactly when every LF has a CR just before it
// and every CR an LF just after it: when the CR positions, moved on by one,
// are the LF positions. Compared 16 bytes at a time as bit masks (SSE2), a
// CR in a block's last byte carried over to the next block's first. Side by
// side against the byte loop (bench/speed_paths.sh sse2-lone-breaks: a
// 1,000,000-line list, medians of 4 sessions of 10 runs): Read in the window
// 176 ms against 235 ms (1.33x).
bool HasLoneLineBreak(std::string_view text) {
  const char* const s = text.data();
  const std::size_t size = text.size();
  unsigned carry = 0;  // the byte before is a CR
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= size; i += 16) {
    unsigned cr, lf;
    BreakMasks(s + i, cr, lf);
    if ((((cr << 1) | carry) & 0xFFFFu) != lf) return true;
    carry = cr >> 15;
  }
#endif
  for (; i < size; ++i) {
    const bool lf = s[i] == '\n';
    if (lf != (carry != 0)) return true;
    carry = s[i] == '\r';
  }
  return carry != 0;  // a CR as the last byte
}

// The CR LF offsets and the lone break test of HasLoneLineBreak, 64 bytes at
// a time as 64-bit masks (four SSE2 blocks): a block holds no lone break
// when its CRs moved on by one, with a CR from the block before, are its
// LFs; then every CR is the first byte of a CR LF, whose piece starts two
// bytes on. A CR as the last byte of a block is checked with the next one.
// Side by side against the byte loop (bench/speed_paths.sh sse2-crlf-index:
// a 1,000,000-line list, medians of 4 sessions of 10 runs): tarvik-convert
// -j 1 228 ms against 309 ms (1.35x).
bool IndexCrLfBreaks(std::string_view text, std::vector<std::size_t>& starts) {
  const char* const s = text.data();
  const std::size_t size = text.size();
  std::uint64_t carry = 0;  // the byte before is a CR
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8('\r'), lfs = _mm_set1_epi8('\n');
  for (; i + 64 <= size; i += 64) {
    std::uint64_t cr = 0, lf = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16 * k));
      cr |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, crs)))) << (16 * k);
      lf |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lfs)))) << (16 * k);
    }
    if (((cr << 1) | carry) != lf) return false;
    carry = cr >> 63;
    for (; cr != 0; cr &= cr - 1) starts.push_back(i + static_cast<std::size_t>(__builtin_ctzll(cr)) + 2);
  }
#endif
  for (; i < size; ++i) {
    if ((s[i] == '\n') != (carry != 0)) return false;
    carry = s[i] == '\r';
    if (carry) starts.push_back(i + 2);
  }
  return carry == 0;  // a CR as the last byte is lone
}

// Normalising adds one byte for every lone CR and every lone LF: one for
// every CR and every LF, less two for every CR LF. Counted 16 bytes at a time
// (SSE2): each block, and the block one byte before it for the CR of a CR LF,
// adds its matches to byte counters, summed every 255 blocks before they
// could wrap. Side by side against the byte loop (bench/speed_paths.sh
// sse2-normalised-length: a 1,000,000-line list with LF breaks alone, medians
// of 4 sessions of 10 runs): Read in the window 209 ms against 331 ms (1.58x).
std::size_t NormalisedLength(std::string_view text) {
  const char* const s = text.data();
  const std::size_t size = text.size();
  const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
  std::size_t breaks = 0;  // CR and LF bytes
  std::size_t pairs = 0;   // CR LF
  std::size_t i = 0;
#if defined(__SSE2__)
  const auto sum = [](__m128i counters) {
    const __m128i halves = _mm_sad_epu8(counters, _mm_setzero_si128());
    return static_cast<std::size_t>(_mm_cvtsi128_si64(halves)) +
           static_cast<std::size_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
  };
  if (size > 16) {
    breaks += isBreak(s[0]);
    i = 1;  // each block from here has its byte before it
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (i + 16 <= size) {
      __m128i breakCounts = _mm_setzero_si128();
      __m128i pairCounts = _mm_setzero_si128();
      for (int k = 0; k < 255 && i + 16 <= size; ++k, i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i - 1));
        const __m128i isLf = _mm_cmpeq_epi8(v, lf);
        breakCounts = _mm_sub_epi8(breakCounts, _mm_or_si128(_mm_cmpeq_epi8(v, cr), isLf));
        pairCounts = _mm_sub_epi8(pairCounts, _mm_and_si128(_mm_cmpeq_epi8(before, cr), isLf));
      }
      breaks += sum(breakCounts);
      pairs += sum(pairCounts);
    }
  }
#endif
  for (; i < size; ++i) {
    breaks += isBreak(s[i]);
    pairs += i > 0 && s[i - 1] == '\r' && s[i] == '\n';
  }
  return size + breaks - 2 * pairs;
}

// Every CR and every LF ends a piece once normalised: a CR LF as one break,
// each lone one as a break of its own, which adds a byte. The breaks are
// taken in order from bit masks of 16 bytes at a time; the LF of a CR LF lies
// before the piece that its CR began, and is passed over. Side by side
// against the byte loop (bench/speed_paths.sh sse2-normalised-size: the list
// with LF breaks alone, medians of 4 sessions of 10 runs): Read in the window
// 216 ms against 273 ms (1.26x).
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
    for (unsigned mask = cr | lf; mask != 0; mask &= mask - 1) breakAt(i + static_cast<std::size_t>(__builtin_ctz(mask)));
  }
#endif
  for (; i < n; ++i)
    if (s[i] == '\r' || s[i] == '\n') breakAt(i);
  size.LongestPiece = std::max(size.LongestPiece, n - begin);
  return size;
}

std::string NormaliseLineBreaks(std::string_view text) {
  std::string out;
  // The exact length, so that the text is built in one block: a growing one
  // would hold the old and the new block at once, three times the text.
  out.reserve(NormalisedLength(text));
  AppendNormalisedLineBreaks(text, out);
  return out;
}

void AppendNormalisedLineBreaks(std::string_view text, std::string& out) {
  TBreakScanner scanner(text);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = scanner.Next(pos);
    out.append(text.data() + pos, at - pos);
    if (at == text.size()) break;
    out += "\r\n";
    pos = (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ? at + 2 : at + 1;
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
