#include "convert/LineOutcomes.h"

#include <algorithm>

namespace tarvik {

std::string_view FilterRuleText(TFilterRule rule) {
  switch (rule) {
    case TFilterRule::OutsideBox:
      return "Filtered out: outside the Location box";
    case TFilterRule::TypeNotTicked:
      return "Filtered out: cache type not ticked";
  }
  return {};
}

void TLineOutcomes::Start(int lineCount) {
  Clear();
  outcomes_.assign(static_cast<std::size_t>(lineCount < 0 ? 0 : lineCount), TLineOutcome::Kept);
}

void TLineOutcomes::Clear() {
  std::vector<TLineOutcome>().swap(outcomes_);
  std::vector<TFailedLine>().swap(failed_);
  std::vector<TMessage>().swap(messages_);
  std::string().swap(texts_);
}

void TLineOutcomes::LineFailed(int index, std::string_view message) {
  if (index < 0 || index >= LineCount()) return;
  outcomes_[static_cast<std::size_t>(index)] = TLineOutcome::Failed;
  const bool repeated = !messages_.empty() && std::string_view(texts_).substr(messages_.back().at) == message;
  if (!repeated) {
    messages_.push_back({texts_.size(), message.size()});
    texts_.append(message);
  }
  failed_.push_back({index, static_cast<std::uint32_t>(messages_.size() - 1)});
}

void TLineOutcomes::LineFiltered(int index, TFilterRule rule) {
  if (index < 0 || index >= LineCount()) return;
  outcomes_[static_cast<std::size_t>(index)] =
      rule == TFilterRule::OutsideBox ? TLineOutcome::OutsideBox : TLineOutcome::TypeNotTicked;
}

TLineOutcome TLineOutcomes::OutcomeAt(int line) const {
  if (line < 0 || line >= LineCount()) return TLineOutcome::Kept;
  return outcomes_[static_cast<std::size_t>(line)];
}

std::vector<TLineOutcomes::TFailedLine>::const_iterator TLineOutcomes::FailedAtOrAfter(int line) const {
  return std::lower_bound(failed_.begin(), failed_.end(), line,
                          [](const TFailedLine& f, int l) { return f.line < l; });
}

std::string_view TLineOutcomes::TextAt(int line) const {
  switch (OutcomeAt(line)) {
    case TLineOutcome::Kept:
      return {};
    case TLineOutcome::OutsideBox:
      return FilterRuleText(TFilterRule::OutsideBox);
    case TLineOutcome::TypeNotTicked:
      return FilterRuleText(TFilterRule::TypeNotTicked);
    case TLineOutcome::Failed:
      break;
  }
  const auto failed = FailedAtOrAfter(line);
  if (failed == failed_.end() || failed->line != line) return {};
  const TMessage& m = messages_[failed->message];
  return std::string_view(texts_).substr(m.at, m.length);
}

void TLineOutcomes::LinesReplaced(int first, int removed, int inserted) {
  const int count = LineCount();
  if (first < 0 || first >= count || removed < 0 || inserted < 0) return;
  const int end = std::min(first + removed, count);
  // A typed character replaces one line by one: no line moves.
  const int common = std::min(end - first, inserted);
  std::fill(outcomes_.begin() + first, outcomes_.begin() + first + common, TLineOutcome::Kept);
  if (end - first > common)
    outcomes_.erase(outcomes_.begin() + first + common, outcomes_.begin() + end);
  else if (inserted > common)
    outcomes_.insert(outcomes_.begin() + end, static_cast<std::size_t>(inserted - common), TLineOutcome::Kept);

  const auto touched = FailedAtOrAfter(first);
  const auto after = FailedAtOrAfter(first + removed);
  const auto moved = failed_.erase(touched, after);
  const int shift = inserted - removed;
  if (shift != 0)
    for (auto f = moved; f != failed_.end(); ++f) f->line += shift;
}

int TLineOutcomes::NextFailed(int line) const {
  if (failed_.empty()) return -1;
  const auto after = FailedAtOrAfter(line + 1);
  return after == failed_.end() ? failed_.front().line : after->line;
}

int TLineOutcomes::PreviousFailed(int line) const {
  if (failed_.empty()) return -1;
  const auto at = FailedAtOrAfter(line);
  return at == failed_.begin() ? failed_.back().line : std::prev(at)->line;
}

}  // namespace tarvik
