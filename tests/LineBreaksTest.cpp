// A text as a pane takes it, made part by part (TTextNormaliser), against a
// plain model of the rules: cut at the first NUL, breaks normalised, and with
// LinesAsRead each line cut to what reading it back gives; wherever the parts
// end, appended or in place.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "panes/LineBreaks.h"
#include "tests/support/Models.h"

namespace tarvik {
namespace {

using testing_support::ModelCutAtNul;
using testing_support::ModelNormalise;

std::string Model(std::string_view text, TTextNormaliser::TLines lines) {
  const std::string normalised = ModelNormalise(ModelCutAtNul(text));
  if (lines == TTextNormaliser::WholeLines) return normalised;
  std::string out;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = normalised.find("\r\n", begin);
    const std::string piece = normalised.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    out += piece.substr(0, LineReadLimit);
    if (end == std::string::npos) return out;
    out += "\r\n";
    begin = end + 2;
  }
}

// The text in parts that end at the given offsets, added one after another.
std::string Added(std::string_view text, const std::vector<std::size_t>& ends, TTextNormaliser::TLines lines,
                  bool inPlace) {
  TTextNormaliser normaliser(lines);
  std::string out = "head";  // what came before: never touched
  std::size_t begin = 0;
  for (std::size_t end : ends) {
    const std::string_view part = text.substr(begin, end - begin);
    if (inPlace) {
      const std::size_t from = out.size();
      out.append(part);
      normaliser.AddInPlace(out, from);
    } else {
      normaliser.Add(part, out);
    }
    begin = end;
  }
  EXPECT_EQ(out.substr(0, 4), "head");
  return out.substr(4);
}

struct TTextCase {
  const char* name;
  std::string text;
};
void PrintTo(const TTextCase& c, std::ostream* os) { *os << c.name; }

class NormaliserEdges : public testing::TestWithParam<TTextCase> {};

// Cut in two at every offset, and into parts of one byte.
TEST_P(NormaliserEdges, GivesTheWholeTextsResultWhereverThePartsEnd) {
  const std::string& text = GetParam().text;
  for (const auto lines : {TTextNormaliser::WholeLines, TTextNormaliser::LinesAsRead}) {
    const std::string want = Model(text, lines);
    for (const bool inPlace : {false, true}) {
      for (std::size_t split = 0; split <= text.size(); ++split) {
        // Of a long text, every offset near a break, a NUL or the read limit.
        const auto near = [&](std::size_t at) {
          return at < text.size() && (text[at] == '\r' || text[at] == '\n' || text[at] == '\0');
        };
        if (text.size() > 1000 && split % 61 != 0 && split % 4096 > 3 && !near(split) && !near(split - 1) &&
            !near(split + 1))
          continue;
        ASSERT_EQ(Added(text, {split, text.size()}, lines, inPlace), want)
            << "split " << split << (inPlace ? " in place" : "") << ", lines as read " << lines;
      }
      std::vector<std::size_t> bytes;
      for (std::size_t end = 1; end <= text.size(); ++end) bytes.push_back(end);
      ASSERT_EQ(Added(text, bytes, lines, inPlace), want) << "bytes" << (inPlace ? " in place" : "");
    }
  }
}

const std::string kBlock(100, 'a');  // longer than a 64-byte block

INSTANTIATE_TEST_SUITE_P(
    Texts, NormaliserEdges,
    testing::Values(TTextCase{"Empty", ""}, TTextCase{"CrLfOnly", kBlock + "\r\n" + kBlock + "\r\n"},
                    TTextCase{"EveryBreak", "a\nb\rc\r\nd\n\r\r\r\n" + kBlock + "\n" + kBlock + "\r"},
                    TTextCase{"LoneBreakAfterBlocks", kBlock + "\r\n" + kBlock + kBlock + "\n" + kBlock},
                    TTextCase{"CrLfAcrossABlockEnd", std::string(63, 'a') + "\r\n" + kBlock + "\r" + kBlock},
                    TTextCase{"NulEnds", "a\r" + std::string(1, '\0') + "\nb\r\n"},
                    TTextCase{"NulAfterBlocks", kBlock + "\r\n" + kBlock + std::string(1, '\0') + "\r\n"},
                    TTextCase{"LineAtTheLimit", std::string(4096, 'x') + "\r\n" + std::string(4096, 'y')},
                    TTextCase{"LinesPastTheLimit", std::string(4097, 'x') + "\n" + std::string(5000, 'y') + "\r" +
                                                       std::string(4200, 'z') + "\r\nshort\r\n" +
                                                       std::string(9000, 'w')}),
    [](const testing::TestParamInfo<TTextCase>& info) { return std::string(info.param.name); });

// Texts of breaks of every kind among runs of characters, a few lines near
// or past the read limit and now and then a NUL, cut into parts at random:
// every kind of break, line end and NUL falls on every place of the 64-byte
// blocks and of the parts.
TEST(Normaliser, GivesTheModelsTextForRandomTextsInRandomParts) {
  std::mt19937 rng(11);
  const char* const breaks[] = {"\r\n", "\r", "\n", "\n\r", "\r\r\n"};
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    const std::size_t length = rng() % (n % 10 == 0 ? 20000 : 600);
    while (text.size() < length) {
      const std::size_t run = n % 10 == 0 && rng() % 4 == 0 ? 4090 + rng() % 12 : rng() % 140;
      text.append(run, static_cast<char>('a' + rng() % 26));
      text += rng() % 4 ? "\r\n" : breaks[rng() % 5];
    }
    if (rng() % 8 == 0) text.insert(rng() % (text.size() + 1), 1, '\0');
    std::vector<std::size_t> ends;
    for (std::size_t end = 0; end < text.size();) ends.push_back(end = std::min(text.size(), end + rng() % 300));
    ends.push_back(text.size());
    for (const auto lines : {TTextNormaliser::WholeLines, TTextNormaliser::LinesAsRead})
      for (const bool inPlace : {false, true})
        ASSERT_EQ(Added(text, ends, lines, inPlace), Model(text, lines))
            << testing::PrintToString(text) << ", lines as read " << lines << (inPlace ? ", in place" : "");
  }
}

// Long texts of CR LF lines, passed a stretch of thousands of bytes at a
// time while nothing changes, with one thing that changes them put at and
// around the stretches' edges and the text's ends: a lone CR or LF, a NUL, a
// line longer than the read limit; and a line just within it.
TEST(Normaliser, FindsOneChangeInALongTextWhereverItIs) {
  std::string clean;
  for (int i = 0; clean.size() < 12000; ++i) clean += "GC" + std::to_string(i * 7919 % 100000) + ",line\r\n";
  std::mt19937 rng(5);
  std::vector<std::size_t> places = {0, 1, clean.size() - 1, clean.size()};
  for (std::size_t edge = 2048; edge < clean.size(); edge += 2048)
    for (std::size_t at = edge - 3; at <= edge + 3; ++at) places.push_back(at);
  for (int i = 0; i < 20; ++i) places.push_back(rng() % clean.size());
  const std::string changes[] = {"\r", "\n", std::string(1, '\0'), std::string(4097, 'x'), std::string(4096, 'y')};
  for (const std::size_t at : places)
    for (const std::string& change : changes) {
      const std::string text = clean.substr(0, at) + change + clean.substr(at);
      ASSERT_EQ(HasLoneLineBreak(text), ModelNormalise(text) != text) << at;
      std::vector<std::size_t> ends;
      for (std::size_t end = 0; end < text.size();)
        ends.push_back(end = std::min(text.size(), end + 3000 + rng() % 3000));
      ends.push_back(text.size());
      for (const auto lines : {TTextNormaliser::WholeLines, TTextNormaliser::LinesAsRead})
        for (const bool inPlace : {false, true})
          ASSERT_EQ(Added(text, ends, lines, inPlace), Model(text, lines))
              << "at " << at << ", change of " << change.size() << ", lines as read " << lines
              << (inPlace ? ", in place" : "");
    }
}

// A part that comes out unchanged stays in its place.
TEST(Normaliser, LeavesAnUnchangedPartWhereItIs) {
  TTextNormaliser normaliser(TTextNormaliser::LinesAsRead);
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "GC" + std::to_string(i) + ",x,o,d,x,47.5,8.25,Traditional,Small\r\n";
  const std::string before = text;
  const char* data = text.data();
  normaliser.AddInPlace(text, 0);
  EXPECT_EQ(text.data(), data);
  EXPECT_EQ(text, before);
}

TEST(NormaliseLineBreaks, CopiesANulAndTakesTheCrBeforeItAsLone) {
  EXPECT_EQ(NormaliseLineBreaks(std::string("a\r\0\nb\r\n", 7)), std::string("a\r\n\0\r\nb\r\n", 9));
  std::string out = "x";
  AppendNormalisedLineBreaks("\n\r", out);
  EXPECT_EQ(out, "x\r\n\r\n");
}

}  // namespace
}  // namespace tarvik
