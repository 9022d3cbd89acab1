#pragma once
// POI lines written in the formats of common navigation devices. A POI line
// is ‹lon,lat,"comment"›, as the conversion makes it: the longitude text up to
// the first comma, the latitude text up to the second, then the comment in
// double quotes (its inner quotes and commas as they are). Each writer appends
// the bytes of one line to out; a file is the concatenation over its lines.

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvik {

// The three parts of a POI line. A comment without its enclosing double
// quotes (a line edited by hand) is taken whole.
struct TPoiLine {
  std::string_view Lon, Lat, Comment;
};
TPoiLine SplitPoiLine(std::string_view line);

// A decimal coordinate text in 1/100,000 degree, exactly, rounding half away
// from zero on the decimal digits themselves (no binary number in between):
// "8.2500050" gives 825001, "-8.2500050" gives -825001, "8.2500049" gives
// 825000. Accepted: an optional "-", digits, optionally "." and digits.
// Raises ERangeError for any other text and for a value outside 32 bits.
std::int32_t Ov2Coordinate(std::string_view text);

// One OV2 record of type 2 (a POI), all numbers little-endian:
//   byte 0      2
//   bytes 1-4   the record's length: 13 + the comment's length + 1
//   bytes 5-8   longitude in 1/100,000 degree, signed 32-bit
//   bytes 9-12  latitude in 1/100,000 degree, signed 32-bit
//   then        the comment's bytes (Windows-1252), then a NUL
// Raises ERangeError as Ov2Coordinate does.
void AppendOv2Record(std::string& out, std::string_view poiLine);

// A GPX 1.1 file: the head, one waypoint per line, the tail. A waypoint has
// the POI line's texts as its lat and lon and the comment, as UTF-8 with the
// XML characters escaped, as its name. Control characters that XML 1.0 cannot
// hold (all below 0x20 but tab) become "?". Lines end in LF.
void AppendGpxHead(std::string& out);
void AppendGpxWaypoint(std::string& out, std::string_view poiLine);
void AppendGpxTail(std::string& out);

}  // namespace tarvik
