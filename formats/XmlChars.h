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

// The first byte at or after p (before e) that is not an ASCII NameChar.
const char* SkipAsciiNameChars(const char* p, const char* e);

// The line breaks in [p, e) as XML counts them: a CR LF, a lone CR or a lone
// LF. A CR at e - 1 counts as a break of its own.
long CountLineBreaks(const char* p, const char* e);

}  // namespace tarvik::xml
