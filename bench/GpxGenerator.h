#pragma once
// A seeded generator of pocket-query-like GPX files (GPX 1.0 with the cache
// extension), and of the cache list made of the same caches, for timing GPX
// input against list input.
//
// Each cache is a waypoint as pocket queries write it: time, code, desc, url,
// sym, type, then the cache element with name, placed_by, owner, type,
// container, attributes, difficulty, terrain, country, state, a short and a
// long description (HTML, escaped), a hint and two logs; about 2 KB. One cache
// in four has a parking waypoint after it (no cache element). Names have
// blanks, commas, double quotes and letters beyond ASCII (a few beyond
// Windows-1252, which the list holds as "?").
//
// The list has one line per cache in the list's own forms: code, the quoted
// name, owner, date, Y or N, latitude, longitude, the quoted type and
// container, code; Windows-1252, CR LF. Both convert to the same POI lines.

#include <cstdint>
#include <string>

namespace tarvik {

class TGpxGenerator {
 public:
  explicit TGpxGenerator(std::uint64_t seed);

  // The GPX file's head and tail.
  static std::string Head();
  static std::string Tail();
  // Makes the next cache and appends its waypoints to gpx and its line (with
  // CR LF) to list.
  void AppendCache(std::string& gpx, std::string& list);

 private:
  std::uint64_t Next();
  std::uint64_t Below(std::uint64_t n);
  std::string Coordinate(int degrees);

  std::uint64_t state_;
  long count_ = 0;
};

}  // namespace tarvik
