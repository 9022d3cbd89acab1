#pragma once
// The cache list line of one GPX waypoint, built alike for caches and
// waypoints: its fields chosen by the reader (GpxCacheReader.h says which),
// written here.

#include <string>
#include <string_view>

#include "convert/GpxLineFields.h"

namespace tarvik {

// A line's fields as UTF-8, as the GPX gives them.
using TGpxLineFields = std::string_view[kGpxLineFieldCount];

// Appends the line and CR LF: each field in double quotes as Windows-1252
// (Utf8ToWindows1252), an inner double quote doubled and a CR or LF made a
// blank, the fields separated by commas.
void AppendGpxLine(std::string& out, const TGpxLineFields& fields);

}  // namespace tarvik
