#pragma once
// The names the window gives its choices in the marks and the left-out line:
// its boxes' captions, written out here so that the tests check what the
// window takes from its boxes against them. Header only: the support library
// links none of the code it helps to check.

#include "window/LineOutcomes.h"

namespace tarvik::testing_support {

inline TChoiceNames WindowChoiceNames() {
  TChoiceNames names;
  names.Types = {"Traditional", "Multi", "Webcam", "Event", "Virtual", "Unknown"};
  names.OtherTypes = "Other types";
  names.LeaveOut = {"Leave out found", "Leave out disabled", "Leave out archived"};
  names.KeepWaypoints = "Keep waypoints";
  return names;
}

}  // namespace tarvik::testing_support
