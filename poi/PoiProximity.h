#pragma once
// The alert distance of each kind of POI, in metres, by the words that
// tarvik-convert's --types takes (the six cache type prefixes and Other) and
// Waypoint, for the waypoints of a GPX file. Header only: the command line's
// parser reads it without the export's file code.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "convert/FilterTables.h"

namespace tarvik {

class TProximities {
 public:
  // The largest distance: what a GPI file holds (16 bits).
  static constexpr std::uint32_t kMost = 32767;
  static constexpr std::string_view kWaypointWord = "Waypoint";
  static constexpr std::size_t kWords = std::size(kCacheTypes) + 2;

  // The words, in the order Trad, Mult, Webc, Even, Virt, Unkn, Other, Waypoint.
  static constexpr std::string_view Word(std::size_t index) {
    if (index < std::size(kCacheTypes)) return kCacheTypes[index].Prefix;
    return index == std::size(kCacheTypes) ? kOtherTypesWord : kWaypointWord;
  }
  // The index of a word (the case counts), kWords for none.
  static constexpr std::size_t IndexOf(std::string_view word) {
    for (std::size_t i = 0; i < kWords; ++i)
      if (Word(i) == word) return i;
    return kWords;
  }

  // Sets word's distance (0: none); false when word is none of the words or
  // metres passes kMost.
  bool Set(std::string_view word, std::uint32_t metres) {
    const std::size_t i = IndexOf(word);
    if (i == kWords || metres > kMost) return false;
    metres_[i] = metres;
    return true;
  }
  std::uint32_t Get(std::string_view word) const {
    const std::size_t i = IndexOf(word);
    return i == kWords ? 0 : metres_[i];
  }
  // The distance of a POI: that of Waypoint for a waypoint of a GPX file,
  // else of the word its type's first four characters are, else of Other.
  std::uint32_t Of(bool waypoint, std::string_view type) const {
    if (waypoint) return Get(kWaypointWord);
    const std::size_t i = IndexOf(type.substr(0, 4));
    return i < std::size(kCacheTypes) ? metres_[i] : Get(kOtherTypesWord);
  }
  bool Any() const {
    return std::any_of(std::begin(metres_), std::end(metres_), [](std::uint32_t m) { return m > 0; });
  }

 private:
  std::uint32_t metres_[kWords] = {};
};

}  // namespace tarvik
