// The outcome of each line of a run, as the window marks them: gathered from
// a real run, then carried through edits of the input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "convert/ConvertCacheList.h"
#include "panes/MemoryPane.h"
#include "platform/DecimalSeparator.h"
#include "tests/support/ChoiceNames.h"
#include "tests/support/SampleLines.h"
#include "window/LineOutcomes.h"

namespace tarvik {
namespace {

using testing_support::GpxCache;
using testing_support::GpxWaypoint;
using testing_support::WindowChoiceNames;

const std::string kNotAFloatX = "'x' ist kein g\xC3\xBCltiger Gleitkommawert";
const std::string kNoField5 =
    "Der Index der Liste \xC3\xBC"
    "berschreitet das Maximum (5)";
const std::string kBox = "Filtered out: outside the Location box";

std::string TypeMark(const std::string& type, const std::string& keeper) {
  return "Filtered out: cache type '" + type + "' not ticked (" + keeper + " keeps it)";
}

const std::string kFoundMark = "Filtered out: a cache you found (Leave out found is ticked)";
const std::string kDisabledMark = "Filtered out: a disabled cache (Leave out disabled is ticked)";
const std::string kArchivedMark = "Filtered out: an archived cache (Leave out archived is ticked)";
const std::string kWaypointMark = "Filtered out: a waypoint, not a cache (Keep waypoints keeps it)";
const std::string kOfLeftOutMark = "Filtered out: a waypoint of a cache that is left out";

struct TOutcomeCase {
  const char* name;
  std::string text;                              // the input pane
  std::function<void(TFilterSettings&)> adjust;  // the settings, from the initial ones
  std::vector<std::string> marks;                // each line's mark text, "" when kept
  std::vector<TLineOutcome> outcomes;
};

class LineOutcomesRunTest : public ::testing::TestWithParam<TOutcomeCase> {};

TEST_P(LineOutcomesRunTest, MarksEachLineOfTheRun) {
  SetDecimalSeparator('.');
  const TOutcomeCase& c = GetParam();
  TMemoryPane input, output;
  input.SetPaneText(c.text);
  TFilterSettings settings;
  if (c.adjust) c.adjust(settings);
  TLineOutcomes outcomes(WindowChoiceNames());
  outcomes.Start(input.LineCount());
  const TConvertCounters counters = ConvertCacheList(input, settings, output, &outcomes);

  ASSERT_EQ(outcomes.LineCount(), static_cast<int>(c.marks.size()));
  int failed = 0, kept = 0;
  for (int i = 0; i < outcomes.LineCount(); ++i) {
    EXPECT_EQ(outcomes.TextAt(i), c.marks[i]) << "line " << i;
    EXPECT_EQ(outcomes.OutcomeAt(i), c.outcomes[i]) << "line " << i;
    failed += outcomes.OutcomeAt(i) == TLineOutcome::Failed;
    kept += outcomes.OutcomeAt(i) == TLineOutcome::Kept;
  }
  EXPECT_EQ(counters.Errors, failed);
  EXPECT_EQ(counters.Records, kept);
}

using O = TLineOutcome;
const std::string kMill = "x,\"Mill, old\",x,x,x,47.5,8.25,Traditional,Small,W1";
const std::string kLongType = "Gro\xDF" + std::string(45, 'e');  // 49 characters, one past ASCII

INSTANTIATE_TEST_SUITE_P(
    Lists, LineOutcomesRunTest,
    ::testing::Values(
        TOutcomeCase{"KeptFailedAndBoth",
                     kMill + "\r\n\r\na,b,c,d,e,1,x\r\n" + kMill,
                     nullptr,
                     {"", kNoField5, kNotAFloatX, ""},
                     {O::Kept, O::Failed, O::Failed, O::Kept}},
        // A longitude on the bound is outside; a line of an unticked type
        // is left out before its missing fields 8 and 9 are read. The mark
        // names the line's own type and the box that keeps it.
        TOutcomeCase{"BoxAndType",
                     "a,b,c,d,e,1,180.0,Trad\r\na,b,c,d,e,1,2,Multi\r\na,b,c,d,e,1,2,Mult,S,W",
                     [](TFilterSettings& s) { s.IncludeMulti = false; },
                     {kBox, TypeMark("Multi", "Multi"), TypeMark("Mult", "Multi")},
                     {O::OutsideBox, O::TypeNotTicked, O::TypeNotTicked}},
        // Each latitude bound in its turn; a prefix none of the six matches
        // (they are case-sensitive, and a short type has no prefix of four)
        // is kept by Other types only.
        TOutcomeCase{
            "LatitudeBoundsAndOtherTypes",
            "a,b,c,d,e,-50,2,Trad,S,W\r\na,b,c,d,e,50,2,Trad,S,W\r\na,b,c,d,e,1,2,trad,S,W\r\n"
            "a,b,c,d,e,1,2,Tra,S,W\r\na,b,c,d,e,1,2,,S,W",
            [](TFilterSettings& s) {
              s.LatMinText = "-40";
              s.LatMaxText = "40";
            },
            {kBox, kBox, TypeMark("trad", "Other types"), TypeMark("Tra", "Other types"), TypeMark("", "Other types")},
            {O::OutsideBox, O::OutsideBox, O::TypeNotTicked, O::TypeNotTicked, O::TypeNotTicked}},
        // The type as UTF-8, cut after 40 characters.
        TOutcomeCase{"ALongTypeIsCut",
                     "a,b,c,d,e,1,2," + kLongType + ",S,W",
                     nullptr,
                     {TypeMark("Gro\xC3\x9F" + std::string(36, 'e') + "\xE2\x80\xA6", "Other types")},
                     {O::TypeNotTicked}},
        // A bound that is not a number fails the lines that reach it; the
        // others are left out by the box.
        TOutcomeCase{"BadUpperBound",
                     "a,b,c,d,e,1,-10,Trad,S,W\r\na,b,c,d,e,1,10,Trad,S,W",
                     [](TFilterSettings& s) {
                       s.LonMinText = "0";
                       s.LonMaxText = "x";
                     },
                     {kBox, kNotAFloatX},
                     {O::OutsideBox, O::Failed}},
        // A final empty line of the pane is read; the piece after the last
        // line break is not.
        TOutcomeCase{"TrailingEmptyLine", kMill + "\r\n\r\n", nullptr, {"", kNoField5}, {O::Kept, O::Failed}},
        TOutcomeCase{"EmptyPane", "", nullptr, {}, {}},
        // The choices for a pocket query's lines, each with its own mark; a
        // type test comes before the find and status tests.
        TOutcomeCase{
            "PocketQueryChoices",
            GpxCache("GC1", "Earthcache", "Archived", "Found") + "\r\n" +
                GpxCache("GC2", "Multi-cache", "Available", "Found") + "\r\n" +
                GpxCache("GC3", "Multi-cache", "Disabled") + "\r\n" + GpxCache("GC4", "Multi-cache", "Archived") +
                "\r\n" + GpxWaypoint("PK1", "GC9") + "\r\n" + GpxCache("GC5", "Traditional Cache") + "\r\n" +
                GpxCache("GC6", "Multi-cache"),
            [](TFilterSettings& s) {
              s.LeaveOutFound = s.LeaveOutDisabled = s.LeaveOutArchived = true;
              s.IncludeTraditional = false;
            },
            {TypeMark("Earthcache", "Other types"), kFoundMark, kDisabledMark, kArchivedMark, kWaypointMark,
             TypeMark("Traditional Cache", "Traditional"), ""},
            {O::TypeNotTicked, O::Found, O::Disabled, O::Archived, O::WaypointNotKept, O::TypeNotTicked, O::Kept}},
        // Kept waypoints go with their cache when it is left out, before or
        // after it; a waypoint of a kept cache, or of none, stays.
        TOutcomeCase{"WaypointsOfALeftOutCache",
                     GpxWaypoint("PK1", "GC1") + "\r\n" + GpxCache("GC1", "Earthcache") + "\r\n" +
                         GpxWaypoint("PK2", "GC1") + "\r\n" + GpxWaypoint("PK3", "GC2") + "\r\n" +
                         GpxCache("GC2", "Multi-cache") + "\r\n" + GpxWaypoint("PK4", ""),
                     [](TFilterSettings& s) { s.KeepWaypoints = true; },
                     {kOfLeftOutMark, TypeMark("Earthcache", "Other types"), kOfLeftOutMark, "", "", ""},
                     {O::CacheLeftOut, O::TypeNotTicked, O::CacheLeftOut, O::Kept, O::Kept, O::Kept}}),
    [](const ::testing::TestParamInfo<TOutcomeCase>& info) { return std::string(info.param.name); });

// A type's text is kept once for the lines of that type that follow one
// another among the lines left out for their type, kept lines between them
// or not; another type, or the same after another, is a text of its own.
TEST(LineOutcomesTypeTest, ATypeTextIsKeptOnceForASeriesOfThatType) {
  TLineOutcomes o(WindowChoiceNames());
  o.Start(6);
  o.LinesFiltered(0, 1, TFilterRule::TypeNotTicked, "Earthcache");
  o.LinesFiltered(2, 1, TFilterRule::TypeNotTicked, "Earthcache");
  o.LinesFiltered(3, 1, TFilterRule::TypeNotTicked, "Wherigo Cache");
  o.LinesFiltered(5, 1, TFilterRule::TypeNotTicked, "Earthcache");
  EXPECT_EQ(o.TextAt(0), TypeMark("Earthcache", "Other types"));
  EXPECT_EQ(o.TextAt(0).data(), o.TextAt(2).data());
  EXPECT_EQ(o.TextAt(3), TypeMark("Wherigo Cache", "Other types"));
  EXPECT_EQ(o.TextAt(5), o.TextAt(0));
  EXPECT_NE(o.TextAt(5).data(), o.TextAt(0).data());
  // A new run starts its texts afresh.
  o.Start(2);
  o.LinesFiltered(1, 1, TFilterRule::TypeNotTicked, "Earthcache");
  EXPECT_EQ(o.TextAt(0), "");
  EXPECT_EQ(o.TextAt(1), TypeMark("Earthcache", "Other types"));
}

// What the line after Convert says, for what the choices left out.
TEST(LeftOutTextTest, TellsWhatWasLeftOutAndWhatKeepsIt) {
  struct Case {
    TLeftOutCounts counts;
    std::string text;
  };
  const auto counts = [](auto set) {
    TLeftOutCounts c;
    set(c);
    return c;
  };
  const Case cases[] = {
      {{}, ""},
      {counts([](auto& c) { c.OtherTypes = 48, c.Waypoints = 9; }),
       "Left out: 48 caches of other types (Other types keeps them) and 9 waypoints (Keep waypoints keeps them)"},
      {counts([](auto& c) { c.OtherTypes = 1; }), "Left out: 1 cache of another type (Other types keeps it)"},
      {counts([](auto& c) { c.Waypoints = 1; }), "Left out: 1 waypoint (Keep waypoints keeps it)"},
      {counts([](auto& c) { c.Found = 3, c.Disabled = 1, c.Archived = 2; }),
       "Left out: 3 found caches, 1 disabled cache and 2 archived caches"},
      {counts([](auto& c) { c.Found = 1, c.Archived = 1, c.OfLeftOutCaches = 1; }),
       "Left out: 1 found cache, 1 archived cache and 1 waypoint of a cache left out"},
      {counts([](auto& c) { c.Disabled = 2, c.OfLeftOutCaches = 4; }),
       "Left out: 2 disabled caches and 4 waypoints of the caches left out"},
      // Figures past 32 bits, digit for digit.
      {counts([](auto& c) { c.OtherTypes = 4294967297; }),
       "Left out: 4294967297 caches of other types (Other types keeps them)"},
  };
  for (const Case& c : cases) EXPECT_EQ(LeftOutText(c.counts, WindowChoiceNames()), c.text);
}

// Outcomes of lines 0..9: lines 2, 3 and 7 failed with messages A, A, B (2
// and 3 told as one run); line 5 filtered out by the box, line 8 for its type.
TLineOutcomes TenLines() {
  TLineOutcomes o;
  o.Start(10);
  o.LinesFailed(2, 2, "A");
  o.LinesFiltered(5, 1, TFilterRule::OutsideBox, {});
  o.LinesFailed(7, 1, "B");
  o.LinesFiltered(8, 1, TFilterRule::TypeNotTicked, "Earthcache");
  return o;
}

std::string Marks(const TLineOutcomes& o) {
  std::string s;
  for (int i = 0; i < o.LineCount(); ++i) {
    const std::string_view t = o.TextAt(i);
    s += t.empty() ? "." : t == kBox ? "x" : t == TypeMark("Earthcache", "Other") ? "t" : std::string(t);
  }
  return s;
}

TEST(LineOutcomesEditTest, AnEditUnmarksTheLinesItTouchesAndMovesTheOthers) {
  struct Case {
    const char* name;
    int first, removed, inserted;
    std::string marks;
  };
  const Case cases[] = {
      {"typing in a failed line", 3, 1, 1, "..A..x.Bt."},
      {"typing in the line left out for its type", 8, 1, 1, "..AA.x.B.."},
      {"a line break in line 1", 1, 1, 2, "...AA.x.Bt."},
      {"pasting 3 lines into line 3", 3, 1, 4, "..A.....x.Bt."},
      {"joining lines 2 and 3", 2, 2, 1, "....x.Bt."},
      {"removing lines 1 to 6 but 1", 1, 6, 1, "..Bt."},
      {"removing lines 7 and 8", 7, 2, 1, "..AA.x..."},
      {"an edit past the run's lines", 10, 1, 3, "..AA.x.Bt."},
      {"typing in the last line", 9, 1, 1, "..AA.x.Bt."},
  };
  for (const Case& c : cases) {
    TLineOutcomes o = TenLines();
    o.LinesReplaced(c.first, c.removed, c.inserted);
    EXPECT_EQ(Marks(o), c.marks) << c.name;
  }
}

// Lines told as one run (a flood of one failure): an edit inside the run
// unmarks what it touches, and the lines on either side keep their marks,
// those after it moving with it.
TEST(LineOutcomesEditTest, AnEditInsideARunKeepsTheLinesOnEitherSide) {
  struct Case {
    const char* name;
    int first, removed, inserted;
    std::string marks;
    int nextAfterLine2;
  };
  const Case cases[] = {
      {"typing in its middle", 3, 1, 1, ".AA.AA.", 4},
      {"a line break in its middle", 3, 1, 2, ".AA..AA.", 5},
      {"joining two of its lines", 2, 2, 1, ".A.AA.", 3},
  };
  for (const Case& c : cases) {
    TLineOutcomes o;
    o.Start(7);
    o.LinesFailed(1, 5, "A");
    o.LinesReplaced(c.first, c.removed, c.inserted);
    EXPECT_EQ(Marks(o), c.marks) << c.name;
    EXPECT_EQ(o.NextFailed(2), c.nextAfterLine2) << c.name;
    EXPECT_EQ(o.PreviousFailed(c.nextAfterLine2), c.nextAfterLine2 == 3 ? 1 : 2) << c.name;
  }
}

TEST(LineOutcomesEditTest, TheNextAndPreviousFailedLineGoRound) {
  TLineOutcomes o = TenLines();
  EXPECT_EQ(o.NextFailed(0), 2);
  EXPECT_EQ(o.NextFailed(2), 3);
  EXPECT_EQ(o.NextFailed(3), 7);
  EXPECT_EQ(o.NextFailed(7), 2);
  EXPECT_EQ(o.NextFailed(9), 2);
  EXPECT_EQ(o.PreviousFailed(9), 7);
  EXPECT_EQ(o.PreviousFailed(7), 3);
  EXPECT_EQ(o.PreviousFailed(2), 7);
  EXPECT_EQ(o.PreviousFailed(0), 7);
  o.LinesReplaced(1, 1, 3);  // lines 2, 3 and 7 move to 4, 5 and 9
  EXPECT_EQ(o.NextFailed(4), 5);
  EXPECT_EQ(o.PreviousFailed(4), 9);
  o.Start(10);
  EXPECT_EQ(o.NextFailed(0), -1);
  EXPECT_EQ(o.PreviousFailed(0), -1);
}

// A new run forgets every mark of the last, messages included.
TEST(LineOutcomesEditTest, StartForgetsTheLastRun) {
  TLineOutcomes o = TenLines();
  o.Start(4);
  o.LinesFailed(1, 1, "C");
  EXPECT_EQ(Marks(o), ".C..");
  EXPECT_EQ(o.NextFailed(1), 1);
  o.Clear();
  EXPECT_EQ(o.LineCount(), 0);
  EXPECT_EQ(o.TextAt(1), "");
}

}  // namespace
}  // namespace tarvik
