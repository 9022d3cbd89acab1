#pragma once
// What a file that Read or tarvik-convert takes is, by its first bytes and
// never by its name:
//   - Zip: "PK\3\4" or "PK\5\6" (a pocket query by mail);
//   - Gpx: after an optional byte-order mark and blanks (space, tab, CR,
//     LF), and any comments and processing instructions, an XML declaration
//     ("<?xml" and a blank), a document type declaration ("<!DOCTYPE" and a
//     blank: the reader refuses it with its line) or the start tag of a root
//     element named gpx, with or without a prefix ("<gpx", "<gpx:gpx", then a
//     blank, ">" or "/"); in UTF-8 or an 8-bit encoding, or in UTF-16 (by its
//     mark, or "<" as its first unit);
//   - Utf16Text: UTF-16 that is not GPX, and Utf32: UTF-32 (by its mark, or
//     "<" as its first unit): neither is ever taken as an 8-bit list;
//   - List: anything else, read byte for byte as ever.
//
// "<!-- a -->\n<gpx>" is Gpx; "GC1,<gpx>" and "<kml>" are a List.

#include <cstddef>
#include <string_view>

namespace tarvik {

enum class TInputKind {
  Undecided,  // the bytes so far begin what more bytes decide
  List,
  Gpx,
  Zip,
  Utf16Text,
  Utf32,
};

// Where the scan of a growing head stands, so that each byte is looked at
// once however the head grows.
struct TInputScan {
  std::size_t lead = 0;  // bytes known to be the mark, blanks and whole comments or instructions
  int inside = 0;        // 0, or the construct begun at lead whose end is not yet there
  std::size_t from = 0;  // where the search for that end goes on
};

// The most bytes of comments and instructions before a decision: a head
// still inside one past them is taken as Gpx, one of blanks only as a List.
inline constexpr std::size_t kMostUndecidedHead = std::size_t{1} << 20;

// The kind of a head that grows as it is read; end: no more bytes follow (so
// the answer is never Undecided).
TInputKind InputKindOf(std::string_view head, bool end, TInputScan& scan);

// The same for a whole head at once.
TInputKind InputKindOf(std::string_view head, bool end);

}  // namespace tarvik
