// The POI files of a run by type: what the conversion hands over of each kept
// line, the plan (names, alerts, the POIs a format cannot hold), the icons,
// the writing of the files, and the GPI files through GPSBabel, a stand-in
// for it and the real one.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "convert/ConvertCacheList.h"
#include "panes/MemoryPane.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "poi/GpsBabel.h"
#include "poi/PoiExport.h"
#include "poi/PoiIcons.h"
#include "stream/StreamConvert.h"
#include "tests/support/Environment.h"
#include "tests/support/Files.h"
#include "tests/support/ReplaceAnswer.h"
#include "tests/support/SampleLines.h"
#include "tests/support/ShowValues.h"

namespace tarvik {
namespace {

using namespace testing_support;

// Owns copies of what a listener is told about one kept line, so that whole runs can be compared
// as vectors.
struct TKept {
  std::int64_t index;
  std::string type;
  TGpxLineKind kind;
  std::string poiLine;
  bool operator==(const TKept& o) const {
    return index == o.index && type == o.type && kind == o.kind && poiLine == o.poiLine;
  }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of TKept.
// The kind is printed as its number.
void PrintTo(const TKept& k, std::ostream* os) {
  *os << k.index << " [" << k.type << "] " << static_cast<int>(k.kind) << " [" << k.poiLine << "]";
}

// Records kept lines in the order they are reported. The tests compare the whole vector, so a line
// out of order fails as a missing one does.
class TKeptLines : public TLineListener {
 public:
  // A listener states here which reports it wants; this one switches on Kept and leaves the other
  // fields at their defaults.
  TLineReports Reports() const override {
    TLineReports reports;
    reports.Kept = true;
    return reports;
  }
  // The type and the POI line arrive as views and are copied, so the record does not depend on how
  // long the converter keeps its buffers.
  void LineKept(std::int64_t index, std::string_view type, TGpxLineKind kind, std::string_view poiLine) override {
    kept.push_back({index, std::string(type), kind, std::string(poiLine)});
  }
  std::vector<TKept> kept;
};

// Throws the converted bytes away, since the stream test looks only at what the listener was told.
class TNoSink : public TByteSink {
 public:
  void Write(std::string_view) override {}
  void Commit() override {}
};

// Each kept line comes with its type field and kind, from the window's pass
// and from the stream on any number of workers, in input order.
TEST(KeptLines, ComeWithTheirTypeAndKind) {
  SetDecimalSeparator('.');
  const std::string text =
      "x,Mill,x,x,x,47.5,8.25,Traditional,Small,W1\r\n"  // filtered: Trad not ticked
      "x,Rock,x,x,x,46.5,7.25,Earthcache,Other,W2\r\n"
      "x,y\r\n" +  // fails
      GpxLine("GC3", "45.5", "6.25", "Mega-Event Cache", "Cache") +
      "\r\n" + GpxLine("PK3", "45.6", "6.35", "Parking Area", "Waypoint") + "\r\n";
  TFilterSettings settings;
  settings.IncludeTraditional = false;
  settings.IncludeOther = true;
  settings.KeepWaypoints = true;
  // The plain list line has kind None, the GPX lines Cache or Waypoint. The type is handed over
  // whole while the POI line holds its first four characters, as in "Earthcache" and "Eart".
  // Longitude comes before latitude there, the reverse of the input.
  const std::vector<TKept> expected = {
      {1, "Earthcache", TGpxLineKind::None, "7.2500000,46.5000000,\"W2;Eart;Othe;Rock\""},
      {3, "Mega-Event Cache", TGpxLineKind::Cache, "6.2500000,45.5000000,\"GC3;Mega;Smal;Name GC3\""},
      {4, "Parking Area", TGpxLineKind::Waypoint, "6.3500000,45.6000000,\"PK3;Park;Smal;Name PK3\""},
  };
  TMemoryPane input, output;
  input.SetPaneText(text);
  TKeptLines window;
  ConvertCacheList(input, settings, output, &window);
  EXPECT_EQ(window.kept, expected);
  for (const int workers : {1, 3}) {
    // Source, sink and listener are made anew for each worker count, so no run starts from a
    // source already read or adds to the list of the run before.
    TStringSource source(text);
    TNoSink sink;
    TKeptLines stream;
    TStreamOptions options;
    // With small chunks and three workers, later lines may be converted before earlier ones; the
    // reports must still come in input order.
    options.Workers = workers;
    options.ChunkBytes = 40;  // a chunk a line or two
    ConvertStream(source, settings, sink, &stream, options);
    EXPECT_EQ(stream.kept, expected) << workers << " workers";
  }
}

TEST(PoiFileBaseName, IsASafeNameOfTheType) {
  // Characters that file names cannot hold become '_', and dots and blanks at either end are
  // dropped; if nothing is left, the name is "No type". Device names get a '_' in either case, but
  // only as the whole name: "com1" becomes "com1_", "COM10" and "Console" stay. The limit is 100
  // bytes of UTF-8: 99 letters and a 2-byte character make 101, and as a cut at 100 would split
  // that character, 99 remain.
  const struct {
    std::string type, name;
  } cases[] = {
      {"Traditional Cache", "Traditional Cache"},
      {"Mega-Event Cache", "Mega-Event Cache"},
      {"M\xFChle", "M\xC3\xBChle"},  // Windows-1252 to UTF-8
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
      {"x\x01y\x7Fz\x81w\x9D", "x_y_z_w_"},
      {".hidden", "hidden"},
      {" .. dots and blanks . ", "dots and blanks"},
      {"", "No type"},
      {" . ", "No type"},
      {"CON", "CON_"},
      {"com1", "com1_"},
      {"LPT9", "LPT9_"},
      {"COM10", "COM10"},
      {"Console", "Console"},
      {std::string(60, '\xE4'),
       [] {
         // A lambda called on the spot builds the text, because the repeating constructor of
         // std::string repeats one byte and this character takes two.
         std::string s;
         for (int i = 0; i < 50; ++i) s += "\xC3\xA4";  // 100 bytes, cut where a character ends
         return s;
       }()},
      {std::string(99, 'a') + "\xE4", std::string(99, 'a')},
  };
  for (const auto& c : cases) EXPECT_EQ(Printable(PoiFileBaseName(c.type)), Printable(c.name)) << Printable(c.type);
}

// The arguments follow the order of TKeptPoi's fields, which are filled by position.
TKeptPoi Poi(std::int64_t line, bool waypoint, const std::string& type, const std::string& poiLine) {
  return {line, waypoint, type, poiLine};
}

// Path, icon and category are joined so that one comparison covers all three for each file and
// their order. A file without an icon shows nothing between the two bars.
std::vector<std::string> Paths(const TPoiExportPlan& plan) {
  std::vector<std::string> paths;
  for (const TPoiFile& f : plan.Files) paths.push_back(f.Path + " | " + f.IconPath + " | " + f.Category);
  return paths;
}

// One file per type: caches first, each in the order of their type texts;
// names safe and distinct where case is ignored; an asc or ov2 file's name
// carries its type's distance, a gpx file's does not.
TEST(PoiExportPlan, NamesAFilePerTypeAndItsIcon) {
  // Two types differ only in case, one type text belongs to both a cache and a waypoint, and one
  // is empty. "EarthCache" sorts before "Earthcache" because 'C' is below 'c', so it keeps the
  // plain name although it comes later in the input.
  const std::vector<TKeptPoi> pois = {
      Poi(0, false, "Traditional Cache", "1.0000000,2.0000000,\"A\""),
      Poi(1, true, "Parking Area", "1.0000000,2.0000000,\"B\""),
      Poi(2, false, "Earthcache", "1.0000000,2.0000000,\"C\""),
      Poi(3, false, "EarthCache", "1.0000000,2.0000000,\"D\""),
      Poi(4, true, "Traditional Cache", "1.0000000,2.0000000,\"E\""),
      Poi(5, false, "Traditional Cache", "1.0000000,2.0000000,\"F\""),
      Poi(6, false, "", "1.0000000,2.0000000,\"G\""),
  };
  TPoiExportChoices choices;
  choices.Format = TPoiFormat::Ov2;
  choices.SplitByType = true;
  choices.Target = "out";
  // "Trad" gives the Traditional caches their distance and "Waypoint" gives the waypoints theirs,
  // whatever their type text. The waypoint of type "Traditional Cache" therefore gets 50, and the
  // two names differ without a "(2)".
  ASSERT_TRUE(choices.Proximity.Set("Trad", 250));
  ASSERT_TRUE(choices.Proximity.Set("Waypoint", 50));
  const TPoiExportPlan ov2 = PlanPoiExport(pois, choices);
  EXPECT_EQ(Paths(ov2), (std::vector<std::string>{
                            "out/No type.ov2 | out/No type.bmp | No type",
                            "out/EarthCache.ov2 | out/EarthCache.bmp | EarthCache",
                            "out/Earthcache (2).ov2 | out/Earthcache (2).bmp | Earthcache (2)",
                            "out/Traditional Cache 250m.ov2 | out/Traditional Cache 250m.bmp | Traditional Cache 250m",
                            "out/Parking Area 50m.ov2 | out/Parking Area 50m.bmp | Parking Area 50m",
                            "out/Traditional Cache 50m.ov2 | out/Traditional Cache 50m.bmp | Traditional Cache 50m",
                        }));
  // Each file lists positions in pois, not copies, in input order: the two Traditional caches are
  // 0 and 5.
  const std::vector<std::vector<std::size_t>> members = {{6}, {3}, {2}, {0, 5}, {1}, {4}};
  for (std::size_t i = 0; i < members.size(); ++i) EXPECT_EQ(ov2.Files[i].Pois, members[i]) << i;
  EXPECT_EQ(ov2.Files[3].Proximity, 250u);
  // Zero stands for a type with no distance set, and its name carries none.
  EXPECT_EQ(ov2.Files[1].Proximity, 0u);

  // Without the distance in the name the cache file and the waypoint file would clash, so the
  // later one gets "(2)", and its icon follows. The slash at the end of the target is not doubled.
  choices.Format = TPoiFormat::Gpx;
  choices.Target = "out/";
  const TPoiExportPlan gpx = PlanPoiExport(pois, choices);
  EXPECT_EQ(gpx.Files[3].Path, "out/Traditional Cache.gpx");
  EXPECT_EQ(gpx.Files[5].Path, "out/Traditional Cache (2).gpx");
  EXPECT_EQ(gpx.Files[5].IconPath, "out/Traditional Cache (2).bmp");

  // Unsplit, the target is the file itself rather than a folder. Its name without the extension
  // becomes the category, there is no icon, and the POIs stay in input order across the types.
  choices.SplitByType = false;
  choices.Target = "dir/poi.gpx";
  const TPoiExportPlan one = PlanPoiExport(pois, choices);
  EXPECT_EQ(Paths(one), std::vector<std::string>{"dir/poi.gpx |  | poi"});
  EXPECT_EQ(one.Files[0].Pois, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
}

// A coordinate off the world leaves its POI out of OV2, GPX and GPI files,
// named; a type with nothing left has no file; the POI list keeps it all.
TEST(PoiExportPlan, LeavesOutWhatAFormatCannotHold) {
  // The limits belong to the world: 180 and -90 are kept, while -180.0000010 is already outside.
  // POI lines hold longitude first, so 120.5 in the first one is a latitude.
  const std::vector<TKeptPoi> pois = {
      Poi(0, false, "Traditional Cache", "8.2500000,120.5000000,\"A\""),
      Poi(1, false, "Traditional Cache", "8.2500000,47.5000000,\"B\""),
      Poi(2, false, "Earthcache", "-180.0000010,-90.0000000,\"C\""),
      Poi(3, false, "Multi-cache", "180.0000000,-90.0000000,\"D\""),
  };
  TPoiExportChoices choices;
  choices.SplitByType = true;
  choices.Target = "out";
  for (const TPoiFormat format : {TPoiFormat::Ov2, TPoiFormat::Gpx, TPoiFormat::Gpi}) {
    choices.Format = format;
    const TPoiExportPlan plan = PlanPoiExport(pois, choices);
    ASSERT_EQ(plan.LeftOut.size(), 2u);
    EXPECT_EQ(plan.LeftOut[0].Line, 0);
    EXPECT_EQ(plan.LeftOut[0].Lat, "120.5000000");
    EXPECT_EQ(plan.LeftOut[1].Line, 2);
    EXPECT_EQ(plan.LeftOut[1].Lon, "-180.0000010");
    // Earthcache lost its one POI and gets no file; Traditional Cache lost one of two and stays.
    ASSERT_EQ(plan.Files.size(), 2u);
    EXPECT_EQ(plan.Files[0].Type, "Multi-cache");
    // The position still refers to the full list, where the remaining Traditional cache is number
    // 1, not to a list with the left-out POIs removed.
    EXPECT_EQ(plan.Files[1].Pois, std::vector<std::size_t>{1});
  }
  choices.Format = TPoiFormat::Asc;
  const TPoiExportPlan asc = PlanPoiExport(pois, choices);
  EXPECT_TRUE(asc.LeftOut.empty());
  ASSERT_EQ(asc.Files.size(), 3u);
  // The list's files are in the order Earthcache, Multi-cache, Traditional Cache, so the third
  // holds both Traditional lines, the one off the world included.
  EXPECT_EQ(PoiFileBytes(asc, asc.Files[2], ""), "8.2500000,120.5000000,\"A\"\r\n8.2500000,47.5000000,\"B\"\r\n");
}

// Reads four bytes, lowest first, by starting at the highest and shifting it up. at() throws when
// the bitmap is too short. Shifted right by 16, the result leaves the last two bytes, which is how
// the padding at the end of a row is read.
std::uint32_t Le32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return v;
}

// The pixel (x, y), y from the top, as "R,G,B".
std::string PixelAt(const std::string& bmp, int x, int y) {
  // Rows are stored from the bottom up, and 22 pixels of 3 bytes make 66, padded to 68. Pixel (4,
  // 10) is thus at 54 + 11 * 68 + 12 = 814. The bytes of a pixel are blue, green, red, so they are
  // read backwards.
  const std::size_t at = 54 + static_cast<std::size_t>(21 - y) * 68 + static_cast<std::size_t>(x) * 3;
  return std::to_string(static_cast<unsigned char>(bmp.at(at + 2))) + "," +
         std::to_string(static_cast<unsigned char>(bmp.at(at + 1))) + "," +
         std::to_string(static_cast<unsigned char>(bmp.at(at)));
}

TEST(PoiIcon, IsA22By22WindowsBitmap) {
  const std::string bmp = PoiIconBmp("Traditional Cache", false);
  // The length 54 is given because the header holds zero bytes, and a string made from the literal
  // alone would end at the first. The sizes agree: 22 rows of 68 bytes are 1496, and with the 54
  // before them 1550.
  const std::string header = std::string(
      "BM\x0E\x06\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00"                // file: 1550 bytes, pixels at 54
      "\x28\x00\x00\x00\x16\x00\x00\x00\x16\x00\x00\x00\x01\x00\x18\x00"  // 40-byte header, 22 x 22, 1 plane, 24 bits
      "\x00\x00\x00\x00\xD8\x05\x00\x00\x13\x0B\x00\x00\x13\x0B\x00\x00"  // no compression, 1496 bytes, 2835 a metre
      "\x00\x00\x00\x00\x00\x00\x00\x00",                                 // no palette
      54);
  // Stops the test on a wrong size, since the offsets below are worked out from this one.
  ASSERT_EQ(bmp.size(), 1550u);
  EXPECT_EQ(Printable(bmp.substr(0, 54)), Printable(header));
  // Each row's two bytes of padding are zero.
  for (int row = 0; row < 22; ++row) EXPECT_EQ(Le32At(bmp, 54 + 68 * row + 64) >> 16, 0u) << row;
  // Transparent outside the badge, the type's green inside beside the sign;
  // a cache's badge is round, a waypoint's square.
  EXPECT_EQ(PixelAt(bmp, 0, 0), "255,0,255");
  EXPECT_EQ(PixelAt(bmp, 4, 10), "34,139,34");
  EXPECT_EQ(PixelAt(bmp, 10, 5), "255,255,255");  // the T's bar
  // The same corner pixel tells the shapes apart: a round badge does not reach (1, 1), a square
  // one does and is white there.
  EXPECT_EQ(PixelAt(bmp, 1, 1), "255,0,255");
  EXPECT_EQ(PixelAt(PoiIconBmp("Parking Area", true), 1, 1), "255,255,255");
  EXPECT_EQ(PixelAt(PoiIconBmp("Parking Area", true), 0, 0), "255,0,255");
}

TEST(PoiIcon, DiffersFromTypeToType) {
  const struct {
    const char* type;
    bool waypoint;
  } types[] = {{"Traditional Cache", false},
               {"Multi-cache", false},
               {"Unknown Cache", false},
               {"Event Cache", false},
               {"Mega-Event Cache", false},
               {"Giga-Event Cache", false},
               {"Cache In Trash Out Event", false},
               {"Virtual Cache", false},
               {"Webcam Cache", false},
               {"Earthcache", false},
               {"Letterbox Hybrid", false},
               {"Wherigo Cache", false},
               {"Lab Cache", false},
               {"Geocaching HQ", false},
               {"", false},
               {"Parking Area", true},
               {"Physical Stage", true},
               {"Virtual Stage", true},
               {"Question to Answer", true},
               {"Final Location", true},
               {"Reference Point", true},
               {"Trailhead", true},
               {"Waypoint", true}};
  // The set holds whole bitmaps, so an insert fails when an earlier type gave the very same bytes.
  // The message then names the later of the two.
  std::set<std::string> icons;
  for (const auto& t : types) EXPECT_TRUE(icons.insert(PoiIconBmp(t.type, t.waypoint)).second) << t.type;
}

const std::string kPocketQuery = GpxLine("GC1", "47.5", "8.25", "Traditional Cache", "Cache") + "\r\n" +
                                 GpxLine("GC2", "47.6", "8.35", "Traditional Cache", "Cache") + "\r\n" +
                                 GpxLine("GC3", "120.5", "8.45", "Traditional Cache", "Cache") + "\r\n" +
                                 GpxLine("PK2", "47.61", "8.36", "Parking Area", "Waypoint") + "\r\n";

// Splits by type, so the target is the folder that receives the files.
TPoiExportChoices ByType(TPoiFormat format, const std::string& folder) {
  TPoiExportChoices choices;
  choices.Format = format;
  choices.SplitByType = true;
  choices.Target = folder;
  return choices;
}

// With waypoints kept, the parking area of the sample gets a file and an icon of its own.
TFilterSettings WithWaypoints() {
  TFilterSettings settings;
  settings.KeepWaypoints = true;
  return settings;
}

// The window's Export: the files and icons of each type, asked about once
// when the folder holds some of them, which it keeps when told so.
TEST(ExportPois, WritesEachTypesFileAndIconAskingOnceBeforeReplacing) {
  SetDecimalSeparator('.');
  TTempDir dir;
  TMemoryPane input;
  input.SetPaneText(kPocketQuery);
  TReplaceAnswer yes(true);
  // The folder "out" does not exist yet: the export makes it, and with nothing to replace it asks
  // nothing.
  const TPoiExportSummary first = ExportPois(input, WithWaypoints(), ByType(TPoiFormat::Ov2, dir.File("out")), yes);
  EXPECT_TRUE(yes.asked.empty());
  EXPECT_EQ(dir.Names(), std::set<std::string>{"out"});
  EXPECT_EQ(NamesIn(dir.File("out")), (std::set<std::string>{"Traditional Cache.ov2", "Traditional Cache.bmp",
                                                             "Parking Area.ov2", "Parking Area.bmp"}));
  // Each type gives two entries, its file and then its icon, with the caches before the waypoints.
  ASSERT_EQ(first.Written.size(), 4u);
  EXPECT_EQ(first.Written[0].Path, dir.File("out/Traditional Cache.ov2"));
  EXPECT_EQ(first.Written[0].Pois, 2u);
  EXPECT_TRUE(first.Written[1].Icon);
  // GC3 is reported by its input line, 2, and is missing from the file's 2 POIs, but the counters
  // still include it among the 4 records.
  ASSERT_EQ(first.LeftOut.size(), 1u);
  EXPECT_EQ(first.LeftOut[0].Line, 2);
  EXPECT_EQ(first.Counters.Records, 4);
  EXPECT_EQ(ReadBytes(dir.File("out/Parking Area.bmp")), PoiIconBmp("Parking Area", true));

  // The folder holds the files: asked once; no keeps all as they were.
  WriteBytes(dir.File("out/Parking Area.ov2"), "mine");
  // Different POIs go in this time, so files written in spite of the refusal would differ from
  // those on disk.
  TReplaceAnswer no(false);
  input.SetPaneText(GpxLine("PK9", "1", "2", "Parking Area", "Waypoint") + "\r\n" +
                    GpxLine("GC9", "1", "2", "Traditional Cache", "Cache"));
  const TPoiExportSummary kept = ExportPois(input, WithWaypoints(), ByType(TPoiFormat::Ov2, dir.File("out")), no);
  // One question names the folder and the files it already holds, in the order in which they would
  // be written.
  EXPECT_EQ(no.asked, std::vector<std::string>{dir.File("out") + ": Traditional Cache.ov2, Traditional Cache.bmp, "
                                                                 "Parking Area.ov2, Parking Area.bmp"});
  EXPECT_TRUE(kept.Cancelled);
  EXPECT_TRUE(kept.Written.empty());
  EXPECT_EQ(ReadBytes(dir.File("out/Parking Area.ov2")), "mine");
  // The first run did not ask, so this is the first question that yes receives, and its count
  // becomes 1.
  const TPoiExportSummary replaced = ExportPois(input, WithWaypoints(), ByType(TPoiFormat::Ov2, dir.File("out")), yes);
  EXPECT_EQ(yes.asked.size(), 1u);
  EXPECT_EQ(replaced.Written.size(), 4u);
  EXPECT_NE(ReadBytes(dir.File("out/Parking Area.ov2")), "mine");
}

// A failure part way names the files written before it; the others keep
// what they held.
TEST(ExportPois, AFailurePartWayNamesTheFilesWritten) {
  SetDecimalSeparator('.');
  TTempDir dir;
  TMemoryPane input;
  input.SetPaneText(kPocketQuery);
  // A directory in the place of the second type's file lets the first type be written before the
  // failure.
  ASSERT_EQ(::mkdir(dir.File("Parking Area.gpx").c_str(), 0755), 0);  // no file can take its name
  TReplaceAnswer yes(true);
  try {
    ExportPois(input, WithWaypoints(), ByType(TPoiFormat::Gpx, dir.Path()), yes);
    // Reached only when nothing was thrown; without it the test would pass with none of the checks
    // in the handler run.
    ADD_FAILURE() << "written";
  } catch (const EExportIncomplete& e) {
    // The message joins the cause to the files finished before it, so the user can tell which of
    // them are new.
    EXPECT_EQ(e.DisplayMessage(), "Datei " + dir.File("Parking Area.gpx") +
                                      " kann nicht erstellt werden; geschrieben sind nur " +
                                      dir.File("Traditional Cache.gpx") + ", " + dir.File("Traditional Cache.bmp"));
  }
  // The export stops at the failing file: the icon of the parking area, next in order, was not
  // written.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"Traditional Cache.gpx", "Traditional Cache.bmp", "Parking Area.gpx"}));
  EXPECT_TRUE(NamesIn(dir.File("Parking Area.gpx")).empty());
  // The directory counts as an existing name, so it is asked about although it cannot be replaced
  // by a file.
  EXPECT_EQ(yes.asked, std::vector<std::string>{dir.Path() + ": Parking Area.gpx"});
}

// The stand-ins for GPSBabel: a script first on PATH.
class TStandIn {
 public:
  // The script first writes its arguments, one a line, into its own folder and then runs the body.
  // They are thus on record even when the body exits with an error or kills the script.
  explicit TStandIn(const std::string& body) : path_(dir_.File("gpsbabel")) {
    WriteBytes(path_, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir_.File("args") + "'\n" + body);
    ::chmod(path_.c_str(), 0755);
  }
  std::string Folder() const { return dir_.Path(); }
  // Empty when the script never ran, which a comparison shows as missing arguments.
  std::string Arguments() const { return Exists(dir_.File("args")) ? ReadBytes(dir_.File("args")) : ""; }

 private:
  // Declared before path_, which is built from it: members are initialised in the order of their
  // declaration.
  TTempDir dir_;
  std::string path_;
};

// GPSBabel failing: its status or signal and its words, and no file written;
// it runs from an argument list, never a shell.
TEST(GpiExport, AFailingGpsBabelIsNamedAndWritesNothing) {
  SetDecimalSeparator('.');
  // The message gives the status or signal first and then the program's words, or "ohne Meldung"
  // when it said nothing. Status 0 is still a failure if no GPI file was made, and what went to
  // standard output is reported too.
  const struct {
    const char* name;
    std::string body;
    std::string message;
  } cases[] = {
      {"Status", "echo 'garmin_gpi: boom' >&2\nexit 3\n", "GPSBabel endete mit Status 3: garmin_gpi: boom"},
      {"Signal", "kill -TERM $$\n", "GPSBabel wurde durch Signal 15 beendet: ohne Meldung"},
      {"NoFile", "echo done\nexit 0\n", "GPSBabel endete mit Status 0: keine GPI-Datei geschrieben; done"},
  };
  for (const auto& c : cases) {
    const TStandIn gpsbabel(c.body);
    const TEnvironment path("PATH", gpsbabel.Folder() + ":" + std::getenv("PATH"));
    TTempDir dir;
    TMemoryPane input;
    // The type is full of characters a shell would act on, and it becomes the category passed to
    // the program.
    input.SetPaneText(GpxLine("GC1", "47.5", "8.25", "Traditional $(Cache); `x`", "Cache"));
    TReplaceAnswer yes(true);
    TPoiExportChoices choices = ByType(TPoiFormat::Gpi, dir.File("out"));
    ASSERT_TRUE(choices.Proximity.Set("Trad", 300));
    try {
      ExportPois(input, TFilterSettings(), choices, yes);
      ADD_FAILURE() << c.name << ": written";
    } catch (const EGpsBabelFailed& e) {
      EXPECT_EQ(e.DisplayMessage(), c.message) << c.name;
    }
    EXPECT_TRUE(NamesIn(dir.File("out")).empty()) << c.name;
    // The category arrives unchanged inside a single argument: a shell would have split it at the
    // blank or run the text in it. The files are named without a folder, and alerts=1 is expected
    // with the distance set above.
    EXPECT_EQ(gpsbabel.Arguments(),
              "-p\n\n-i\ngpx\n-f\nin.gpx\n-o\n"
              "garmin_gpi,category=Traditional $(Cache); `x`,bitmap=icon.bmp,alerts=1,unique=0\n-F\nout.gpi\n")
        << c.name;
  }
}

TEST(GpiExport, WithoutGpsBabelSaysWhatToInstall) {
  TTempDir empty;
  // An empty folder is the whole of PATH, so an installed gpsbabel is not found either.
  const TEnvironment path("PATH", empty.Path());
  EXPECT_EQ(FindProgram(kGpsBabelName), "");
  TMemoryPane input;
  input.SetPaneText(kPocketQuery);
  TReplaceAnswer yes(true);
  TTempDir dir;
  try {
    ExportPois(input, TFilterSettings(), ByType(TPoiFormat::Gpi, dir.File("out")), yes);
    ADD_FAILURE() << "written";
  } catch (const EGpsBabelMissing& e) {
    EXPECT_EQ(e.DisplayMessage(),
              "GPI-Dateien schreibt GPSBabel, das nicht installiert ist "
              "(Debian-Paket gpsbabel: sudo apt-get install gpsbabel)");
  }
  // Even the folder "out" is missing, so the program is looked for before anything is made on
  // disk.
  EXPECT_TRUE(dir.Names().empty());
}

// GPSBabel's reading of a file, as its unicsv lines.
std::string ReadBack(const std::string& format, const std::string& file) {
  // The output and the error text go into a folder of this call, and the returned string is read
  // before the folder goes out of scope.
  TTempDir io;
  // The file name is quoted because type names hold blanks, as in "Traditional Cache 250m.ov2".
  const std::string command =
      "gpsbabel -i " + format + " -f '" + file + "' -o unicsv -F '" + io.File("csv") + "' 2>'" + io.File("err") + "'";
  // A failure comes back as text rather than ending the test, so the comparison shows GPSBabel's
  // own words.
  if (std::system(command.c_str()) != 0) return "failed: " + ReadBytes(io.File("err"));
  return ReadBytes(io.File("csv"));
}

// The real GPSBabel, where it is installed: each file reads back with its
// POIs, their names and alert distances.
TEST(GpiExport, GpsBabelReadsBackEveryFormatWithItsDistances) {
  if (FindProgram(kGpsBabelName).empty()) GTEST_SKIP() << "gpsbabel is not installed";
  SetDecimalSeparator('.');
  TTempDir dir;
  TMemoryPane input;
  input.SetPaneText(kPocketQuery);
  for (const TPoiFormat format : {TPoiFormat::Ov2, TPoiFormat::Gpx, TPoiFormat::Gpi}) {
    // Each format has a folder of its own, named by its extension, so files of one run do not meet
    // those of another.
    const std::string folder = dir.File(std::string(PoiFormatExtension(format)));
    TPoiExportChoices choices = ByType(format, folder);
    ASSERT_TRUE(choices.Proximity.Set("Trad", 250));
    ASSERT_TRUE(choices.Proximity.Set("Waypoint", 40));
    TReplaceAnswer yes(true);
    ExportPois(input, WithWaypoints(), choices, yes);
    const std::string reader = format == TPoiFormat::Ov2 ? "tomtom" : format == TPoiFormat::Gpx ? "gpx" : "garmin_gpi";
    // Only the OV2 name carries the distance here, so the path to read back has to be built
    // differently for it.
    const std::string suffix = format == TPoiFormat::Ov2 ? " 250m" : "";
    const std::string traditional =
        ReadBack(reader, folder + "/Traditional Cache" + suffix + "." + std::string(PoiFormatExtension(format)));
    const std::string parking = ReadBack(reader, folder + "/Parking Area" + (format == TPoiFormat::Ov2 ? " 40m" : "") +
                                                     "." + std::string(PoiFormatExtension(format)));
    // The OV2 reading has no Proximity column: the distance is in the file's name alone. GC3
    // appears in none of the readings, as its latitude leaves it out of all three formats.
    if (format == TPoiFormat::Ov2) {
      EXPECT_EQ(traditional,
                "No,Latitude,Longitude,Name\r\n"
                "1,47.500000,8.250000,\"GC1;Trad;Smal;Name GC1\"\r\n"
                "2,47.600000,8.350000,\"GC2;Trad;Smal;Name GC2\"\r\n");
      EXPECT_EQ(parking, "No,Latitude,Longitude,Name\r\n1,47.610000,8.360000,\"PK2;Park;Smal;Name PK2\"\r\n");
    } else {
      // The GPI reading has a Symbol column, filled with "Waypoint" for caches too, which the GPX
      // reading lacks. Apart from that the two are expected to be the same.
      const std::string symbol = format == TPoiFormat::Gpi ? ",Symbol" : "";
      const std::string waypoint = format == TPoiFormat::Gpi ? ",\"Waypoint\"" : "";
      EXPECT_EQ(traditional, "No,Latitude,Longitude,Name" + symbol +
                                 ",Proximity\r\n"
                                 "1,47.500000,8.250000,\"GC1;Trad;Smal;Name GC1\"" +
                                 waypoint +
                                 ",250\r\n"
                                 "2,47.600000,8.350000,\"GC2;Trad;Smal;Name GC2\"" +
                                 waypoint + ",250\r\n")
          << reader;
      // The 40 comes from the distance set for "Waypoint", as the parking area has none under its
      // own type.
      EXPECT_EQ(parking, "No,Latitude,Longitude,Name" + symbol +
                             ",Proximity\r\n"
                             "1,47.610000,8.360000,\"PK2;Park;Smal;Name PK2\"" +
                             waypoint + ",40\r\n")
          << reader;
    }
  }
}

}  // namespace
}  // namespace tarvik
