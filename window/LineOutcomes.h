#pragma once
// The outcome of each line of one conversion run, gathered as the run tells
// it (TLineFailureListener) and kept in step with later edits of the input,
// so that the window can show which lines failed or were filtered out, and
// why; and the one line that sums up what the choices beyond the legacy ones
// left out of a run.
//
// Memory: one byte a line the run read; for each failed line its index and
// the number of its message, and likewise for each line left out for its
// cache type, with the text that says which type and which choice keeps it.
// A text is stored once for a series of such lines that give the same one
// (a flood of empty lines, a run of caches of one type).
//
// Lines are those of the input pane, counted from 0. A line the run did not
// read (added later, or past the run's end) and a line an edit touched count
// as kept: they carry no mark.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ConvertCacheList.h"
#include "convert/FilterTables.h"

namespace tarvik {

enum class TLineOutcome : std::uint8_t {
  Kept,             // also: not read, or touched by an edit since
  Failed,           // dropped and counted in Errors
  OutsideBox,       // filtered out, one of each TFilterRule from here on
  TypeNotTicked,
  Found,
  Disabled,
  Archived,
  WaypointNotKept,
  CacheLeftOut,
};

// What the texts call the choices that keep or leave out a line; UTF-8. The
// window gives its boxes' captions; the defaults are the words that
// tarvik-convert takes.
struct TChoiceNames {
  TChoiceNames();
  std::array<std::string, std::size(kCacheTypes)> Types;            // by kCacheTypes
  std::string OtherTypes;
  std::array<std::string, std::size(kLeaveOutChoices)> LeaveOut;    // by kLeaveOutChoices
  std::string KeepWaypoints;
};

class TLineOutcomes final : public TLineFailureListener {
 public:
  explicit TLineOutcomes(TChoiceNames names = {});

  // Forgets every outcome and starts a run over lineCount lines, all kept
  // until told otherwise.
  void Start(int lineCount);
  // Forgets every outcome.
  void Clear();

  void LineFailed(int index, std::string_view message) override;
  void LineFiltered(int index, TFilterRule rule, std::string_view type) override;

  // Lines of the run as the input holds them now.
  int LineCount() const { return static_cast<int>(outcomes_.size()); }
  TLineOutcome OutcomeAt(int line) const;
  // What the mark of a line says (UTF-8): a failed line's message as the run
  // gave it, why a line was filtered out, empty for a kept line.
  std::string_view TextAt(int line) const;

  // An edit replaced the lines first to first + removed - 1 by the lines
  // first to first + inserted - 1: those carry no mark, and the lines after
  // them move with their marks.
  void LinesReplaced(int first, int removed, int inserted);

  // The nearest failed line after line (before it), going round past the
  // last (first) line; -1 when no line failed.
  int NextFailed(int line) const;
  int PreviousFailed(int line) const;

 private:
  // Lines that carry a text of their own, by line, ascending, each text kept
  // once for a series of lines in a row that give the same one.
  class TLineTexts {
   public:
    void Clear();
    // line comes after every line added so far.
    void Add(int line, std::string_view text);
    // Adds line with the text of the last line added.
    void AddAgain(int line);
    bool Empty() const { return lines_.empty(); }
    std::string_view LastText() const;
    std::string_view TextAt(int line) const;  // empty when line has none
    void LinesReplaced(int first, int removed, int inserted);
    int Next(int line) const;
    int Previous(int line) const;

   private:
    struct TLine {
      int line;
      std::uint32_t text;  // index into texts_
    };
    struct TText {
      std::size_t at;  // in store_
      std::size_t length;
    };
    std::vector<TLine>::const_iterator AtOrAfter(int line) const;
    std::vector<TLine> lines_;
    std::vector<TText> texts_;
    std::string store_;
  };

  TChoiceNames names_;
  std::vector<TLineOutcome> outcomes_;
  TLineTexts failed_;
  TLineTexts typed_;      // lines left out for their type
  std::string lastType_;  // the type of typed_'s last line, as the run gave it
  std::array<std::string, static_cast<std::size_t>(TFilterRule::CacheLeftOut) + 1> ruleTexts_;
};

// Why a line was left out by rule, naming the choice that decides it. For
// TypeNotTicked the text without the type (TypeNotTickedText says more).
std::string FilterRuleText(TFilterRule rule, const TChoiceNames& names = {});
// Why a line of this type (field 7, Windows-1252) was left out by the cache
// types, and which choice keeps it: the box of its type among the six, or
// the one for the other types.
std::string TypeNotTickedText(std::string_view type, const TChoiceNames& names = {});

// The line that tells what a run's choices beyond the legacy ones left out,
// and which choices keep what can be kept; empty when they left out nothing.
std::string LeftOutText(const TLeftOutCounts& counts, const TChoiceNames& names = {});

}  // namespace tarvik
