#pragma once
// The outcome of each line of one conversion run, gathered as the run tells
// it (TLineListener) and kept in step with later edits of the input,
// so that the window can show which lines failed or were filtered out, and
// why; and the one line that sums up what the choices beyond the legacy ones
// left out of a run.
//
// Memory: one byte a line the run read; the failed lines as runs of lines in
// a row with the same message, and likewise the lines left out for their
// cache type, with the text that says which type and which choice keeps it
// (TLineRuns): a text is stored once for a series of such lines that give
// the same one (a flood of empty lines, a run of caches of one type).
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
#include "stream/LineRuns.h"

namespace tarvik {

enum class TLineOutcome : std::uint8_t {
  Kept,        // also: not read, or touched by an edit since
  Failed,      // dropped and counted in Errors
  OutsideBox,  // filtered out, one of each TFilterRule from here on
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
  std::array<std::string, std::size(kCacheTypes)> Types;  // by kCacheTypes
  std::string OtherTypes;
  std::array<std::string, std::size(kLeaveOutChoices)> LeaveOut;  // by kLeaveOutChoices
  std::string KeepWaypoints;
};

class TLineOutcomes final : public TLineListener {
 public:
  explicit TLineOutcomes(TChoiceNames names = {});

  // Forgets every outcome and starts a run over lineCount lines, all kept
  // until told otherwise.
  void Start(int lineCount);
  // Forgets every outcome.
  void Clear();

  // Told of the failed and the filtered lines; lines past the run's are
  // none of its own and are ignored.
  TLineReports Reports() const override;
  void LinesFailed(std::int64_t first, std::int64_t count, std::string_view message) override;
  void LinesFiltered(std::int64_t first, std::int64_t count, TFilterRule rule, std::string_view type) override;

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
  // Lines first to first + count - 1 cut to the run's lines: false when none
  // is left.
  bool CutToRun(std::int64_t& first, std::int64_t& count) const;

  TChoiceNames names_;
  std::vector<TLineOutcome> outcomes_;
  TLineRuns failed_;
  TLineRuns typed_;       // lines left out for their type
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
