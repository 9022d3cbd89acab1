#pragma once
// One cache line to one POI line.
//
// The steps, in this order; the first failure ends the line, a filter ends it
// without a POI line and without an error, and a field or setting is read only
// by the step that names it, so what a line does not reach cannot fail:
//   1. split the line;
//   2. lat := field 5, 3. lon := field 6, each read as extended and stored as
//      a double (EStringListError, EConvertError, EOverflow);
//   4.-7. keep it only when LonMin < lon, lon < LonMax, LatMin < lat,
//      lat < LatMax, each bound read as extended when a line first reaches
//      its test and compared with the coordinate widened exactly;
//   8. keep it only when the first 4 characters of field 7 equal the prefix
//      of a ticked cache type of kCacheTypes (case-sensitive), or equal none
//      of them and IncludeOther is on;
//      a line made from a GPX file (GpxLineFields.h) instead, when it is a
//      waypoint: keep it only with KeepWaypoints and when its parent is not
//      in LeftOutCaches (no type test); when it is a cache, after the type
//      test: leave it out when found, disabled or archived and that choice
//      is on (CacheChoiceRuleOf);
//   9. lon with 6 decimals and "0", lat with 5 decimals and "00";
//  10. the comment: a double quote, then field 9 and ";", the 4-character
//      type and ";", the 4-character size and ";", the first TextLengthText
//      characters of field 1, each only when its flag is on, then a double quote.
//
//   x,"Mill, old",x,x,x,47.5,8.25,Traditional,Small,W1
//   -> 8.2500000,47.5000000,"W1;Trad;Smal;Mill, old"   (all flags on, length 40)

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/FilterSettings.h"
#include "convert/GpxLineFields.h"
#include "convert/LineFailure.h"
#include "platform/Extended.h"
#include "platform/FieldList.h"

namespace tarvik {

// Why a line was filtered out: the first test it did not pass.
enum class TFilterRule : std::uint8_t {
  OutsideBox,       // a coordinate not strictly inside the Location box
  TypeNotTicked,    // its cache type prefix not among the ticked types
  Found,            // a cache the user found, LeaveOutFound on
  Disabled,         // a disabled cache, LeaveOutDisabled on
  Archived,         // an archived cache, LeaveOutArchived on
  WaypointNotKept,  // a waypoint, KeepWaypoints off
  CacheLeftOut,     // a waypoint whose cache the choices left out
};

// Whether a cache line made from a GPX file, split into fields (its kind
// Cache), is left out by the type, find or status choices, and by which: the
// one rule of LeftOutCacheCodes and of step 8. False for any other line.
bool CacheChoiceRuleOf(const TFieldList& fields, const TFilterSettings& settings, TFilterRule& rule);

// Whether a cache type prefix (the first four characters of field 7) is kept.
bool CacheTypeKept(const TFilterSettings& settings, std::string_view prefix);
// Whether it is one of the six that kCacheTypes names.
bool IsLegacyCacheType(std::string_view prefix);

// The settings of one run (filter and comment alike), with each number text
// read at most once: a text that is not a number still fails every line that
// reaches its step, and no other line. Keeps a reference to the settings.
class TConversionRun {
 public:
  explicit TConversionRun(const TFilterSettings& settings);

  const TFilterSettings& Settings() const { return settings_; }

  enum class TOutcome { Kept, Filtered, Failed };

  // Converts line. Kept: poiLine views the POI line, held by the run until
  // its next line. Filtered: LastFilterRule() says which test left it out.
  // Failed: failure says why; its text views line or the settings. fields is
  // refilled and views line.
  TOutcome ConvertLine(std::string_view line, TFieldList& fields, std::string_view& poiLine, TLineFailure& failure);

  // The test that left the last Filtered line out.
  TFilterRule LastFilterRule() const { return filterRule_; }
  // The type field (field 7) of the last Filtered line, when the rule is
  // TypeNotTicked; it views that line.
  std::string_view LastFilteredType() const { return filteredType_; }

  // The type field (field 7) of the last Kept line, viewing that line, and
  // what GpxLineKindOf said of it: what a caller that sorts POI lines by
  // type needs.
  std::string_view LastKeptType() const { return keptType_; }
  TGpxLineKind LastKeptKind() const { return keptKind_; }

  // The lines this run's choices beyond the legacy ones left out so far.
  const TLeftOutCounts& LeftOut() const { return leftOut_; }

 private:
  // A bound text, read when a line first reaches its test, and the test it
  // gives: keep a coordinate c (widened exactly) when bound < c (a lower
  // bound) or c < bound (an upper one). As the coordinate is a double, that
  // is c >= the smallest double above the bound, or c <= the largest double
  // below it: a double comparison where the extended one loads 80 bits.
  struct TLazyBound {
    std::string_view text;
    bool lower;
    enum class TState { Unread, Number, NotANumber } state = TState::Unread;
    double threshold = 0;
  };
  // The test, with the bound read first when no line has reached it yet.
  bool TryBoundTest(TLazyBound& bound, double coordinate, bool& inside, TLineFailure& failure) {
    if (bound.state != TLazyBound::TState::Number) return TryFirstBoundTest(bound, coordinate, inside, failure);
    inside = bound.lower ? coordinate >= bound.threshold : coordinate <= bound.threshold;
    return true;
  }
  bool TryFirstBoundTest(TLazyBound& bound, double coordinate, bool& inside, TLineFailure& failure);
  bool TryTextLength(int& length, TLineFailure& failure) {
    if (lengthState_ != TLengthState::Number) return TryFirstTextLength(length, failure);
    length = textLength_;
    return true;
  }
  bool TryFirstTextLength(int& length, TLineFailure& failure);
  char* PoiBuffer(std::size_t lineSize);

  const TFilterSettings& settings_;
  char separator_;
  TLazyBound lonMin_, lonMax_, latMin_, latMax_;
  enum class TLengthState { Unread, Number, NotANumber } lengthState_ = TLengthState::Unread;
  int textLength_ = 0;
  std::string poiLine_;  // used as a buffer: its size is the room, not the line
  TFilterRule filterRule_ = TFilterRule::OutsideBox;
  std::string_view filteredType_;
  std::string_view keptType_;
  TGpxLineKind keptKind_ = TGpxLineKind::None;
  TLeftOutCounts leftOut_;
};

}  // namespace tarvik
