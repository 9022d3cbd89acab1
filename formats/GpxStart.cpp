#include "formats/GpxStart.h"

#include <algorithm>

namespace tarvik {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

// Whether text begins with word followed by one of the characters in ends;
// Undecided while text is a proper beginning of that.
TGpxStart BeginsWith(std::string_view text, std::string_view word, std::string_view ends) {
  const std::size_t n = std::min(text.size(), word.size());
  if (text.substr(0, n) != word.substr(0, n)) return TGpxStart::No;
  if (text.size() <= word.size()) return TGpxStart::Undecided;
  return ends.find(text[word.size()]) != std::string_view::npos ? TGpxStart::Yes : TGpxStart::No;
}

}  // namespace

TGpxStart GpxStartOf(std::string_view head) {
  std::size_t lead = 0;
  return GpxStartOf(head, lead);
}

TGpxStart GpxStartOf(std::string_view head, std::size_t& lead) {
  if (lead == 0) {
    constexpr std::string_view kMark = "\xEF\xBB\xBF";
    const std::size_t n = std::min(head.size(), kMark.size());
    if (head.substr(0, n) == kMark.substr(0, n)) {
      if (head.size() < kMark.size()) return TGpxStart::Undecided;
      lead = kMark.size();
    }
  }
  while (lead < head.size() && IsBlank(head[lead])) ++lead;
  head.remove_prefix(lead);
  if (head.empty()) return TGpxStart::Undecided;

  const TGpxStart declaration = BeginsWith(head, "<?xml", " \t\r\n");
  if (declaration != TGpxStart::No) return declaration;

  // "<", an optional prefix and ":", then "gpx".
  if (head.front() != '<') return TGpxStart::No;
  std::string_view tag = head.substr(1);
  std::size_t i = 0;
  while (i < tag.size() && IsNameChar(tag[i])) ++i;
  if (i < tag.size() && tag[i] == ':' && i > 0) tag.remove_prefix(i + 1);
  else if (i == tag.size()) {
    // Could still become "gpx" or a prefix: decide on what is there.
    const TGpxStart plain = BeginsWith(tag, "gpx", " \t\r\n>/");
    return plain == TGpxStart::No && i > 0 ? TGpxStart::Undecided : plain;
  }
  return BeginsWith(tag, "gpx", " \t\r\n>/");
}

}  // namespace tarvik
