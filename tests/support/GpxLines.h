#pragma once
// The cache list of a whole GPX text, for the tests and fuzz targets of the
// GPX reader: the text fed to TGpxCacheReader in one piece, then its end, as
// Read and tarvik-convert feed it piece by piece (CacheListSource.h). Header
// only: the support library links none of the code it helps to check.

#include <string>
#include <string_view>

#include "inputs/GpxCacheReader.h"

namespace tarvik::testing_support {

// Its lines, each followed by CR LF; raises EGpxError.
inline std::string CacheListFromGpx(std::string_view gpx, std::string_view path) {
  TGpxCacheReader reader(path);
  std::string lines;
  reader.Feed(gpx, lines);
  reader.Finish(lines);
  return lines;
}

}  // namespace tarvik::testing_support
