/*
 * Coordinate lines of the form longitude, latitude, quoted comment are turned into binary OV2
 * records and GPX waypoints, and the exact results are compared. Coordinates go from decimal text
 * to signed 32-bit units of 1/100000 degree. One record is compared byte for byte, and then
 * several are read back by a small reader that takes nothing from the writer. The append functions
 * add to a string the caller owns, so a whole file is built by calling them in order: for GPX
 * head, waypoints, tail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "formats/PoiFormats.h"
#include "platform/Exceptions.h"

namespace tarvik {
namespace {

struct TOv2CoordinateCase {
  const char* name;
  const char* text;
  std::int32_t units;
};

class Ov2Coordinates : public testing::TestWithParam<TOv2CoordinateCase> {};

TEST_P(Ov2Coordinates, RoundHalfAwayFromZeroOnTheDigits) {
  EXPECT_EQ(Ov2Coordinate(GetParam().text), GetParam().units);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Ov2Coordinates,
    testing::Values(TOv2CoordinateCase{"Plain", "8.2500000", 825000},
                    TOv2CoordinateCase{"HalfUp", "8.2500050", 825001},
                    TOv2CoordinateCase{"HalfAwayNegative", "-8.2500050", -825001},
                    TOv2CoordinateCase{"BelowHalf", "8.2500049", 825000},
                    TOv2CoordinateCase{"BelowHalfNegative", "-8.2500049", -825000},
                    // A binary double of 0.000015 lies below the half; the digits do not.
                    TOv2CoordinateCase{"HalfThatABinaryNumberMisses", "0.000015", 2},
                    TOv2CoordinateCase{"LongTailDecidesOnItsFirstDigit", "1.000004999999999", 100000},
                    TOv2CoordinateCase{"CarryIntoDegrees", "179.9999950", 18000000},
                    TOv2CoordinateCase{"NegativeZero", "-0.0000000", 0},
                    TOv2CoordinateCase{"NoFraction", "12", 1200000},
                    TOv2CoordinateCase{"Largest", "21474.83647", 2147483647},
                    TOv2CoordinateCase{"Smallest", "-21474.83648", -2147483647 - 1}),
    [](const testing::TestParamInfo<TOv2CoordinateCase>& info) { return info.param.name; });

TEST(Ov2Coordinate, RefusesWhatIsNoPlainNumberOrDoesNotFit) {
  // Three of these fail on range alone. 21474.83648 is one unit above the largest 32-bit value,
  // 21474.836475 gets there by rounding up, and -21474.836485 rounds to one below the smallest.
  for (const char* text : {"", "-", ".", "1.5E200", "+1.0", " 1.0", "1,0", "21474.83648", "21474.836475",
                           "-21474.836485", "99999999999999999999"}) {
    try {
      Ov2Coordinate(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const ERangeError& e) {
      EXPECT_EQ(e.Message(), std::string("Koordinate '") + text + "' passt nicht in eine OV2-Datei");
    }
  }
}

// Reads OV2 records back by the layout, independently of the writer.
struct TOv2Record {
  int type;
  std::uint32_t length;
  std::int32_t lon, lat;
  std::string name;
};

// The lowest byte comes first, so the loop runs from the highest index down. The cast to unsigned
// char keeps bytes from 0x80 up from sign-extending, and at() throws when a record is cut short.
std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return v;
}

std::vector<TOv2Record> ReadOv2(const std::string& bytes) {
  std::vector<TOv2Record> records;
  for (std::size_t at = 0; at < bytes.size();) {
    TOv2Record r;
    r.type = static_cast<unsigned char>(bytes.at(at));
    r.length = LittleEndian32(bytes, at + 1);
    r.lon = static_cast<std::int32_t>(LittleEndian32(bytes, at + 5));
    r.lat = static_cast<std::int32_t>(LittleEndian32(bytes, at + 9));
    // The name starts after 1 type byte, 4 length bytes and two coordinates of 4 bytes, hence 13.
    // Its NUL must be the last byte that the length counts.
    const std::size_t end = bytes.find('\0', at + 13);
    r.name = bytes.substr(at + 13, end - (at + 13));
    if (end + 1 != at + r.length) ADD_FAILURE() << "record length " << r.length << " ends elsewhere than its NUL";
    records.push_back(r);
    at += r.length;
  }
  return records;
}

TEST(Ov2Record, HasTheType2LayoutByteForByte) {
  std::string out;
  // The outer quotes are dropped while the inner ones around old stay in the name.
  AppendOv2Record(out, "8.2500000,-47.5000000,\"W1;Trad;Smal;Mill, \"old\"\"");
  // 2, length 13 + 24 + 1 = 38, lon 825000 = 0x000C96A8, lat -4750000 = 0xFFB78550.
  const std::string expected = std::string("\x02\x26\x00\x00\x00\xA8\x96\x0C\x00\x50\x85\xB7\xFF", 13) +
                               "W1;Trad;Smal;Mill, \"old\"" + std::string(1, '\0');
  EXPECT_EQ(out, expected);
}

TEST(Ov2Record, RoundTripsThroughTheLayout) {
  const std::vector<std::string> lines = {
      "8.2500000,47.5000000,\"W1;Trad;Smal;Mill, old\"",
      "-0.0000010,179.9999950,\"\"",
      "151.2093000,-33.8688000,\"M\xFChle \x80\"",
  };
  std::string file;
  for (const std::string& line : lines) AppendOv2Record(file, line);
  const std::vector<TOv2Record> records = ReadOv2(file);
  ASSERT_EQ(records.size(), 3u);
  // The length is 13 plus the name plus its NUL: 22 characters give 36, none give 14, and 7 give
  // 21. -0.0000010 rounds to 0 and 179.9999950 carries to 18000000.
  const TOv2Record expected[] = {{2, 36, 825000, 4750000, "W1;Trad;Smal;Mill, old"},
                                 {2, 14, 0, 18000000, ""},
                                 {2, 21, 15120930, -3386880, "M\xFChle \x80"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(records[i].type, expected[i].type) << i;
    EXPECT_EQ(records[i].length, expected[i].length) << i;
    EXPECT_EQ(records[i].lon, expected[i].lon) << i;
    EXPECT_EQ(records[i].lat, expected[i].lat) << i;
    EXPECT_EQ(records[i].name, expected[i].name) << i;
  }
}

TEST(GpxPoiFile, HoldsOneEscapedWaypointPerLine) {
  std::string out;
  // The line has longitude first, the waypoint latitude first. Byte 0xE4 becomes the two UTF-8
  // bytes C3 A4, and 0x01, which XML 1.0 does not allow, becomes a question mark.
  AppendGpxWaypoint(out, "8.2500000,47.5000000,\"W1;<a & \"b\">\xE4\x01\"");
  EXPECT_EQ(out,
            "  <wpt lat=\"47.5000000\" lon=\"8.2500000\">\n"
            "    <name>W1;&lt;a &amp; &quot;b&quot;&gt;\xC3\xA4?</name>\n"
            "  </wpt>\n");
}

TEST(GpxPoiFile, IsWellFormedForXmllint) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint missing";
  std::string file;
  AppendGpxHead(file);
  // One waypoint for each byte value except NUL, so markup characters, control characters and high
  // bytes all pass through the parser.
  for (int b = 1; b < 256; ++b) {
    const std::string comment(1, static_cast<char>(b));
    AppendGpxWaypoint(file, "1.0000000,2.0000000,\"x" + comment + "\"");
  }
  AppendGpxTail(file);
  testing_support::TTempDir dir;
  testing_support::WriteBytes(dir.File("poi.gpx"), file);
  const std::string check = "xmllint --noout '" + dir.File("poi.gpx") + "' 2>" + dir.File("err");
  EXPECT_EQ(std::system(check.c_str()), 0) << testing_support::ReadBytes(dir.File("err"));
}

}  // namespace
}  // namespace tarvik
