#pragma once
// The options of one conversion run, taken unparsed from the window's
// controls, and the three figures a run reports. TFilterSettings holds all
// fifteen options: the filter (the box and the cache types) and also the
// comment settings (which parts the comment takes, and how much cache text).

#include <cstdint>
#include <string>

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
};

struct TConvertCounters {
  std::int32_t Records = 0;  // lines of the output pane after the run
  std::int32_t Size = 0;     // length of the output pane's text, CR LF counting 2
  std::int32_t Errors = 0;   // input lines of this run that failed
};

}  // namespace tarvik
