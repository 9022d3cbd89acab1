// tarvik-convert run as a process: its bytes against the window's Read,
// Convert and Write, its options, messages and exit codes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "convert/ConvertCacheList.h"
#include "convert/FilterTables.h"
#include "files/PaneFile.h"
#include "inputs/CacheListFile.h"
#include "panes/MemoryPane.h"
#include "platform/DecimalSeparator.h"
#include "platform/Extended.h"
#include "tests/support/Files.h"
#include "tests/support/SampleLines.h"

namespace tarvik {
namespace {

using namespace testing_support;

const std::string kCommand = TARVIK_CONVERT_COMMAND;
const std::string kHint = "Usage: tarvik-convert [options] INPUT... (tarvik-convert --help lists the options)\n";

TCommandResult Convert(const std::vector<std::string>& args, const std::string& in = "") {
  return RunCommand(kCommand, args, in);
}

std::string CountersLine(const TConvertCounters& c) {
  return "Records: " + std::to_string(c.Records) + "  Size: " + std::to_string(c.Size) +
         "  Errors: " + std::to_string(c.Errors) + "\n";
}

// A cache list with every kind of line break, a heading, failing and
// filtered lines, doubled quotes, high bytes, and a NUL after which nothing
// counts.
std::string MixedCacheList() {
  return std::string(
             "Name,Text,Owner,Date,DT,Lat,Lon,Type,Size,Waypoint\r\n"
             "GC1,\"Mill, old\",o,d,x,47.5,8.25,Traditional,Small,GC1\n"
             "GC2,\"Br\xFC"
             "cke \"\"alt\"\"\",o,d,x,-33.8688,151.2093,Multi-cache,Regular,GC2\r"
             "GC3,\"\xB0\x80\xFF;\",o,d,x,12.475555,10.5490195,Unknown,Micro,GC3\r\n"
             "\r\n"
             "GC4,x,o,d,x,179.9999995,-0.0000006,Traditional,Small,GC4\n\r"
             "GC5,ab\"cd,o,d,x,1E400,8,Virtual,Other,GC5\n"
             "GC6,\"Ende\",o,d,x,47.1,47.1,Event,Large,GC6\r\n"
             "GC9,filtered,o,d,x,1,2,Letterbox,Small,GC9\r\n"
             "GC7,text,o,d,x,1,2,Webcam,Small,GC7") +
         std::string(1, '\0') + "GC8,after the NUL,o,d,x,1,2,Traditional,Small,GC8\r\n";
}

struct TWindowRun {
  std::string bytes;
  TConvertCounters counters;
};

// Read, Convert and Write as the window runs them (what its Read and Write
// commands do once their dialogs are confirmed), from a fresh start.
TWindowRun RunWindow(const std::string& listPath, const std::string& poiPath, const TFilterSettings& settings) {
  SetDecimalSeparator('.');
  TMemoryPane Memo1, Memo2;
  LoadCacheListFromFile(Memo1, listPath);
  TWindowRun run;
  run.counters = ConvertCacheList(Memo1, settings, Memo2);
  SavePaneToFile(Memo2, poiPath);
  run.bytes = ReadBytes(poiPath);
  return run;
}

struct SameBytesCase {
  const char* name;
  std::vector<std::string> args;
  TFilterSettings settings;
};
void PrintTo(const SameBytesCase& c, std::ostream* os) { *os << c.name; }

TFilterSettings Narrowed() {
  TFilterSettings s;
  s.LonMinText = "8";
  s.IncludeWebcam = s.IncludeEvent = s.IncludeVirtual = false;
  s.AddWaypointId = s.AddCacheSize = false;
  s.TextLengthText = "4";
  return s;
}

class SameBytesAsTheWindow : public testing::TestWithParam<SameBytesCase> {};

TEST_P(SameBytesAsTheWindow, InAFileOnStandardOutputAndFromStandardInput) {
  TTempDir dir;
  const std::string list = dir.File("Gel\xC3\xA4nde.db");
  WriteBytes(list, MixedCacheList());
  const TWindowRun window = RunWindow(list, dir.File("window.asc"), GetParam().settings);
  ASSERT_FALSE(window.bytes.empty());

  std::vector<std::string> toFile = GetParam().args;
  toFile.insert(toFile.end(), {"-o",
                               dir.File("D\xC2\xB0"
                                        "command.asc"),
                               list});
  const TCommandResult file = Convert(toFile);
  EXPECT_EQ(file.exitCode, 0);
  EXPECT_EQ(ReadBytes(dir.File("D\xC2\xB0"
                               "command.asc")),
            window.bytes);
  EXPECT_EQ(file.out, "");
  EXPECT_EQ(file.err, CountersLine(window.counters));

  std::vector<std::string> toStdout = GetParam().args;
  toStdout.push_back(list);
  const TCommandResult out = Convert(toStdout);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.out, window.bytes);
  EXPECT_EQ(out.err, CountersLine(window.counters));

  std::vector<std::string> fromStdin = GetParam().args;
  fromStdin.push_back("-");
  const TCommandResult in = Convert(fromStdin, MixedCacheList());
  EXPECT_EQ(in.exitCode, 0);
  EXPECT_EQ(in.out, window.bytes);
  EXPECT_EQ(in.err, CountersLine(window.counters));
}

INSTANTIATE_TEST_SUITE_P(Settings, SameBytesAsTheWindow,
                         testing::Values(SameBytesCase{"Defaults", {}, TFilterSettings{}},
                                         SameBytesCase{"Narrowed",
                                                       {"--lon-min", "8", "--types=Trad,Mult,Unkn", "--comment",
                                                        "type,text", "--text-length=4"},
                                                       Narrowed()}),
                         [](const testing::TestParamInfo<SameBytesCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ConvertCommand, WritesTheExpectedPoiLinesOfTheMixedList) {
  // An independent check of what the shared run gives for the mixed list.
  const std::string poi =
      "8.2500000,47.5000000,\"GC1;Trad;Smal;Mill, old\"\r\n"
      "151.2093000,-33.8688000,\"GC2;Mult;Regu;Br\xFC"
      "cke \"alt\"\"\r\n"
      "10.5490200,12.4755600,\"GC3;Unkn;Micr;\xB0\x80\xFF;\"\r\n"
      "-0.0000010,180.0000000,\"GC4;Trad;Smal;x\"\r\n"
      "47.1000000,47.1000000,\"GC6;Even;Larg;Ende\"\r\n"
      "2.0000000,1.0000000,\"GC7;Webc;Smal;text\"\r\n";
  const TCommandResult r = Convert({"--report", "-"}, MixedCacheList());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, poi);
  EXPECT_EQ(r.err,
            "line 1: 'Lat' ist kein g\xC3\xBCltiger Gleitkommawert\n"
            "line 5: Der Index der Liste \xC3\xBC"
            "berschreitet das Maximum (5)\n"
            "line 7: Der Index der Liste \xC3\xBC"
            "berschreitet das Maximum (5)\n"
            "line 8: Gleitkomma\xC3\xBC"
            "berlauf\n"
            "Records: 6  Size: " +
                std::to_string(poi.size()) + "  Errors: 4\n");
}

// --- Options -----------------------------------------------------------

const std::string kLine = kMill + "\r\n";

struct OptionCase {
  const char* name;
  std::vector<std::string> args;  // before INPUT "-"
  std::string out;                // the POI bytes
  int errors;
  std::string report;  // the lines before the counters
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class OptionTable : public testing::TestWithParam<OptionCase> {};

TEST_P(OptionTable, GivesTheWindowsResultForTheSameFields) {
  std::vector<std::string> args = GetParam().args;
  args.push_back("-");
  const TCommandResult r = Convert(args, kLine);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, GetParam().out);
  TConvertCounters counters;
  counters.Records = GetParam().out.empty() ? 0 : 1;
  counters.Size = static_cast<std::int32_t>(GetParam().out.size());
  counters.Errors = GetParam().errors;
  EXPECT_EQ(r.err, GetParam().report + CountersLine(counters));
}

const std::string kKept = kMillPoi + "\r\n";

INSTANTIATE_TEST_SUITE_P(
    Options, OptionTable,
    testing::Values(
        OptionCase{"Defaults", {}, kKept, 0, ""},
        OptionCase{"TextLength4", {"--text-length", "4"}, "8.2500000,47.5000000,\"W1;Trad;Smal;Mill\"\r\n", 0, ""},
        OptionCase{"TypeAndText", {"--comment=type,text"}, "8.2500000,47.5000000,\"Trad;Mill, old\"\r\n", 0, ""},
        OptionCase{
            "PartsInTheirOwnOrder", {"--comment", "text,waypoint"}, "8.2500000,47.5000000,\"W1;Mill, old\"\r\n", 0, ""},
        OptionCase{"NoComment", {"--comment="}, "8.2500000,47.5000000,\"\"\r\n", 0, ""},
        OptionCase{"NoTypes", {"--types="}, "", 0, ""},
        OptionCase{"OtherTypes", {"--types", "Mult,Webc,Even,Virt,Unkn"}, "", 0, ""},
        OptionCase{"BoundEqualIsOutside", {"--lon-min", "8.25"}, "", 0, ""},
        OptionCase{"NegativeValueAsNextArgument", {"--lon-min", "-8.25", "--lat-max", "-5"}, "", 0, ""},
        OptionCase{"NegativeValueAfterEquals", {"--lon-min=-8.25", "--lat-max=47.6"}, kKept, 0, ""},
        // Texts the fields' exit checks let through.
        OptionCase{"BoundsThatReadAsZero", {"--lon-min=-.", "--lat-min", "."}, kKept, 0, ""},
        OptionCase{"BoundWithSpacesSignAndExponent", {"--lon-max= +1e3 "}, kKept, 0, ""},
        OptionCase{"LargestBoundThatFitsADouble", {"--lat-max=1" + std::string(308, '0')}, kKept, 0, ""},
        OptionCase{
            "NegativeLengthGivesNoText", {"--text-length=-5"}, "8.2500000,47.5000000,\"W1;Trad;Smal;\"\r\n", 0, ""},
        OptionCase{
            "HexadecimalLength", {"--text-length", "$4"}, "8.2500000,47.5000000,\"W1;Trad;Smal;Mill\"\r\n", 0, ""},
        OptionCase{"ReportWithoutFailures", {"--report"}, kKept, 0, ""},
        OptionCase{"DashOutputIsStandardOutput", {"-o", "-"}, kKept, 0, ""},
        OptionCase{"LastValueCounts", {"--text-length=1", "--text-length", "40"}, kKept, 0, ""}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(ConvertCommand, AnEmptyInputGivesNothing) {
  const TCommandResult r = Convert({"-"}, "");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Records: 0  Size: 0  Errors: 0\n");
}

TEST(ConvertCommand, HelpAndVersion) {
  const TCommandResult help = Convert({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: tarvik-convert [options] INPUT...\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("  --text-length TEXT   "), std::string::npos);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(Convert({"-h", "ignored-input"}).out, help.out);
  const TCommandResult version = Convert({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // The second line names the extended type the number code runs on.
  const char* type = std::is_same_v<Extended, long double> ? "x87" : "software";
  EXPECT_EQ(version.out, std::string("tarvik-convert " TARVIK_VERSION "\nNumber type: ") + type + "\n");
}

// The help names the cache types and comment parts in the order of the
// tables that the options and the conversion read.
TEST(ConvertCommand, HelpListsTheTypesAndCommentPartsOfTheTables) {
  std::string types, parts;
  for (const TCacheType& t : kCacheTypes) types += (types.empty() ? "" : ",") + std::string(t.Prefix);
  for (const TCommentPart& p : kCommentParts) parts += (parts.empty() ? "" : ",") + std::string(p.Name);
  const std::string help = Convert({"--help"}).out;
  EXPECT_NE(help.find("comma-separated from " + types + "\n"), std::string::npos) << help;
  EXPECT_NE(help.find("comma-separated from " + parts + "\n"), std::string::npos) << help;
}

// --- Bad usage ---------------------------------------------------------

struct UsageCase {
  const char* name;
  std::vector<std::string> args;
  std::string reason;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class BadUsageTable : public testing::TestWithParam<UsageCase> {};

TEST_P(BadUsageTable, ExitsWithTwoAReasonAndTheHint) {
  const TCommandResult r = Convert(GetParam().args, kLine);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tarvik-convert: " + GetParam().reason + "\n" + kHint);
}

INSTANTIATE_TEST_SUITE_P(
    Usage, BadUsageTable,
    testing::Values(
        UsageCase{"MissingInput", {}, "missing INPUT"},
        UsageCase{"UnknownLeaveOut",
                  {"--leave-out", "found,lost", "-"},
                  "unknown --leave-out choice 'lost' (found, disabled or archived)"},
        UsageCase{"OtherIsAWordOfItsOwn", {"--types", "Trad,Othe", "-"}, "unknown cache type 'Othe'"},
        UsageCase{"EmptyItemBesideOther", {"--types", "Other,", "-"}, "unknown cache type ''"},
        UsageCase{"ValueForWaypoints", {"--waypoints=yes", "-"}, "option '--waypoints' takes no value"},
        UsageCase{"UnknownLongOption", {"--lon-minimum=3", "-"}, "unknown or ambiguous option '--lon-minimum'"},
        UsageCase{"AmbiguousOption", {"--lon", "3", "-"}, "unknown or ambiguous option '--lon'"},
        UsageCase{"UnknownShortOption", {"-x", "-"}, "unknown option '-x'"},
        UsageCase{"MissingValue", {"-", "--lat-max"}, "option '--lat-max' needs a value"},
        UsageCase{"MissingOutput", {"-", "-o"}, "option '-o' needs a value"},
        UsageCase{"ValueForAFlag", {"--report=yes", "-"}, "option '--report' takes no value"},
        UsageCase{"UnknownType", {"--types=Trad,trad", "-"}, "unknown cache type 'trad'"},
        UsageCase{"EmptyTypeItem", {"--types=Trad,", "-"}, "unknown cache type ''"},
        UsageCase{"UnknownPart", {"--comment", "waypoint,name", "-"}, "unknown comment part 'name'"},
        UsageCase{"TextOutsideWindows1252",
                  {"--lon-min", "\xE4\xB8\x80", "-"},
                  "option '--lon-min': the text is not UTF-8 or has a character outside Windows-1252"},
        UsageCase{"TextNotUtf8",
                  {"--text-length=\xB0", "-"},
                  "option '--text-length': the text is not UTF-8 or has a character outside Windows-1252"},
        UsageCase{"EmptyOutputName", {"-o", "", "-"}, "the output file name is empty (\"-\" is standard output)"},
        UsageCase{"EmptyOutputNameAfterEquals",
                  {"--output=", "-"},
                  "the output file name is empty (\"-\" is standard output)"},
        // Texts the window's fields refuse when the focus leaves them, with
        // the field's message as the error box shows it.
        UsageCase{"CommaInABound",
                  {"--lon-min", "5,9", "-"},
                  "option '--lon-min': '5,9' ist kein g\xC3\xBCltiger Gleitkommawert."},
        UsageCase{
            "NanBound", {"--lat-max=nan", "-"}, "option '--lat-max': 'nan' ist kein g\xC3\xBCltiger Gleitkommawert."},
        UsageCase{"EmptyBound", {"--lon-max=", "-"}, "option '--lon-max': '' ist kein g\xC3\xBCltiger Gleitkommawert."},
        UsageCase{"BoundTooLargeForADouble",
                  {"--lat-min=1" + std::string(309, '0'), "-"},
                  "option '--lat-min': Gleitkomma\xC3\xBC"
                  "berlauf."},
        UsageCase{"BoundShownInUtf8",
                  {"--lat-min=\xC2\xB0 5", "-"},
                  "option '--lat-min': '\xC2\xB0 5' ist kein g\xC3\xBCltiger Gleitkommawert."},
        UsageCase{"FirstRefusedFieldCounts",
                  {"--text-length=x", "--lat-max=y", "-"},
                  "option '--lat-max': 'y' ist kein g\xC3\xBCltiger Gleitkommawert."},
        UsageCase{"LengthBeyond32Bits",
                  {"--text-length", "2147483648", "-"},
                  "option '--text-length': '2147483648' ist kein g\xC3\xBCltiger Integerwert."},
        UsageCase{"LengthWithTrailingSpace",
                  {"--text-length=40 ", "--comment=waypoint", "-"},
                  "option '--text-length': '40 ' ist kein g\xC3\xBCltiger Integerwert."}),
    [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// --- Files that cannot be read or written --------------------------------

TEST(ConvertCommand, AnInputThatCannotBeReadKeepsTheOutputFile) {
  TTempDir dir;
  ::mkdir(dir.File("folder").c_str(), 0755);
  WriteBytes(dir.File("poi.asc"), "kept");
  for (const std::string& input : {dir.File("missing \xC3\xA4.db"), dir.File("folder")}) {
    const TCommandResult r = Convert({input, "-o", dir.File("poi.asc")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Datei " + input +
                         " kann nicht ge\xC3\xB6"
                         "ffnet werden.\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadBytes(dir.File("poi.asc")), "kept");
  }
}

// A bound the window's field would refuse stops the command before it opens
// either file: the old output keeps its bytes and stays the same file.
TEST(ConvertCommand, ARefusedBoundLeavesTheOldOutputAsItWas) {
  TTempDir dir;
  WriteBytes(dir.File("list"), kLine);
  WriteBytes(dir.File("old.asc"), "kept\r\n");
  struct stat before;
  ASSERT_EQ(::stat(dir.File("old.asc").c_str(), &before), 0);
  const TCommandResult r = Convert({"--lon-min", "5,9", "-o", dir.File("old.asc"), dir.File("list")});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err, "tarvik-convert: option '--lon-min': '5,9' ist kein g\xC3\xBCltiger Gleitkommawert.\n" + kHint);
  EXPECT_EQ(ReadBytes(dir.File("old.asc")), "kept\r\n");
  struct stat after;
  ASSERT_EQ(::stat(dir.File("old.asc").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"list", "old.asc"}));
}

// Help and version on a standard output that cannot be written: exit 1
// with the reason, never a silent failure.
TEST(ConvertCommand, HelpAndVersionSayWhenTheyCannotBeWritten) {
  const struct {
    const char* redirect;
    const char* reason;
  } cases[] = {{">&-", "Bad file descriptor"}, {">/dev/full", "No space left on device"}};
  for (const char* option : {"--version", "--help"})
    for (const auto& c : cases) {
      const TCommandResult r = RunCommand("/bin/sh", {"-c", "'" + kCommand + "' " + option + " " + c.redirect});
      EXPECT_EQ(r.exitCode, 1) << option << c.redirect;
      EXPECT_EQ(r.err, std::string("tarvik-convert: standard output cannot be written: ") + c.reason + "\n")
          << option << c.redirect;
    }
}

// An output that is an input, by any name, is refused before anything is
// written: the list stays as it was.
TEST(ConvertCommand, TheInputIsNeverTheOutput) {
  TTempDir dir;
  const std::string list = dir.File("x.db"), link = dir.File("link.db");
  const std::string bytes = kMill + "\r\n";
  WriteBytes(list, bytes);
  ASSERT_EQ(::symlink(list.c_str(), link.c_str()), 0);
  const std::string shell = "'" + kCommand + "' ";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {"SameName",
       {"-c", shell + "-o '" + list + "' '" + list + "'"},
       "the output '" + list + "' is the same file as the input '" + list + "'"},
      {"ThroughALink",
       {"-c", shell + "-o '" + link + "' '" + list + "'"},
       "the output '" + link + "' is the same file as the input '" + list + "'"},
      {"ThroughDevFd",
       {"-c", shell + "-o /dev/fd/3 '" + list + "' 3>>'" + list + "'"},
       "the output '/dev/fd/3' is the same file as the input '" + list + "'"},
      {"StandardOutput",
       {"-c", shell + "'" + list + "' >>'" + list + "'"},
       "standard output is the same file as the input '" + list + "'"},
      {"StandardInput",
       {"-c", shell + "-o '" + list + "' - <'" + list + "'"},
       "the output '" + list + "' is the same file as the input '-'"},
      {"SecondInput",
       {"-c", shell + "-o '" + list + "' - '" + list + "' </dev/null"},
       "the output '" + list + "' is the same file as the input '" + list + "'"},
  };
  for (const auto& c : cases) {
    const TCommandResult r = RunCommand("/bin/sh", c.args);
    EXPECT_EQ(r.exitCode, 2) << c.name;
    EXPECT_EQ(r.err, "tarvik-convert: " + c.reason + "\n" + kHint) << c.name;
    EXPECT_EQ(ReadBytes(list), bytes) << c.name;
  }
  // /dev/null as both is no file to lose.
  EXPECT_EQ(Convert({"-o", "/dev/null", "/dev/null"}).exitCode, 0);
}

TEST(ConvertCommand, AnOutputThatCannotBeCreated) {
  TTempDir dir;
  for (const std::string& output : {dir.File("no/poi.asc"), dir.Path()}) {
    const TCommandResult r = Convert({"-o", output, "-"}, kLine);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Datei " + output + " kann nicht erstellt werden.\n");
  }
}

TEST(ConvertCommand, AFailedWriteExitsWithOneAndKeepsTheOldFile) {
  TTempDir dir;
  WriteBytes(dir.File("poi.asc"), "kept");
  std::string list;
  for (int i = 0; i < 500; ++i) list += kLine;  // 500 POI lines, 23500 bytes
  const TCommandResult limited = RunCommand(kCommand, {"-o", dir.File("poi.asc"), "-"}, list, "", 8192);
  EXPECT_EQ(limited.exitCode, 1);
  EXPECT_EQ(limited.err, "Stream-Write-Fehler.\n");
  EXPECT_EQ(ReadBytes(dir.File("poi.asc")), "kept");
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"poi.asc"}));

  // Named, a device other than the null device is not written at all; as
  // standard output it is, and its failure is a write error.
  const TCommandResult device = Convert({"-o", "/dev/full", "-"}, kLine);
  EXPECT_EQ(device.exitCode, 1);
  EXPECT_EQ(device.err, "Datei /dev/full kann nicht erstellt werden.\n");

  const TCommandResult standardOutput = RunCommand(kCommand, {"-"}, kLine, "/dev/full");
  EXPECT_EQ(standardOutput.exitCode, 1);
  EXPECT_EQ(standardOutput.err, "Stream-Write-Fehler.\n");
}

}  // namespace
}  // namespace tarvik
