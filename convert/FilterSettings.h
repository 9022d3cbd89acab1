#pragma once
// The options of one conversion run, taken unparsed from the window's
// controls, and the three figures a run reports. TFilterSettings holds all
// fifteen options: the filter (the box and the cache types) and also the
// comment settings (which parts the comment takes, and how much cache text).

#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>

namespace tarvik {

struct TFilterSettings {
  // Bound texts, read as numbers only when a line reaches their test.
  std::string LonMinText = "-180.0";
  std::string LonMaxText = "180.0";
  std::string LatMinText = "-180.0";
  std::string LatMaxText = "180.0";
  // Cache types kept, by the first four characters of field 7 (kCacheTypes
  // in FilterTables.h pairs each with its prefix).
  bool IncludeTraditional = true;
  bool IncludeMulti = true;
  bool IncludeWebcam = true;
  bool IncludeEvent = true;
  bool IncludeVirtual = true;
  bool IncludeUnknown = true;
  // Comment parts, in this order (kCommentParts names them).
  bool AddWaypointId = true;  // field 9, then ";"
  bool AddCacheType = true;   // first 4 characters of field 7, then ";"
  bool AddCacheSize = true;   // first 4 characters of field 8, then ";"
  bool AddText = true;        // first TextLengthText characters of field 1
  // Read with IntegerFromText only when a line reaches the text part.
  std::string TextLengthText = "40";

  // Choices beyond the legacy ones; each at its start value leaves every
  // legacy list's output as it was.
  //
  // Every cache type whose prefix is none of the six (Earthcache, Mega-Event
  // Cache, Wherigo Cache, ...): kept when ticked, never kept otherwise.
  bool IncludeOther = false;
  // These act only on the lines a GPX file gives (GpxCacheLine.h says how
  // such a line is known): a found, a disabled or an archived cache is left
  // out when its choice is on; a waypoint line is kept only with
  // KeepWaypoints, and never when its cache is in LeftOutCaches.
  bool LeaveOutFound = false;
  bool LeaveOutDisabled = false;
  bool LeaveOutArchived = false;
  bool KeepWaypoints = false;
  // The codes of the caches of this run's input that the type, find and
  // status choices leave out (LeftOutCacheCodes, a first pass over the
  // input); none when null. Not a control: the run's caller fills it.
  const std::unordered_set<std::string>* LeftOutCaches = nullptr;
};

// How many lines of a run the choices beyond the legacy ones left out, for
// the one line that says so: GPX lines only, since a legacy list has none of
// the fields these choices read.
struct TLeftOutCounts {
  std::int64_t OtherTypes = 0;  // caches of a type none of the six matches, Other not ticked
  std::int64_t Found = 0;
  std::int64_t Disabled = 0;
  std::int64_t Archived = 0;
  std::int64_t Waypoints = 0;        // waypoint lines, KeepWaypoints off
  std::int64_t OfLeftOutCaches = 0;  // waypoints that went with their cache

  TLeftOutCounts& operator+=(const TLeftOutCounts& o) {
    OtherTypes += o.OtherTypes;
    Found += o.Found;
    Disabled += o.Disabled;
    Archived += o.Archived;
    Waypoints += o.Waypoints;
    OfLeftOutCaches += o.OfLeftOutCaches;
    return *this;
  }
  bool Any() const { return OtherTypes || Found || Disabled || Archived || Waypoints || OfLeftOutCaches; }
};

struct TConvertCounters {
  std::int32_t Records = 0;  // lines of the output pane after the run
  std::int32_t Size = 0;     // length of the output pane's text, CR LF counting 2
  std::int32_t Errors = 0;   // input lines of this run that failed
};

// A counter's figure for a count n >= 0: n, or past the largest signed 32-bit
// figure (2147483647) that figure.
inline std::int32_t SaturatedCounter(std::int64_t n) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(n < kMax ? n : kMax);
}

}  // namespace tarvik
