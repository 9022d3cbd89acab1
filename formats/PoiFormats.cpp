/*
 * Turns POI lines into OV2 records or GPX waypoints by appending bytes to a string the caller
 * owns. Both writers first cut the line with SplitPoiLine; the OV2 path then parses the
 * coordinates into integers, while the GPX path keeps them as text and converts and escapes them.
 * No state is kept between calls, so a GPX file needs the head, the waypoints and the tail
 * appended in that order.
 */
#include "formats/PoiFormats.h"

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
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
        // UTF-8 sequence would turn into question marks.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
          out += '?';
        else
          out += c;
    }
  }
}

}  // namespace

// The parts are views into line, so they hold only as long as its characters do. With a comma
// missing, the parts after it stay empty.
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
    // Checking at each digit keeps units far from 64-bit overflow, even after the five fraction
    // digits multiply it by 100,000.
    if (units > kLimit) throw ERangeError(text);
  }
  int fraction = 0;
  bool roundUp = false;
  if (i < rest.size() && rest[i] == '.') {
    for (++i; i < rest.size() && IsDigit(rest[i]); ++i, ++digits) {
      if (fraction < 5) {
        units = units * 10 + static_cast<std::uint64_t>(rest[i] - '0');
        ++fraction;
      } else if (fraction == 5) {
        roundUp = rest[i] >= '5';  // the rest is at least one half exactly then
        ++fraction;
      }
    }
  }
  if (digits == 0 || i != rest.size()) throw ERangeError(text);
  // "47.5" arrives here as 475 with one fraction digit, and four more steps make it 4750000.
  for (; fraction < 5; ++fraction) units *= 10;
  if (roundUp) ++units;
  // The negative side reaches one further, to 2^31, hence the negation in 64 bits below.
  if (units > kLimit - (negative ? 0 : 1)) throw ERangeError(text);
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(units)) : static_cast<std::int32_t>(units);
}

void AppendOv2Record(std::string& out, std::string_view poiLine) {
  const TPoiLine poi = SplitPoiLine(poiLine);
  // Both coordinates are parsed before the first append, so a range error leaves out without half
  // a record.
  const std::int32_t lon = Ov2Coordinate(poi.Lon);
  const std::int32_t lat = Ov2Coordinate(poi.Lat);
  out += '\x02';
  // The length counts the whole record, type byte and length field included: the comment "Mill"
  // gives 18.
  AppendLittleEndian32(out, static_cast<std::uint32_t>(13 + poi.Comment.size() + 1));
  AppendLittleEndian32(out, static_cast<std::uint32_t>(lon));
  AppendLittleEndian32(out, static_cast<std::uint32_t>(lat));
  out += poi.Comment;
  out += '\0';
}

void AppendGpxHead(std::string& out) {
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"Tarvik\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
}

void AppendGpxWaypoint(std::string& out, std::string_view poiLine) {
  const TPoiLine poi = SplitPoiLine(poiLine);
  // Latitude comes first here, though the POI line starts with longitude.
  out += "  <wpt lat=\"";
  AppendEscaped(out, Windows1252ToUtf8(poi.Lat));
  out += "\" lon=\"";
  AppendEscaped(out, Windows1252ToUtf8(poi.Lon));
  out += "\">\n    <name>";
  AppendEscaped(out, Windows1252ToUtf8(poi.Comment));
  out += "</name>\n  </wpt>\n";
}

void AppendGpxTail(std::string& out) { out += "</gpx>\n"; }

}  // namespace tarvik
