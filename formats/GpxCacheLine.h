#pragma once
// The cache list line of one GPX cache, built alike by every GPX reader.

#include <string>
#include <string_view>

namespace tarvik {

// A cache's texts as UTF-8, as the GPX gives them.
struct TGpxCacheText {
  std::string_view code, name, owner, placedBy, time, lat, lon, type, container;
  bool available;
};

// Appends the list line and CR LF: code, name, owner (the placer where no
// owner is given), the date part of time (up to its "T"), "Y" or "N", lat,
// lon, type, container and code again. Each field is in double quotes as
// Windows-1252 (Utf8ToWindows1252), an inner double quote doubled and a CR or
// LF made a blank.
void AppendGpxCacheLine(std::string& out, const TGpxCacheText& cache);

}  // namespace tarvik
