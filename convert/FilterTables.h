#pragma once
// The two choices of TFilterSettings that are lists, each written once: the
// six cache types a run keeps, and the four parts a comment holds, with the
// setting that ticks each. The conversion, tarvik-convert's options and its
// help read them from here.

#include <string_view>

#include "convert/FilterSettings.h"

namespace tarvik {

// A line's cache type is the first four characters of its type field,
// compared case-sensitively with Prefix: "Traditional" is "Trad". A line of
// any other type is kept only with IncludeOther (kOtherTypes).
struct TCacheType {
  std::string_view Prefix;
  bool TFilterSettings::*Included;
};

inline constexpr TCacheType kCacheTypes[] = {
    {"Trad", &TFilterSettings::IncludeTraditional}, {"Mult", &TFilterSettings::IncludeMulti},
    {"Webc", &TFilterSettings::IncludeWebcam},      {"Even", &TFilterSettings::IncludeEvent},
    {"Virt", &TFilterSettings::IncludeVirtual},     {"Unkn", &TFilterSettings::IncludeUnknown},
};

// The choice that keeps every type none of the six prefixes matches, by the
// word tarvik-convert's --types takes.
inline constexpr std::string_view kOtherTypesWord = "Other";

// The lines a GPX file gives that its choices can leave out, by the words
// tarvik-convert's --leave-out takes.
struct TLeaveOutChoice {
  std::string_view Name;
  bool TFilterSettings::*LeftOut;
};

inline constexpr TLeaveOutChoice kLeaveOutChoices[] = {
    {"found", &TFilterSettings::LeaveOutFound},
    {"disabled", &TFilterSettings::LeaveOutDisabled},
    {"archived", &TFilterSettings::LeaveOutArchived},
};

// The parts of a comment in the order they are written (TFilterSettings
// says what each holds), by the names tarvik-convert's --comment takes.
struct TCommentPart {
  std::string_view Name;
  bool TFilterSettings::*Added;
};

inline constexpr TCommentPart kCommentParts[] = {
    {"waypoint", &TFilterSettings::AddWaypointId},
    {"type", &TFilterSettings::AddCacheType},
    {"size", &TFilterSettings::AddCacheSize},
    {"text", &TFilterSettings::AddText},
};

}  // namespace tarvik
