#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "panes/LineBreaks.h"
#include "panes/MemoryPane.h"
#include "platform/Exceptions.h"

namespace tarvik {
namespace {

std::vector<std::string> Lines(const TTextPane& pane) {
  std::vector<std::string> out;
  for (int i = 0; i < pane.LineCount(); ++i) out.push_back(pane.LineAt(i));
  return out;
}

struct PaneCase {
  const char* name;
  std::string text;  // handed to SetPaneText
  std::string paneText;
  std::vector<std::string> lines;
};

class SetPaneTextTable : public testing::TestWithParam<PaneCase> {};

TEST_P(SetPaneTextTable, NormalisesAndCountsLines) {
  TMemoryPane pane;
  pane.SetPaneText(GetParam().text);
  EXPECT_EQ(pane.PaneText(), GetParam().paneText);
  EXPECT_EQ(Lines(pane), GetParam().lines);
  const std::string normalised = NormaliseLineBreaks(GetParam().text);
  EXPECT_EQ(HasLoneLineBreak(GetParam().text), normalised != GetParam().text);
  const TNormalisedSize size = NormalisedSize(GetParam().text);  // measured before it is made
  EXPECT_EQ(size.Length, normalised.size());
  EXPECT_EQ(size.LongestPiece, LongestPieceLength(normalised));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SetPaneTextTable,
    testing::Values(PaneCase{"Empty", "", "", {}}, PaneCase{"NoBreak", "x", "x", {"x"}},
                    PaneCase{"FinalBreak", "x\r\n", "x\r\n", {"x"}},
                    PaneCase{"TwoFinalBreaks", "x\r\n\r\n", "x\r\n\r\n", {"x", ""}},
                    PaneCase{"BreakOnly", "\r\n", "\r\n", {""}},
                    PaneCase{"Mixed", "a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd", {"a", "b", "c", "d"}},
                    PaneCase{
                        "LongestAmongLoneBreaks", "ab\ncde\rf\r\ng", "ab\r\ncde\r\nf\r\ng", {"ab", "cde", "f", "g"}},
                    PaneCase{"LfCr", "\n\r", "\r\n\r\n", {"", ""}}, PaneCase{"CrCrLf", "\r\r\n", "\r\n\r\n", {"", ""}},
                    PaneCase{"CrAtEnd", "a\r", "a\r\n", {"a"}},
                    PaneCase{"Nul", std::string("ab\r\ncd\0ef\r\n", 11), "ab\r\ncd", {"ab", "cd"}},
                    PaneCase{"NulFirst", std::string("\0abc", 4), "", {}},
                    PaneCase{"NulAfterLoneLf", std::string("a\nb\0c\n", 6), "a\r\nb", {"a", "b"}},
                    PaneCase{"Utf16Bom",
                             std::string("\xFF\xFE"
                                         "A\0B\0",
                                         6),
                             "\xFF\xFE"
                             "A",
                             {"\xFF\xFE"
                              "A"}},
                    PaneCase{"HighBytes", "\x80\x81\xFF\r\n\xB0", "\x80\x81\xFF\r\n\xB0", {"\x80\x81\xFF", "\xB0"}}),
    [](const testing::TestParamInfo<PaneCase>& info) { return std::string(info.param.name); });

// Texts of CR LF breaks among other bytes, long enough for breaks to fall on
// every place of the scans' 16- and 64-byte blocks and across their edges,
// half of them with one lone CR or LF somewhere: the lone break test against
// normalising, and the pane's lines (a new pane's and one reused text after
// text) against the normalised text cut at each CR LF; and the normalised
// size, measured without normalising.
TEST(MemoryPane, FindsTheBreaksOfRandomTexts) {
  std::mt19937 rng(7);
  TMemoryPane reused;
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (std::size_t length = rng() % (n % 4 ? 70 : 200); text.size() < length;) text += rng() % 3 == 0 ? "\r\n" : "a";
    if (n % 2) text.insert(rng() % (text.size() + 1), 1, rng() % 2 ? '\r' : '\n');
    const std::string normalised = NormaliseLineBreaks(text);
    ASSERT_EQ(HasLoneLineBreak(text), normalised != text) << testing::PrintToString(text);
    const TNormalisedSize size = NormalisedSize(text);
    ASSERT_EQ(size.Length, normalised.size()) << testing::PrintToString(text);
    ASSERT_EQ(size.LongestPiece, LongestPieceLength(normalised)) << testing::PrintToString(text);
    std::vector<std::string> lines;
    for (std::size_t begin = 0, end; begin < normalised.size(); begin = end + 2) {
      end = normalised.find("\r\n", begin);
      if (end == std::string::npos) end = normalised.size();
      lines.push_back(normalised.substr(begin, end - begin));
    }
    TMemoryPane pane;
    pane.TakePaneText(std::string(text));
    ASSERT_EQ(Lines(pane), lines) << testing::PrintToString(text);
    reused.TakePaneText(std::string(text));
    ASSERT_EQ(Lines(reused), lines) << testing::PrintToString(text);
    ASSERT_EQ(reused.PaneText(), normalised) << testing::PrintToString(text);
  }
}

// Long runs of breaks, where the 16-byte counters of the measuring scan
// would wrap if they were not summed in time.
TEST(NormalisedSize, OfLongRunsOfBreaks) {
  for (const std::string& unit :
       {std::string("\n"), std::string("\r"), std::string("\r\n"), std::string("\r\r\n"), std::string("a\n\r")}) {
    std::string text;
    while (text.size() < 20000) text += unit;
    const std::string normalised = NormaliseLineBreaks(text);
    EXPECT_EQ(NormalisedSize(text).Length, normalised.size()) << testing::PrintToString(unit);
  }
}

TEST(MemoryPane, AppendLineFollowsTheLastBreak) {
  TMemoryPane pane;
  pane.AppendLine("a");
  pane.AppendLine("b");
  EXPECT_EQ(pane.PaneText(), "a\r\nb\r\n");
  EXPECT_EQ(pane.LineCount(), 2);

  TMemoryPane typed;
  typed.SetPaneText("x");
  typed.AppendLine("a");
  EXPECT_EQ(typed.PaneText(), "x\r\na");
  typed.AppendLine("b");
  EXPECT_EQ(typed.PaneText(), "x\r\na\r\nb");
  EXPECT_EQ(Lines(typed), (std::vector<std::string>{"x", "a", "b"}));
}

// A line without NUL, CR or LF, which is appended as it is, appends what the
// same line does with a NUL and more after it (cut there, and looked
// through), also after a text without a final break, in an update and at
// the capacity.
TEST(MemoryPane, PlainLinesAppendAsCutOnesDo) {
  const TPaneCapacity capacity{16, 4};
  for (const char* start : {"", "x", "x\r\n"}) {
    TMemoryPane plain(capacity), cut(capacity);
    plain.SetPaneText(start);
    cut.SetPaneText(start);
    for (std::string_view line : {"ab", "", "abcde", "abcd", "c", "d"}) {
      EXPECT_EQ(plain.AppendLine(line), cut.AppendLine(std::string(line) + std::string(1, '\0') + "\nz"));
      ASSERT_EQ(plain.PaneText(), cut.PaneText()) << start << "|" << line;
      ASSERT_EQ(plain.LineCount(), cut.LineCount()) << start << "|" << line;
    }
  }
}

TEST(MemoryPane, AppendingAnEmptyLine) {
  TMemoryPane pane;
  pane.SetPaneText("x");
  pane.AppendLine("");  // only a CR LF, which the count does not see
  EXPECT_EQ(pane.PaneText(), "x\r\n");
  EXPECT_EQ(pane.LineCount(), 1);
  pane.AppendLine("");
  EXPECT_EQ(pane.PaneText(), "x\r\n\r\n");
  EXPECT_EQ(pane.LineCount(), 2);
  pane.AppendLine(std::string("y\0z", 3));
  EXPECT_EQ(pane.PaneText(), "x\r\n\r\ny\r\n");
}

TEST(MemoryPane, LineAtReadsTheFirst4096Characters) {
  TMemoryPane pane;
  const std::string line = std::string(4096, 'a') + std::string(904, 'b');
  pane.SetPaneText(line + "\r\nshort");
  EXPECT_EQ(pane.LineAt(0), std::string(4096, 'a'));
  EXPECT_EQ(pane.LineAt(1), "short");
  EXPECT_EQ(pane.PaneText().size(), 5000u + 7);
}

TEST(MemoryPane, EqualTextLeavesThePaneUntouched) {
  TMemoryPane pane;
  pane.SetPaneText("a\r\nb");
  const char* before = pane.Text().data();
  pane.SetPaneText("a\nb");  // equal once normalised
  EXPECT_EQ(pane.Text().data(), before);
  std::string moved = "a\rb";
  pane.TakePaneText(std::move(moved));
  EXPECT_EQ(pane.Text().data(), before);
}

TEST(MemoryPane, RefusesATextBeyondItsCapacity) {
  TMemoryPane pane(8);
  pane.SetPaneText("12345678");
  try {
    pane.SetPaneText("1234\n5678");  // ten characters once normalised
    FAIL() << "accepted";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(),
              "Text \xFC"
              "berschreitet Memo-Kapazit\xE4t");
  }
  EXPECT_EQ(pane.PaneText(), "12345678");
  pane.SetPaneText(std::string("12345678\0tail", 13));  // fits once cut at the NUL
  EXPECT_EQ(pane.PaneText(), "12345678");
}

}  // namespace
}  // namespace tarvik
