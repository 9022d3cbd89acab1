// tarvik-convert's POI files by type and its other formats: the files and
// icons of a pocket query, read back by GPSBabel; a folder's files kept
// unless --force; the POIs a format cannot hold; GPI through GPSBabel, a
// stand-in for it and none; a large OV2 file walked by its skippers; and the
// bad usage of the new options.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/ShowValues.h"

namespace tarvik {
namespace {

using namespace testing_support;

const std::string kCommand = TARVIK_CONVERT_COMMAND;
const std::string kData = TARVIK_TEST_DATA;
const std::string kZip = kData + "/pq/1234567.zip";
const std::string kHint = "Usage: tarvik-convert [options] INPUT... (tarvik-convert --help lists the options)\n";

bool HaveGpsBabel() { return std::system("command -v gpsbabel >/dev/null 2>&1") == 0; }

std::vector<std::string> AllOfThePocketQuery(std::vector<std::string> more) {
  std::vector<std::string> args = {"--types", "Trad,Mult,Webc,Even,Virt,Unkn,Other", "--waypoints"};
  args.insert(args.end(), more.begin(), more.end());
  args.push_back(kZip);
  return args;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// A POI line as GPSBabel's unicsv shows it: "LAT,LON,"comment"", the
// coordinates with six decimals (the POI lines' seventh is a 0 here).
std::string AsUnicsv(const std::string& poiLine) {
  const std::size_t first = poiLine.find(','), second = poiLine.find(',', first + 1);
  const std::string lon = poiLine.substr(0, first), lat = poiLine.substr(first + 1, second - first - 1);
  return lat.substr(0, lat.size() - 1) + "," + lon.substr(0, lon.size() - 1) + "," + poiLine.substr(second + 1);
}

// GPSBabel's reading of a file as unicsv rows without their number; the
// header row first.
std::vector<std::string> ReadBack(const std::string& format, const std::string& file) {
  TTempDir io;
  const std::string command =
      "gpsbabel -i " + format + " -f '" + file + "' -o unicsv -F '" + io.File("csv") + "' 2>'" + io.File("err") + "'";
  if (std::system(command.c_str()) != 0) return {"failed: " + ReadBytes(io.File("err"))};
  std::vector<std::string> rows = Lines(ReadBytes(io.File("csv")));
  for (std::size_t i = 1; i < rows.size(); ++i) rows[i] = rows[i].substr(rows[i].find(',') + 1);
  return rows;
}

const std::set<std::string> kTypes = {"Earthcache",        "Letterbox Hybrid", "Mega-Event Cache", "Multi-cache",
                                      "Traditional Cache", "Unknown Cache",    "Wherigo Cache",    "Parking Area",
                                      "Physical Stage",    "Trailhead"};

std::set<std::string> FilesOf(const std::string& extension) {
  std::set<std::string> names;
  for (const std::string& type : kTypes) {
    names.insert(type + "." + extension);
    names.insert(type + ".bmp");
  }
  return names;
}

// A pocket query by type: a file and an icon for each type present, the POI
// lines of each type in its POI list, and GPSBabel reading every OV2 and GPX
// file back with those points and names.
TEST(ExportCommand, APocketQueryByTypeGivesAFileAndIconPerType) {
  TTempDir dir;
  const TCommandResult asc = RunCommand(kCommand, AllOfThePocketQuery({"--split-by-type", dir.File("asc")}));
  ASSERT_EQ(asc.exitCode, 0) << asc.err;
  EXPECT_EQ(asc.out, "");
  EXPECT_EQ(NamesIn(dir.File("asc")), FilesOf("asc"));
  EXPECT_EQ(ReadBytes(dir.File("asc/Traditional Cache.asc")),
            "8.1000000,47.1000000,\"GC100A;Trad;Smal;Old Mill\"\r\n"
            "8.8000000,47.8000000,\"GC1011;Trad;Smal;Gone\"\r\n");
  EXPECT_NE(asc.err.find("Wrote " + dir.File("asc/Parking Area.asc") + " (3 POIs) and its icon " +
                         dir.File("asc/Parking Area.bmp") + "\n"),
            std::string::npos)
      << asc.err;
  EXPECT_EQ(asc.err.substr(asc.err.rfind("Records")), "Records: 13  Size: 671  Errors: 0\n");
  // The files by type hold every POI line of the run once.
  const TCommandResult all = RunCommand(kCommand, AllOfThePocketQuery({}));
  std::multiset<std::string> joined;
  for (const std::string& type : kTypes)
    for (const std::string& line : Lines(ReadBytes(dir.File("asc/" + type + ".asc")))) joined.insert(line);
  const std::vector<std::string> allLines = Lines(all.out);
  EXPECT_EQ(joined, std::multiset<std::string>(allLines.begin(), allLines.end()));

  for (const char* format : {"ov2", "gpx"}) {
    const TCommandResult r =
        RunCommand(kCommand, AllOfThePocketQuery({"--format", format, "--split-by-type", dir.File(format)}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(NamesIn(dir.File(format)), FilesOf(format));
    if (!HaveGpsBabel()) continue;
    for (const std::string& type : kTypes) {
      std::vector<std::string> expected = {"No,Latitude,Longitude,Name"};
      for (const std::string& line : Lines(ReadBytes(dir.File("asc/" + type + ".asc"))))
        expected.push_back(AsUnicsv(line));
      const std::string file = dir.File(std::string(format) + "/" + type + "." + format);
      EXPECT_EQ(ReadBack(format == std::string("ov2") ? "tomtom" : "gpx", file), expected) << file;
    }
  }
  if (!HaveGpsBabel()) GTEST_SKIP() << "gpsbabel is not installed: the files were not read back";
}

// A folder that holds files of the names the run writes: refused with their
// names, every file as it was; --force replaces them.
TEST(ExportCommand, AFolderWithSuchFilesIsReplacedOnlyWithForce) {
  TTempDir dir;
  WriteBytes(dir.File("Multi-cache.ov2"), "old");
  WriteBytes(dir.File("Unknown Cache.bmp"), "old");
  WriteBytes(dir.File("Earthcache.ov2"), "not this run's");
  const std::vector<std::string> args = {"--format", "ov2", "--split-by-type", dir.Path(), kZip};
  const TCommandResult refused = RunCommand(kCommand, args);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, "tarvik-convert: " + dir.Path() +
                             " already holds Multi-cache.ov2 and Unknown Cache.bmp, which --split-by-type would "
                             "replace (--force replaces them)\n");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"Multi-cache.ov2", "Unknown Cache.bmp", "Earthcache.ov2"}));
  EXPECT_EQ(ReadBytes(dir.File("Multi-cache.ov2")), "old");

  std::vector<std::string> forced = args;
  forced.insert(forced.begin(), "--force");
  const TCommandResult replaced = RunCommand(kCommand, forced);
  ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
  EXPECT_EQ(dir.Names(),
            (std::set<std::string>{"Multi-cache.ov2", "Multi-cache.bmp", "Unknown Cache.ov2", "Unknown Cache.bmp",
                                   "Traditional Cache.ov2", "Traditional Cache.bmp", "Earthcache.ov2"}));
  EXPECT_NE(ReadBytes(dir.File("Multi-cache.ov2")), "old");
  EXPECT_EQ(ReadBytes(dir.File("Earthcache.ov2")), "not this run's");
}

// The distance of a type: in the name of its POI list or OV2 file, in each
// POI of its GPX file.
TEST(ExportCommand, ATypesDistanceGoesInItsFileNameOrInItsPois) {
  TTempDir dir;
  const TCommandResult ov2 =
      RunCommand(kCommand, AllOfThePocketQuery({"--format", "ov2", "--proximity", "Trad=250,Other=0,Waypoint=40",
                                                "--split-by-type", dir.File("ov2")}));
  ASSERT_EQ(ov2.exitCode, 0) << ov2.err;
  const std::set<std::string> names = NamesIn(dir.File("ov2"));
  for (const char* name : {"Traditional Cache 250m.ov2", "Traditional Cache 250m.bmp", "Parking Area 40m.ov2",
                           "Trailhead 40m.bmp", "Earthcache.ov2", "Multi-cache.ov2"})
    EXPECT_EQ(names.count(name), 1u) << name;
  EXPECT_EQ(names.size(), 20u);

  const TCommandResult gpx =
      RunCommand(kCommand, {"--format=gpx", "--proximity=Mult=1200", "-"},
                 "x,Mill,x,x,x,47.5,8.25,Traditional,Small,W1\r\nx,Tower,x,x,x,47.6,8.35,Multi,Small,W2\r\n");
  ASSERT_EQ(gpx.exitCode, 0) << gpx.err;
  EXPECT_EQ(gpx.out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx version=\"1.1\" creator=\"Tarvik\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
            "xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\">\n"
            "  <wpt lat=\"47.5000000\" lon=\"8.2500000\">\n"
            "    <name>W1;Trad;Smal;Mill</name>\n"
            "  </wpt>\n"
            "  <wpt lat=\"47.6000000\" lon=\"8.3500000\">\n"
            "    <name>W2;Mult;Smal;Tower</name>\n"
            "    <extensions>\n"
            "      <gpxx:WaypointExtension>\n"
            "        <gpxx:Proximity>1200</gpxx:Proximity>\n"
            "      </gpxx:WaypointExtension>\n"
            "    </extensions>\n"
            "  </wpt>\n"
            "</gpx>\n");
  EXPECT_EQ(gpx.err, "Records: 2  Size: 85  Errors: 0\n");
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    WriteBytes(dir.File("p.gpx"), gpx.out);
    EXPECT_EQ(std::system(("xmllint --noout '" + dir.File("p.gpx") + "'").c_str()), 0);
  }
}

// Coordinates off the world: left out of OV2 and GPX files, counted and
// named, with --report line by line; the POI list keeps the legacy bytes.
TEST(ExportCommand, CoordinatesOffTheWorldAreLeftOutAndNamed) {
  const std::string list =
      "x,A,x,x,x,47.5,8.25,Traditional,Small,W1\r\n"
      "x,B,x,x,x,120.5,8.25,Traditional,Small,W2\r\n"
      "x,C,x,x,x,-90,-180,Traditional,Small,W3\r\n"
      "x,D,x,x,x,10,-180.5,Traditional,Small,W4\r\n";
  // A box wider than the world, so that the ends of the world pass it.
  const std::vector<std::string> box = {"--lon-min", "-200", "--lon-max", "200"};
  const auto with = [&box](std::vector<std::string> args) {
    args.insert(args.begin(), box.begin(), box.end());
    return args;
  };
  const TCommandResult asc = RunCommand(kCommand, with({"-"}), list);
  ASSERT_EQ(asc.exitCode, 0) << asc.err;
  EXPECT_NE(asc.out.find("8.2500000,120.5000000,\"W2;Trad;Smal;B\"\r\n"), std::string::npos);
  EXPECT_EQ(asc.err, "Records: 4  Size: 164  Errors: 0\n");

  for (const char* format : {"ov2", "gpx"}) {
    const TCommandResult r = RunCommand(kCommand, with({"--format", format, "--report", "-"}), list);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err,
              "line 2: latitude 120.5000000 outside -90..90, left out\n"
              "line 4: longitude -180.5000000 outside -180..180, left out\n"
              "2 POIs left out for coordinates off the world (lines 2 and 4)\n"
              "Records: 4  Size: 164  Errors: 0\n")
        << format;
    EXPECT_EQ(r.out.find("W2;"), std::string::npos) << format;
    EXPECT_EQ(r.out.find("W4;"), std::string::npos) << format;
    EXPECT_NE(r.out.find("W3;"), std::string::npos) << format;
  }
  const TCommandResult gpx = RunCommand(kCommand, with({"--format", "gpx", "-"}), list);
  EXPECT_NE(gpx.out.find("<wpt lat=\"-90.0000000\" lon=\"-180.0000000\">"), std::string::npos) << gpx.out;

  // Many: the first ten by line, the rest counted.
  std::string many;
  for (int i = 0; i < 12; ++i) many += "x,B,x,x,x,95,8.25,Traditional,Small,W" + std::to_string(i) + "\r\n";
  const TCommandResult r = RunCommand(kCommand, {"--format", "ov2", "-"}, many);
  EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
            "12 POIs left out for coordinates off the world (lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 2 more)\n");
  EXPECT_EQ(r.out, "");
}

// A stand-in for GPSBabel, first on PATH for the command (alone on it
// without keepRest); with an empty body the folder holds no program.
class TStandInPath {
 public:
  TStandInPath(const std::string& body, bool keepRest)
      : path_("PATH", dir_.Path() + (keepRest ? ":" + PathNow() : "")) {
    if (!body.empty()) {
      WriteBytes(dir_.File("gpsbabel"), "#!/bin/sh\n" + body);
      ::chmod(dir_.File("gpsbabel").c_str(), 0755);
    }
  }

 private:
  static std::string PathNow() {
    const char* path = std::getenv("PATH");
    return path ? path : "";
  }
  TTempDir dir_;
  TEnvironment path_;
};

// GPI: without GPSBabel it says what to install, before any file is made; a
// GPSBabel that fails is named with its status and words, and the old file
// stays.
TEST(ExportCommand, GpiNeedsAGpsBabelThatWorks) {
  TTempDir dir;
  {
    const TStandInPath none("", false);
    const TCommandResult r = RunCommand(kCommand, {"--format", "gpi", "-o", dir.File("poi.gpi"), kZip});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "GPI-Dateien schreibt GPSBabel, das nicht installiert ist "
              "(Debian-Paket gpsbabel: sudo apt-get install gpsbabel)\n");
    EXPECT_TRUE(dir.Names().empty());
  }
  WriteBytes(dir.File("poi.gpi"), "old");
  {
    const TStandInPath failing("echo 'garmin_gpi: cannot write' >&2\nexit 4\n", true);
    const TCommandResult r = RunCommand(kCommand, {"--format", "gpi", "-o", dir.File("poi.gpi"), kZip});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "GPSBabel endete mit Status 4: garmin_gpi: cannot write.\n");
    EXPECT_EQ(ReadBytes(dir.File("poi.gpi")), "old");
    const TCommandResult byType = RunCommand(kCommand, {"--format", "gpi", "--split-by-type", dir.File("d"), kZip});
    EXPECT_EQ(byType.exitCode, 1);
    EXPECT_EQ(byType.err, r.err);
    EXPECT_FALSE(Exists(dir.File("d")));
  }
  if (!HaveGpsBabel()) GTEST_SKIP() << "gpsbabel is not installed";
  const TCommandResult r =
      RunCommand(kCommand, AllOfThePocketQuery({"--format", "gpi", "--proximity", "Trad=100,Waypoint=30",
                                                "--split-by-type", dir.File("gpi")}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(NamesIn(dir.File("gpi")), FilesOf("gpi"));
  EXPECT_EQ(ReadBack("garmin_gpi", dir.File("gpi/Traditional Cache.gpi")),
            (std::vector<std::string>{"No,Latitude,Longitude,Name,Symbol,Proximity",
                                      "47.100000,8.100000,\"GC100A;Trad;Smal;Old Mill\",\"Waypoint\",100",
                                      "47.800000,8.800000,\"GC1011;Trad;Smal;Gone\",\"Waypoint\",100"}));
  EXPECT_EQ(ReadBack("garmin_gpi", dir.File("gpi/Trailhead.gpi")),
            (std::vector<std::string>{"No,Latitude,Longitude,Name,Symbol,Proximity",
                                      "47.510000,8.510000,\"TH100E;Trai;;Trailhead\",\"Waypoint\",30"}));
  EXPECT_EQ(ReadBack("garmin_gpi", dir.File("gpi/Earthcache.gpi")),
            (std::vector<std::string>{"No,Latitude,Longitude,Name,Symbol",
                                      "47.200000,8.200000,\"GC100B;Eart;Othe;Rock layers\",\"Waypoint\""}));
  // All in one file, on standard output too.
  const TCommandResult out = RunCommand(kCommand, {"--format", "gpi", "--proximity", "Trad=100", kZip});
  ASSERT_EQ(out.exitCode, 0) << out.err;
  WriteBytes(dir.File("all.gpi"), out.out);
  EXPECT_EQ(ReadBack("garmin_gpi", dir.File("all.gpi")).size(), 5u);
}

std::int64_t Le32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return static_cast<std::int32_t>(v);
}

// The records of an OV2 file, each skipper checked against what it covers:
// its length ends where a record ends within its parent's, and its box holds
// every record in it. Fails the test at the first fault.
struct TOv2Walk {
  std::multiset<std::string> records;  // "lon lat name"
  int skippers = 0;
  int deepest = 0;
};

void WalkOv2(const std::string& bytes, std::size_t at, std::size_t end, int depth, TOv2Walk& walk, std::int64_t& east,
             std::int64_t& north, std::int64_t& west, std::int64_t& south) {
  walk.deepest = std::max(walk.deepest, depth);
  while (at < end) {
    ASSERT_LE(at + 13, end);
    const int type = static_cast<unsigned char>(bytes[at]);
    const std::int64_t length = Le32At(bytes, at + 1);
    ASSERT_GE(length, type == 1 ? 21 : 14) << "at " << at;
    ASSERT_LE(at + static_cast<std::size_t>(length), end) << "a record of " << length << " at " << at;
    if (type == 1) {
      ++walk.skippers;
      std::int64_t e = INT64_MIN, n = INT64_MIN, w = INT64_MAX, s = INT64_MAX;
      WalkOv2(bytes, at + 21, at + static_cast<std::size_t>(length), depth + 1, walk, e, n, w, s);
      // The box is exactly the records' own.
      ASSERT_EQ(Le32At(bytes, at + 5), e) << "east at " << at;
      ASSERT_EQ(Le32At(bytes, at + 9), n) << "north at " << at;
      ASSERT_EQ(Le32At(bytes, at + 13), w) << "west at " << at;
      ASSERT_EQ(Le32At(bytes, at + 17), s) << "south at " << at;
      east = std::max(east, e), north = std::max(north, n), west = std::min(west, w), south = std::min(south, s);
    } else {
      ASSERT_EQ(type, 2) << "at " << at;
      ASSERT_EQ(bytes[at + static_cast<std::size_t>(length) - 1], '\0');
      const std::int64_t lon = Le32At(bytes, at + 5), lat = Le32At(bytes, at + 9);
      walk.records.insert(std::to_string(lon) + " " + std::to_string(lat) + " " +
                          bytes.substr(at + 13, static_cast<std::size_t>(length) - 14));
      east = std::max(east, lon), north = std::max(north, lat), west = std::min(west, lon),
      south = std::min(south, lat);
    }
    at += static_cast<std::size_t>(length);
  }
}

// 20,000 POIs: one skipper covers the file, each covers exactly its records
// and their box, the records are the POI lines; the same bytes on one
// worker and on eight; GPSBabel reads all 20,000.
TEST(ExportCommand, ALargeOv2FileIsSkippersOverItsRecords) {
  std::string list;
  std::multiset<std::string> expected;
  std::uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 100000; };
  for (int i = 0; i < 20000; ++i) {
    // Degrees with five decimals, so that the units are the texts' digits.
    const long lat = static_cast<long>(next()) * 170 - 8500000, lon = static_cast<long>(next()) * 350 - 17500000;
    char line[128], record[128];
    std::snprintf(line, sizeof line, "x,\"Cache %d\",x,x,x,%s%ld.%05ld,%s%ld.%05ld,Traditional,Small,W%d\r\n", i,
                  lat < 0 ? "-" : "", std::labs(lat) / 100000, std::labs(lat) % 100000, lon < 0 ? "-" : "",
                  std::labs(lon) / 100000, std::labs(lon) % 100000, i);
    list += line;
    std::snprintf(record, sizeof record, "%ld %ld W%d;Trad;Smal;Cache %d", lon, lat, i, i);
    expected.insert(record);
  }
  TTempDir dir;
  WriteBytes(dir.File("list.txt"), list);
  const TCommandResult one =
      RunCommand(kCommand, {"--format", "ov2", "-j", "1", "-o", dir.File("one.ov2"), dir.File("list.txt")});
  const TCommandResult eight =
      RunCommand(kCommand, {"--format", "ov2", "-j", "8", "-o", dir.File("eight.ov2"), dir.File("list.txt")});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  ASSERT_EQ(eight.exitCode, 0) << eight.err;
  const std::string bytes = ReadBytes(dir.File("one.ov2"));
  EXPECT_EQ(ReadBytes(dir.File("eight.ov2")), bytes);
  ASSERT_EQ(bytes.at(0), '\x01');
  ASSERT_EQ(Le32At(bytes, 1), static_cast<std::int64_t>(bytes.size()));
  TOv2Walk walk;
  std::int64_t e = INT64_MIN, n = INT64_MIN, w = INT64_MAX, s = INT64_MAX;
  WalkOv2(bytes, 0, bytes.size(), 0, walk, e, n, w, s);
  EXPECT_EQ(walk.records, expected);
  // 20,000 in blocks of 20 at most, halved: 1,024 leaves, 2,047 skippers,
  // ten levels below the first.
  EXPECT_EQ(walk.skippers, 2047);
  EXPECT_EQ(walk.deepest, 11);
  if (!HaveGpsBabel()) GTEST_SKIP() << "gpsbabel is not installed";
  EXPECT_EQ(ReadBack("tomtom", dir.File("one.ov2")).size(), 20001u);
}

struct TUsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string reason;
};

void PrintTo(const TUsageCase& c, std::ostream* os) { *os << c.name; }

class ExportUsage : public testing::TestWithParam<TUsageCase> {};

TEST_P(ExportUsage, ExitsWithTwoAReasonAndTheHint) {
  TTempDir dir;
  std::vector<std::string> args = GetParam().args;
  for (std::string& a : args)
    if (a == "DIR") a = dir.File("d");
  const TCommandResult r = RunCommand(kCommand, args);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "tarvik-convert: " + GetParam().reason + "\n" + kHint);
  EXPECT_TRUE(dir.Names().empty());
}

const std::string kSplitTakesNoOutput = "--split-by-type writes its files into its folder and takes no -o";
const std::string kProximityNeedsAFormat =
    "--proximity needs --format gpx or gpi, or --split-by-type (an asc or ov2 file carries its distance in its name)";

// A --proximity list with a word that is none of the types.
TUsageCase UnknownWord(const char* name, const std::string& list, const std::string& word) {
  return {name,
          {"--format", "gpx", "--proximity", list, "-"},
          "unknown --proximity word '" + word + "' (Trad, Mult, Webc, Even, Virt, Unkn, Other or Waypoint)"};
}

// A --proximity list whose one word has no distance of 0 to 32767 metres.
TUsageCase BadMetres(const char* name, const char* format, const std::string& list) {
  return {name,
          {"--format", format, "--proximity", list, "-"},
          "option '--proximity': '" + list + "' needs Trad=METRES, METRES a whole number from 0 to 32767"};
}

const std::vector<TUsageCase> kUsageCases = {
    TUsageCase{"SplitWithOutput", {"--split-by-type", "DIR", "-o", "x", "-"}, kSplitTakesNoOutput},
    TUsageCase{"SplitWithStandardOutput", {"-o", "-", "--split-by-type", "DIR", "-"}, kSplitTakesNoOutput},
    TUsageCase{"EmptyFolder", {"--split-by-type=", "-"}, "the --split-by-type folder name is empty"},
    TUsageCase{"ForceAlone",
               {"--force", "-"},
               "--force goes with --split-by-type (it lets it replace the files of its folder)"},
    TUsageCase{"ProximityInOneAscFile", {"--proximity", "Trad=5", "-"}, kProximityNeedsAFormat},
    TUsageCase{"ProximityInOneOv2File", {"--format", "ov2", "--proximity", "", "-"}, kProximityNeedsAFormat},
    UnknownWord("UnknownWord", "Trad=5,Tradi=5", "Tradi"),
    UnknownWord("WordsKeepTheirCase", "waypoint=5", "waypoint"),
    BadMetres("NoDistance", "gpx", "Trad"),
    BadMetres("EmptyDistance", "gpx", "Trad="),
    BadMetres("TooFar", "gpi", "Trad=32768"),
    BadMetres("FarTooFar", "gpx", "Trad=99999999999999999999"),
    BadMetres("NotANumber", "gpx", "Trad=25m"),
    BadMetres("Negative", "gpx", "Trad=-1"),
    TUsageCase{"Twice",
               {"--format", "gpx", "--proximity", "Trad=1,Mult=2,Trad=3", "-"},
               "option '--proximity' gives 'Trad' twice"},
    TUsageCase{"UnknownFormat", {"--format", "GPI", "-"}, "unknown format 'GPI' (asc, ov2, gpx or gpi)"},
};

INSTANTIATE_TEST_SUITE_P(Options, ExportUsage, testing::ValuesIn(kUsageCases),
                         [](const testing::TestParamInfo<TUsageCase>& info) { return info.param.name; });

// What the new options take: the largest distance, an empty list, several
// words; and a folder that cannot be one, before anything is read.
TEST(ExportCommand, TakesItsOptionsAndRefusesAFolderThatCannotBeOne) {
  TTempDir dir;
  const std::string line = "x,Mill,x,x,x,47.5,8.25,Traditional,Small,W1\r\n";
  const TCommandResult most =
      RunCommand(kCommand, {"--format", "gpx", "--proximity", "Trad=32767,Waypoint=0", "-"}, line);
  ASSERT_EQ(most.exitCode, 0) << most.err;
  EXPECT_NE(most.out.find("<gpxx:Proximity>32767</gpxx:Proximity>"), std::string::npos);
  const TCommandResult none = RunCommand(kCommand, {"--format", "gpx", "--proximity=", "-"}, line);
  ASSERT_EQ(none.exitCode, 0) << none.err;
  EXPECT_EQ(none.out.find("gpxx"), std::string::npos);

  WriteBytes(dir.File("file"), "x");
  for (const std::string& folder : {dir.File("file"), dir.File("missing/d")}) {
    const TCommandResult r = RunCommand(kCommand, {"--split-by-type", folder, "-"}, line);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Ordner " + folder + " kann nicht angelegt werden.\n");
  }
  EXPECT_EQ(dir.Names(), std::set<std::string>{"file"});
  // A folder one level down is made.
  const TCommandResult made = RunCommand(kCommand, {"--split-by-type", dir.File("new"), "-"}, line);
  ASSERT_EQ(made.exitCode, 0) << made.err;
  EXPECT_EQ(NamesIn(dir.File("new")), (std::set<std::string>{"Traditional.asc", "Traditional.bmp"}));
  // A run that keeps nothing writes nothing.
  const TCommandResult nothing = RunCommand(kCommand, {"--types=", "--split-by-type", dir.File("empty"), "-"}, line);
  ASSERT_EQ(nothing.exitCode, 0) << nothing.err;
  EXPECT_EQ(nothing.err, "No file written: no POI to write\nRecords: 0  Size: 0  Errors: 0\n");
  EXPECT_FALSE(Exists(dir.File("empty")));
}

}  // namespace
}  // namespace tarvik
