#include "inputs/InputKind.h"

#include <algorithm>
#include <string>

namespace tarvik {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

enum class TFound { No, Yes, Undecided };

// Whether text begins with word followed by one of the characters in ends;
// Undecided while text is a proper beginning of that.
TFound BeginsWith(std::string_view text, std::string_view word, std::string_view ends) {
  const std::size_t n = std::min(text.size(), word.size());
  if (text.substr(0, n) != word.substr(0, n)) return TFound::No;
  if (text.size() <= word.size()) return TFound::Undecided;
  return ends.find(text[word.size()]) != std::string_view::npos ? TFound::Yes : TFound::No;
}

// Whether text begins with word, Undecided while it is a beginning of it.
TFound Starts(std::string_view text, std::string_view word) {
  const std::size_t n = std::min(text.size(), word.size());
  if (text.substr(0, n) != word.substr(0, n)) return TFound::No;
  return text.size() < word.size() ? TFound::Undecided : TFound::Yes;
}

// The start tag of a root named gpx: "<", an optional prefix and ":", then
// "gpx" and a blank, ">" or "/".
TFound GpxRoot(std::string_view head) {
  std::string_view tag = head.substr(1);
  std::size_t i = 0;
  while (i < tag.size() && IsNameChar(tag[i])) ++i;
  if (i < tag.size() && tag[i] == ':' && i > 0) {
    tag.remove_prefix(i + 1);
  } else if (i == tag.size()) {
    // Could still become "gpx" or a prefix: decide on what is there.
    const TFound plain = BeginsWith(tag, "gpx", " \t\r\n>/");
    return plain == TFound::No && i > 0 ? TFound::Undecided : plain;
  }
  return BeginsWith(tag, "gpx", " \t\r\n>/");
}

constexpr int kComment = 1;
constexpr int kInstruction = 2;

// The XML prolog scan over 8-bit text (after any mark): Yes for GPX.
TFound ScanProlog(std::string_view text, TInputScan& scan) {
  for (;;) {
    if (scan.inside != 0) {
      const std::string_view end = scan.inside == kComment ? "-->" : "?>";
      const std::size_t at = text.find(end, scan.from);
      if (at == std::string_view::npos) {
        // The end may be cut: look again from its possible start.
        scan.from = std::max(scan.from, text.size() < end.size() ? 0 : text.size() - end.size() + 1);
        return TFound::Undecided;
      }
      scan.lead = at + end.size();
      scan.inside = 0;
    }
    while (scan.lead < text.size() && IsBlank(text[scan.lead])) ++scan.lead;
    const std::string_view head = text.substr(scan.lead);
    if (head.empty()) return TFound::Undecided;
    if (head.front() != '<') return TFound::No;
    if (const TFound d = BeginsWith(head, "<?xml", " \t\r\n"); d != TFound::No) return d;
    if (const TFound d = BeginsWith(head, "<!DOCTYPE", " \t\r\n"); d != TFound::No) return d;
    const TFound comment = Starts(head, "<!--");
    // "<", "<!" or "<!-": a comment, or a root, may follow.
    if (comment == TFound::Undecided) return TFound::Undecided;
    const TFound instruction = Starts(head, "<?");
    if (comment == TFound::Yes || instruction == TFound::Yes) {
      scan.inside = comment == TFound::Yes ? kComment : kInstruction;
      scan.from = scan.lead + (comment == TFound::Yes ? 4 : 2);
      continue;
    }
    return GpxRoot(head);
  }
}

enum class TEncoding { EightBit, Utf16Le, Utf16Be, Utf32 };

// The encoding by the first four bytes; Undecided (in found) while fewer are
// there and they could begin more than one.
TEncoding EncodingOf(std::string_view h, bool end, bool& undecided, std::size_t& mark) {
  undecided = false;
  mark = 0;
  const auto is = [&](std::string_view bytes) {
    const std::size_t n = std::min(h.size(), bytes.size());
    if (h.substr(0, n) != bytes.substr(0, n)) return false;
    if (h.size() < bytes.size() && !end) undecided = true;
    return h.size() >= bytes.size();
  };
  using namespace std::string_view_literals;
  if (is("\xFF\xFE\0\0"sv) || is("\0\0\xFE\xFF"sv) || is("<\0\0\0"sv) || is("\0\0\0<"sv)) return TEncoding::Utf32;
  if (undecided) return TEncoding::EightBit;
  if (is("\xFF\xFE"sv)) return mark = 2, TEncoding::Utf16Le;
  if (is("\xFE\xFF"sv)) return mark = 2, TEncoding::Utf16Be;
  if (is("<\0"sv)) return TEncoding::Utf16Le;
  if (is("\0<"sv)) return TEncoding::Utf16Be;
  if (undecided) return TEncoding::EightBit;  // the first byte of a UTF-16 mark
  if (is("\xEF\xBB\xBF"sv)) mark = 3;
  return TEncoding::EightBit;
}

// The ASCII characters of UTF-16 text, each other unit a byte that begins
// no markup; a last odd byte is left out.
std::string AsciiOfUtf16(std::string_view text, bool bigEndian) {
  std::string ascii;
  ascii.reserve(text.size() / 2);
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const unsigned char hi = static_cast<unsigned char>(bigEndian ? text[i] : text[i + 1]);
    const unsigned char lo = static_cast<unsigned char>(bigEndian ? text[i + 1] : text[i]);
    ascii += hi == 0 && lo < 0x80 ? static_cast<char>(lo) : '\x80';
  }
  return ascii;
}

}  // namespace

TInputKind InputKindOf(std::string_view head, bool end, TInputScan& scan) {
  const TFound local = Starts(head, std::string_view("PK\x03\x04", 4));
  const TFound last = Starts(head, std::string_view("PK\x05\x06", 4));
  if (local == TFound::Yes || last == TFound::Yes) return TInputKind::Zip;
  if ((local == TFound::Undecided || last == TFound::Undecided) && !end) return TInputKind::Undecided;

  bool undecided;
  std::size_t mark;
  const TEncoding encoding = EncodingOf(head, end, undecided, mark);
  if (undecided) return TInputKind::Undecided;
  if (encoding == TEncoding::Utf32) return TInputKind::Utf32;

  if (encoding != TEncoding::EightBit) {
    // UTF-16 is XML or no list at all: its first character after blanks
    // decides, and the reader tells a root other than gpx.
    const std::string ascii = AsciiOfUtf16(head.substr(mark), encoding == TEncoding::Utf16Be);
    const std::size_t first = ascii.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return end ? TInputKind::Utf16Text : TInputKind::Undecided;
    return ascii[first] == '<' ? TInputKind::Gpx : TInputKind::Utf16Text;
  }
  if (scan.lead < mark) scan.lead = mark;
  TFound found = ScanProlog(head, scan);
  if (found == TFound::Undecided && (end || head.size() > kMostUndecidedHead))
    found = !end && scan.inside != 0 ? TFound::Yes : TFound::No;
  switch (found) {
    case TFound::Yes:
      return TInputKind::Gpx;
    case TFound::No:
      return TInputKind::List;
    case TFound::Undecided:
      break;
  }
  return TInputKind::Undecided;
}

TInputKind InputKindOf(std::string_view head, bool end) {
  TInputScan scan;
  return InputKindOf(head, end, scan);
}

}  // namespace tarvik
