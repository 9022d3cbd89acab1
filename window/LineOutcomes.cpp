#include "window/LineOutcomes.h"

#include <algorithm>

#include "convert/ConvertCacheLine.h"
#include "platform/Windows1252.h"

namespace tarvik {

namespace {

// The characters of a type a mark shows; a longer type is cut, with "…".
constexpr std::size_t kShownTypeLength = 40;
constexpr std::size_t kPrefixLength = 4;

std::size_t RuleIndex(TFilterRule rule) { return static_cast<std::size_t>(rule); }

TLineOutcome OutcomeOf(TFilterRule rule) {
  switch (rule) {
    case TFilterRule::OutsideBox:
      return TLineOutcome::OutsideBox;
    case TFilterRule::TypeNotTicked:
      return TLineOutcome::TypeNotTicked;
    case TFilterRule::Found:
      return TLineOutcome::Found;
    case TFilterRule::Disabled:
      return TLineOutcome::Disabled;
    case TFilterRule::Archived:
      return TLineOutcome::Archived;
    case TFilterRule::WaypointNotKept:
      return TLineOutcome::WaypointNotKept;
    case TFilterRule::CacheLeftOut:
      return TLineOutcome::CacheLeftOut;
  }
  return TLineOutcome::OutsideBox;
}

// The name of the choice that keeps a type: the box of its prefix among the
// six, else the one for every other type.
const std::string& KeeperOf(std::string_view type, const TChoiceNames& names) {
  const std::string_view prefix = type.substr(0, std::min(type.size(), kPrefixLength));
  for (std::size_t i = 0; i < std::size(kCacheTypes); ++i)
    if (kCacheTypes[i].Prefix == prefix) return names.Types[i];
  return names.OtherTypes;
}

// "1 found cache", "3 found caches".
std::string Counted(std::int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

TChoiceNames::TChoiceNames() : OtherTypes(kOtherTypesWord), KeepWaypoints("waypoints") {
  for (std::size_t i = 0; i < std::size(kCacheTypes); ++i) Types[i] = kCacheTypes[i].Prefix;
  for (std::size_t i = 0; i < std::size(kLeaveOutChoices); ++i) LeaveOut[i] = kLeaveOutChoices[i].Name;
}

std::string FilterRuleText(TFilterRule rule, const TChoiceNames& names) {
  switch (rule) {
    case TFilterRule::OutsideBox:
      return "Filtered out: outside the Location box";
    case TFilterRule::TypeNotTicked:
      return "Filtered out: cache type not ticked";
    case TFilterRule::Found:
      return "Filtered out: a cache you found (" + names.LeaveOut[0] + " is ticked)";
    case TFilterRule::Disabled:
      return "Filtered out: a disabled cache (" + names.LeaveOut[1] + " is ticked)";
    case TFilterRule::Archived:
      return "Filtered out: an archived cache (" + names.LeaveOut[2] + " is ticked)";
    case TFilterRule::WaypointNotKept:
      return "Filtered out: a waypoint, not a cache (" + names.KeepWaypoints + " keeps it)";
    case TFilterRule::CacheLeftOut:
      return "Filtered out: a waypoint of a cache that is left out";
  }
  return {};
}

std::string TypeNotTickedText(std::string_view type, const TChoiceNames& names) {
  std::string text = "Filtered out: cache type '";
  AppendWindows1252AsUtf8(type.substr(0, std::min(type.size(), kShownTypeLength)), text);
  if (type.size() > kShownTypeLength) text += "\xE2\x80\xA6";
  text += "' not ticked (";
  text += KeeperOf(type, names);
  text += " keeps it)";
  return text;
}

std::string LeftOutText(const TLeftOutCounts& counts, const TChoiceNames& names) {
  std::vector<std::string> parts;
  if (counts.OtherTypes)
    parts.push_back(Counted(counts.OtherTypes, "cache of another type", "caches of other types") + " (" +
                    names.OtherTypes + (counts.OtherTypes == 1 ? " keeps it)" : " keeps them)"));
  if (counts.Found) parts.push_back(Counted(counts.Found, "found cache", "found caches"));
  if (counts.Disabled) parts.push_back(Counted(counts.Disabled, "disabled cache", "disabled caches"));
  if (counts.Archived) parts.push_back(Counted(counts.Archived, "archived cache", "archived caches"));
  if (counts.Waypoints)
    parts.push_back(Counted(counts.Waypoints, "waypoint", "waypoints") + " (" + names.KeepWaypoints +
                    (counts.Waypoints == 1 ? " keeps it)" : " keeps them)"));
  if (counts.OfLeftOutCaches)
    parts.push_back(
        Counted(counts.OfLeftOutCaches, "waypoint of a cache left out", "waypoints of the caches left out"));
  if (parts.empty()) return {};
  std::string text = "Left out: ";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
    text += parts[i];
  }
  return text;
}

// The outcomes.

TLineOutcomes::TLineOutcomes(TChoiceNames names) : names_(std::move(names)) {
  for (std::size_t r = 0; r < ruleTexts_.size(); ++r)
    ruleTexts_[r] = FilterRuleText(static_cast<TFilterRule>(r), names_);
}

void TLineOutcomes::Start(int lineCount) {
  Clear();
  outcomes_.assign(static_cast<std::size_t>(lineCount < 0 ? 0 : lineCount), TLineOutcome::Kept);
}

void TLineOutcomes::Clear() {
  std::vector<TLineOutcome>().swap(outcomes_);
  failed_.Release();
  typed_.Release();
  std::string().swap(lastType_);
}

TLineReports TLineOutcomes::Reports() const {
  TLineReports reports;
  reports.Filtered = true;
  return reports;
}

bool TLineOutcomes::CutToRun(std::int64_t& first, std::int64_t& count) const {
  const std::int64_t end = std::min<std::int64_t>(first + count, LineCount());
  first = std::max<std::int64_t>(first, 0);
  count = end - first;
  return count > 0;
}

void TLineOutcomes::LinesFailed(std::int64_t first, std::int64_t count, std::string_view message) {
  if (!CutToRun(first, count)) return;
  std::fill_n(outcomes_.begin() + first, count, TLineOutcome::Failed);
  failed_.Add(static_cast<int>(first), static_cast<int>(count), message);
}

void TLineOutcomes::LinesFiltered(std::int64_t first, std::int64_t count, TFilterRule rule, std::string_view type) {
  if (!CutToRun(first, count)) return;
  std::fill_n(outcomes_.begin() + first, count, OutcomeOf(rule));
  if (rule != TFilterRule::TypeNotTicked) return;
  // The text is made once for a series of lines of the same type.
  if (!typed_.Empty() && type == lastType_) {
    typed_.AddAgain(static_cast<int>(first), static_cast<int>(count));
    return;
  }
  typed_.Add(static_cast<int>(first), static_cast<int>(count), TypeNotTickedText(type, names_));
  lastType_.assign(type);
}

TLineOutcome TLineOutcomes::OutcomeAt(int line) const {
  if (line < 0 || line >= LineCount()) return TLineOutcome::Kept;
  return outcomes_[static_cast<std::size_t>(line)];
}

std::string_view TLineOutcomes::TextAt(int line) const {
  switch (OutcomeAt(line)) {
    case TLineOutcome::Kept:
      return {};
    case TLineOutcome::Failed:
      return failed_.TextAt(line);
    case TLineOutcome::TypeNotTicked:
      if (const std::string_view text = typed_.TextAt(line); !text.empty()) return text;
      return ruleTexts_[RuleIndex(TFilterRule::TypeNotTicked)];
    case TLineOutcome::OutsideBox:
      return ruleTexts_[RuleIndex(TFilterRule::OutsideBox)];
    case TLineOutcome::Found:
      return ruleTexts_[RuleIndex(TFilterRule::Found)];
    case TLineOutcome::Disabled:
      return ruleTexts_[RuleIndex(TFilterRule::Disabled)];
    case TLineOutcome::Archived:
      return ruleTexts_[RuleIndex(TFilterRule::Archived)];
    case TLineOutcome::WaypointNotKept:
      return ruleTexts_[RuleIndex(TFilterRule::WaypointNotKept)];
    case TLineOutcome::CacheLeftOut:
      return ruleTexts_[RuleIndex(TFilterRule::CacheLeftOut)];
  }
  return {};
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
  failed_.LinesReplaced(first, removed, inserted);
  typed_.LinesReplaced(first, removed, inserted);
}

int TLineOutcomes::NextFailed(int line) const { return failed_.Next(line); }

int TLineOutcomes::PreviousFailed(int line) const { return failed_.Previous(line); }

}  // namespace tarvik
