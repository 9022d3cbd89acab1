/*
 * Turns POI lines into the bytes of OV2 and GPX files, appending to a string the caller owns.
 * SplitPoiLine cuts a line into views, from which the OV2 side makes whole-number coordinates with
 * Ov2Coordinate, while the GPX side keeps the coordinate texts and only converts and escapes them.
 * An OV2 file takes two passes over one array: ArrangeOv2Block sorts it and adds up the size, then
 * AppendOv2Block writes it, so both must split blocks at the same place. A GPX file is put
 * together by the caller: a head, the waypoints, then the tail.
 */
#include "poi/PoiFormats.h"

#include <algorithm>
#include <limits>

#include "platform/Exceptions.h"
#include "platform/Windows1252.h"

namespace tarvik {

namespace {

void AppendLittleEndian32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// XML text with &, <, > and " escaped; the disallowed controls as "?".
void AppendEscaped(std::string& out, std::string_view utf8) {
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
        // negative there, pass as below 0x20 and turn into "?".
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
          out += '?';
        else
          out += c;
    }
  }
}

// Whether a plain decimal text (an optional "-", digits, optionally "." and
// digits, one digit at least) lies within -limit to limit, on its digits.
bool PlainDecimalWithin(std::string_view text, int limit) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  const std::size_t dot = text.find('.');
  std::string_view integer = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  const auto allDigits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), IsDigit); };
  // A second "." ends up in the fraction and fails the digit test; "", "-" and "." fail for having
  // no digit.
  if (!allDigits(integer) || !allDigits(fraction) || integer.size() + fraction.size() == 0) return false;
  // For an integer part of zeros only, find_first_not_of gives npos, and min turns that into
  // removing all of it, which leaves 0 degrees.
  integer.remove_prefix(std::min(integer.find_first_not_of('0'), integer.size()));
  // Four digits without leading zeros are at least 1000, beyond either limit, so the sum below
  // cannot overflow however long the text is.
  if (integer.size() > 3) return false;
  int degrees = 0;
  for (const char c : integer) degrees = degrees * 10 + (c - '0');
  if (degrees != limit) return degrees < limit;
  // Exactly at the limit only a fraction of zeros, or none, is still within it.
  return fraction.find_first_not_of('0') == std::string_view::npos;
}

// One POI of an OV2 file: its coordinates and its record.
struct TOv2Poi {
  std::int32_t lon, lat;
  // An offset and not a pointer, because the records' text may move in memory while it grows.
  std::size_t at, length;  // the record in the records' text
};

// One type byte, four length bytes and four coordinates of four bytes.
constexpr std::size_t kSkipperLength = 21;

// Puts the POIs of a block in the order its halves take them (each half in
// turn), and gives the block's length in bytes.
std::uint64_t ArrangeOv2Block(TOv2Poi* begin, TOv2Poi* end) {
  const std::size_t n = static_cast<std::size_t>(end - begin);
  std::uint64_t length = kSkipperLength;
  // 41 POIs split into 20 and 21, and the 21 into 10 and 11: five blocks, so 5 x 21 = 105 bytes of
  // skipper records besides the POIs' own.
  if (n <= kOv2BlockPois) {
    for (const TOv2Poi* p = begin; p != end; ++p) length += p->length;
    return length;
  }
  const auto [lonMin, lonMax] =
      std::minmax_element(begin, end, [](const TOv2Poi& a, const TOv2Poi& b) { return a.lon < b.lon; });
  const auto [latMin, latMax] =
      std::minmax_element(begin, end, [](const TOv2Poi& a, const TOv2Poi& b) { return a.lat < b.lat; });
  // Taken in 64 bits, since the difference of two 32-bit coordinates may not fit in 32.
  const std::int64_t lonSpan = std::int64_t{lonMax->lon} - lonMin->lon;
  const std::int64_t latSpan = std::int64_t{latMax->lat} - latMin->lat;
  if (latSpan > lonSpan)
    std::stable_sort(begin, end, [](const TOv2Poi& a, const TOv2Poi& b) { return a.lat < b.lat; });
  else
    std::stable_sort(begin, end, [](const TOv2Poi& a, const TOv2Poi& b) { return a.lon < b.lon; });
  TOv2Poi* const middle = begin + n / 2;
  return length + ArrangeOv2Block(begin, middle) + ArrangeOv2Block(middle, end);
}

// Writes the block of pois, in the order ArrangeOv2Block left them.
void AppendOv2Block(std::string& out, const TOv2Poi* begin, const TOv2Poi* end, std::string_view records) {
  const std::size_t n = static_cast<std::size_t>(end - begin);
  // Reads the first POI, so a block must not be empty. AppendOv2File returns early for no lines,
  // and halves are only made of more than kOv2BlockPois.
  std::int32_t east = begin->lon, north = begin->lat, west = begin->lon, south = begin->lat;
  for (const TOv2Poi* p = begin; p != end; ++p) {
    east = std::max(east, p->lon);
    west = std::min(west, p->lon);
    north = std::max(north, p->lat);
    south = std::min(south, p->lat);
  }
  out += '\x01';
  const std::size_t lengthAt = out.size();
  // Holds the place of the length, which is known only once the nested blocks are written. It is
  // found again by index, as out may reallocate meanwhile.
  AppendLittleEndian32(out, 0);
  for (const std::int32_t v : {east, north, west, south}) AppendLittleEndian32(out, static_cast<std::uint32_t>(v));
  if (n <= kOv2BlockPois) {
    for (const TOv2Poi* p = begin; p != end; ++p) out.append(records.substr(p->at, p->length));
  } else {
    AppendOv2Block(out, begin, begin + n / 2, records);
    AppendOv2Block(out, begin + n / 2, end, records);
  }
  // The block's length: all that was appended since its type byte.
  const std::uint32_t blockLength = static_cast<std::uint32_t>(out.size() - lengthAt + 1);
  for (int i = 0; i < 4; ++i)
    out[lengthAt + static_cast<std::size_t>(i)] = static_cast<char>((blockLength >> (8 * i)) & 0xFF);
}

}  // namespace

bool LatitudeOnTheWorld(std::string_view text) { return PlainDecimalWithin(text, 90); }
bool LongitudeOnTheWorld(std::string_view text) { return PlainDecimalWithin(text, 180); }

// The parts are views into line and live no longer than its text. Missing commas leave the later
// parts empty.
TPoiLine SplitPoiLine(std::string_view line) {
  TPoiLine poi;
  const std::size_t first = line.find(',');
  poi.Lon = line.substr(0, first);
  if (first == std::string_view::npos) return poi;
  const std::size_t second = line.find(',', first + 1);
  poi.Lat = line.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
  if (second == std::string_view::npos) return poi;
  poi.Comment = line.substr(second + 1);
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  if (poi.Comment.size() >= 2 && poi.Comment.front() == '"' && poi.Comment.back() == '"')
    poi.Comment = poi.Comment.substr(1, poi.Comment.size() - 2);
  return poi;
}

std::int32_t Ov2Coordinate(std::string_view text) {
  std::string_view rest = text;
  const bool negative = !rest.empty() && rest.front() == '-';
  if (negative) rest.remove_prefix(1);
  // Units of 1/100,000: the integer digits, then exactly five fraction
  // digits (missing ones are 0); the sixth decides the rounding.
  std::uint64_t units = 0;
  int digits = 0;
  const std::uint64_t kLimit = std::uint64_t{1} << 31;
  std::size_t i = 0;
  for (; i < rest.size() && IsDigit(rest[i]); ++i, ++digits) {
    units = units * 10 + static_cast<std::uint64_t>(rest[i] - '0');
    // Tested at each digit, so units never wraps; at most 2^31 is left here, and five more decimal
    // places still fit in 64 bits.
    if (units > kLimit) throw ERangeError(text);
  }
  int fraction = 0;
  bool roundUp = false;
  if (i < rest.size() && rest[i] == '.') {
    for (++i; i < rest.size() && IsDigit(rest[i]); ++i, ++digits) {
      // Digits after the sixth change nothing but are still read, so that a stray character behind
      // them is found.
      if (fraction < 5) {
        units = units * 10 + static_cast<std::uint64_t>(rest[i] - '0');
        ++fraction;
      } else if (fraction == 5) {
        roundUp = rest[i] >= '5';  // the rest is at least one half exactly then
        ++fraction;
      }
    }
  }
  // digits counts both sides of the point, so "5." and ".5" pass while "-" and "." do not.
  if (digits == 0 || i != rest.size()) throw ERangeError(text);
  // "8.25" arrives as 825 with two fraction digits and becomes 825000.
  for (; fraction < 5; ++fraction) units *= 10;
  if (roundUp) ++units;
  // The negative side reaches one unit further, to -2^31; the negation below is done in 64 bits
  // because +2^31 has no 32-bit form.
  if (units > kLimit - (negative ? 0 : 1)) throw ERangeError(text);
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(units)) : static_cast<std::int32_t>(units);
}

void AppendOv2Record(std::string& out, std::string_view poiLine) {
  const TPoiLine poi = SplitPoiLine(poiLine);
  // Both coordinates are parsed before the first byte is appended, so a bad one leaves out as it
  // was.
  const std::int32_t lon = Ov2Coordinate(poi.Lon);
  const std::int32_t lat = Ov2Coordinate(poi.Lat);
  out += '\x02';
  AppendLittleEndian32(out, static_cast<std::uint32_t>(13 + poi.Comment.size() + 1));
  AppendLittleEndian32(out, static_cast<std::uint32_t>(lon));
  AppendLittleEndian32(out, static_cast<std::uint32_t>(lat));
  out += poi.Comment;
  out += '\0';
}

void AppendOv2File(std::string& out, const std::vector<std::string_view>& poiLines) {
  if (poiLines.empty()) return;
  std::string records;
  std::vector<TOv2Poi> pois;
  pois.reserve(poiLines.size());
  for (const std::string_view line : poiLines) {
    const std::size_t at = records.size();
    // Records go to a separate string in line order; sorting later moves only the small pois
    // entries that point into it.
    AppendOv2Record(records, line);
    const TPoiLine poi = SplitPoiLine(line);
    pois.push_back({Ov2Coordinate(poi.Lon), Ov2Coordinate(poi.Lat), at, records.size() - at});
  }
  // This call also sorts pois, so it must come before AppendOv2Block. It checks the total before
  // anything reaches out, which also ensures that every block's length fits its 32-bit field.
  if (ArrangeOv2Block(pois.data(), pois.data() + pois.size()) > std::numeric_limits<std::int32_t>::max())
    throw EInvalidOperation();
  AppendOv2Block(out, pois.data(), pois.data() + pois.size(), records);
}

void AppendGpxHead(std::string& out) {
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"Tarvik\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
}

void AppendGpxWaypoint(std::string& out, std::string_view poiLine) {
  const TPoiLine poi = SplitPoiLine(poiLine);
  out += "  <wpt lat=\"";
  // Converted first and escaped after, as AppendEscaped expects UTF-8. The coordinate keeps its
  // digits as written, without rounding.
  AppendEscaped(out, Windows1252ToUtf8(poi.Lat));
  out += "\" lon=\"";
  AppendEscaped(out, Windows1252ToUtf8(poi.Lon));
  out += "\">\n    <name>";
  AppendEscaped(out, Windows1252ToUtf8(poi.Comment));
  out += "</name>\n  </wpt>\n";
}

void AppendGpxTail(std::string& out) { out += "</gpx>\n"; }

void AppendGpxHeadWithGarminExtension(std::string& out) {
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"Tarvik\" xmlns=\"http://www.topografix.com/GPX/1/1\""
      " xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\">\n";
}

void AppendGpxWaypoint(std::string& out, std::string_view poiLine, std::uint32_t proximityMetres) {
  AppendGpxWaypoint(out, poiLine);
  if (proximityMetres == 0) return;
  // Before the waypoint's end tag.
  out.resize(out.size() - std::string_view("  </wpt>\n").size());
  out += "    <extensions>\n      <gpxx:WaypointExtension>\n        <gpxx:Proximity>";
  out += std::to_string(proximityMetres);
  out += "</gpxx:Proximity>\n      </gpxx:WaypointExtension>\n    </extensions>\n  </wpt>\n";
}

}  // namespace tarvik
