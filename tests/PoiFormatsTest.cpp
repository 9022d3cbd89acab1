/*
 * Pins down how POI lines of the form lon,lat,"comment" become OV2 and GPX bytes. Coordinate texts
 * are tested first, because both the records and the boxes around them are built from the rounded
 * numbers. Single records are then compared with literal bytes and read back with a small parser,
 * while whole files are compared with bytes that helpers here assemble without calling the code
 * under test. The append functions are handed a caller's string, so some tests start from "before"
 * to see that earlier content survives. The last tests cover the range checks for latitude and
 * longitude and the GPX text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "poi/PoiFormats.h"
#include "tests/support/Files.h"
#include "tests/support/ShowValues.h"

namespace tarvik {
namespace {

struct TOv2CoordinateCase {
  const char* name;
  const char* text;
  // Hundred-thousandths of a degree, so 8.25 degrees is 825000.
  std::int32_t units;
};

class Ov2Coordinates : public testing::TestWithParam<TOv2CoordinateCase> {};

TEST_P(Ov2Coordinates, RoundHalfAwayFromZeroOnTheDigits) {
  EXPECT_EQ(Ov2Coordinate(GetParam().text), GetParam().units);
}

// The sixth decimal decides the rounding: 8.2500050 ends in half a unit and goes to 825001, while
// 1.000004999999999 stays at 100000 because rounding the tail step by step would wrongly carry.
// Largest and Smallest are the two ends of a signed 32-bit number; the smallest is written as a
// subtraction because 2147483648 itself does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Texts, Ov2Coordinates,
    testing::Values(TOv2CoordinateCase{"Plain", "8.2500000", 825000}, TOv2CoordinateCase{"HalfUp", "8.2500050", 825001},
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
  // The range applies after rounding: 21474.836475 has an integer part and five decimals that
  // still fit, but its half rounds up to 2147483648, one too many. The negative side reaches one
  // unit further, so it takes -21474.836485, rounding to -2147483649, to fail there.
  for (const char* text : {"", "-", ".", "1.5E200", "+1.0", " 1.0", "1,0", "21474.83648", "21474.836475",
                           "-21474.836485", "99999999999999999999"}) {
    try {
      Ov2Coordinate(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const ERangeError& e) {
      // The message quotes the text as given, even when it is empty. An exception of another type
      // is not caught here and fails the test.
      EXPECT_EQ(e.Message(), std::string("Koordinate '") + text + "' passt nicht in eine OV2-Datei");
    }
  }
}

// Reads OV2 records back by the layout, independently of the writer.
struct TOv2Record {
  int type;
  // Counts the whole record, from the type byte through the closing NUL.
  std::uint32_t length;
  std::int32_t lon, lat;
  std::string name;
};

std::uint32_t LittleEndian32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  // Starts at the highest byte and shifts it up. Without the cast to unsigned char, a byte such as
  // 0x85 could be sign-extended and overwrite the bits above it. A read past the end throws
  // through at().
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return v;
}

// Understands only records with a name, such as AppendOv2Record writes. A skipper record has four
// coordinates and no name, so output of AppendOv2File cannot be read with it.
std::vector<TOv2Record> ReadOv2(const std::string& bytes) {
  std::vector<TOv2Record> records;
  for (std::size_t at = 0; at < bytes.size();) {
    TOv2Record r;
    r.type = static_cast<unsigned char>(bytes.at(at));
    r.length = LittleEndian32(bytes, at + 1);
    r.lon = static_cast<std::int32_t>(LittleEndian32(bytes, at + 5));
    r.lat = static_cast<std::int32_t>(LittleEndian32(bytes, at + 9));
    // The name starts after 1 type byte and three 4-byte numbers, at offset 13. Its end is found
    // by the NUL rather than by the length, so the two can be checked against each other below.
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
  // Only the outer quotes delimit the comment; the inner pair and the comma belong to the name.
  // The expected bytes need an explicit count of 13, since a string built from a plain literal
  // would stop at the first zero byte.
  AppendOv2Record(out, "8.2500000,-47.5000000,\"W1;Trad;Smal;Mill, \"old\"\"");
  // 2, length 13 + 24 + 1 = 38, lon 825000 = 0x000C96A8, lat -4750000 = 0xFFB78550.
  const std::string expected = std::string("\x02\x26\x00\x00\x00\xA8\x96\x0C\x00\x50\x85\xB7\xFF", 13) +
                               "W1;Trad;Smal;Mill, \"old\"" + std::string(1, '\0');
  EXPECT_EQ(out, expected);
}

TEST(Ov2Record, RoundTripsThroughTheLayout) {
  // The second line covers a negative value that rounds to 0, a carry to 18000000 and an empty
  // name. The third has bytes that are not valid UTF-8, which must come back unchanged.
  const std::vector<std::string> lines = {
      "8.2500000,47.5000000,\"W1;Trad;Smal;Mill, old\"",
      "-0.0000010,179.9999950,\"\"",
      "151.2093000,-33.8688000,\"M\xFChle \x80\"",
  };
  std::string file;
  for (const std::string& line : lines) AppendOv2Record(file, line);
  const std::vector<TOv2Record> records = ReadOv2(file);
  // Stops the test on a wrong count, since the loop below indexes three records.
  ASSERT_EQ(records.size(), 3u);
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

// The OV2 file: skipper records over blocks of at most 20 records, halves
// of a larger block by the wider span, byte for byte.
std::string Le32(std::int64_t value) {
  // The 64-bit parameter holds both unsigned lengths and negative coordinates. Going through an
  // unsigned type keeps the two's complement bytes, so -4750000 gives 50 85 B7 FF.
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
  return bytes;
}
std::string Skipper(std::uint32_t length, std::int32_t east, std::int32_t north, std::int32_t west,
                    std::int32_t south) {
  // A skipper takes 21 bytes: the type and five numbers. Its length includes itself and everything
  // beneath it, so one POI named "A" gives 21 + 15 = 36.
  return "\x01" + Le32(length) + Le32(east) + Le32(north) + Le32(west) + Le32(south);
}
std::string Record(std::int32_t lon, std::int32_t lat, const std::string& name) {
  // The 14 is the type byte, three numbers and the closing NUL.
  return "\x02" + Le32(static_cast<std::int64_t>(14 + name.size())) + Le32(lon) + Le32(lat) + name +
         std::string(1, '\0');
}
// "0.000LL,0.000AA,"Pnn"": a POI at lon and lat units, named by number.
std::string UnitsLine(int lon, int lat, int number) {
  char line[64];
  // Five decimals make the arguments direct units: 7, 0, 7 gives 0.00007,0.00000,"P07". Values
  // must stay within 0 to 99999.
  std::snprintf(line, sizeof line, "0.%05d,0.%05d,\"P%02d\"", lon, lat, number);
  return line;
}

struct TOv2FileCase {
  const char* name;
  std::vector<std::string> lines;
  std::string expected;
};

std::vector<TOv2FileCase> Ov2FileCases() {
  std::vector<TOv2FileCase> cases;
  cases.push_back({"NoLineIsAnEmptyFile", {}, ""});
  cases.push_back({"OnePoi",
                   {"8.2500000,-47.5000000,\"A\""},
                   Skipper(36, 825000, -4750000, 825000, -4750000) + Record(825000, -4750000, "A")});
  cases.push_back({"AnEmptyComment",
                   {"-1.0000000,2.0000000,\"\""},
                   Skipper(35, -100000, 200000, -100000, 200000) + Record(-100000, 200000, "")});
  {
    // Twenty records fit one block, which keeps their order.
    TOv2FileCase c{"TwentyInOneBlock", {}, Skipper(21 + 20 * 17, 19, 0, 0, 0)};
    // Each record is 17 bytes, 14 plus a three-letter name. Lines go in from east to west and are
    // expected back that way, so a sort within a single block would show.
    for (int i = 19; i >= 0; --i) {
      c.lines.push_back(UnitsLine(i, 0, i));
      c.expected += Record(i, 0, "P" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    }
    cases.push_back(c);
  }
  {
    // Twenty-one: halves of 10 and 11 by longitude, the wider span.
    TOv2FileCase c{"TwentyOneInTwoHalves", {}, Skipper(420, 20, 0, 0, 0) + Skipper(191, 9, 0, 0, 0)};
    // The input runs backwards while the expected records ascend, which shows that splitting
    // sorts. The halves take 21 + 10 * 17 = 191 and 21 + 11 * 17 = 208 bytes, and the outer
    // skipper 21 + 191 + 208 = 420.
    for (int i = 20; i >= 0; --i) c.lines.push_back(UnitsLine(i, 0, i));
    for (int i = 0; i <= 20; ++i) {
      // The second half's skipper stands directly before its first record, number 10, and its box
      // covers only its own points, so west is 10.
      if (i == 10) c.expected += Skipper(208, 20, 0, 10, 0);
      c.expected += Record(i, 0, "P" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    }
    cases.push_back(c);
  }
  {
    // Latitudes spanning 20 units, longitudes 1: halves by latitude.
    TOv2FileCase c{"TheWiderSpanIsLatitude", {}, Skipper(420, 1, 20, 0, 0) + Skipper(191, 1, 9, 0, 0)};
    // Longitude alternates between 0 and 1, so a split by longitude would separate even from odd
    // numbers and give other bytes.
    for (int i = 20; i >= 0; --i) c.lines.push_back(UnitsLine(i % 2, i, i));
    for (int i = 0; i <= 20; ++i) {
      if (i == 10) c.expected += Skipper(208, 1, 20, 0, 10);
      c.expected += Record(i % 2, i, "P" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    }
    cases.push_back(c);
  }
  {
    // One place for all: the halves keep the order given.
    TOv2FileCase c{"EqualPlacesKeepTheirOrder", {}, Skipper(420, 5, 7, 5, 7) + Skipper(191, 5, 7, 5, 7)};
    // With no span in either direction, only a stable order yields P00 to P20 again.
    for (int i = 0; i <= 20; ++i) {
      c.lines.push_back(UnitsLine(5, 7, i));
      if (i == 10) c.expected += Skipper(208, 5, 7, 5, 7);
      c.expected += Record(5, 7, "P" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    }
    cases.push_back(c);
  }
  return cases;
}

class Ov2Files : public testing::TestWithParam<TOv2FileCase> {};

TEST_P(Ov2Files, AreSkippersOverBlocksByteForByte) {
  // The views point into the test parameter's strings, which outlive this call.
  std::vector<std::string_view> lines(GetParam().lines.begin(), GetParam().lines.end());
  std::string out = "before";
  AppendOv2File(out, lines);
  // The prefix also shows that skipper lengths do not count bytes already in the output.
  EXPECT_EQ(testing_support::Printable(out), testing_support::Printable("before" + GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Lines, Ov2Files, testing::ValuesIn(Ov2FileCases()),
                         [](const testing::TestParamInfo<TOv2FileCase>& info) { return info.param.name; });

TEST(Ov2File, RefusesALineAsItsRecordDoesAndAppendsNothing) {
  // The first line is valid and the second fails on its latitude, so a writer that appended as it
  // went would leave a partial file behind.
  const std::vector<std::string_view> lines = {"1.0000000,2.0000000,\"A\"", "1.0000000,21474.83648,\"B\""};
  std::string out = "before";
  try {
    AppendOv2File(out, lines);
    ADD_FAILURE() << "accepted";
  } catch (const ERangeError& e) {
    EXPECT_EQ(e.Message(), "Koordinate '21474.83648' passt nicht in eine OV2-Datei");
  }
  EXPECT_EQ(out, "before");
}

struct TWorldCase {
  const char* text;
  bool latitude, longitude;  // on the world as either
};

// The limits, 90 and 180, are themselves allowed. -90.00000001 is refused although it would round
// to -90 in OV2 units, so the check must not use the rounded value. Leading zeros do not count
// against a number.
TEST(CoordinatesOnTheWorld, AreJudgedOnTheDigits) {
  const TWorldCase cases[] = {
      {"47.5000000", true, true},
      {"-90.0000000", true, true},
      {"90", true, true},
      {"90.0000001", false, true},
      {"-90.00000001", false, true},
      {"120.5000000", false, true},
      {"0090.0000000", true, true},
      {"180.0000000", false, true},
      {"-180.0000000", false, true},
      {"180.0000001", false, false},
      {"-180.5", false, false},
      {"1000", false, false},
      {"-0.0000000", true, true},
      {"", false, false},
      {"-", false, false},
      {"1e2", false, false},
      {"nan", false, false},
      {"+1.0", false, false},
      {"99999999999999999999", false, false},
  };
  for (const TWorldCase& c : cases) {
    EXPECT_EQ(LatitudeOnTheWorld(c.text), c.latitude) << "'" << c.text << "'";
    EXPECT_EQ(LongitudeOnTheWorld(c.text), c.longitude) << "'" << c.text << "'";
  }
}

TEST(GpxPoiFile, CarriesAnAlertDistanceInGarminsExtension) {
  std::string head;
  AppendGpxHeadWithGarminExtension(head);
  EXPECT_EQ(head,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx version=\"1.1\" creator=\"Tarvik\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
            "xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\">\n");
  std::string waypoints;
  // The line gives longitude first, the waypoint latitude first. A distance of 0 leaves out the
  // whole extensions block, as the second waypoint shows.
  AppendGpxWaypoint(waypoints, "8.2500000,47.5000000,\"W1\"", 250);
  AppendGpxWaypoint(waypoints, "8.2500000,47.5000000,\"W2\"", 0);
  EXPECT_EQ(waypoints,
            "  <wpt lat=\"47.5000000\" lon=\"8.2500000\">\n"
            "    <name>W1</name>\n"
            "    <extensions>\n"
            "      <gpxx:WaypointExtension>\n"
            "        <gpxx:Proximity>250</gpxx:Proximity>\n"
            "      </gpxx:WaypointExtension>\n"
            "    </extensions>\n"
            "  </wpt>\n"
            "  <wpt lat=\"47.5000000\" lon=\"8.2500000\">\n"
            "    <name>W2</name>\n"
            "  </wpt>\n");
}

TEST(GpxPoiFile, HoldsOneEscapedWaypointPerLine) {
  std::string out;
  // The comment is taken as single-byte text: E4 becomes the UTF-8 pair C3 A4, and the control
  // character 01, which XML 1.0 does not allow, becomes a question mark.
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
  // Tries every byte value but 0 as part of a comment, including quotes, markup characters and
  // control characters.
  for (int b = 1; b < 256; ++b) {
    const std::string comment(1, static_cast<char>(b));
    AppendGpxWaypoint(file, "1.0000000,2.0000000,\"x" + comment + "\"");
  }
  // Must come after the last waypoint, or the root element stays open and the check fails.
  AppendGpxTail(file);
  testing_support::TTempDir dir;
  testing_support::WriteBytes(dir.File("poi.gpx"), file);
  // The tool's complaints go to a file so that a failure can show them.
  const std::string check = "xmllint --noout '" + dir.File("poi.gpx") + "' 2>" + dir.File("err");
  EXPECT_EQ(std::system(check.c_str()), 0) << testing_support::ReadBytes(dir.File("err"));
}

}  // namespace
}  // namespace tarvik
