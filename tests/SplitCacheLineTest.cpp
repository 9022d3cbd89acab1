/*
 * Checks the field splitting behind the cache list conversion. Split runs SplitCacheLine and
 * copies the fields into strings; a table of hand-written lines pins each result, and a random
 * test compares the same function with SplitByteByByte, a plain reference written here. That
 * random test also splits up to a field limit and expects a prefix of the full result, with the
 * line-break note judged by LineBreakInQuotes. The last tests cover the error for a missing field
 * index and the cutting done by LeadingText.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "convert/SplitCacheLine.h"
#include "convert/TextOps.h"

namespace tarvik {
namespace {

std::vector<std::string> Split(std::string_view line) {
  TFieldList fields;
  fields.Add("left over");  // a previous line's fields must not survive
  SplitCacheLine(line, fields);
  std::vector<std::string> out;
  for (int i = 0; i < fields.Count(); ++i) out.emplace_back(fields[i]);
  return out;
}

struct SplitCase {
  const char* name;
  // A std::string rather than a char pointer, so that a case can hold a NUL when built with an
  // explicit length, as NulEndsLine does with its 6 bytes.
  std::string line;
  std::vector<std::string> fields;
};

class SplitTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitTable, GivesTheFields) { EXPECT_EQ(Split(GetParam().line), GetParam().fields); }

// A comma ends the field before it, and a further field starts only if something follows: "a,"
// gives one field, "a,," gives "a" and an empty one. The names become parts of the test names, so
// they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitTable,
    testing::Values(
        SplitCase{"Plain", "a,b,c", {"a", "b", "c"}}, SplitCase{"EmptyMiddle", "a,,b", {"a", "", "b"}},
        SplitCase{"LeadingComma", ",a", {"", "a"}}, SplitCase{"TrailingComma", "a,", {"a"}},
        SplitCase{"TwoTrailingCommas", "a,,", {"a", ""}}, SplitCase{"TrailingCommas", "a,b,,", {"a", "b", ""}},
        SplitCase{"CommaOnly", ",", {""}}, SplitCase{"Empty", "", {}}, SplitCase{"Blanks", "   ", {}},
        SplitCase{"ControlBlanks", std::string("\x01\x1f \t", 4), {}},
        SplitCase{"BlanksAroundComma", " a , b ", {"a", "b"}}, SplitCase{"BlankSeparates", "a b", {"a", "b"}},
        SplitCase{"BlanksBetweenCommas", "a ,, b", {"a", "", "b"}}, SplitCase{"Tab", "a\tb", {"a", "b"}},
        SplitCase{"QuotedComma", "\"a,b\",c", {"a,b", "c"}}, SplitCase{"DoubledQuote", "\"a\"\"b\"", {"a\"b"}},
        SplitCase{"EmptyQuoted", "a,\"\",b", {"a", "", "b"}},
        SplitCase{"QuotedWithBlanks", "a,  \"b c\"  ,d", {"a", "b c", "d"}},
        SplitCase{"TextAfterQuote", "\"ab\"cd,e", {"ab", "cd", "e"}},
        SplitCase{"BlankAfterQuote", "\"a\" b", {"a", "b"}}, SplitCase{"InnerQuoteOrdinary", "ab\"cd", {"ab\"cd"}},
        SplitCase{"QuotedKeepsBlanks", "\" 47.5 \"", {" 47.5 "}},
        SplitCase{"QuotedKeepsTab", "\"\t47.5\t\"", {"\t47.5\t"}},
        SplitCase{"UnclosedKeepsLastCharacter", "x,\"abc,def", {"x", "abc,def"}},
        SplitCase{"UnclosedWithDoubledQuote", "\"a\"\"b", {"a\"b"}},
        SplitCase{"DoubledQuotesThenMoreFields",
                  "\"x\"\"y\"\"z\",w,\"\"\"\",\"a\"\"\",v",
                  {"x\"y\"z", "w", "\"", "a\"", "v"}},
        SplitCase{"LoneQuote", "\"", {""}}, SplitCase{"HighBytes", "\xE4\xFC,\x80\xFF", {"\xE4\xFC", "\x80\xFF"}},
        SplitCase{"NulEndsLine", std::string("a,b\0,c", 6), {"a", "b"}},
        SplitCase{"Cache",
                  "x,\"Mill, old\",x,x,x,47.5,8.25,Traditional,Small,W1",
                  {"x", "Mill, old", "x", "x", "x", "47.5", "8.25", "Traditional", "Small", "W1"}},
        SplitCase{"CacheWithBlankInName",
                  "x,Mill old,x,x,x,47.5,8.25,Traditional,Small,W1",
                  {"x", "Mill", "old", "x", "x", "x", "47.5", "8.25", "Traditional", "Small", "W1"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

// The splitting steps one byte at a time, as plainly as they read, against
// the splitter's word-at-a-time scan and in-place quote folding. The bytes
// are chosen around the edges that scan must get right: 32 and 33 (blank or
// not), 43 to 45 (around the comma), 0x80 and 0xFF (high bytes), quotes.
std::vector<std::string> SplitByteByByte(const std::string& line) {
  // NUL is not a blank here, and nothing below stops at one, so callers pass a line already cut at
  // its first NUL.
  auto blank = [](unsigned char c) { return c >= 1 && c <= 32; };
  std::vector<std::string> fields;
  std::size_t i = 0;
  auto skip = [&] {
    while (i < line.size() && blank(static_cast<unsigned char>(line[i]))) ++i;
  };
  skip();
  // Each pass adds one field and moves on, even for an empty one: after skip() an empty unquoted
  // field can only stand at a comma, which is consumed below. For "a,," the passes start at 0 and
  // 2, and the second comma leaves i at 3, the end, so no third field appears.
  while (i < line.size()) {
    std::string field;
    if (line[i] == '"') {
      // Starts behind the opening quote. Without a closing quote the loop runs to the end of the
      // line and the field keeps all it has read.
      for (++i; i < line.size(); ++i) {
        if (line[i] != '"') {
          field += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          // Steps over the closing quote. Text directly behind it starts a new field, so "ab"cd
          // gives ab and cd.
          ++i;
          break;
        }
      }
    } else {
      // Only the first character can open a quoted field; a quote further in is ordinary text, as
      // in ab"cd.
      for (; i < line.size() && line[i] != ',' && !blank(static_cast<unsigned char>(line[i])); ++i) field += line[i];
    }
    fields.push_back(field);
    skip();
    // Takes at most one comma, so a second one yields an empty field. With no comma the blanks
    // alone have separated the fields.
    if (i < line.size() && line[i] == ',') {
      ++i;
      skip();
    }
  }
  return fields;
}

// Whether a quoted field among the first limit fields of line (as the
// byte-by-byte split reads it) holds a CR or LF.
bool LineBreakInQuotes(const std::string& line, int limit) {
  const std::vector<std::string> fields = SplitByteByByte(line);
  const std::size_t n = std::min<std::size_t>(fields.size(), static_cast<std::size_t>(limit));
  // CR (13) and LF (10) count as blanks, so they end an unquoted field and never get into one.
  for (std::size_t i = 0; i < n; ++i)
    if (fields[i].find_first_of("\r\n") != std::string::npos) return true;  // only quoted fields can
  return false;
}

// Random lines long enough to cross the splitter's 16-byte blocks many times, with NULs
// (which end the line), CR and LF (which only a quoted field keeps), split
// whole and up to a random number of fields.
TEST(SplitCacheLine, MatchesAByteByByteSplitOnRandomLines) {
  // The NUL must stay last: for odd n the draw uses one entry fewer, 21 instead of 22, which
  // leaves out just that one. Commas, quotes and spaces appear twice to come up more often.
  const char alphabet[] = {'a', 'b', ',',    ',',    ' ',    '\t', '\x01', '\x20', '\x21', '+',    '-',
                           '"', '"', '\x80', '\xFF', '\xA0', '0',  '.',    '\r',   '\n',   '\x1F', '\0'};
  // A fixed seed gives the same lines on each run, so a failure can be repeated.
  std::mt19937 rng(5);
  for (int n = 0; n < 20000; ++n) {
    std::string line(rng() % 200, ' ');
    for (char& c : line) c = alphabet[rng() % (sizeof alphabet - (n % 2))];  // half without NUL
    // Without a NUL, find gives npos and substr keeps the whole line.
    const std::string upToNul = line.substr(0, line.find('\0'));
    const std::vector<std::string> all = SplitByteByByte(upToNul);
    ASSERT_EQ(Split(line), all) << testing::PrintToString(line);

    // From 0 to 11, so a limit of no fields at all is tried too.
    const int limit = static_cast<int>(rng() % 12);
    TFieldList fields;
    TSplitNotes notes;
    SplitCacheLine(line, fields, limit, notes);
    std::vector<std::string> got;
    for (int i = 0; i < fields.Count(); ++i) got.emplace_back(fields[i]);
    const std::vector<std::string> prefix(all.begin(), all.begin() + std::min<std::size_t>(all.size(), limit));
    ASSERT_EQ(got, prefix) << testing::PrintToString(line) << " limit " << limit;
    ASSERT_EQ(notes.lineBreakInQuotes, LineBreakInQuotes(upToNul, limit))
        << testing::PrintToString(line) << " limit " << limit;
  }
}

TEST(FieldList, MissingIndexRaisesWithTheIndexAsked) {
  TFieldList fields;
  SplitCacheLine("   ", fields);
  try {
    (void)fields[5];
    // Without this, a lookup that raises nothing would let the test pass.
    FAIL() << "no exception";
  } catch (const EStringListError& e) {
    // The literal is split after \xFC because the b and e that follow are hex digits and would be
    // read as part of the escape.
    EXPECT_EQ(e.Message(),
              "Der Index der Liste \xFC"
              "berschreitet das Maximum (5)");
  }
  EXPECT_THROW((void)fields[-1], EStringListError);
}

struct LeadingCase {
  const char* text;
  int count;
  const char* expected;
};

// A count of zero or less gives an empty text, and one beyond the end gives the whole text.
TEST(LeadingText, TakesAtMostCountCharacters) {
  const LeadingCase cases[] = {
      {"Traditional", 4, "Trad"},
      {"Tra", 4, "Tra"},
      {"traditional", 4, "trad"},
      {"Traditional", 0, ""},
      {"Traditional", -3, ""},
      {"Mill, old", 400, "Mill, old"},
      {"", 4, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingText(c.text, c.count), c.expected) << c.text << " " << c.count;
}

}  // namespace
}  // namespace tarvik
