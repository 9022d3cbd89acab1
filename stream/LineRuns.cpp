/*
 * Keeps texts for lines as a sorted list of disjoint runs, each naming by number a span in one
 * shared byte store. Adding goes through Append, which widens the last run or starts another.
 * Lookups, stepping and edits find their place by binary search, so lines must be added in
 * ascending order, and an edit must leave the runs sorted and disjoint.
 */
#include "stream/LineRuns.h"

#include <algorithm>
#include <iterator>

namespace tarvik {

namespace {

int EndOf(const TLineRuns::TRun& run) { return run.first + run.count; }

}  // namespace

void TLineRuns::Clear() {
  runs_.clear();
  texts_.clear();
  store_.clear();
}

void TLineRuns::Release() {
  std::vector<TRun>().swap(runs_);
  std::vector<TText>().swap(texts_);
  std::string().swap(store_);
}

std::string_view TLineRuns::TextOf(const TRun& run) const {
  const TText& t = texts_[run.text];
  return std::string_view(store_).substr(t.at, t.length);
}

std::string_view TLineRuns::LastText() const {
  if (texts_.empty()) return {};
  return std::string_view(store_).substr(texts_.back().at, texts_.back().length);
}

void TLineRuns::Add(int first, int count, std::string_view text, std::uint8_t tag) {
  // Only the newest text is compared, so texts A, B, A are stored three times. The empty check
  // matters for an empty first text: it equals what LastText gives for no texts, and the number
  // below would wrap around.
  if (texts_.empty() || LastText() != text) {
    texts_.push_back({store_.size(), text.size()});
    store_.append(text);
  }
  Append(first, count, static_cast<std::uint32_t>(texts_.size() - 1), tag);
}

void TLineRuns::AddAgain(int first, int count, std::uint8_t tag) {
  if (texts_.empty()) return;
  Append(first, count, static_cast<std::uint32_t>(texts_.size() - 1), tag);
}

void TLineRuns::Append(int first, int count, std::uint32_t text, std::uint8_t tag) {
  if (!runs_.empty()) {
    TRun& last = runs_.back();
    // A gap or another tag starts a new run, which can still share the text's number.
    if (EndOf(last) == first && last.text == text && last.tag == tag) {
      last.count += count;
      return;
    }
  }
  runs_.push_back({first, count, text, tag});
}

std::vector<TLineRuns::TRun>::const_iterator TLineRuns::EndingAfter(int line) const {
  // Runs are disjoint and in line order, so their ends ascend too.
  return std::upper_bound(runs_.begin(), runs_.end(), line, [](int l, const TRun& run) { return l < EndOf(run); });
}

std::string_view TLineRuns::TextAt(int line) const {
  const auto at = EndingAfter(line);
  if (at == runs_.end() || at->first > line) return {};
  return TextOf(*at);
}

void TLineRuns::LinesReplaced(int first, int removed, int inserted) {
  const int end = first + removed;
  const int shift = inserted - removed;
  // The runs that meet the replaced lines keep what lies before and after
  // them, the part after moved; every later run moves whole.
  const auto touched = runs_.begin() + (EndingAfter(first) - runs_.cbegin());
  auto after = touched;
  while (after != runs_.end() && after->first < end) ++after;
  std::vector<TRun> kept;
  for (auto run = touched; run != after; ++run) {
    if (run->first < first) kept.push_back({run->first, first - run->first, run->text, run->tag});
    if (EndOf(*run) > end) kept.push_back({end + shift, EndOf(*run) - end, run->text, run->tag});
  }
  // Done before the erase, which invalidates these iterators.
  if (shift != 0)
    for (auto run = after; run != runs_.end(); ++run) run->first += shift;
  const auto at = runs_.erase(touched, after);
  runs_.insert(at, kept.begin(), kept.end());
}

int TLineRuns::Next(int line) const {
  if (runs_.empty()) return -1;
  // With runs 3 to 5 and 9 alone, 4 gives 5, 5 gives 9, and 9 wraps to 3.
  const auto at = EndingAfter(line + 1);
  if (at == runs_.end()) return runs_.front().first;
  return std::max(at->first, line + 1);
}

int TLineRuns::Previous(int line) const {
  if (runs_.empty()) return -1;
  // The last run that starts before line.
  const auto after =
      std::lower_bound(runs_.begin(), runs_.end(), line, [](const TRun& run, int l) { return run.first < l; });
  if (after == runs_.begin()) return EndOf(runs_.back()) - 1;
  // The smaller value steps back inside a run, or jumps over a gap to the earlier run's last line.
  return std::min(EndOf(*std::prev(after)) - 1, line - 1);
}

void TLineRuns::TellFailed(std::int64_t base, TLineListener& listener) const {
  for (const TRun& run : runs_) listener.LinesFailed(base + run.first, run.count, TextOf(run));
}

void TLineRuns::TellFiltered(std::int64_t base, TLineListener& listener) const {
  for (const TRun& run : runs_)
    listener.LinesFiltered(base + run.first, run.count, static_cast<TFilterRule>(run.tag), TextOf(run));
}

}  // namespace tarvik
