#pragma once
// A GPX file (1.0 or 1.1, the cache extension of pocket queries) turned into
// cache list lines, read in pieces so that a file of any size needs memory only
// for the lines it gives.
//
// Each waypoint that holds a cache element gives one line of the list's own
// layout, ten fields, each in double quotes with an inner double quote doubled:
//
//   0 waypoint code (the wpt's name)     5 latitude  (the wpt's lat attribute)
//   1 cache name                         6 longitude (the wpt's lon attribute)
//   2 owner (placed_by when no owner)    7 cache type
//   3 hidden date (the wpt's time up     8 container
//     to its "T")                        9 waypoint code again
//   4 available: "Y" when the cache's
//     available attribute is "True", else "N"
//
// <wpt lat="47.5" lon="8.25"><name>GC1</name><groundspeak:cache available="True">
// <groundspeak:name>Mill, "old"</groundspeak:name>...<groundspeak:type>Traditional
// Cache</groundspeak:type><groundspeak:container>Small</groundspeak:container>
// gives  "GC1","Mill, ""old""","","","Y","47.5","8.25","Traditional Cache","Small","GC1"
//
// The latitude and longitude are the attribute texts as the file holds them
// (after XML's own attribute rules), never a number read and written again.
// Texts are converted from UTF-8 to Windows-1252, a character without a byte
// there becoming "?"; a line break inside a text becomes a blank, so that a
// cache is always one line. Waypoints without a cache element (parking,
// stages) give no line. Elements are matched by local name, so the namespace
// prefixes a writer chose (or none) do not matter; the cache's fields are its
// direct children only (a log's type is not the cache's type). A cache element
// may sit directly in the wpt (1.0) or inside its extensions (1.1).
//
// The document is checked as a non-validating XML 1.0 parser checks it
// (well-formedness: characters, names, tags that match, attributes once each,
// references, comments, CDATA sections, processing instructions), by a scanner
// of our own that passes over what it does not take at memory speed.
//
// Accepted: a UTF-8 byte-order mark, CR LF or LF line ends, the encodings
// UTF-8, ISO-8859-1, US-ASCII and windows-1252. Refused with EGpxError (the
// path given, the line where the fault lies, what is wrong): any fault of XML
// syntax, a file that ends early (the line where it ends), a document type
// declaration (so no entity is ever declared or expanded: an entity bomb is
// refused at its first line, before it costs anything), a root element other
// than gpx, and UTF-16 or UTF-32 (which no pocket query uses, and which the
// tool never takes for GPX: see GpxStart.h).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

class TGpxPart;

// The buffers a part is read from and its lines go to, kept for the next.
struct TGpxPartBuffers {
  std::vector<char> bytes;
  std::string lines;
};

class TGpxCacheReader {
 public:
  // path: the name that messages quote.
  explicit TGpxCacheReader(std::string_view path);
  ~TGpxCacheReader();
  TGpxCacheReader(const TGpxCacheReader&) = delete;
  TGpxCacheReader& operator=(const TGpxCacheReader&) = delete;

  // Reads the next piece of the file and appends to lines each cache whose
  // waypoint ends within it, as a line followed by CR LF. Raises EGpxError.
  void Feed(std::string_view piece, std::string& lines);
  // The same without a copy: Space gives room for size more bytes of the
  // file, Filled(n) (n <= size) reads the n bytes put there.
  char* Space(std::size_t size);
  void Filled(std::size_t size, std::string& lines);
  // The end of the file: raises EGpxError when the document is not complete.
  void Finish(std::string& lines);

  // The name of the root element once its start tag is read (in UTF-8, for a
  // file in UTF-8), else empty: the guess that parts are scanned on.
  std::string_view RootName() const;
  // Reads the part's bytes next, as Feed would: the part's own scan is taken
  // when its guess holds (the document stands inside the root with nothing
  // else open and nothing begun, and that root is the part's), so lines and
  // faults are those of reading the bytes here; else they are read here.
  // Gives back the part's buffers for the next part. Raises EGpxError.
  TGpxPartBuffers TakePart(TGpxPart&& part, std::string& lines);

  class TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};

// A stretch of a document scanned on its own, on another thread, on the guess
// that it begins inside the root element named root with nothing else open,
// no construct begun, and the document in UTF-8: as it does where a
// waypoint's start tag begins under the root. Scanning stops at its first
// fault. TGpxCacheReader::TakePart checks the guess and takes the scan or
// reads the bytes again.
class TGpxPart {
 public:
  // buffers.bytes: the first size of them are the part; buffers.lines:
  // room for its lines. With root empty nothing is scanned (the bytes are
  // read as they come when taken).
  TGpxPart(TGpxPartBuffers buffers, std::size_t size, std::string_view root, std::string_view path);
  ~TGpxPart();
  TGpxPart(TGpxPart&&) noexcept;
  TGpxPart& operator=(TGpxPart&&) noexcept;

 private:
  friend class TGpxCacheReader;
  std::unique_ptr<TGpxCacheReader::TImpl> scan_;
};

// The cache list text of a whole GPX text: its lines, each followed by CR LF.
std::string CacheListFromGpx(std::string_view gpx, std::string_view path);

}  // namespace tarvik
