#pragma once
// Filter settings from the bits of a fuzz input's bytes, for the targets that
// convert lines: the boxes that come in a row take bits in a row, the first
// box the lowest bit.

#include <cstdint>

#include "convert/FilterSettings.h"

namespace tarvik::fuzz {

// The six legacy type boxes, Traditional, Multi, Webcam, Event, Virtual and
// Unknown, from bits 0 to 5 of b.
inline void SetTypesFromBits(TFilterSettings& s, std::uint8_t b) {
  s.IncludeTraditional = b & 1;
  s.IncludeMulti = b & 2;
  s.IncludeWebcam = b & 4;
  s.IncludeEvent = b & 8;
  s.IncludeVirtual = b & 16;
  s.IncludeUnknown = b & 32;
}

// The four comment parts, waypoint ID, cache type, cache size and text, from
// bits 0 to 3 of b.
inline void SetCommentPartsFromBits(TFilterSettings& s, std::uint8_t b) {
  s.AddWaypointId = b & 1;
  s.AddCacheType = b & 2;
  s.AddCacheSize = b & 4;
  s.AddText = b & 8;
}

}  // namespace tarvik::fuzz
