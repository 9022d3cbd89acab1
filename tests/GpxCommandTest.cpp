// tarvik-convert with GPX in (by content, from a file or standard input) and
// the POI formats out.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/Files.h"

namespace tarvik {
namespace {

using namespace testing_support;

const std::string kCommand = TARVIK_CONVERT_COMMAND;
const std::string kData = TARVIK_TEST_DATA;

TEST(GpxCommand, APocketQueryGivesWhatItsListGives) {
  const TCommandResult list = RunCommand(kCommand, {kData + "/pocket-query.db"});
  const TCommandResult file = RunCommand(kCommand, {kData + "/pocket-query.gpx"});
  const TCommandResult piped = RunCommand(kCommand, {"-"}, ReadBytes(kData + "/pocket-query.gpx"));
  ASSERT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.err, "Records: 7  Size: " + std::to_string(list.out.size()) + "  Errors: 0\n");
  // The GPX file says what the list cannot: what its other types and its
  // waypoints were, left out at the start values.
  for (const TCommandResult* gpx : {&file, &piped}) {
    EXPECT_EQ(gpx->exitCode, 0) << gpx->err;
    EXPECT_EQ(gpx->out, list.out);
    EXPECT_EQ(gpx->err, "2 caches of other types and 3 waypoints left out (--types Other and --waypoints keep them)\n" +
                            list.err);
  }
}

// A pocket query as it arrives: the zip of its caches and waypoints files,
// every choice at its start value and every choice on.
TEST(GpxCommand, APocketQueryZipGivesItsCachesAndWaypoints) {
  const std::string zip = kData + "/pq/1234567.zip";
  const TCommandResult plain = RunCommand(kCommand, {zip});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  // The six types only: Traditional, Multi and Unknown, the disabled and
  // archived ones too; no waypoint.
  EXPECT_EQ(plain.out,
            "8.1000000,47.1000000,\"GC100A;Trad;Smal;Old Mill\"\r\n"
            "8.5000000,47.5000000,\"GC100E;Mult;Micr;Found one\"\r\n"
            "8.7000000,47.7000000,\"GC1010;Unkn;Smal;Riddle\"\r\n"
            "8.8000000,47.8000000,\"GC1011;Trad;Smal;Gone\"\r\n");
  EXPECT_EQ(plain.err,
            "4 caches of other types and 5 waypoints left out (--types Other and --waypoints keep them)\n"
            "Records: 4  Size: 195  Errors: 0\n");

  const TCommandResult all = RunCommand(kCommand, {"--types", "Trad,Mult,Webc,Even,Virt,Unkn,Other", "--leave-out",
                                                   "found,disabled,archived", "--waypoints", zip});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  // The waypoints file comes first (its name sorts first); the waypoints of
  // the archived GC100D and of the found GC100E go with their caches; that
  // of GC999Z, which the query does not hold, stays.
  EXPECT_EQ(all.out,
            "8.1100000,47.1100000,\"PK100A;Park;;Parkplatz\"\r\n"
            "8.2100000,47.2100000,\"S1100B;Phys;;Stage 1\"\r\n"
            "8.9100000,47.9100000,\"PK999Z;Park;;Parking of a cache not here\"\r\n"
            "8.1000000,47.1000000,\"GC100A;Trad;Smal;Old Mill\"\r\n"
            "8.2000000,47.2000000,\"GC100B;Eart;Othe;Rock layers\"\r\n"
            "8.6000000,47.6000000,\"GC100F;Lett;Smal;Chapel stamp\"\r\n");
  EXPECT_EQ(all.err,
            "1 found cache, 2 disabled caches, 2 archived caches and 2 waypoints with their caches left out\n"
            "Records: 6  Size: 314  Errors: 0\n");
}

// Files that give no line at all are never a silent empty result.
TEST(GpxCommand, NoLineAtAllIsAnError) {
  const std::string waypoints = kData + "/pq/plain-waypoints.gpx";
  const TCommandResult plain = RunCommand(kCommand, {waypoints});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err, "2 waypoints left out (--waypoints keeps them)\nRecords: 0  Size: 0  Errors: 0\n");
  const TCommandResult kept = RunCommand(kCommand, {"--waypoints", waypoints});
  EXPECT_EQ(kept.out,
            "7.5000000,46.5000000,\"Home;Resi;;Home\"\r\n7.6000000,46.6000000,\"Summit;Summ;;Top of the hill\"\r\n");

  TTempDir dir;
  WriteBytes(dir.File("poi.asc"), "old");
  WriteBytes(dir.File("track.gpx"), "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>");
  const TCommandResult track = RunCommand(kCommand, {dir.File("track.gpx"), "-o", dir.File("poi.asc")});
  EXPECT_EQ(track.exitCode, 1);
  EXPECT_EQ(track.err, "Datei " + dir.File("track.gpx") + " enth\xC3\xA4lt keine Caches und keine Wegpunkte.\n");
  EXPECT_EQ(ReadBytes(dir.File("poi.asc")), "old");
}

// A pocket query saved in UTF-16 (either byte order, with or without its
// mark) gives the lines of the UTF-8 file, as does one whose root follows a
// comment; UTF-16 that is no GPX and UTF-32 are refused, the old output kept.
TEST(GpxCommand, WideEncodingsAreReadOrRefused) {
  const std::string utf8 = ReadBytes(kData + "/pocket-query.gpx");
  const TCommandResult want = RunCommand(kCommand, {"-"}, utf8);
  ASSERT_EQ(want.exitCode, 0) << want.err;
  // Without its UTF-8 mark: the wide forms get their own, or none.
  std::string declared = utf8.substr(utf8.find('<'));
  declared.replace(declared.find("utf-8"), 5, "UTF-16");
  const auto wide = [](const std::string& text, bool big, bool mark) {
    std::string out = mark ? (big ? "\xFE\xFF" : "\xFF\xFE") : "";
    // The sample is ASCII or UTF-8: each character below 0x80 one unit,
    // each UTF-8 sequence decoded (they are all below U+10000 here).
    for (std::size_t i = 0; i < text.size();) {
      unsigned c = static_cast<unsigned char>(text[i]);
      std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
      unsigned u = n == 1 ? c : n == 2 ? c & 0x1F : c & 0x0F;
      for (std::size_t k = 1; k < n; ++k) u = u << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
      i += n;
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      out += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  for (const bool big : {false, true})
    for (const bool mark : {false, true}) {
      const TCommandResult r = RunCommand(kCommand, {"-"}, wide(declared, big, mark));
      EXPECT_EQ(r.exitCode, 0) << big << mark << r.err;
      EXPECT_EQ(r.out, want.out) << big << mark;
      EXPECT_EQ(r.err, want.err) << big << mark;
    }
  const TCommandResult commented =
      RunCommand(kCommand, {"-"}, "<!-- saved by hand -->\r\n" + utf8.substr(utf8.find("<gpx")));
  EXPECT_EQ(commented.out, want.out);

  TTempDir dir;
  const struct {
    const char* name;
    std::string bytes;
    const char* fault;
  } refused[] = {
      {"list16.txt", wide("x,\"Mill\",x,x,x,47.5,8.25,Traditional,Small,W1\r\n", false, true),
       " ist UTF-16-kodiert und keine GPX-Datei.\n"},
      {"q32.gpx", std::string("\xFF\xFE\0\0<\0\0\0", 8), " ist UTF-32-kodiert; diese Kodierung wird nicht gelesen.\n"},
  };
  for (const auto& c : refused) {
    WriteBytes(dir.File(c.name), c.bytes);
    WriteBytes(dir.File("poi.asc"), "old");
    const TCommandResult r = RunCommand(kCommand, {dir.File(c.name), "-o", dir.File("poi.asc")});
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_EQ(r.err, "Datei " + dir.File(c.name) + c.fault);
    EXPECT_EQ(ReadBytes(dir.File("poi.asc")), "old") << c.name;
  }
}

// Several inputs follow one another; a cache that two of them hold is kept
// once, as the last one read gives it, where that one stands.
TEST(GpxCommand, SeveralInputsKeepACacheOnce) {
  TTempDir dir;
  WriteBytes(dir.File("a.db"), "x,Old,x,x,x,1,2,Traditional,Small,GC1\r\nx,Other,x,x,x,1,3,Traditional,Small,GC2\r\n");
  WriteBytes(dir.File("b.gpx"),
             "<gpx><wpt lat='5' lon='6'><name>GC1</name><cache><name>New</name>"
             "<type>Traditional Cache</type><container>Micro</container></cache></wpt></gpx>");
  const TCommandResult r = RunCommand(kCommand, {"--comment", "waypoint,text", dir.File("a.db"), dir.File("b.gpx")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "3.0000000,1.0000000,\"GC2;Other\"\r\n6.0000000,5.0000000,\"GC1;New\"\r\n");
}

TEST(GpxCommand, WritesOv2RecordsAndAGpxFile) {
  const std::string line = "x,\"Mill, old\",x,x,x,47.5,-8.25,Traditional,Small,W1\r\n";
  const TCommandResult ov2 = RunCommand(kCommand, {"--format", "ov2", "-"}, line + line);
  ASSERT_EQ(ov2.exitCode, 0) << ov2.err;
  // Type 2, length 13 + 22 + 1, longitude -825000, latitude 4750000, the
  // comment and a NUL; twice, after the skipper record of the two: type 1,
  // length 21 + 2 * 36, the box's east, north, west and south edges. The
  // counters are those of the POI lines.
  const std::string record = std::string("\x02\x24\x00\x00\x00\x58\x69\xF3\xFF\xB0\x7A\x48\x00", 13) +
                             "W1;Trad;Smal;Mill, old" + std::string(1, '\0');
  const std::string skipper = std::string("\x01\x5D\x00\x00\x00", 5) +
                              std::string("\x58\x69\xF3\xFF\xB0\x7A\x48\x00\x58\x69\xF3\xFF\xB0\x7A\x48\x00", 16);
  EXPECT_EQ(ov2.out, skipper + record + record);
  EXPECT_EQ(ov2.err, "Records: 2  Size: 96  Errors: 0\n");

  TTempDir dir;
  const TCommandResult gpx = RunCommand(kCommand, {"--format=gpx", "-o", dir.File("poi.gpx"), "-"}, line);
  ASSERT_EQ(gpx.exitCode, 0) << gpx.err;
  EXPECT_EQ(ReadBytes(dir.File("poi.gpx")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx version=\"1.1\" creator=\"Tarvik\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
            "  <wpt lat=\"47.5000000\" lon=\"-8.2500000\">\n"
            "    <name>W1;Trad;Smal;Mill, old</name>\n"
            "  </wpt>\n"
            "</gpx>\n");
  // No POI line at all still gives a whole GPX file.
  const TCommandResult empty = RunCommand(kCommand, {"--format", "gpx", "-o", dir.File("empty.gpx"), "-"}, "");
  ASSERT_EQ(empty.exitCode, 0) << empty.err;
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint missing";
  for (const char* name : {"poi.gpx", "empty.gpx"})
    EXPECT_EQ(std::system(("xmllint --noout '" + dir.File(name) + "'").c_str()), 0) << name;
}

TEST(GpxCommand, AnUnknownFormatIsBadUsage) {
  const TCommandResult r = RunCommand(kCommand, {"--format", "kml", "-"}, "");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err.rfind("tarvik-convert: unknown format 'kml' (asc, ov2, gpx or gpi)\n", 0), 0u) << r.err;
}

// A faulty GPX file: the message names the file, the line and the fault, and
// no output file is left.
TEST(GpxCommand, AFaultyFileIsRefusedWithItsLine) {
  struct {
    const char* name;
    std::string gpx;
    std::string message;
  } cases[] = {
      {"cut.gpx", "<?xml version=\"1.0\"?>\n<gpx>\n<wpt lat=\"1\" lon=\"2\"><name>W1",
       " ist fehlerhaft in Zeile 3: die Datei endet vorzeitig.\n"},
      {"bomb.gpx",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n <!ENTITY a \"aaaaaaaaaa\">\n <!ENTITY b "
       "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
       "]>\n<gpx><wpt lat=\"1\" lon=\"2\"><name>&b;</name><cache/></wpt></gpx>\n",
       " ist fehlerhaft in Zeile 2: eine Dokumenttyp-Deklaration (DTD) ist nicht erlaubt.\n"},
  };
  for (const auto& c : cases) {
    TTempDir dir;
    WriteBytes(dir.File(c.name), c.gpx);
    const TCommandResult r = RunCommand(kCommand, {dir.File(c.name), "-o", dir.File("poi.asc")});
    EXPECT_EQ(r.exitCode, 1) << c.name;
    EXPECT_EQ(r.err, "GPX-Datei " + dir.File(c.name) + c.message);
    EXPECT_FALSE(Exists(dir.File("poi.asc"))) << c.name;
  }
}

// A large GPX file whose caches are few: the memory held is that of the list,
// not of the file.
TEST(GpxCommand, ALargeFileStreamsInBoundedMemory) {
  TTempDir dir;
  {
    std::ofstream out(dir.File("big.gpx"), std::ios::binary);
    out << "<?xml version=\"1.0\"?>\n<gpx>\n";
    // Waypoints whose long comment no field takes: read, never held.
    const std::string filler =
        "<wpt lat=\"1\" lon=\"2\"><name>S</name><cmt>" + std::string(4000, 'x') + "</cmt></wpt>\n";
    const std::string cache =
        "<wpt lat=\"47.5\" lon=\"8.25\"><name>W1</name><cache><name>Mill</name>"
        "<type>Traditional Cache</type><container>Small</container></cache></wpt>\n";
    for (int i = 0; i < 25000; ++i) out << filler << (i % 1000 == 0 ? cache : "");  // about 100 MB
    out << "</gpx>\n";
  }
  const TCommandResult r = RunCommand(kCommand, {dir.File("big.gpx"), "-o", dir.File("poi.asc")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "25000 waypoints left out (--waypoints keeps them)\nRecords: 25  Size: 1050  Errors: 0\n");
  // A sanitizer's shadow memory and allocator about double the resident
  // pages; there the bound only catches a file held more than once.
#ifdef TARVIK_SANITIZED
  EXPECT_LT(r.peakResidentKiB, 128 * 1024) << "a 100 MB file held whole";
#else
  EXPECT_LT(r.peakResidentKiB, 64 * 1024) << "a 100 MB file held whole";
#endif
}

// A file of many megabytes converted on several threads: the output, the
// counters and a fault's line are those of one thread, from a file and from
// a pipe, also where waypoint tags sit inside a comment and CDATA.
TEST(GpxCommand, ManyThreadsGiveWhatOneGives) {
  std::string gpx = "<?xml version=\"1.0\"?>\r\n<gpx>\r\n";
  for (int i = 0; i < 24000; ++i) {
    const std::string code = "GC" + std::to_string(i);
    gpx += "<wpt lat=\"47." + std::to_string(i) + "\" lon=\"8.25\"><name>" + code + "</name><desc>" +
           std::string(i % 97, 'd') + "</desc>\n<cache available=\"True\"><name>Mill " + code +
           "</name><type>Traditional Cache</type><container>Small</container></cache></wpt>\r\n";
    if (i == 9000) gpx += "<!--" + std::string(1500000, ' ') + "\n<wpt lat=\"9\" lon=\"9\">\n-->";
    if (i == 14000)
      gpx += "<wpt lat=\"1\" lon=\"2\"><name>CD</name><cache><name><![CDATA[" + std::string(1500000, '\r') +
             "\n<wpt lat=\"9\" lon=\"9\">]]></name></cache></wpt>\r\n";
  }
  gpx += "</gpx>\r\n";
  ASSERT_GT(gpx.size(), std::size_t{6} << 20);
  const std::size_t late = gpx.rfind("<name>GC23990") + 6;
  enum { kWhole, kFaulty, kCut };
  for (const int kind : {kWhole, kFaulty, kCut}) {
    TTempDir dir;
    const std::string path = dir.File("q.gpx");
    {
      std::ofstream out(path, std::ios::binary);
      if (kind == kWhole) out << gpx;
      if (kind == kFaulty)
        out << std::string_view(gpx).substr(0, late) << "&bad;" << std::string_view(gpx).substr(late);
      if (kind == kCut) out << std::string_view(gpx).substr(0, gpx.size() - 40);
    }
    const std::string file = ReadBytes(path);
    const TCommandResult one = RunCommand(kCommand, {"-j", "1", path, "-o", dir.File("one.asc")});
    if (kind == kWhole) {
      // The cache whose name is 1.5 MB long fails to convert.
      EXPECT_EQ(one.err.substr(0, one.err.find("  Size")), "Records: 24000") << one.err;
    } else {
      EXPECT_EQ(one.err.rfind("GPX-Datei " + path + " ist fehlerhaft in Zeile ", 0), 0u) << one.err;
    }
    for (const char* jobs : {"2", "5"}) {
      const TCommandResult many = RunCommand(kCommand, {"-j", jobs, path, "-o", dir.File("many.asc")});
      EXPECT_EQ(many.exitCode, one.exitCode);
      EXPECT_EQ(many.err, one.err);
      EXPECT_EQ(Exists(dir.File("many.asc")), kind == kWhole);
      if (kind == kWhole) {
        EXPECT_TRUE(ReadBytes(dir.File("many.asc")) == ReadBytes(dir.File("one.asc")));
      }
      // From a pipe, whose name is "-".
      const TCommandResult piped = RunCommand(kCommand, {"-j", jobs, "-", "-o", dir.File("piped.asc")}, file);
      EXPECT_EQ(piped.exitCode, one.exitCode);
      std::string err = one.err;
      if (one.exitCode != 0) err.replace(err.find(path), path.size(), "-");
      EXPECT_EQ(piped.err, err);
      if (kind == kWhole) {
        EXPECT_TRUE(ReadBytes(dir.File("piped.asc")) == ReadBytes(dir.File("one.asc")));
      }
    }
  }
}

}  // namespace
}  // namespace tarvik
