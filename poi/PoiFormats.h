#pragma once
// POI lines written in the formats of common navigation devices. A POI line
// is ‹lon,lat,"comment"›, as the conversion makes it: the longitude text up to
// the first comma, the latitude text up to the second, then the comment in
// double quotes (its inner quotes and commas as they are). Each writer appends
// the bytes of one line to out; a file is the concatenation over its lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

// The formats a run's POI lines are written in: the POI list (the lines as
// they are), OV2, GPX and Garmin GPI (PoiExport.h).
enum class TPoiFormat { Asc, Ov2, Gpx, Gpi };

// The file name extension of a format, without the dot: "asc", "ov2", ...
constexpr std::string_view PoiFormatExtension(TPoiFormat format) {
  switch (format) {
    case TPoiFormat::Asc:
      return "asc";
    case TPoiFormat::Ov2:
      return "ov2";
    case TPoiFormat::Gpx:
      return "gpx";
    case TPoiFormat::Gpi:
      break;
  }
  return "gpi";
}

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

// Whether a POI's coordinate texts lie on the world: the latitude from -90 to
// 90 degrees and the longitude from -180 to 180, both ends included, judged
// on the decimal digits themselves ("90.0000001" does not, "-180.0000000"
// does). A text that is no plain decimal number (as Ov2Coordinate takes it)
// lies on no world. OV2, GPX and GPI files hold only such POIs.
bool LatitudeOnTheWorld(std::string_view text);
bool LongitudeOnTheWorld(std::string_view text);

// The most POIs a block of an OV2 file holds without being split.
inline constexpr std::size_t kOv2BlockPois = 20;

// An OV2 file of POI lines, with the skipper records (type 1) by which a
// device skips the blocks of POIs far from where it is. A block of n POIs
// is a skipper record and then, when n is at most kOv2BlockPois, the POIs'
// type 2 records (AppendOv2Record) in the order given; else the blocks of
// its two halves: its POIs sorted by longitude, or by latitude when their
// latitudes span more units than their longitudes, equal ones keeping their
// order, the first n / 2 of them and the rest. The file is the block of all
// the lines; no line gives an empty file.
//
// A skipper record, all numbers little-endian and signed 32-bit:
//   byte 0       1
//   bytes 1-4    the block's length in bytes, this record's 21 included
//   bytes 5-8    the greatest longitude among the block's POIs (its east edge)
//   bytes 9-12   the greatest latitude (north edge)
//   bytes 13-16  the least longitude (west edge)
//   bytes 17-20  the least latitude (south edge)
// the coordinates in 1/100,000 degree, as the records hold them.
//
// Raises ERangeError as Ov2Coordinate does, and EInvalidOperation for a
// file of 2 GiB or more (a length the records cannot give); out is then
// unchanged.
void AppendOv2File(std::string& out, const std::vector<std::string_view>& poiLines);

// A GPX 1.1 file: the head, one waypoint per line, the tail. A waypoint has
// the POI line's texts as its lat and lon and the comment, as UTF-8 with the
// XML characters escaped, as its name. Control characters that XML 1.0 cannot
// hold (all below 0x20 but tab) become "?". Lines end in LF.
void AppendGpxHead(std::string& out);
void AppendGpxWaypoint(std::string& out, std::string_view poiLine);
void AppendGpxTail(std::string& out);

// The head of a GPX file whose waypoints may carry Garmin's waypoint
// extension: AppendGpxHead's, with the prefix gpxx declared on the root for
// http://www.garmin.com/xmlschemas/GpxExtensions/v3.
void AppendGpxHeadWithGarminExtension(std::string& out);
// A waypoint with its alert distance: for proximityMetres above 0, after
// the name,
//     <extensions><gpxx:WaypointExtension><gpxx:Proximity>METRES</gpxx:Proximity>
//     </gpxx:WaypointExtension></extensions>
// (on lines of their own), which needs that head; for 0, AppendGpxWaypoint's
// bytes.
void AppendGpxWaypoint(std::string& out, std::string_view poiLine, std::uint32_t proximityMetres);

}  // namespace tarvik
