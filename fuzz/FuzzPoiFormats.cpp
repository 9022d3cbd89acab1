// Fuzz target: the POI formats (AppendOv2Record, AppendOv2File, the GPX
// writer) and tarvik-convert's format sink (TPoiFormatSink).
//
// Input: byte 0 holds the sink's piece size (bits 0-4, plus 1) and whether
// the last line ends with CR LF (bit 5); byte 1 the alert distances of Trad
// (bits 0-1), Waypoint (2-3) and Other (4-5), each 0, 1, 250 or 32767
// metres; then lines until the input ends, each a kind byte (bits 0-2 its
// type, bit 3 a waypoint of a GPX file) and its parts: mostly
// ‹lon,lat,"comment"› with coordinate texts built from digits (typical texts
// at the ends of the world and near the 32-bit bounds of 1/100,000 degree,
// half-way digits, conversion output such as 8.2500000) and a comment of any
// bytes; sometimes a coordinate or the whole line of raw bytes, or a comment
// without its quotes. No line holds CR, LF or NUL (a POI line never does).
//
// Properties, for every line:
//  - AppendOv2Record refuses with ERangeError exactly when the longitude or
//    else the latitude text is no plain decimal number (an optional "-",
//    digits, optionally "." and digits, one digit at least) or its value
//    rounded half away from zero to 1/100,000 degree (from the decimal
//    digits) is outside 32 bits, with that text in the message, appending
//    nothing; otherwise it appends one record that reads back, by a parser of
//    the documented layout (type 2, 32-bit little-endian length 13 +
//    comment + 1, longitude and latitude signed 32-bit little-endian, the
//    comment, a NUL), as those units and the comment (the text after the
//    second comma, without its enclosing double quotes);
//  - AppendGpxWaypoint with a distance of 0 writes what it writes without
//    one;
// and for all lines:
//  - AppendOv2File refuses as the first refused line does, appending
//    nothing; else it writes the documented tree of blocks (a skipper record
//    of type 1 with the block's length and its POIs' east, north, west and
//    south edges, then up to kOv2BlockPois records in order, or the blocks
//    of the two halves of the POIs stably sorted by longitude, or by
//    latitude when that spans more), which also reads back as such a tree
//    holding each line's record once;
//  - the GPX file (the head, with Garmin's prefix when a waypoint has a
//    distance; a waypoint per line; the tail) is well-formed for expat, its
//    root a gpx 1.1 element, and reads back as one wpt per line with the
//    line's coordinate texts as lat and lon, the comment as name, each the
//    UTF-8 of the Windows-1252 bytes with the controls (below 0x20 but tab)
//    as "?" (in the attributes a tab reads back as a blank, as XML
//    normalises attribute values), and its distance, when above 0, as the
//    extension's Proximity;
//  - the sink, given the lines joined with CR LF in pieces (asc) or told of
//    each kept line (ov2, gpx), writes the text itself (asc), or at Commit
//    and not before the OV2 file or the GPX file of the lines whose latitude
//    lies within -90..90 and longitude within -180..180 on their digits
//    (plain decimal texts only), and lists the others, in order, with their
//    texts, as left out.

#include <expat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/PoiFormatSink.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "platform/Exceptions.h"
#include "platform/Windows1252.h"
#include "poi/PoiExport.h"
#include "poi/PoiFormats.h"
#include "poi/PoiProximity.h"
#include "tests/support/StringStreams.h"

namespace tarvik::fuzz {
namespace {

const char* const kCoordinates[] = {"21474.83647",
                                    "-21474.83648",
                                    "21474.83648",
                                    "-21474.83649",
                                    "21474.836465",
                                    "21474.836475",
                                    "-21474.836485",
                                    "-21474.836475",
                                    "21474.8364749999",
                                    "0.000005",
                                    "-0.000005",
                                    "0.0000049",
                                    "0.000015",
                                    "179.9999950",
                                    "8.2500050",
                                    "-8.2500049",
                                    "8.2500000",
                                    "47.5000000",
                                    "-0.0000000",
                                    "10.5490200",
                                    "12.4755600",
                                    "1.5E20",
                                    "1E18",
                                    "nan",
                                    "",
                                    "-",
                                    "-.",
                                    ".",
                                    "5.",
                                    ".5",
                                    "+5",
                                    " 5",
                                    "5 ",
                                    "0x10",
                                    "000000000021474.83647",
                                    "99999999999",
                                    "2147483648",
                                    "4294967296.00000",
                                    "-00",
                                    "1.2.3",
                                    "1,5",
                                    "90.0000000",
                                    "-90.0000001",
                                    "180.0000000",
                                    "-180.0000001",
                                    "180.0000049",
                                    "90.00000001",
                                    "0090",
                                    "-180"};

const char* const kIntegerParts[] = {"0",       "8",  "179", "21474", "21473", "21475", "99999", "214748",
                                     "0021474", "90", "89",  "91",    "180",   "181",   "00090"};

const char* const kTypes[] = {"Traditional Cache", "Multi-cache",  "Earthcache", "Parking Area", "", "Tra",
                              "Unknown Cache",     "Wherigo Cache"};

const std::uint32_t kDistances[] = {0, 1, 250, 32767};

std::string Digits(TFuzzInput& in, std::size_t n) {
  static const char kBiased[] = "0123456789455990";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += kBiased[in.Byte() % 16];
  return s;
}

// Bytes of a line: anything but CR, LF and NUL.
std::string LineBytes(TFuzzInput& in, std::size_t most) {
  std::string s(in.Bytes(in.Byte() % (most + 1)));
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\0') c = '.';
  return s;
}

std::string Coordinate(TFuzzInput& in) {
  const std::uint8_t b = in.Byte();
  if (b < 0x40) return kCoordinates[b % std::size(kCoordinates)];
  if (b >= 0xF0) return LineBytes(in, 12);
  std::string s = (b & 1) ? "-" : "";
  s += (b & 2) ? std::string(kIntegerParts[in.Byte() % std::size(kIntegerParts)]) : Digits(in, in.Byte() % 12);
  if (b & 4) s += "." + Digits(in, in.Byte() % 12);
  return s;
}

// A line as the conversion keeps it: its POI line, its type, and whether it
// is a waypoint of a GPX file.
struct TLine {
  std::string poi;
  std::string type;
  bool waypoint = false;
};

TLine Line(TFuzzInput& in) {
  const std::uint8_t kind = in.Byte();
  TLine line;
  line.type = kTypes[kind & 7];
  line.waypoint = kind & 8;
  if (kind >= 0xF8) {
    line.poi = LineBytes(in, 40);
    return line;
  }
  const std::string comment = LineBytes(in, 24);
  const std::string lon = Coordinate(in);
  const std::string lat = Coordinate(in);
  line.poi = lon + "," + lat + "," + ((kind & 0x30) == 0x30 ? comment : "\"" + comment + "\"");
  return line;
}

// --------------------------------------------------------------------------
// The documented rules, restated.

struct TModelPoi {
  std::string lon, lat, comment;
};

TModelPoi ModelSplit(const std::string& line) {
  TModelPoi p;
  const std::size_t first = line.find(',');
  if (first == std::string::npos) {
    p.lon = line;
    return p;
  }
  p.lon = line.substr(0, first);
  const std::size_t second = line.find(',', first + 1);
  if (second == std::string::npos) {
    p.lat = line.substr(first + 1);
    return p;
  }
  p.lat = line.substr(first + 1, second - first - 1);
  p.comment = line.substr(second + 1);
  if (p.comment.size() >= 2 && p.comment.front() == '"' && p.comment.back() == '"')
    p.comment = p.comment.substr(1, p.comment.size() - 2);
  return p;
}

bool AllDigits(std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; }

// The units of 1/100,000 degree, or none when refused.
std::optional<std::int32_t> ModelUnits(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t dot = text.find('.');
  const std::string_view integer = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (!AllDigits(integer) || !AllDigits(fraction) || integer.size() + fraction.size() == 0) return std::nullopt;
  const std::string_view significant = integer.substr(std::min(integer.find_first_not_of('0'), integer.size()));
  if (significant.size() > 10) return std::nullopt;
  std::int64_t units = 0;
  for (char c : significant) units = units * 10 + (c - '0');
  for (std::size_t i = 0; i < 5; ++i) units = units * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  if (fraction.size() > 5 && fraction[5] >= '5') ++units;  // half away from zero: on the magnitude
  if (negative) units = -units;
  if (units < INT32_MIN || units > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(units);
}

std::string RangeMessage(const std::string& text) { return "Koordinate '" + text + "' passt nicht in eine OV2-Datei"; }

// The refusal message of a line, or none.
std::optional<std::string> ModelRefusal(const TModelPoi& p) {
  if (!ModelUnits(p.lon)) return RangeMessage(p.lon);
  if (!ModelUnits(p.lat)) return RangeMessage(p.lat);
  return std::nullopt;
}

// Whether a coordinate text lies within -limit..limit on its digits.
bool ModelWithin(std::string_view text, int limit) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const std::size_t dot = text.find('.');
  std::string_view integer = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  if (!AllDigits(integer) || !AllDigits(fraction) || integer.size() + fraction.size() == 0) return false;
  integer.remove_prefix(std::min(integer.find_first_not_of('0'), integer.size()));
  if (integer.size() > 4) return false;
  int degrees = 0;
  for (const char c : integer) degrees = degrees * 10 + (c - '0');
  return degrees < limit || (degrees == limit && fraction.find_first_not_of('0') == std::string_view::npos);
}

bool ModelOnTheWorld(const TModelPoi& p) { return ModelWithin(p.lat, 90) && ModelWithin(p.lon, 180); }

struct TModelRecord {
  std::int32_t lon, lat;
  std::string bytes;
};

// The block of records as the OV2 file's layout arranges them.
void ModelOv2Block(std::vector<TModelRecord> records, std::string& out) {
  std::int32_t east = records.front().lon, west = east, north = records.front().lat, south = north;
  for (const TModelRecord& r : records) {
    east = std::max(east, r.lon);
    west = std::min(west, r.lon);
    north = std::max(north, r.lat);
    south = std::min(south, r.lat);
  }
  std::string inner;
  if (records.size() <= kOv2BlockPois) {
    for (const TModelRecord& r : records) inner += r.bytes;
  } else {
    const bool byLatitude = std::int64_t{north} - south > std::int64_t{east} - west;
    std::stable_sort(records.begin(), records.end(), [&](const TModelRecord& a, const TModelRecord& b) {
      return byLatitude ? a.lat < b.lat : a.lon < b.lon;
    });
    const auto middle = records.begin() + static_cast<std::ptrdiff_t>(records.size() / 2);
    ModelOv2Block(std::vector<TModelRecord>(records.begin(), middle), inner);
    ModelOv2Block(std::vector<TModelRecord>(middle, records.end()), inner);
  }
  out += '\x01';
  for (const std::uint32_t v :
       {static_cast<std::uint32_t>(21 + inner.size()), static_cast<std::uint32_t>(east),
        static_cast<std::uint32_t>(north), static_cast<std::uint32_t>(west), static_cast<std::uint32_t>(south)})
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  out += inner;
}

// The UTF-8 that a GPX text of Windows-1252 bytes reads back as.
std::string ModelXmlText(std::string_view bytes, bool attribute) {
  std::string out;
  for (const char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == '\t' && attribute)
      out += ' ';
    else if (b < 0x20 && b != '\t')
      out += '?';
    else
      AppendUtf8(out, Windows1252ToUnicode(b));
  }
  return out;
}

// --------------------------------------------------------------------------
// Reading the formats back.

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

struct TOv2Record {
  std::int32_t lon, lat;
  std::string comment;
};

// Reads one POI record at at and moves at past it.
TOv2Record ReadOv2Record(std::string_view bytes, std::size_t& at) {
  FUZZ_CHECK(bytes.size() - at >= 14, "a record of " + std::to_string(bytes.size() - at) + " bytes");
  FUZZ_CHECK(bytes[at] == 2, "type " + std::to_string(static_cast<unsigned char>(bytes[at])));
  const std::uint32_t length = LittleEndian32(bytes, at + 1);
  FUZZ_CHECK(length >= 14 && length <= bytes.size() - at, "length " + std::to_string(length));
  TOv2Record r;
  r.lon = static_cast<std::int32_t>(LittleEndian32(bytes, at + 5));
  r.lat = static_cast<std::int32_t>(LittleEndian32(bytes, at + 9));
  const std::size_t nul = bytes.find('\0', at + 13);
  FUZZ_CHECK(nul == at + length - 1,
             "the NUL at " + std::to_string(nul) + ", the record ends at " + std::to_string(at + length));
  r.comment = std::string(bytes.substr(at + 13, nul - at - 13));
  at += length;
  return r;
}

// Reads the block at at (a skipper record and what it spans) and moves at
// past it, appending its POI records' bytes to records; checks the edges the
// skipper gives and that a block of more than kOv2BlockPois POIs holds the
// blocks of its two halves.
std::size_t ReadOv2Block(std::string_view bytes, std::size_t& at, std::vector<std::string>& records) {
  FUZZ_CHECK(bytes.size() - at >= 21 && bytes[at] == 1, "no skipper record at " + std::to_string(at));
  const std::size_t end = at + LittleEndian32(bytes, at + 1);
  FUZZ_CHECK(end <= bytes.size() && end > at + 21,
             "a block of " + std::to_string(end - at) + " bytes at " + std::to_string(at));
  const auto edge = [&](std::size_t i) { return static_cast<std::int32_t>(LittleEndian32(bytes, at + 5 + 4 * i)); };
  const std::int32_t east = edge(0), north = edge(1), west = edge(2), south = edge(3);
  std::int32_t e = INT32_MIN, n = INT32_MIN, w = INT32_MAX, s = INT32_MAX;
  std::size_t pois = 0;
  std::vector<std::size_t> halves;
  for (at += 21; at < end;) {
    if (bytes[at] == 1) {
      const std::size_t first = records.size();
      halves.push_back(ReadOv2Block(bytes, at, records));
      for (std::size_t i = first; i < records.size(); ++i) {
        std::size_t k = 0;
        const TOv2Record r = ReadOv2Record(records[i], k);
        e = std::max(e, r.lon), w = std::min(w, r.lon), n = std::max(n, r.lat), s = std::min(s, r.lat);
      }
      pois += halves.back();
    } else {
      const std::size_t start = at;
      const TOv2Record r = ReadOv2Record(bytes, at);
      records.emplace_back(bytes.substr(start, at - start));
      e = std::max(e, r.lon), w = std::min(w, r.lon), n = std::max(n, r.lat), s = std::min(s, r.lat);
      ++pois;
    }
  }
  FUZZ_CHECK(at == end, "the block's records pass its end");
  FUZZ_CHECK(east == e && north == n && west == w && south == s,
             "edges " + std::to_string(east) + " " + std::to_string(north) + " " + std::to_string(west) + " " +
                 std::to_string(south) + ", its POIs span " + std::to_string(e) + " " + std::to_string(n) + " " +
                 std::to_string(w) + " " + std::to_string(s));
  FUZZ_CHECK(pois <= kOv2BlockPois ? halves.empty()
                                   : halves.size() == 2 && halves[0] == pois / 2 && halves[1] == pois - pois / 2,
             std::to_string(pois) + " POIs in " + std::to_string(halves.size()) + " blocks");
  return pois;
}

struct TGpxRead {
  bool wellFormed = false;
  std::string fault;
  std::string root;
  std::vector<std::pair<std::string, std::string>> rootAttributes;
  struct TWaypoint {
    std::string lat, lon, name, proximity;
    std::vector<std::string> attributes;
    std::vector<std::string> elements;  // the paths of the elements in it
  };
  std::vector<TWaypoint> waypoints;
  std::vector<std::string> strays;  // elements outside a wpt, and text outside a name or a distance
  std::vector<std::string> path;    // of the element open now
};

void XMLCALL StartElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  TGpxRead& r = *static_cast<TGpxRead*>(data);
  const std::string n(name);
  if (r.path.empty()) {
    r.root = n;
    for (const XML_Char** a = attributes; *a; a += 2) r.rootAttributes.emplace_back(a[0], a[1]);
  } else if (r.path.size() == 1 && n == "wpt") {
    TGpxRead::TWaypoint w;
    for (const XML_Char** a = attributes; *a; a += 2) {
      w.attributes.emplace_back(a[0]);
      if (std::string_view(a[0]) == "lat") w.lat = a[1];
      if (std::string_view(a[0]) == "lon") w.lon = a[1];
    }
    r.waypoints.push_back(w);
  } else if (r.path.size() >= 2 && r.path[1] == "wpt" && !*attributes) {
    std::string path;
    for (std::size_t i = 2; i < r.path.size(); ++i) path += r.path[i] + "/";
    r.waypoints.back().elements.push_back(path + n);
  } else {
    r.strays.push_back(n);
  }
  r.path.push_back(n);
}

void XMLCALL EndElement(void* data, const XML_Char*) { static_cast<TGpxRead*>(data)->path.pop_back(); }

void XMLCALL Characters(void* data, const XML_Char* s, int length) {
  TGpxRead& r = *static_cast<TGpxRead*>(data);
  const std::string_view text(s, static_cast<std::size_t>(length));
  if (r.path.size() == 3 && r.path[2] == "name")
    r.waypoints.back().name.append(text);
  else if (r.path.size() == 5 && r.path[4] == "gpxx:Proximity")
    r.waypoints.back().proximity.append(text);
  else if (text.find_first_not_of(" \t\r\n") != std::string_view::npos)
    r.strays.emplace_back(text);
}

TGpxRead ReadGpx(const std::string& file) {
  TGpxRead r;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &r);
  XML_SetElementHandler(parser, StartElement, EndElement);
  XML_SetCharacterDataHandler(parser, Characters);
  r.wellFormed = XML_Parse(parser, file.data(), static_cast<int>(file.size()), 1) == XML_STATUS_OK;
  if (!r.wellFormed)
    r.fault = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " in line " +
              std::to_string(XML_GetCurrentLineNumber(parser));
  XML_ParserFree(parser);
  return r;
}

// The GPX file of lines with their distances, as the writers make it, read
// back and checked line by line.
void CheckGpx(const std::string& gpx, const std::vector<const TLine*>& lines,
              const std::vector<std::uint32_t>& metres) {
  const TGpxRead read = ReadGpx(gpx);
  FUZZ_CHECK(read.wellFormed, read.fault + ":\n" + Printable(gpx));
  std::vector<std::pair<std::string, std::string>> rootAttributes = {
      {"version", "1.1"}, {"creator", "Tarvik"}, {"xmlns", "http://www.topografix.com/GPX/1/1"}};
  if (std::any_of(metres.begin(), metres.end(), [](std::uint32_t m) { return m > 0; }))
    rootAttributes.emplace_back("xmlns:gpxx", "http://www.garmin.com/xmlschemas/GpxExtensions/v3");
  FUZZ_CHECK(read.root == "gpx" && read.rootAttributes == rootAttributes && read.strays.empty() &&
                 read.waypoints.size() == lines.size(),
             "root [" + read.root + "] with " + std::to_string(read.rootAttributes.size()) + " attributes, " +
                 std::to_string(read.waypoints.size()) + " waypoints of " + std::to_string(lines.size()) + ", " +
                 std::to_string(read.strays.size()) + " strays:\n" + Printable(gpx));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TModelPoi p = ModelSplit(lines[i]->poi);
    const TGpxRead::TWaypoint& w = read.waypoints[i];
    const std::vector<std::string> elements =
        metres[i] == 0 ? std::vector<std::string>{"name"}
                       : std::vector<std::string>{"name", "extensions", "extensions/gpxx:WaypointExtension",
                                                  "extensions/gpxx:WaypointExtension/gpxx:Proximity"};
    FUZZ_CHECK(w.attributes == std::vector<std::string>({"lat", "lon"}) && w.elements == elements &&
                   w.lat == ModelXmlText(p.lat, true) && w.lon == ModelXmlText(p.lon, true) &&
                   w.name == ModelXmlText(p.comment, false) &&
                   w.proximity == (metres[i] == 0 ? "" : std::to_string(metres[i])),
               "[" + Printable(lines[i]->poi) + "] reads back as lat [" + Printable(w.lat) + "] lon [" +
                   Printable(w.lon) + "] name [" + Printable(w.name) + "] distance [" + w.proximity + "], " +
                   std::to_string(w.elements.size()) + " elements");
  }
}

// The OV2 file of lines, checked against the layout and read back.
void CheckOv2File(const std::string& file, const std::vector<const TLine*>& lines) {
  std::vector<TModelRecord> records;
  std::vector<std::string> expected;
  for (const TLine* line : lines) {
    const TModelPoi p = ModelSplit(line->poi);
    std::string record;
    AppendOv2Record(record, line->poi);
    records.push_back({*ModelUnits(p.lon), *ModelUnits(p.lat), record});
    expected.push_back(record);
  }
  std::string model;
  if (!records.empty()) ModelOv2Block(records, model);
  FUZZ_CHECK(file == model, "the OV2 file [" + Printable(file) + "]\n  laid out [" + Printable(model) + "]");
  if (lines.empty()) return;
  std::size_t at = 0;
  std::vector<std::string> read;
  ReadOv2Block(file, at, read);
  FUZZ_CHECK(at == file.size(), "bytes after the first block");
  std::sort(read.begin(), read.end());
  std::sort(expected.begin(), expected.end());
  FUZZ_CHECK(read == expected, "the records read are others than the lines'");
}

std::string ShowLines(const std::vector<TLine>& lines) {
  std::string s;
  for (const TLine& l : lines)
    s += "\n    [" + Printable(l.poi) + "] " + Printable(l.type) + (l.waypoint ? " (waypoint)" : "");
  return s;
}

}  // namespace

void FuzzOne(TFuzzInput& in) {
  const std::uint8_t settings = in.Byte();
  const std::size_t piece = 1 + (settings & 0x1F);
  const std::uint8_t distances = in.Byte();
  TProximities proximity;
  proximity.Set("Trad", kDistances[distances & 3]);
  proximity.Set("Waypoint", kDistances[(distances >> 2) & 3]);
  proximity.Set("Other", kDistances[(distances >> 4) & 3]);
  std::vector<TLine> lines;
  while (!in.Empty() && lines.size() < 64) lines.push_back(Line(in));
  // An empty last line is there only with its CR LF.
  const bool lastEnded = !(settings & 0x20) || (!lines.empty() && lines.back().poi.empty());

  // The writers, line by line.
  std::optional<std::string> refusal;  // the first refused line's message
  std::vector<const TLine*> all, world, offWorld;
  std::vector<std::uint32_t> allMetres, worldMetres;
  for (const TLine& line : lines) {
    const TModelPoi p = ModelSplit(line.poi);
    const std::optional<std::string> refused = ModelRefusal(p);
    std::string out = "prefix";
    try {
      AppendOv2Record(out, line.poi);
      FUZZ_CHECK(!refused, "[" + Printable(line.poi) + "] written, expected " + Printable(*refused));
      std::size_t at = 6;
      const TOv2Record r = ReadOv2Record(out, at);
      FUZZ_CHECK(at == out.size() && out.compare(0, 6, "prefix") == 0, "[" + Printable(line.poi) + "] appends more");
      FUZZ_CHECK(r.lon == *ModelUnits(p.lon) && r.lat == *ModelUnits(p.lat) && r.comment == p.comment,
                 "[" + Printable(line.poi) + "] reads back as " + std::to_string(r.lon) + " " + std::to_string(r.lat) +
                     " [" + Printable(r.comment) + "], expected " + std::to_string(*ModelUnits(p.lon)) + " " +
                     std::to_string(*ModelUnits(p.lat)) + " [" + Printable(p.comment) + "]");
    } catch (const ERangeError& e) {
      FUZZ_CHECK(refused && e.Message() == *refused, "[" + Printable(line.poi) + "] refused with " +
                                                         Printable(e.Message()) + ", expected " +
                                                         (refused ? Printable(*refused) : "a record"));
      FUZZ_CHECK(out == "prefix", "[" + Printable(line.poi) + "] refused after appending [" + Printable(out) + "]");
      if (!refusal) refusal = e.Message();
    }
    std::string plain, withNone;
    AppendGpxWaypoint(plain, line.poi);
    AppendGpxWaypoint(withNone, line.poi, 0);
    FUZZ_CHECK(plain == withNone, "[" + Printable(line.poi) + "] with a distance of 0: [" + Printable(withNone) + "]");
    const std::uint32_t metres = proximity.Of(line.waypoint, line.type);
    all.push_back(&line);
    allMetres.push_back(metres);
    if (ModelOnTheWorld(p)) {
      world.push_back(&line);
      worldMetres.push_back(metres);
    } else {
      offWorld.push_back(&line);
    }
  }

  // The files of all lines.
  std::vector<std::string_view> views;
  for (const TLine& line : lines) views.push_back(line.poi);
  std::string ov2 = "prefix";
  try {
    AppendOv2File(ov2, views);
    FUZZ_CHECK(!refusal, "an OV2 file of lines one of which is refused: " + Printable(*refusal));
    FUZZ_CHECK(ov2.compare(0, 6, "prefix") == 0, Printable(ov2));
    CheckOv2File(ov2.substr(6), all);
  } catch (const ERangeError& e) {
    FUZZ_CHECK(refusal && e.Message() == *refusal && ov2 == "prefix",
               "the OV2 file refused with " + Printable(e.Message()) + ", after [" + Printable(ov2) + "]");
  }
  const auto gpxOf = [&](const std::vector<const TLine*>& of, const std::vector<std::uint32_t>& metres) {
    std::string gpx;
    if (std::any_of(metres.begin(), metres.end(), [](std::uint32_t m) { return m > 0; }))
      AppendGpxHeadWithGarminExtension(gpx);
    else
      AppendGpxHead(gpx);
    for (std::size_t i = 0; i < of.size(); ++i) AppendGpxWaypoint(gpx, of[i]->poi, metres[i]);
    AppendGpxTail(gpx);
    return gpx;
  };
  CheckGpx(gpxOf(all, allMetres), all, allMetres);

  // The sink: the text in pieces, each kept line told.
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i)
    text += lines[i].poi + (i + 1 < lines.size() || lastEnded ? "\r\n" : "");
  for (const TPoiFormat format : {TPoiFormat::Asc, TPoiFormat::Ov2, TPoiFormat::Gpx}) {
    TStringSink out;
    TPoiExportChoices choices;
    choices.Format = format;
    choices.Proximity = proximity;
    TPoiFormatSink sink(out, choices, "");
    FUZZ_CHECK(sink.TakesKeptLines() == (format != TPoiFormat::Asc), std::to_string(static_cast<int>(format)));
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The conversion tells of a line before its chunk reaches the sink.
      if (sink.TakesKeptLines())
        sink.LineKept(static_cast<std::int64_t>(i), lines[i].type,
                      lines[i].waypoint ? TGpxLineKind::Waypoint : TGpxLineKind::Cache, lines[i].poi);
      const std::size_t end = std::min(text.size(), at + piece * (1 + i % 3));
      sink.Write(std::string_view(text).substr(at, end - at));
      at = end;
    }
    sink.Write(std::string_view(text).substr(at));
    FUZZ_CHECK(format == TPoiFormat::Asc || out.text.empty(), "written before Commit: [" + Printable(out.text) + "]");
    sink.Commit();
    std::string expected = text;
    if (format == TPoiFormat::Ov2) {
      expected.clear();
      std::vector<std::string_view> onTheWorld;
      for (const TLine* line : world) onTheWorld.push_back(line->poi);
      AppendOv2File(expected, onTheWorld);
      CheckOv2File(out.text, world);
    } else if (format == TPoiFormat::Gpx) {
      expected = gpxOf(world, worldMetres);  // the writers, read back above for every line
    }
    std::string leftOut, expectedLeftOut;
    for (const TLeftOutPoi& l : sink.LeftOut())
      leftOut += std::to_string(l.Line) + " [" + Printable(l.Lon) + "] [" + Printable(l.Lat) + "] ";
    if (format != TPoiFormat::Asc)
      for (const TLine* line : offWorld) {
        const TModelPoi p = ModelSplit(line->poi);
        expectedLeftOut +=
            std::to_string(line - lines.data()) + " [" + Printable(p.lon) + "] [" + Printable(p.lat) + "] ";
      }
    FUZZ_CHECK(out.committed && out.text == expected && leftOut == expectedLeftOut,
               "format " + std::to_string(static_cast<int>(format)) + ", pieces of " + std::to_string(piece) +
                   ": wrote [" + Printable(out.text) + "]\n  expected [" + Printable(expected) + "]\n  left out " +
                   leftOut + "\n  expected " + expectedLeftOut + "\n  lines" + ShowLines(lines));
  }
}

}  // namespace tarvik::fuzz
