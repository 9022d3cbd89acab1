#pragma once
// The sample cache line the tests share, and the POI line it gives with the
// initial settings (every comment part, text length 40, bounds around it).
// Its name holds a comma inside quotes, so it shows the field splitting too.

#include <string>

namespace tarvik::testing_support {

inline const std::string kMill = "x,\"Mill, old\",x,x,x,47.5,8.25,Traditional,Small,W1";
inline const std::string kMillPoi = "8.2500000,47.5000000,\"W1;Trad;Smal;Mill, old\"";

// Lines a GPX file gives: sixteen fields, the kind in field 10.
inline std::string GpxCache(const std::string& code, const std::string& type, const std::string& status = "Available",
                            const std::string& found = "") {
  return code + ",Rocks,o,,Y,1,2,\"" + type + "\",Small," + code + ",Cache," + status + ",\"" + found + "\",1,1,\"\"";
}
inline std::string GpxWaypoint(const std::string& code, const std::string& parent) {
  return code + ",Parking,\"\",\"\",Y,1,2,\"Parking Area\",\"\"," + code + ",Waypoint,\"\",\"\",\"\",\"\",\"" + parent +
         "\"";
}

// A pocket query's line with every field quoted: the sixteen fields, kind
// Cache (status Available) or Waypoint; found in field 13, the parent
// cache's code in field 16.
inline std::string GpxLine(const std::string& code, const std::string& lat, const std::string& lon,
                           const std::string& type, const std::string& kind, const std::string& found = "",
                           const std::string& parent = "") {
  return "\"" + code + "\",\"Name " + code + "\",\"\",\"\",\"Y\",\"" + lat + "\",\"" + lon + "\",\"" + type +
         "\",\"Small\",\"" + code + "\",\"" + kind + "\",\"" + (kind == "Cache" ? "Available" : "") + "\",\"" + found +
         "\",\"\",\"\",\"" + parent + "\"";
}

}  // namespace tarvik::testing_support
