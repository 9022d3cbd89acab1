// The outcome of each line of a run, as the window marks them: gathered from
// a real run, then carried through edits of the input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "convert/ConvertCacheList.h"
#include "convert/LineOutcomes.h"
#include "panes/MemoryPane.h"
#include "platform/DecimalSeparator.h"

namespace tarvik {
namespace {

const std::string kNotAFloatX = "'x' ist kein g\xC3\xBCltiger Gleitkommawert";
const std::string kNoField5 = "Der Index der Liste \xC3\xBC" "berschreitet das Maximum (5)";
const std::string kBox(FilterRuleText(TFilterRule::OutsideBox));
const std::string kType(FilterRuleText(TFilterRule::TypeNotTicked));

struct TOutcomeCase {
  const char* name;
  std::string text;                            // the input pane
  std::function<void(TFilterSettings&)> adjust;  // the settings, from the initial ones
  std::vector<std::string> marks;              // each line's mark text, "" when kept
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
  TLineOutcomes outcomes;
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

INSTANTIATE_TEST_SUITE_P(
    Lists, LineOutcomesRunTest,
    ::testing::Values(
        TOutcomeCase{"KeptFailedAndBoth", kMill + "\r\n\r\na,b,c,d,e,1,x\r\n" + kMill, nullptr,
                     {"", kNoField5, kNotAFloatX, ""}, {O::Kept, O::Failed, O::Failed, O::Kept}},
        // A longitude on the bound is outside; a line of an unticked type
        // is left out before its missing fields 8 and 9 are read.
        TOutcomeCase{"BoxAndType", "a,b,c,d,e,1,180.0,Trad\r\na,b,c,d,e,1,2,Multi\r\na,b,c,d,e,1,2,Mult,S,W",
                     [](TFilterSettings& s) { s.IncludeMulti = false; },
                     {kBox, kType, kType}, {O::OutsideBox, O::TypeNotTicked, O::TypeNotTicked}},
        // Each latitude bound in its turn; an unknown prefix is a type rule.
        TOutcomeCase{"LatitudeBoundsAndUnknownPrefix",
                     "a,b,c,d,e,-50,2,Trad,S,W\r\na,b,c,d,e,50,2,Trad,S,W\r\na,b,c,d,e,1,2,trad,S,W",
                     [](TFilterSettings& s) { s.LatMinText = "-40"; s.LatMaxText = "40"; },
                     {kBox, kBox, kType}, {O::OutsideBox, O::OutsideBox, O::TypeNotTicked}},
        // A bound that is not a number fails the lines that reach it; the
        // others are left out by the box.
        TOutcomeCase{"BadUpperBound", "a,b,c,d,e,1,-10,Trad,S,W\r\na,b,c,d,e,1,10,Trad,S,W",
                     [](TFilterSettings& s) { s.LonMinText = "0"; s.LonMaxText = "x"; },
                     {kBox, kNotAFloatX}, {O::OutsideBox, O::Failed}},
        // A final empty line of the pane is read; the piece after the last
        // line break is not.
        TOutcomeCase{"TrailingEmptyLine", kMill + "\r\n\r\n", nullptr, {"", kNoField5}, {O::Kept, O::Failed}},
        TOutcomeCase{"EmptyPane", "", nullptr, {}, {}}),
    [](const ::testing::TestParamInfo<TOutcomeCase>& info) { return std::string(info.param.name); });

// Outcomes of lines 0..9: lines 2, 3 and 7 failed with messages A, A, B;
// line 5 filtered out.
TLineOutcomes TenLines() {
  TLineOutcomes o;
  o.Start(10);
  o.LineFailed(2, "A");
  o.LineFailed(3, "A");
  o.LineFiltered(5, TFilterRule::OutsideBox);
  o.LineFailed(7, "B");
  return o;
}

std::string Marks(const TLineOutcomes& o) {
  std::string s;
  for (int i = 0; i < o.LineCount(); ++i) {
    const std::string_view t = o.TextAt(i);
    s += t.empty() ? "." : t == kBox ? "x" : std::string(t);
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
      {"typing in a failed line", 3, 1, 1, "..A..x.B.."},
      {"a line break in line 1", 1, 1, 2, "...AA.x.B.."},
      {"pasting 3 lines into line 3", 3, 1, 4, "..A.....x.B.."},
      {"joining lines 2 and 3", 2, 2, 1, "....x.B.."},
      {"removing lines 1 to 6 but 1", 1, 6, 1, "..B.."},
      {"an edit past the run's lines", 10, 1, 3, "..AA.x.B.."},
      {"typing in the last line", 9, 1, 1, "..AA.x.B.."},
  };
  for (const Case& c : cases) {
    TLineOutcomes o = TenLines();
    o.LinesReplaced(c.first, c.removed, c.inserted);
    EXPECT_EQ(Marks(o), c.marks) << c.name;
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
  o.LineFailed(1, "C");
  EXPECT_EQ(Marks(o), ".C..");
  o.Clear();
  EXPECT_EQ(o.LineCount(), 0);
  EXPECT_EQ(o.TextAt(1), "");
}

}  // namespace
}  // namespace tarvik
