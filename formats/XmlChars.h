#pragma once
// The characters of XML 1.0 (fifth edition) as the GPX reader checks them in
// UTF-8: which code points a document may hold, which may start or continue a
// name, strict UTF-8 decoding, and the fast skips over runs of plain bytes.
//
//   Char          #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF]
//   NameStartChar ":" | [A-Z] | "_" | [a-z] | [#xC0-#xD6] | [#xD8-#xF6] | [#xF8-#x2FF]
//                 | [#x370-#x37D] | [#x37F-#x1FFF] | [#x200C-#x200D] | [#x2070-#x218F]
//                 | [#x2C00-#x2FEF] | [#x3001-#xD7FF] | [#xF900-#xFDCF] | [#xFDF0-#xFFFD]
//                 | [#x10000-#xEFFFF]
//   NameChar      NameStartChar | "-" | "." | [0-9] | #xB7 | [#x300-#x36F] | [#x203F-#x2040]

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarvik::xml {

bool IsChar(char32_t c);
bool IsNameStartChar(char32_t c);
bool IsNameChar(char32_t c);

// Names by their first byte: 2 an ASCII NameStartChar, 1 an ASCII NameChar
// only, 0 neither, 3 a byte from 0x80 (a sequence to decode).
struct TNameTable {
  TNameTable();
  unsigned char kind[256];
};
extern const TNameTable kNameTable;

// The bytes that stop SkipPlainText, and the ones SkipPlainUntil stops at
// besides its own, for the bytes that the vector loops leave.
struct TStopTables {
  TStopTables();
  bool text[256];
  bool chars[256];
};
extern const TStopTables kStops;

// A blank of XML: space, tab, CR or LF.
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result of decoding one UTF-8 sequence at p (p < e).
struct TDecoded {
  enum TStatus { Ok, Incomplete, Malformed } status;
  char32_t c;       // when Ok
  std::size_t size; // bytes of the sequence, when Ok
};
// Strict UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
// Incomplete: the bytes up to e are a proper beginning of a sequence.
TDecoded DecodeUtf8(const char* p, const char* e);

// The first byte at or after p (before e) that character data cannot pass
// over as it is: "<", "&", "]", CR (unless stopAtCr is false), a control
// other than tab and LF, or a byte from 0x80 (the start of a sequence to
// check). e when there is none.
template <bool stopAtCr = true>
const char* SkipPlainText(const char* p, const char* e);

// The first byte at or after p (before e) that is stop, CR, a control other
// than tab and LF, or a byte from 0x80. e when there is none.
const char* SkipPlainUntil(const char* p, const char* e, char stop);

// The first byte at or after p (before e) that is quote, "<", "&", a control
// (tab and LF too) or a byte from 0x80. e when there is none.
const char* SkipAttributeText(const char* p, const char* e, char quote);

// The first byte at or after p (before e) that is not an ASCII NameChar.
const char* SkipAsciiNameChars(const char* p, const char* e);

// The line breaks in [p, e) as XML counts them: a CR LF, a lone CR or a lone
// LF. A CR at e - 1 counts as a break of its own.
long CountLineBreaks(const char* p, const char* e);

// ----- the fast skips, inline -----

// Sixteen bytes at a time where SSE2 is there: a byte stops the run when it
// equals one of the stops or is below 0x20 as a signed byte (the controls and
// every byte from 0x80), unless it is a tab or an LF.
template <bool stopAtCr>
inline const char* SkipPlainText(const char* p, const char* e) {
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&'), bracket = _mm_set1_epi8(']');
  const __m128i blank = _mm_set1_epi8(0x20), lf = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
  const __m128i cr = _mm_set1_epi8(stopAtCr ? '\t' : '\r');
  while (e - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)),
                                       _mm_cmpeq_epi8(v, bracket));
    const __m128i passed = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, tab)),
                                        _mm_cmpeq_epi8(v, cr));
    const __m128i low = _mm_andnot_si128(passed, _mm_cmplt_epi8(v, blank));
    const int mask = _mm_movemask_epi8(_mm_or_si128(stops, low));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < e && (!kStops.text[static_cast<unsigned char>(*p)] || (!stopAtCr && *p == '\r'))) ++p;
  return p;
}

inline const char* SkipAttributeText(const char* p, const char* e, char quote) {
#if defined(__SSE2__)
  const __m128i q = _mm_set1_epi8(quote), lt = _mm_set1_epi8('<'), amp = _mm_set1_epi8('&');
  const __m128i blank = _mm_set1_epi8(0x20);
  while (e - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, q), _mm_cmpeq_epi8(v, lt)),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmplt_epi8(v, blank)));
    const int mask = _mm_movemask_epi8(stops);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < e && *p != quote && static_cast<unsigned char>(*p) >= 0x20 && static_cast<unsigned char>(*p) < 0x80 &&
         *p != '<' && *p != '&')
    ++p;
  return p;
}

inline const char* SkipAsciiNameChars(const char* p, const char* e) {
#if defined(__SSE2__)
  // x in [lo, hi] as bytes: x + 0x80 - lo, as a signed byte, is below
  // -0x80 + hi - lo + 1.
  const auto in = [](__m128i x, int lo, int hi) {
    return _mm_cmplt_epi8(_mm_add_epi8(x, _mm_set1_epi8(static_cast<char>(0x80 - lo))),
                          _mm_set1_epi8(static_cast<char>(0x80 + hi - lo + 1)));
  };
  while (e - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // "-" to ":" but "/"; letters; "_".
    const __m128i marks = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')), in(v, '-', ':'));
    const __m128i letters = in(_mm_or_si128(v, _mm_set1_epi8(0x20)), 'a', 'z');
    const __m128i ok = _mm_or_si128(_mm_or_si128(marks, letters), _mm_cmpeq_epi8(v, _mm_set1_epi8('_')));
    const unsigned stop = ~static_cast<unsigned>(_mm_movemask_epi8(ok)) & 0xFFFFu;
    if (stop != 0) return p + __builtin_ctz(stop);
    p += 16;
  }
#endif
  while (p < e && kNameTable.kind[static_cast<unsigned char>(*p)] != 0 &&
         kNameTable.kind[static_cast<unsigned char>(*p)] != 3)
    ++p;
  return p;
}

}  // namespace tarvik::xml
