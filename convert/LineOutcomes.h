#pragma once
// The outcome of each line of one conversion run, gathered as the run tells
// it (TLineFailureListener) and kept in step with later edits of the input,
// so that the window can show which lines failed or were filtered out, and
// why.
//
// Memory: one byte a line the run read, and for each failed line its index
// and the number of its message; a message is stored once for a series of
// failed lines in a row that give the same one (a flood of empty lines).
//
// Lines are those of the input pane, counted from 0. A line the run did not
// read (added later, or past the run's end) and a line an edit touched count
// as kept: they carry no mark.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ConvertCacheList.h"

namespace tarvik {

enum class TLineOutcome : std::uint8_t {
  Kept,           // also: not read, or touched by an edit since
  Failed,         // dropped and counted in Errors
  OutsideBox,     // filtered out by the Location box
  TypeNotTicked,  // filtered out by the cache types
};

class TLineOutcomes final : public TLineFailureListener {
 public:
  // Forgets every outcome and starts a run over lineCount lines, all kept
  // until told otherwise.
  void Start(int lineCount);
  // Forgets every outcome.
  void Clear();

  void LineFailed(int index, std::string_view message) override;
  void LineFiltered(int index, TFilterRule rule) override;

  // Lines of the run as the input holds them now.
  int LineCount() const { return static_cast<int>(outcomes_.size()); }
  TLineOutcome OutcomeAt(int line) const;
  // What the mark of a line says: a failed line's message as the run gave
  // it (UTF-8), the rule that filtered a line out, empty for a kept line.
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
  struct TFailedLine {
    int line;
    std::uint32_t message;  // index into messages_
  };
  struct TMessage {
    std::size_t at;  // in texts_
    std::size_t length;
  };
  std::vector<TFailedLine>::const_iterator FailedAtOrAfter(int line) const;

  std::vector<TLineOutcome> outcomes_;
  std::vector<TFailedLine> failed_;  // by line, ascending
  std::vector<TMessage> messages_;
  std::string texts_;
};

// The text that names a filter rule.
std::string_view FilterRuleText(TFilterRule rule);

}  // namespace tarvik
