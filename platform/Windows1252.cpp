#include "platform/Windows1252.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>

namespace tarvik {

namespace {

// Code points of the bytes 0x80 to 0x9F; every other byte is its own code point.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The code point of the UTF-8 sequence at utf8[i], stepping i past it; -1
// (stepping past one byte only) when no well-formed sequence starts there.
long NextCodePoint(std::string_view utf8, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int length;
  char32_t c;
  char32_t least;  // smallest value of this length: below it the form is overlong
  // Leads 0xC0 and 0xC1 are left out because they could only start overlong forms, and leads above
  // 0xF4 because they would pass 0x10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, least = 0x10000;
  } else {
    ++i;
    return -1;
  }
  // Must come before the continuation bytes are read, or byte(i + k) could run past the end. A cut
  // sequence fails once per byte: E2 82 at the end of the text gives -1 twice.
  if (utf8.size() - i < static_cast<std::size_t>(length)) {
    ++i;
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return -1;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    c = (c << 6) | (next & 0x3F);
  }
  // Refuses what the lead byte alone cannot rule out: E0 80 80 decodes to 0, below 0x800, and ED
  // A0 80 to the surrogate 0xD800.
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return -1;
  }
  i += static_cast<std::size_t>(length);
  return static_cast<long>(c);
}

// Appends utf8 converted to out, giving replacement for each code point or
// malformed sequence without a byte; replacement 0 stops at the first and
// gives false.
bool AppendConvertedUtf8(std::string_view utf8, std::string& out, char replacement) {
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t ascii = AsciiPrefixLength(utf8.substr(i));
    out.append(utf8.data() + i, ascii);
    i += ascii;
    if (i == utf8.size()) break;
    const long c = NextCodePoint(utf8, i);
    const int b = c < 0 ? -1 : UnicodeToWindows1252(static_cast<char32_t>(c));
    if (b >= 0) {
      out += static_cast<char>(b);
    } else if (replacement != 0) {
      out += replacement;
    } else {
      // out keeps what was converted before this point.
      return false;
    }
  }
  return true;
}

bool ConvertUtf8(std::string_view utf8, std::string& out, char replacement) {
  out.clear();
  // Enough for the whole result, since each output byte uses up at least one input byte.
  out.reserve(utf8.size());
  return AppendConvertedUtf8(utf8, out, replacement);
}

// The UTF-8 form of every byte: its length, then up to three bytes.
struct TUtf8Forms {
  unsigned char length[256];
  // Three bytes suffice because the highest code point in kHigh is 0x2122; the forms carry no
  // terminator.
  char bytes[256][3];
};

const TUtf8Forms& Utf8Forms() {
  static const TUtf8Forms forms = [] {
    TUtf8Forms f{};
    for (int b = 0; b < 256; ++b) {
      std::string form;
      AppendUtf8(form, Windows1252ToUnicode(static_cast<unsigned char>(b)));
      f.length[b] = static_cast<unsigned char>(form.size());
      for (std::size_t i = 0; i < form.size(); ++i) f.bytes[b][i] = form[i];
    }
    return f;
  }();
  return forms;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t Windows1252ToUnicode(unsigned char byte) { return (byte >= 0x80 && byte < 0xA0) ? kHigh[byte - 0x80] : byte; }

int UnicodeToWindows1252(char32_t codePoint) {
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<int>(codePoint);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == codePoint) return 0x80 + i;
  return -1;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::string out;
  AppendWindows1252AsUtf8(bytes, out);
  return out;
}

// 16 bytes at a time (SSE2), for the window, which finds the ASCII runs of
// every text it shows or measures. Side by side against the byte loop
// (bench/speed_paths.sh sse2-ascii-runs: a 1,000,000-line list, medians of 3
// sessions of 10 runs): Read in the window 179 ms against 268 ms (1.50x),
// Convert 424 ms against 497 ms (1.17x).
std::size_t AsciiPrefixLength(std::string_view text) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // 16 bytes at a time, their high bits as a mask; without SSE2 the byte
  // loop below takes the whole text.
  for (; i + 16 <= text.size(); i += 16) {
    const auto mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i))));
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

// Both walk the text as ASCII runs, each taken whole, and single other bytes.
void AppendWindows1252AsUtf8(std::string_view bytes, std::string& out) {
  const TUtf8Forms& forms = Utf8Forms();
  std::size_t at = out.size();
  // Grows out once to its final size, so dst, taken afterwards, stays valid throughout. bytes must
  // not view out itself, because the resize may move its storage.
  out.resize(at + Utf8LengthOfWindows1252(bytes));
  char* dst = out.data();
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t ascii = AsciiPrefixLength(bytes.substr(i));
    std::memcpy(dst + at, bytes.data() + i, ascii);
    at += ascii;
    i += ascii;
    if (i == bytes.size()) break;
    const auto b = static_cast<unsigned char>(bytes[i++]);
    for (unsigned char k = 0; k < forms.length[b]; ++k) dst[at++] = forms.bytes[b][k];
  }
}

// Has to agree byte for byte with what AppendWindows1252AsUtf8 writes, as that function stores
// into the space counted here without checking bounds.
std::size_t Utf8LengthOfWindows1252(std::string_view bytes) {
  const TUtf8Forms& forms = Utf8Forms();
  std::size_t length = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t ascii = AsciiPrefixLength(bytes.substr(i));
    length += ascii;
    i += ascii;
    if (i == bytes.size()) break;
    length += forms.length[static_cast<unsigned char>(bytes[i++])];
  }
  return length;
}

std::string Utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  ConvertUtf8(utf8, out, '?');
  return out;
}

void AppendUtf8AsWindows1252(std::string_view utf8, std::string& out) { AppendConvertedUtf8(utf8, out, '?'); }

bool Utf8ToWindows1252Exactly(std::string_view utf8, std::string& out) { return ConvertUtf8(utf8, out, 0); }

}  // namespace tarvik
