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
    case TFilterRule::OutsideBox: return TLineOutcome::OutsideBox;
    case TFilterRule::TypeNotTicked: return TLineOutcome::TypeNotTicked;
    case TFilterRule::Found: return TLineOutcome::Found;
    case TFilterRule::Disabled: return TLineOutcome::Disabled;
    case TFilterRule::Archived: return TLineOutcome::Archived;
    case TFilterRule::WaypointNotKept: return TLineOutcome::WaypointNotKept;
    case TFilterRule::CacheLeftOut: return TLineOutcome::CacheLeftOut;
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
    parts.push_back(Counted(counts.OfLeftOutCaches, "waypoint of a cache left out",
                            "waypoints of the caches left out"));
  if (parts.empty()) return {};
  std::string text = "Left out: ";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? " and " : ", ";
    text += parts[i];
  }
  return text;
}

// The lines with texts.

void TLineOutcomes::TLineTexts::Clear() {
  std::vector<TLine>().swap(lines_);
  std::vector<TText>().swap(texts_);
  std::string().swap(store_);
}

std::string_view TLineOutcomes::TLineTexts::LastText() const {
  if (texts_.empty()) return {};
  return std::string_view(store_).substr(texts_.back().at, texts_.back().length);
}

void TLineOutcomes::TLineTexts::Add(int line, std::string_view text) {
  if (texts_.empty() || LastText() != text) {
    texts_.push_back({store_.size(), text.size()});
    store_.append(text);
  }
  AddAgain(line);
}

void TLineOutcomes::TLineTexts::AddAgain(int line) {
  if (texts_.empty()) return;
  lines_.push_back({line, static_cast<std::uint32_t>(texts_.size() - 1)});
}

std::vector<TLineOutcomes::TLineTexts::TLine>::const_iterator TLineOutcomes::TLineTexts::AtOrAfter(int line) const {
  return std::lower_bound(lines_.begin(), lines_.end(), line, [](const TLine& l, int n) { return l.line < n; });
}

std::string_view TLineOutcomes::TLineTexts::TextAt(int line) const {
  const auto at = AtOrAfter(line);
  if (at == lines_.end() || at->line != line) return {};
  const TText& t = texts_[at->text];
  return std::string_view(store_).substr(t.at, t.length);
}

void TLineOutcomes::TLineTexts::LinesReplaced(int first, int removed, int inserted) {
  const auto touched = AtOrAfter(first);
  const auto after = AtOrAfter(first + removed);
  const auto moved = lines_.erase(touched, after);
  const int shift = inserted - removed;
  if (shift != 0)
    for (auto l = moved; l != lines_.end(); ++l) l->line += shift;
}

int TLineOutcomes::TLineTexts::Next(int line) const {
  if (lines_.empty()) return -1;
  const auto after = AtOrAfter(line + 1);
  return after == lines_.end() ? lines_.front().line : after->line;
}

int TLineOutcomes::TLineTexts::Previous(int line) const {
  if (lines_.empty()) return -1;
  const auto at = AtOrAfter(line);
  return at == lines_.begin() ? lines_.back().line : std::prev(at)->line;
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
  failed_.Clear();
  typed_.Clear();
  std::string().swap(lastType_);
}

void TLineOutcomes::LineFailed(int index, std::string_view message) {
  if (index < 0 || index >= LineCount()) return;
  outcomes_[static_cast<std::size_t>(index)] = TLineOutcome::Failed;
  failed_.Add(index, message);
}

void TLineOutcomes::LineFiltered(int index, TFilterRule rule, std::string_view type) {
  if (index < 0 || index >= LineCount()) return;
  outcomes_[static_cast<std::size_t>(index)] = OutcomeOf(rule);
  if (rule != TFilterRule::TypeNotTicked) return;
  // The text is made once for a series of lines of the same type.
  if (!typed_.Empty() && type == lastType_) {
    typed_.AddAgain(index);
    return;
  }
  typed_.Add(index, TypeNotTickedText(type, names_));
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
