/*
 * Classifies XML characters, decodes UTF-8 one sequence at a time, skips runs of plain bytes and
 * counts line breaks. Two tables let the byte loops judge a byte by one lookup; both mark bytes
 * from 0x80 as needing DecodeUtf8, whose code point can then go to IsChar or the name tests. The
 * vector loops take whole blocks and leave the last bytes to scalar loops, which must agree with
 * them.
 */
#include "formats/XmlChars.h"

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvik::xml {

// DecodeUtf8 accepts U+FFFE and U+FFFF, which are well-formed UTF-8, so a decoded code point still
// needs this test.
bool IsChar(char32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  return c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Filled by a constructor, so a static initialiser in another source file may run earlier and read
// zeros, which mean no name character.
const TNameTable kNameTable;

TNameTable::TNameTable() : kind() {
  for (int b = 0; b < 0x80; ++b) {
    const auto c = static_cast<char32_t>(b);
    // IsNameChar is true for start characters too, so the start test comes first: 'A' gives 2, '-'
    // gives 1, '/' gives 0.
    kind[b] = IsNameStartChar(c) ? 2 : IsNameChar(c) ? 1 : 0;
  }
  for (int b = 0x80; b < 256; ++b) kind[b] = 3;
}

bool IsNameStartChar(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsNameChar(char32_t c) {
  if (IsNameStartChar(c)) return true;
  return c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 || (c >= 0x300 && c <= 0x36F) ||
         (c >= 0x203F && c <= 0x2040);
}

// Needs p < e, since byte 0 is read before any length check. Each later byte adds six bits: E2 82
// AC goes from 2 to 0x82 to 0x20AC.
TDecoded DecodeUtf8(const char* p, const char* e) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(p[i]); };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return {TDecoded::Ok, b0, 1};
  std::size_t size;
  char32_t c;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  // C0 and C1 could only begin overlong forms of ASCII, so they end as Malformed, like stray
  // continuation bytes and F5 to FF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2, c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3, c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // no overlong form
    if (b0 == 0xED) hi = 0x9F;  // no surrogate
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    size = 4, c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // no overlong form
    if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
  } else {
    return {TDecoded::Malformed, 0, 0};
  }
  const std::size_t have = static_cast<std::size_t>(e - p);
  for (std::size_t i = 1; i < size; ++i) {
    // Checked per byte, so a wrong byte that is present outranks a missing one: E0 80 at the end
    // is Malformed, E0 A0 is Incomplete.
    if (i >= have) return {TDecoded::Incomplete, 0, 0};
    const unsigned char b = byte(i);
    if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return {TDecoded::Malformed, 0, 0};
    c = (c << 6) | (b & 0x3F);
  }
  return {TDecoded::Ok, c, size};
}

TStopTables::TStopTables() : text(), chars() {
  for (int b = 0; b < 256; ++b) {
    const bool special = b >= 0x80 || (b < 0x20 && b != '\t' && b != '\n');
    chars[b] = special;
    text[b] = special || b == '<' || b == '&' || b == ']';
  }
}
const TStopTables kStops;

const char* SkipPlainUntil(const char* p, const char* e, char stop) {
#if defined(__SSE2__)
  const __m128i s = _mm_set1_epi8(stop);
  const __m128i blank = _mm_set1_epi8(0x20), lf = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
  while (e - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // The comparison is signed, so bytes from 0x80 are negative and count as low. Tab and LF are
    // exempt here, yet still stop the run when passed as stop.
    const __m128i low = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, tab)),
                                         _mm_cmplt_epi8(v, blank));
    const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, s), low));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < e && *p != stop && !kStops.chars[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TARVIK_HAVE_AVX2_PATH 1
#include <immintrin.h>

// The same count as below, 32 bytes at a time, on processors with AVX2;
// moves p to where fewer than 33 bytes are left.
__attribute__((target("avx2"))) long CountLineBreaksAvx2(const char*& p, const char* e) {
  long breaks = 0;
  const __m256i lf = _mm256_set1_epi8('\n'), cr = _mm256_set1_epi8('\r'), zero = _mm256_setzero_si256();
  while (e - p > 32) {
    // The - 1 keeps the load at p + 1 inside the range: 100 bytes give 3 blocks, 64 bytes only 1.
    // With 256 blocks a lane could wrap to 0.
    const std::size_t blocks = std::min<std::size_t>(static_cast<std::size_t>(e - p - 1) / 32, 255);
    __m256i lanes = zero;
    for (std::size_t i = 0; i < blocks; ++i, p += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
      // Loading from p + 1 pairs each CR with its successor even across blocks, so a CR LF counts
      // once, at its LF.
      const __m256i lone = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(v, cr));
      lanes = _mm256_sub_epi8(lanes, _mm256_or_si256(_mm256_cmpeq_epi8(v, lf), lone));
    }
    const __m256i sums = _mm256_sad_epu8(lanes, zero);
    breaks += _mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) + _mm256_extract_epi64(sums, 2) +
              _mm256_extract_epi64(sums, 3);
  }
  return breaks;
}
#endif

long CountLineBreaks(const char* p, const char* e) {
  long breaks = 0;
#if defined(TARVIK_HAVE_AVX2_PATH)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  // Only this check keeps AVX2 instructions off processors without them. The call advances p, so
  // the loops below count just the remainder.
  if (avx2) breaks += CountLineBreaksAvx2(p, e);
#endif
#if defined(__SSE2__)
  // Each lane counts the LFs and the CRs that no LF follows (as 0 - count)
  // over up to 255 blocks, a byte adding at most 1; then the lanes are summed.
  // The byte after a block is looked at too, so the last 16 go one by one.
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
  while (e - p > 16) {
    const std::size_t blocks = std::min<std::size_t>(static_cast<std::size_t>(e - p - 1) / 16, 255);
    __m128i lanes = zero;
    for (std::size_t i = 0; i < blocks; ++i, p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
      const __m128i lone = _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(v, cr));
      lanes = _mm_sub_epi8(lanes, _mm_or_si128(_mm_cmpeq_epi8(v, lf), lone));
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    breaks += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
  }
#endif
  // A CR is a break of its own unless an LF follows it.
  for (; p < e; ++p) breaks += *p == '\n' || (*p == '\r' && (p + 1 == e || p[1] != '\n'));
  return breaks;
}

}  // namespace tarvik::xml
