#pragma once
// Lines with a text of their own (a failed line's message, the type of a
// line left out for it), held as runs: a run is lines in a row that give the
// same text and the same tag (what its holder makes of it, such as the
// filter rule). A text is stored once for a series of runs in a row that
// give the same one, kept lines between them or not. A flood of failing
// lines of one kind (empty lines, say) is one run, so what is held stays
// near the size of the texts, not of the lines.
//
// The conversion in parts gathers each part's failed and filtered lines so
// until the part's turn to be told; the window's marks keep a run's failed
// lines so, and follow the input's later edits.
//
// Lines are counted from 0; runs are added in line order.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ConvertCacheList.h"

namespace tarvik {

class TLineRuns {
 public:
  struct TRun {
    int first;
    int count;           // > 0
    std::uint32_t text;  // the text's number
    std::uint8_t tag;
  };

  // Forgets every run and text; the room they held stays for the next ones.
  void Clear();
  // Forgets every run and text and gives their room back.
  void Release();

  bool Empty() const { return runs_.empty(); }
  const std::vector<TRun>& Runs() const { return runs_; }
  std::string_view TextOf(const TRun& run) const;
  // The text of the run added last; empty when none.
  std::string_view LastText() const;

  // Lines first to first + count - 1 (count > 0), none of them before the
  // end of the run added last, give text. They join that run when they
  // follow it directly with the same text and tag.
  void Add(int first, int count, std::string_view text, std::uint8_t tag = 0);
  // The same with the text of the run added last (there must be one), which
  // spares comparing it.
  void AddAgain(int first, int count, std::uint8_t tag = 0);

  // The text of line, empty when no run holds it.
  std::string_view TextAt(int line) const;

  // An edit replaced the lines first to first + removed - 1 by inserted
  // lines: those lose their texts, and the lines after them move by
  // inserted - removed with theirs.
  void LinesReplaced(int first, int removed, int inserted);

  // The nearest line after line (before it) that a run holds, going round
  // past the last (first) one; -1 when none.
  int Next(int line) const;
  int Previous(int line) const;

  // Tells listener of the runs, each line counted on from base: as failed
  // lines, or as lines filtered out by the rule each run's tag holds.
  void TellFailed(std::int64_t base, TLineListener& listener) const;
  void TellFiltered(std::int64_t base, TLineListener& listener) const;

 private:
  struct TText {
    std::size_t at;  // in store_
    std::size_t length;
  };
  void Append(int first, int count, std::uint32_t text, std::uint8_t tag);
  // The first run that ends after line.
  std::vector<TRun>::const_iterator EndingAfter(int line) const;

  std::vector<TRun> runs_;
  std::vector<TText> texts_;
  std::string store_;
};

}  // namespace tarvik
