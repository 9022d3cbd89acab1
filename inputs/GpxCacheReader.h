#pragma once
// A GPX file (1.0 or 1.1, with the cache extension of pocket queries or
// without) turned into cache list lines, read in pieces on expat, so that a
// file of any size needs memory only for the lines it gives.
//
// Each waypoint gives one line of sixteen fields, each in double quotes with
// an inner double quote doubled: the ten of the list's own layout, then those
// GpxLineFields.h names. A waypoint that holds a cache element is a cache:
//
//   0 waypoint code (the wpt's name)     5 latitude  (the wpt's lat attribute)
//   1 cache name                         6 longitude (the wpt's lon attribute)
//   2 owner (placed_by when no owner)    7 cache type
//   3 hidden date (the wpt's time up     8 container
//     to its "T")                        9 waypoint code again
//   4 available: "Y" when the cache's   10 "Cache"
//     available attribute is "True"     11 "Archived" when its archived attribute
//     in any case, else "N"                is "true" in any case, else "Disabled"
//                                          when available is present and not
//                                          "true", else "Available"
//  12 "Found" when the wpt's sym is "Geocache Found" (in any case) or a GSAK
//     extension's UserFound holds a text, else ""
//  13 difficulty, 14 terrain (the cache's texts), 15 ""
//
// Any other waypoint (a parking area, a stage, a plain waypoint) is a
// waypoint: 0 and 9 its code, 1 its desc (its name where it has none), 2 "",
// 3 the date of its time, 4 "Y", 5 and 6 its coordinates, 7 its type: the
// part of the wpt's type after "|" ("Waypoint|Parking Area" gives "Parking
// Area"), else its sym, else its type, else "Waypoint"; 8 "", 10 "Waypoint",
// 11 to 14 "", 15 its parent cache's code: a GSAK extension's Parent, else for
// a pocket query's waypoint (type "Waypoint|...") "GC" and its code after
// the first two characters (PK1ABCD belongs to GC1ABCD), else "".
//
// <wpt lat="47.5" lon="8.25"><name>GC1</name><groundspeak:cache available="True">
// <groundspeak:name>Mill, "old"</groundspeak:name>...<groundspeak:type>Traditional
// Cache</groundspeak:type><groundspeak:container>Small</groundspeak:container>
// gives  "GC1","Mill, ""old""","","","Y","47.5","8.25","Traditional Cache","Small","GC1",
//        "Cache","Available","","","",""
//
// The latitude and longitude are the attribute texts as the file holds them
// (after XML's own attribute rules), never a number read and written again.
// Texts are converted from UTF-8 to Windows-1252, a character without a byte
// there becoming "?"; a line break inside a text becomes a blank, so that a
// line is always one line. Each text is held up to kFieldLimit bytes (the
// rest of it is read and dropped, cut where a character ends), and text that
// no field takes is not held at all. Elements are matched by local name, so
// the namespace prefixes a writer chose (or none) do not matter; the cache's
// fields are its direct children only (a log's type is not the cache's type).
// A cache element may sit directly in the wpt (1.0) or inside its extensions
// (1.1).
//
// Control characters that XML does not allow (the bytes 0x00 to 0x1F but
// TAB, LF and CR) are read as blanks: real pocket queries carry them in logs,
// and one of them must not lose a whole file. Anything else that is not
// well-formed XML is refused.
//
// Accepted: a byte-order mark, CR LF or LF line ends, the encodings UTF-8,
// UTF-16 (by its mark or declaration), ISO-8859-1, US-ASCII and windows-1252.
// Refused with EGpxError (the path given, the line where the fault lies,
// what is wrong): any fault of XML syntax, a file that ends early (the line
// where it ends), a document type declaration (so no entity is ever declared
// or expanded: an entity bomb is refused at its first line, before it costs
// anything), a root element other than gpx, and a single tag, comment or
// other markup longer than kMarkupLimit (which the parser would have to hold
// whole).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tarvik {

class TGpxCacheReader {
 public:
  // The most bytes of a text held for a field: the length up to which a
  // pane line is read back.
  static constexpr std::size_t kFieldLimit = 4096;
  // The most bytes of one piece of markup (a start tag with its attributes,
  // a comment, a processing instruction) the parser holds while it waits for
  // its end.
  static constexpr std::size_t kMarkupLimit = std::size_t{64} << 20;

  // path: the name that messages quote.
  explicit TGpxCacheReader(std::string_view path);
  ~TGpxCacheReader();
  TGpxCacheReader(const TGpxCacheReader&) = delete;
  TGpxCacheReader& operator=(const TGpxCacheReader&) = delete;

  // Reads the next piece of the file and appends to lines each waypoint that
  // ends within it, as a line followed by CR LF. Raises EGpxError.
  void Feed(std::string_view piece, std::string& lines);
  // The end of the file: raises EGpxError when the document is not complete.
  void Finish(std::string& lines);

  // The lines given so far.
  std::size_t LineCount() const;

  class TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};

}  // namespace tarvik
