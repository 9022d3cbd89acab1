/*
 * Puts single cache-list lines and whole panes through the conversion and compares the exact POI
 * text, counters and failure messages. In the table tests a row is a line, a change to the default
 * settings and one expected string, into which Outcome folds kept, filtered and failed lines. The
 * list tests run ConvertCacheList between two panes and look at what it appends, counts and tells
 * a listener. Their last test joins the two ways: the failure of a line converted alone has to
 * read like the listener's message. Messages are in single bytes such as \xFC in the tables, but
 * in UTF-8 at a listener.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "convert/ConvertCacheLine.h"
#include "convert/ConvertCacheList.h"
#include "panes/MemoryPane.h"
#include "platform/DecimalSeparator.h"
#include "platform/Exceptions.h"
#include "tests/support/LineOutcome.h"
#include "tests/support/SampleLines.h"

namespace tarvik {
namespace {

using testing_support::kMill;
using testing_support::kMillPoi;

// The outcome of one line as text: the POI line, "filtered", or the
// failure's message as the legacy error box showed it.
std::string Outcome(const std::string& line, const TFilterSettings& settings) {
  const testing_support::TLineResult r = testing_support::ConvertOneLine(line, settings);
  switch (r.outcome) {
    case TConversionRun::TOutcome::Kept:
      return r.poiLine;
    case TConversionRun::TOutcome::Filtered:
      return "filtered";
    case TConversionRun::TOutcome::Failed:
      break;
  }
  // The prefix keeps a failure's text from being mistaken for a POI line or for filtered.
  return "error: " + r.message;
}

// The exception the legacy conversion raised for a failure.
std::string ExceptionMessageInUtf8(const TLineFailure& f) {
  // Rebuilds the exception from the failure's kind: a missing field needs its index, a bad number
  // the text that was read, an overflow nothing more. None and Other give a text that equals no
  // message, so a failure of such a kind makes the comparison fail.
  switch (f.kind) {
    case TLineFailureKind::MissingField:
      return EStringListError(f.index).DisplayMessage();
    case TLineFailureKind::NotAFloat:
      return EConvertError::NotAFloat(f.text).DisplayMessage();
    case TLineFailureKind::NotAnInteger:
      return EConvertError::NotAnInteger(f.text).DisplayMessage();
    case TLineFailureKind::Overflow:
      return EOverflow().DisplayMessage();
    case TLineFailureKind::None:
    case TLineFailureKind::Other:
      break;
  }
  return "not a failure of the line";
}

// An empty line gives this one, as field 5, the latitude, is the first that is read. The literal
// is split after \xFC because b is a hex digit and would join the escape.
const std::string kIndex5 =
    "error: Der Index der Liste \xFC"
    "berschreitet das Maximum (5)";
// i is the index of the missing field, counted from 0: a line of six fields lacks number 6.
std::string IndexError(int i) {
  return "error: Der Index der Liste \xFC"
         "berschreitet das Maximum (" +
         std::to_string(i) + ")";
}
std::string FloatError(const std::string& t) { return "error: '" + t + "' ist kein g\xFCltiger Gleitkommawert"; }
std::string IntegerError(const std::string& t) { return "error: '" + t + "' ist kein g\xFCltiger Integerwert"; }

// adjust changes a fresh TFilterSettings before the line is converted, and nullptr leaves the
// defaults. expected is compared with Outcome's text, so it is a POI line, the word filtered, or
// error: and the message.
struct LineCase {
  const char* name;
  std::string line;
  std::function<void(TFilterSettings&)> adjust;
  std::string expected;
};

class ConvertLineTable : public testing::TestWithParam<LineCase> {
 protected:
  // The separator is not part of TFilterSettings, so it is set apart from them before a row runs;
  // lines and expected texts are written with a point.
  void SetUp() override { SetDecimalSeparator('.'); }
};

TEST_P(ConvertLineTable, GivesTheLineOrTheFailure) {
  TFilterSettings settings;
  // A row with nullptr holds an empty std::function, and calling that would throw
  // std::bad_function_call.
  if (GetParam().adjust) GetParam().adjust(settings);
  EXPECT_EQ(Outcome(GetParam().line, settings), GetParam().expected);
}

auto Set(std::function<void(TFilterSettings&)> f) { return f; }
// Clears the four parts of the comment. It serves as a row's adjust and is also called by
// TextLengthZeroAlone, which turns the text back on afterwards.
auto NoComment = [](TFilterSettings& s) { s.AddWaypointId = s.AddCacheType = s.AddCacheSize = s.AddText = false; };

INSTANTIATE_TEST_SUITE_P(
    Lines, ConvertLineTable,
    testing::Values(
        // The worked POI lines.
        LineCase{"AllFlags", kMill, nullptr, "8.2500000,47.5000000,\"W1;Trad;Smal;Mill, old\""},
        LineCase{"TextLength4", kMill, Set([](auto& s) { s.TextLengthText = "4"; }),
                 "8.2500000,47.5000000,\"W1;Trad;Smal;Mill\""},
        LineCase{"TypeAndText", kMill, Set([](auto& s) { s.AddWaypointId = s.AddCacheSize = false; }),
                 "8.2500000,47.5000000,\"Trad;Mill, old\""},
        LineCase{"OnlyWaypoint", kMill, Set([](auto& s) { s.AddCacheType = s.AddCacheSize = s.AddText = false; }),
                 "8.2500000,47.5000000,\"W1;\""},
        LineCase{"NoComment", kMill, NoComment, "8.2500000,47.5000000,\"\""},
        LineCase{"TypeOff", kMill, Set([](auto& s) { s.IncludeTraditional = false; }), "filtered"},
        LineCase{"OnTheLowerBound", kMill, Set([](auto& s) { s.LonMinText = "8.25"; }), "filtered"},
        LineCase{"EmptyTextLength", kMill, Set([](auto& s) { s.TextLengthText = ""; }), IntegerError("")},
        // Failures in the order a line meets them.
        LineCase{"EmptyLine", "", nullptr, kIndex5}, LineCase{"Blanks", "    ", nullptr, kIndex5},
        LineCase{"Heading", "Code,Name,a,b,c,Lat,Lon,Type,Size,WP", nullptr, FloatError("Lat")},
        LineCase{"LatTooLarge", "a,b,c,d,e,1E400,8", nullptr,
                 "error: Gleitkomma\xFC"
                 "berlauf"},
        LineCase{"LonTooLarge", "a,b,c,d,e,8,-1E400", nullptr,
                 "error: Gleitkomma\xFC"
                 "berlauf"},
        LineCase{"SixFields", "a,b,c,d,e,47.5", nullptr, IndexError(6)},
        LineCase{"LonNotANumber", "a,b,c,d,e,47.5,east", nullptr, FloatError("east")},
        LineCase{"SevenFieldsInside", "a,b,c,d,e,47.5,8.25", nullptr, IndexError(7)},
        LineCase{"SevenFieldsOutside", "a,b,c,d,e,47.5,180", nullptr, "filtered"},
        LineCase{"EightFieldsWaypointOn", "a,b,c,d,e,47.5,8.25,Trad", nullptr, IndexError(9)},
        LineCase{"EightFieldsSizeOn", "a,b,c,d,e,47.5,8.25,Trad", Set([](auto& s) { s.AddWaypointId = false; }),
                 IndexError(8)},
        LineCase{"EightFieldsBothOff", "a,b,c,d,e,47.5,8.25,Trad",
                 Set([](auto& s) { s.AddWaypointId = s.AddCacheSize = false; }), "8.2500000,47.5000000,\"Trad;b\""},
        LineCase{"NineFieldsWaypointOff", "a,b,c,d,e,47.5,8.25,Trad,Micro",
                 Set([](auto& s) { s.AddWaypointId = false; }), "8.2500000,47.5000000,\"Trad;Micr;b\""},
        LineCase{"UntickedTypeNeverLacksFields", "a,b,c,d,e,47.5,8.25,Multi",
                 Set([](auto& s) { s.IncludeMulti = false; }), "filtered"},
        // Bounds.
        LineCase{"LonOn180", "a,b,c,d,e,47.5,180.0,Trad,S,W", nullptr, "filtered"},
        LineCase{"LatOnMinus180", "a,b,c,d,e,-180,8,Trad,S,W", nullptr, "filtered"},
        LineCase{"LonMinAboveItsDouble", "a,b,c,d,e,1,8.1,Trad,S,W", Set([](auto& s) { s.LonMinText = "8.1"; }),
                 "filtered"},
        LineCase{"LonMaxAboveItsDouble", "a,b,c,d,e,1,8.1,Trad,S,W", Set([](auto& s) { s.LonMaxText = "8.1"; }),
                 "8.1000000,1.0000000,\"W;Trad;S;b\""},
        LineCase{"LonMinBelowItsDouble", "a,b,c,d,e,1,47.1,Trad,S,W", Set([](auto& s) { s.LonMinText = "47.1"; }),
                 "47.1000000,1.0000000,\"W;Trad;S;b\""},
        // Bounds at zero, at the ends of the double range and past them.
        LineCase{"LonMinMinusZeroAboveZero", "a,b,c,d,e,1,0,Trad,S,W", Set([](auto& s) { s.LonMinText = "-0"; }),
                 "filtered"},
        LineCase{"LonMinTinyNegativeBelowMinusZero", "a,b,c,d,e,1,-0,Trad,S,W",
                 Set([](auto& s) { s.LonMinText = "-1E-400"; }), "0.0000000,1.0000000,\"W;Trad;S;b\""},
        LineCase{"LonMaxTinyAboveMinusZero", "a,b,c,d,e,1,-0,Trad,S,W", Set([](auto& s) { s.LonMaxText = "1E-400"; }),
                 "0.0000000,1.0000000,\"W;Trad;S;b\""},
        LineCase{"LonMaxZeroNotAboveMinusZero", "a,b,c,d,e,1,-0,Trad,S,W", Set([](auto& s) { s.LonMaxText = "0"; }),
                 "filtered"},
        LineCase{"LonMinPastTheLargestDouble", "a,b,c,d,e,1,1.7976931348623157E308,Trad,S,W", Set([](auto& s) {
                   // Just past the largest double, yet the bound is read without an overflow; the
                   // longitude is the largest double itself and does not exceed it.
                   s.LonMinText = "1.7976931348623158E308";
                   // Lifts the upper bound out of the way: the default maximum leaves out even
                   // 180, so it would filter the line whatever the minimum did. As a bound 1E400
                   // is accepted, while as a coordinate it overflows.
                   s.LonMaxText = "1E400";
                 }),
                 "filtered"},
        LineCase{"LonMinBelowTheLowestDouble", "a,b,c,d,e,1,-1.7976931348623157E308,Trad,S,W",
                 Set([](auto& s) { s.LonMinText = "-1.7976931348623158E308"; }),
                 "-1.79769313486231571E3080,1.0000000,\"W;Trad;S;b\""},
        LineCase{"LatMaxPastTheLargestDouble", "a,b,c,d,e,1.7976931348623157E308,1,Trad,S,W",
                 Set([](auto& s) { s.LatMaxText = "1.7976931348623158E308"; }),
                 "1.0000000,1.79769313486231571E30800,\"W;Trad;S;b\""},
        LineCase{"LatMaxJustBelowTheLargestDouble", "a,b,c,d,e,1.7976931348623157E308,1,Trad,S,W",
                 Set([](auto& s) { s.LatMaxText = "1.7976931348623157E308"; }), "filtered"},
        LineCase{"LatMaxHugeNegative", kMill, Set([](auto& s) { s.LatMaxText = "-1E400"; }), "filtered"},
        LineCase{"LowerNotBelowUpper", kMill, Set([](auto& s) {
                   // 47.5 does not lie above 50, so the line is out at the first latitude bound. A
                   // box turned upside down holds nothing and raises no failure.
                   s.LatMinText = "50";
                   s.LatMaxText = "40";
                 }),
                 "filtered"},
        LineCase{"HugeBoundWorks", kMill, Set([](auto& s) { s.LonMaxText = "1E400"; }),
                 "8.2500000,47.5000000,\"W1;Trad;Smal;Mill, old\""},
        LineCase{"LonMinNotANumber", kMill, Set([](auto& s) { s.LonMinText = "west"; }), FloatError("west")},
        LineCase{"LonMaxNotANumberBelowMin", "a,b,c,d,e,1,-10,Trad,S,W", Set([](auto& s) {
                   // -10 fails the minimum of 0, so the maximum x is not read and gives no
                   // failure; LonMaxNotANumberAboveMin passes the minimum and does meet the bad
                   // text.
                   s.LonMinText = "0";
                   s.LonMaxText = "x";
                 }),
                 "filtered"},
        LineCase{"LonMaxNotANumberAboveMin", kMill, Set([](auto& s) { s.LonMaxText = " 1 2"; }), FloatError(" 1 2")},
        LineCase{"LatMaxNotANumberAfterLatMin", kMill, Set([](auto& s) {
                   // 47.5 lies below 50, so the empty maximum is not read.
                   s.LatMinText = "50";
                   s.LatMaxText = "";
                 }),
                 "filtered"},
        // Types and comments.
        LineCase{"ShortType", "a,b,c,d,e,1,2,Tra,S,W", nullptr, "filtered"},
        LineCase{"LowerCaseType", "a,b,c,d,e,1,2,traditional,S,W", nullptr, "filtered"},
        LineCase{"OtherType", "a,b,c,d,e,1,2,Letterbox,S,W", nullptr, "filtered"},
        LineCase{"BlankInTypeShiftsFields", "a,b,c,d,e,1,2,Unknown Cache,S,W", nullptr,
                 "2.0000000,1.0000000,\"S;Unkn;Cach;b\""},
        LineCase{"UnknownType", "a,b,c,d,e,1,2,\"Unknown Cache\",S,W", nullptr, "2.0000000,1.0000000,\"W;Unkn;S;b\""},
        LineCase{"TextLengthZero", kMill, Set([](auto& s) { s.TextLengthText = "0"; }),
                 "8.2500000,47.5000000,\"W1;Trad;Smal;\""},
        LineCase{"TextLengthNegative", kMill, Set([](auto& s) { s.TextLengthText = "-3"; }),
                 "8.2500000,47.5000000,\"W1;Trad;Smal;\""},
        LineCase{"TextLengthZeroAlone", kMill, Set([](auto& s) {
                   // Text alone and of length 0 leaves the quotes empty. Text goes last and adds
                   // no semicolon, whereas the waypoint alone gives W1 with a semicolon.
                   NoComment(s);
                   s.AddText = true;
                   s.TextLengthText = "0";
                 }),
                 "8.2500000,47.5000000,\"\""},
        LineCase{"TextLengthHex", kMill, Set([](auto& s) { s.TextLengthText = "$3"; }),
                 "8.2500000,47.5000000,\"W1;Trad;Smal;Mil\""},
        LineCase{"BadTextLengthIgnoredWhenOff", kMill, Set([](auto& s) {
                   // With the text off, its length is not read, so 40 with a blank behind it does
                   // not matter; with the text on, a length that is no integer fails the line.
                   s.AddText = false;
                   s.TextLengthText = "40 ";
                 }),
                 "8.2500000,47.5000000,\"W1;Trad;Smal;\""},
        LineCase{"QuotesCopied", "a,\"say \"\"hi\"\", ok;\",c,d,e,1,2,Webcam,\"x,y\",\"W\"\"1\"", nullptr,
                 "2.0000000,1.0000000,\"W\"1;Webc;x,y;say \"hi\", ok;\""},
        LineCase{"HighBytes", "a,\xE4\xF6\xFC\xDF,c,d,e,1,2,Event,\xB0\xB0,W", nullptr,
                 "2.0000000,1.0000000,\"W;Even;\xB0\xB0;\xE4\xF6\xFC\xDF\""},
        LineCase{"QuotedCoordinateWithSpaces", "a,b,c,d,e,\" 47.5 \",8,Virtual,S,W", nullptr,
                 "8.0000000,47.5000000,\"W;Virt;S;b\""},
        LineCase{"QuotedCoordinateWithTab", "a,b,c,d,e,\"\t47.5\",8,Virtual,S,W", nullptr, FloatError("\t47.5")},
        // Digits.
        LineCase{"NegativeToZero", "a,b,c,d,e,1,-0.0000004,Trad,S,W", nullptr, "0.0000000,1.0000000,\"W;Trad;S;b\""},
        LineCase{"NegativeSmall", "a,b,c,d,e,1,-0.0000006,Trad,S,W", nullptr, "-0.0000010,1.0000000,\"W;Trad;S;b\""},
        LineCase{"LatCarry", "a,b,c,d,e,179.9999995,1,Trad,S,W", nullptr, "1.0000000,180.0000000,\"W;Trad;S;b\""},
        LineCase{"TwoRoundings", "a,b,c,d,e,12.475555,10.5490195,Trad,S,W", nullptr,
                 "10.5490200,12.4755600,\"W;Trad;S;b\""},
        LineCase{"HugeLongitude", "a,b,c,d,e,1,1.5E20,Trad,S,W", Set([](auto& s) { s.LonMaxText = "1E30"; }),
                 "1.5E200,1.0000000,\"W;Trad;S;b\""}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// googletest builds a new fixture object for each test, so the panes start empty and the settings
// at their defaults. Within one test the output pane keeps its text, and a second conversion
// appends to it.
class ConvertListTest : public testing::Test {
 protected:
  void SetUp() override { SetDecimalSeparator('.'); }
  TMemoryPane input, output;
  TFilterSettings settings;
};

// Lines a GPX file gives: sixteen fields, the kind in field 10. The new
// choices act on them alone; a legacy line with more fields, even ones that
// read like a GPX line's, is taken as ever.
const std::string kGpxCache =
    "\"GC1\",\"Rocks\",\"o\",\"\",\"Y\",\"1\",\"2\",\"Earthcache\",\"Other\",\"GC1\","
    "\"Cache\",\"Available\",\"\",\"2\",\"3\",\"\"";
// Sixteen fields with the kind Cache in field 10, status in 11 and found in 12; latitude 1 and
// longitude 2. The type stands in quotes because an unquoted blank ends a field: Unknown Cache
// would become two fields, and the rest would shift by one.
std::string GpxCache(const std::string& type, const std::string& status, const std::string& found) {
  return "GC1,Rocks,o,,Y,1,2,\"" + type + "\",Small,GC1,Cache," + status + ",\"" + found + "\",1,1,\"\"";
}
// The kind in field 10 is Waypoint, and field 15, the last, names the cache it belongs to, here
// GC1. Adding one more field makes it seventeen and thus a legacy line.
const std::string kGpxWaypoint =
    "PK1,Parking,\"\",\"\",Y,1,2,\"Parking Area\",\"\",PK1,Waypoint,\"\",\"\",\"\",\"\",GC1";

// Runs the same test body as the table Lines. In UnknownKindIsALegacyLine, position 43 is where
// the kind Cache begins when the type is Multi-cache: 19 characters come before the quoted type,
// the type with its quotes takes 13, and the size and waypoint with their commas take 11. A type
// of another length would need another position. Once the kind reads Cachx, archived and found no
// longer count, and the line is kept for its type.
INSTANTIATE_TEST_SUITE_P(
    GpxChoices, ConvertLineTable,
    testing::Values(LineCase{"OtherTypeLeftOutAtStart", kGpxCache, nullptr, "filtered"},
                    LineCase{"OtherTypeKeptByOther", kGpxCache, Set([](auto& s) { s.IncludeOther = true; }),
                             "2.0000000,1.0000000,\"GC1;Eart;Othe;Rocks\""},
                    // Other keeps no type of the six whose box is not ticked.
                    LineCase{"OtherDoesNotKeepAnUntickedSix", GpxCache("Traditional Cache", "Available", ""),
                             Set([](auto& s) { s.IncludeOther = true, s.IncludeTraditional = false; }), "filtered"},
                    // A legacy list line of another type: Other keeps it too.
                    LineCase{"OtherKeepsALegacyLine", "a,b,c,d,e,1,2,Wherigo,S,W",
                             Set([](auto& s) { s.IncludeOther = true; }), "2.0000000,1.0000000,\"W;Wher;S;b\""},
                    LineCase{"FoundKeptAtStart", GpxCache("Multi-cache", "Available", "Found"), nullptr,
                             "2.0000000,1.0000000,\"GC1;Mult;Smal;Rocks\""},
                    LineCase{"FoundLeftOut", GpxCache("Multi-cache", "Available", "Found"),
                             Set([](auto& s) { s.LeaveOutFound = true; }), "filtered"},
                    LineCase{"DisabledLeftOut", GpxCache("Multi-cache", "Disabled", ""),
                             Set([](auto& s) { s.LeaveOutDisabled = true; }), "filtered"},
                    LineCase{"DisabledNotArchived", GpxCache("Multi-cache", "Disabled", ""),
                             Set([](auto& s) { s.LeaveOutArchived = true; }),
                             "2.0000000,1.0000000,\"GC1;Mult;Smal;Rocks\""},
                    LineCase{"ArchivedLeftOut", GpxCache("Multi-cache", "Archived", ""),
                             Set([](auto& s) { s.LeaveOutArchived = true; }), "filtered"},
                    LineCase{"WaypointLeftOutAtStart", kGpxWaypoint, nullptr, "filtered"},
                    LineCase{"WaypointKept", kGpxWaypoint, Set([](auto& s) { s.KeepWaypoints = true; }),
                             "2.0000000,1.0000000,\"PK1;Park;;Parking\""},
                    // No type box acts on a waypoint.
                    LineCase{"WaypointWithNoTypeTicked", kGpxWaypoint, Set([](auto& s) {
                               // With the six boxes clear and IncludeOther off by default,
                               // KeepWaypoints alone is left to keep the line.
                               s.KeepWaypoints = true;
                               s.IncludeTraditional = s.IncludeMulti = s.IncludeWebcam = s.IncludeEvent =
                                   s.IncludeVirtual = s.IncludeUnknown = false;
                             }),
                             "2.0000000,1.0000000,\"PK1;Park;;Parking\""},
                    // A waypoint is still tested against the box first.
                    LineCase{"WaypointOutsideTheBox", kGpxWaypoint,
                             Set([](auto& s) { s.KeepWaypoints = true, s.LatMaxText = "0.5"; }), "filtered"},
                    // Seventeen fields, or a kind that is neither: a legacy line.
                    LineCase{"SeventeenFieldsAreALegacyLine", kGpxWaypoint + ",x",
                             Set([](auto& s) { s.IncludeOther = true; }), "2.0000000,1.0000000,\"PK1;Park;;Parking\""},
                    LineCase{"UnknownKindIsALegacyLine",
                             GpxCache("Multi-cache", "Archived", "Found").replace(43, 5, "Cachx"),
                             Set([](auto& s) { s.LeaveOutArchived = s.LeaveOutFound = true; }),
                             "2.0000000,1.0000000,\"GC1;Mult;Smal;Rocks\""}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A waypoint goes with its cache when the choices leave the cache out, in
// whichever order the two come; the run counts what its choices left out.
TEST_F(ConvertListTest, AWaypointGoesWithItsCache) {
  const std::string otherWaypoint = "PK2,P,\"\",\"\",Y,1,2,\"Parking Area\",\"\",PK2,Waypoint,\"\",\"\",\"\",\"\",GC2";
  // Both waypoints stand before their caches, so the conversion has to know of a cache further
  // down when it decides on them.
  input.SetPaneText(kGpxWaypoint + "\r\n" + otherWaypoint + "\r\n" + GpxCache("Multi-cache", "Archived", "") + "\r\n" +
                    "GC2,R,o,,Y,1,2,\"Lab Cache\",S,GC2,Cache,Available,\"\",1,1,\"\"\r\n");
  settings.KeepWaypoints = true;
  settings.LeaveOutArchived = true;
  TLeftOutCounts leftOut;
  ConvertCacheList(input, settings, output, nullptr, &leftOut);
  // GC1 is archived: its waypoint goes; GC2 is of another type: so does PK2.
  EXPECT_EQ(output.PaneText(), "");
  EXPECT_EQ(leftOut.Archived, 1);
  EXPECT_EQ(leftOut.OtherTypes, 1);
  // A waypoint that goes with its cache counts under OfLeftOutCaches; Waypoints stays 0, because
  // KeepWaypoints is on.
  EXPECT_EQ(leftOut.OfLeftOutCaches, 2);
  EXPECT_EQ(leftOut.Waypoints, 0);
  // Keeping other types brings GC2 back and PK2 with it; GC1 is still archived, so PK1 is the one
  // waypoint left out.
  settings.IncludeOther = true;
  output.SetPaneText("");
  leftOut = {};
  ConvertCacheList(input, settings, output, nullptr, &leftOut);
  EXPECT_EQ(output.PaneText(), "2.0000000,1.0000000,\"PK2;Park;;P\"\r\n2.0000000,1.0000000,\"GC2;Lab ;S;R\"\r\n");
  EXPECT_EQ(leftOut.OfLeftOutCaches, 1);
}

TEST_F(ConvertListTest, AppendsKeptLinesAndCountsFailures) {
  // Six lines: two are kept; the empty line, the heading and the Trad line of eight fields fail;
  // the last also has eight fields but lies at longitude 200, so it is filtered before its missing
  // field is looked for.
  input.SetPaneText(kMill +
                    "\r\n\r\nCode,Name,a,b,c,Lat,Lon\r\n"
                    "a,b,c,d,e,1,2,Multi,Regular,GC2\r\n"
                    "a,b,c,d,e,1,2,Trad\r\n"
                    "a,b,c,d,e,1,200,Trad\r\n");
  TConvertCounters c = ConvertCacheList(input, settings, output);
  const std::string expected = kMillPoi + "\r\n" + "2.0000000,1.0000000,\"GC2;Mult;Regu;b\"\r\n";
  EXPECT_EQ(output.PaneText(), expected);
  EXPECT_EQ(c.Records, 2);
  // The size takes in the line breaks: 47 bytes for the first line and 39 for the second, 86 in
  // all.
  EXPECT_EQ(c.Size, static_cast<std::int32_t>(expected.size()));
  EXPECT_EQ(c.Errors, 3);  // the empty line, the heading, the line without field 9
}

TEST_F(ConvertListTest, TwiceAppendsTwiceAndErrorsCountOneRun) {
  input.SetPaneText(kMill + "\r\n\r\n");
  TConvertCounters first = ConvertCacheList(input, settings, output);
  TConvertCounters second = ConvertCacheList(input, settings, output);
  EXPECT_EQ(first.Records, 1);
  EXPECT_EQ(first.Errors, 1);
  // Records and Size describe the whole output pane, so they double, while Errors starts from zero
  // in a run.
  EXPECT_EQ(second.Records, 2);
  EXPECT_EQ(second.Size, 2 * first.Size);
  EXPECT_EQ(second.Errors, 1);
}

TEST_F(ConvertListTest, EmptyInputLeavesTheOutputAndCountsIt) {
  output.SetPaneText("typed");
  TConvertCounters c = ConvertCacheList(input, settings, output);
  EXPECT_EQ(output.PaneText(), "typed");
  // With no lines to convert, the counters still describe the output: the one line of five
  // characters that was there before.
  EXPECT_EQ(c.Records, 1);
  EXPECT_EQ(c.Size, 5);
  EXPECT_EQ(c.Errors, 0);
}

TEST_F(ConvertListTest, AppendsAfterTypedTextWithoutFinalBreak) {
  output.SetPaneText("typed");
  input.SetPaneText(kMill);
  TConvertCounters c = ConvertCacheList(input, settings, output);
  // A last line without a break gets one first, and the new line then ends without one. On an
  // empty pane the added line is followed by its break instead.
  EXPECT_EQ(output.PaneText(), "typed\r\n" + kMillPoi);
  EXPECT_EQ(c.Records, 2);
}

TEST_F(ConvertListTest, BadBoundFailsOnlyTheLinesThatReachIt) {
  input.SetPaneText("a,b,c,d,e,1,-10,Trad,S,W\r\na,b,c,d,e,1,10,Trad,S,W\r\n\r\n");
  settings.LonMinText = "0";
  settings.LonMaxText = "abc";
  // Longitude -10 is out at the minimum 0 and does not reach the bad maximum; longitude 10 does
  // and fails, and the empty line is the second error.
  EXPECT_EQ(ConvertCacheList(input, settings, output).Errors, 2);
  EXPECT_EQ(output.LineCount(), 0);
}

TEST_F(ConvertListTest, LongLinesAreReadToTheLimitOnly) {
  // The text field pushes the waypoint past the read limit.
  std::string line = "a," + std::string(5000, 'n') + ",c,d,e,1,2,Trad,S,W";
  input.SetPaneText(line);
  TConvertCounters c = ConvertCacheList(input, settings, output);
  EXPECT_EQ(c.Errors, 1);
  // The limit acts on reading: the pane itself still holds the whole line.
  EXPECT_EQ(input.PaneText(), line);
}

// A failure is told for a run of adjacent lines with one message. Collect spreads it into one
// entry per line, numbered from 0, so that the tests need not depend on how the lines are grouped.
struct Collect : TLineListener {
  std::vector<std::pair<int, std::string>> seen;
  void LinesFailed(std::int64_t first, std::int64_t count, std::string_view message) override {
    for (std::int64_t i = first; i < first + count; ++i) seen.emplace_back(static_cast<int>(i), std::string(message));
  }
};

// The output pane takes lines up to its capacity: a POI line beyond it is a
// failed line of the run, told as the pane's want of room, never lost unseen.
TEST_F(ConvertListTest, LinesBeyondTheOutputCapacityCountAsErrors) {
  input.SetPaneText(kMill + "\r\n" + kMill + "\r\nheading\r\n" + kMill + "\r\n");
  // Room for two POI lines with their breaks, 2 * 47 = 94 characters, and nothing more.
  TMemoryPane small(static_cast<std::int64_t>(2 * (kMillPoi.size() + 2)));
  Collect report;
  const TConvertCounters c = ConvertCacheList(input, settings, small, &report);
  EXPECT_EQ(small.PaneText(), kMillPoi + "\r\n" + kMillPoi + "\r\n");
  EXPECT_EQ(c.Records, 2);
  EXPECT_EQ(c.Errors, 2);  // the heading, and the third kept line
  ASSERT_EQ(report.seen.size(), 2u);
  EXPECT_EQ(report.seen[1], std::make_pair(3, std::string("Text \xC3\xBC"
                                                          "berschreitet Memo-Kapazit\xC3\xA4t")));
}

TEST_F(ConvertListTest, TellsAListenerOfEachFailureInUtf8) {
  input.SetPaneText(kMill + "\r\n\r\na,b,c,d,e,1,x");
  Collect report;
  ConvertCacheList(input, settings, output, &report);
  // ASSERT stops here if an entry is missing, before the indexing below reads past the vector's
  // end.
  ASSERT_EQ(report.seen.size(), 2u);
  EXPECT_EQ(report.seen[0], std::make_pair(1, std::string("Der Index der Liste \xC3\xBC"
                                                          "berschreitet das Maximum (5)")));
  EXPECT_EQ(report.seen[1], std::make_pair(2, std::string("'x' ist kein g\xC3\xBCltiger "
                                                          "Gleitkommawert")));
}

// A listener's message is built without raising anything; it must be the
// UTF-8 message of the exception that the legacy conversion raised for the
// same line, for every kind of failure.
TEST_F(ConvertListTest, ListenerMessagesAreTheExceptionMessagesInUtf8) {
  struct Case {
    std::string line;
    std::function<void(TFilterSettings&)> adjust;
  };
  const Case cases[] = {
      {"", nullptr},                      // missing field 5
      {"a,b,c,d,e,1,2,Trad,S", nullptr},  // missing field 9
      {"a,b,c,d,e,\xFC"
       "ber,2",
       nullptr},                                                    // not a number, high byte
      {"a,b,c,d,e,1E400,2", nullptr},                               // overflow
      {kMill, [](TFilterSettings& s) { s.LonMinText = "\xB0W"; }},  // a bound
      {kMill, [](TFilterSettings& s) { s.TextLengthText = "vierzig\xE4"; }},
  };
  for (const Case& c : cases) {
    TFilterSettings s;
    if (c.adjust) c.adjust(s);
    // The same line goes two ways: alone, where its failure is turned into the exception and its
    // message, and through a pane, where the listener gets the message.
    const testing_support::TLineResult one = testing_support::ConvertOneLine(c.line, s);
    ASSERT_EQ(one.outcome, TConversionRun::TOutcome::Failed) << c.line;
    const std::string raised = ExceptionMessageInUtf8(one.failure);
    TMemoryPane in, out;
    // The break makes the empty case a line at all; an empty pane has no lines and would give no
    // error.
    in.SetPaneText(c.line + "\r\n");
    Collect report;
    EXPECT_EQ(ConvertCacheList(in, s, out, &report).Errors, 1);
    ASSERT_EQ(report.seen.size(), 1u) << c.line;
    EXPECT_EQ(report.seen[0].second, raised) << c.line;
  }
}

}  // namespace
}  // namespace tarvik
