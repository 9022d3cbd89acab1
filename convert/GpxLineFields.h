#pragma once
// The fields a cache list line made from a GPX file carries after the ten of
// the legacy layout, written once for the readers that make such lines and
// the conversion that reads them. The conversion never reads fields after 9
// for its legacy steps, so these change no legacy output.
//
//  10 kind:       "Cache" or "Waypoint"
//  11 status:     "Available", "Disabled" or "Archived" (a cache); "" (a waypoint)
//  12 found:      "Found" when the user found the cache, else ""
//  13 difficulty  the texts as the file holds them (a cache); "" (a waypoint)
//  14 terrain
//  15 parent:     the code of the cache a waypoint belongs to, "" when it
//                 has none or the line is a cache
//
// A line is such a line only when it splits into exactly kGpxLineFieldCount
// fields and field 10 is one of the two kinds: a legacy list line that
// happens to have more than ten fields is taken as it always was.

#include <string_view>

#include "platform/FieldList.h"

namespace tarvik {

inline constexpr int kGpxLineFieldCount = 16;

namespace gpx_field {
inline constexpr int kCode = 0;
inline constexpr int kType = 7;
inline constexpr int kKind = 10;
inline constexpr int kStatus = 11;
inline constexpr int kFound = 12;
inline constexpr int kDifficulty = 13;
inline constexpr int kTerrain = 14;
inline constexpr int kParent = 15;
}  // namespace gpx_field

inline constexpr std::string_view kCacheKind = "Cache";
inline constexpr std::string_view kWaypointKind = "Waypoint";
inline constexpr std::string_view kAvailableStatus = "Available";
inline constexpr std::string_view kDisabledStatus = "Disabled";
inline constexpr std::string_view kArchivedStatus = "Archived";
inline constexpr std::string_view kFoundMark = "Found";

enum class TGpxLineKind { None, Cache, Waypoint };

// What fields, split from a whole line (or at least its first
// kGpxLineFieldCount + 1 fields), say the line is.
inline TGpxLineKind GpxLineKindOf(const TFieldList& fields) {
  if (fields.Count() != kGpxLineFieldCount) return TGpxLineKind::None;
  const std::string_view kind = fields.Unchecked(gpx_field::kKind);
  if (kind == kCacheKind) return TGpxLineKind::Cache;
  if (kind == kWaypointKind) return TGpxLineKind::Waypoint;
  return TGpxLineKind::None;
}

}  // namespace tarvik
