#include "convert/ConvertCacheLine.h"

#include <cmath>
#include <cstdint>

#include "convert/DecimalFromText.h"
#include "convert/FilterTables.h"
#include "convert/FormatFixed.h"
#include "convert/GpxLineFields.h"
#include "convert/IntegerText.h"
#include "convert/SplitCacheLine.h"
#include "convert/TextOps.h"
#include "platform/DecimalSeparator.h"

namespace tarvik {

namespace {

constexpr int kText = 1;
constexpr int kLatitude = 5;
constexpr int kLongitude = 6;
constexpr int kType = 7;
constexpr int kSize = 8;
constexpr int kWaypoint = 9;  // the last field read
constexpr int kPrefixLength = 4;

// Room a POI line needs beyond the text of its fields 1 and 9 (which are
// distinct fields, so together no longer than the line): two columns with
// their "0" or "00" and commas, the quotes, the type and size prefixes and
// three semicolons.
constexpr std::size_t kPoiLineOverhead = 2 * (kMaxFixedLength + 3) + 2 + 2 * kPrefixLength + 3;

__attribute__((always_inline)) inline bool TryField(const TFieldList& fields, int index, std::string_view& field,
                                                    TLineFailure& failure) {
  if (!fields.Has(index)) {
    failure = {TLineFailureKind::MissingField, index, {}};
    return false;
  }
  field = fields.Unchecked(index);
  return true;
}

// Reads a coordinate field and stores it as a double; tells the parts of a
// text of the short form (isShort).
__attribute__((always_inline)) inline bool TryCoordinate(const TFieldList& fields, int index, char separator,
                                                         TShortDecimal& parts, bool& isShort, double& value,
                                                         TLineFailure& failure) {
  std::string_view text;
  if (!TryField(fields, index, text, failure)) return false;
  switch (TryDoubleFromText(text, separator, value, parts, isShort)) {
    case TDoubleReading::Stored:
      return true;
    case TDoubleReading::NotANumber:
      failure = {TLineFailureKind::NotAFloat, 0, text};
      return false;
    case TDoubleReading::Overflow:
      break;
  }
  failure = {TLineFailureKind::Overflow, 0, {}};
  return false;
}

// The smallest double above b (infinity when there is none) and the largest
// below it (minus infinity when there is none). The double nearest to b is
// one of the two; the other is its neighbour.
double DoubleAbove(Extended b) {
  const double d = static_cast<double>(b);
  return static_cast<Extended>(d) > b ? d : std::nextafter(d, HUGE_VAL);
}
double DoubleBelow(Extended b) {
  const double d = static_cast<double>(b);
  return static_cast<Extended>(d) < b ? d : std::nextafter(d, -HUGE_VAL);
}

}  // namespace

bool CacheTypeKept(const TFilterSettings& s, std::string_view prefix) {
  for (const TCacheType& type : kCacheTypes)
    if (prefix == type.Prefix) return s.*type.Included;
  return s.IncludeOther;
}

bool IsLegacyCacheType(std::string_view prefix) {
  for (const TCacheType& type : kCacheTypes)
    if (prefix == type.Prefix) return true;
  return false;
}

bool CacheChoiceRuleOf(const TFieldList& fields, const TFilterSettings& settings, TFilterRule& rule) {
  if (GpxLineKindOf(fields) != TGpxLineKind::Cache) return false;
  if (!CacheTypeKept(settings, LeadingText(fields.Unchecked(kType), kPrefixLength))) {
    rule = TFilterRule::TypeNotTicked;
    return true;
  }
  const std::string_view status = fields.Unchecked(gpx_field::kStatus);
  if (settings.LeaveOutFound && fields.Unchecked(gpx_field::kFound) == kFoundMark)
    rule = TFilterRule::Found;
  else if (settings.LeaveOutDisabled && status == kDisabledStatus)
    rule = TFilterRule::Disabled;
  else if (settings.LeaveOutArchived && status == kArchivedStatus)
    rule = TFilterRule::Archived;
  else
    return false;
  return true;
}

TConversionRun::TConversionRun(const TFilterSettings& settings)
    : settings_(settings),
      separator_(DecimalSeparator()),
      lonMin_{settings.LonMinText, true},
      lonMax_{settings.LonMaxText, false},
      latMin_{settings.LatMinText, true},
      latMax_{settings.LatMaxText, false} {}

bool TConversionRun::TryFirstBoundTest(TLazyBound& bound, double coordinate, bool& inside, TLineFailure& failure) {
  if (bound.state == TLazyBound::TState::Unread) {
    Extended value;
    if (TryDecimalFromText(bound.text, separator_, value)) {
      bound.state = TLazyBound::TState::Number;
      bound.threshold = bound.lower ? DoubleAbove(value) : DoubleBelow(value);
    } else {
      bound.state = TLazyBound::TState::NotANumber;
    }
  }
  if (bound.state == TLazyBound::TState::NotANumber) {
    failure = {TLineFailureKind::NotAFloat, 0, bound.text};
    return false;
  }
  inside = bound.lower ? coordinate >= bound.threshold : coordinate <= bound.threshold;
  return true;
}

bool TConversionRun::TryFirstTextLength(int& length, TLineFailure& failure) {
  if (lengthState_ == TLengthState::Unread) {
    std::int32_t n = 0;
    lengthState_ = TryIntegerFromText(settings_.TextLengthText, n) ? TLengthState::Number : TLengthState::NotANumber;
    textLength_ = n;
  }
  if (lengthState_ == TLengthState::NotANumber) {
    failure = {TLineFailureKind::NotAnInteger, 0, settings_.TextLengthText};
    return false;
  }
  length = textLength_;
  return true;
}

char* TConversionRun::PoiBuffer(std::size_t lineSize) {
  const std::size_t room = lineSize + kPoiLineOverhead;
  if (poiLine_.size() < room) poiLine_.resize(room < 2 * poiLine_.size() ? 2 * poiLine_.size() : room);
  return poiLine_.data();
}

TConversionRun::TOutcome TConversionRun::ConvertLine(std::string_view line, TFieldList& fields,
                                                     std::string_view& poiLine, TLineFailure& failure) {
  TSplitNotes notes;
  // One field past a GPX line's count, to tell such a line.
  SplitCacheLine(line, fields, kGpxLineFieldCount + 1, notes);

  double lat, lon;
  TShortDecimal latParts, lonParts;
  bool latShort, lonShort;
  if (!TryCoordinate(fields, kLatitude, separator_, latParts, latShort, lat, failure)) return TOutcome::Failed;
  if (!TryCoordinate(fields, kLongitude, separator_, lonParts, lonShort, lon, failure)) return TOutcome::Failed;

  // The strict box tests, in this order.
  filterRule_ = TFilterRule::OutsideBox;
  bool inside;
  if (!TryBoundTest(lonMin_, lon, inside, failure)) return TOutcome::Failed;
  if (!inside) return TOutcome::Filtered;
  if (!TryBoundTest(lonMax_, lon, inside, failure)) return TOutcome::Failed;
  if (!inside) return TOutcome::Filtered;
  if (!TryBoundTest(latMin_, lat, inside, failure)) return TOutcome::Failed;
  if (!inside) return TOutcome::Filtered;
  if (!TryBoundTest(latMax_, lat, inside, failure)) return TOutcome::Failed;
  if (!inside) return TOutcome::Filtered;

  std::string_view type;
  if (!TryField(fields, kType, type, failure)) return TOutcome::Failed;
  const TGpxLineKind kind = GpxLineKindOf(fields);
  switch (kind) {
    case TGpxLineKind::Waypoint: {
      if (!settings_.KeepWaypoints) {
        filterRule_ = TFilterRule::WaypointNotKept;
        ++leftOut_.Waypoints;
        return TOutcome::Filtered;
      }
      const std::string_view parent = fields.Unchecked(gpx_field::kParent);
      if (!parent.empty() && settings_.LeftOutCaches && settings_.LeftOutCaches->count(std::string(parent)) != 0) {
        filterRule_ = TFilterRule::CacheLeftOut;
        ++leftOut_.OfLeftOutCaches;
        return TOutcome::Filtered;
      }
      break;
    }
    case TGpxLineKind::Cache:
      if (CacheChoiceRuleOf(fields, settings_, filterRule_)) {
        filteredType_ = type;
        switch (filterRule_) {
          case TFilterRule::TypeNotTicked:
            if (!IsLegacyCacheType(LeadingText(type, kPrefixLength))) ++leftOut_.OtherTypes;
            break;
          case TFilterRule::Found:
            ++leftOut_.Found;
            break;
          case TFilterRule::Disabled:
            ++leftOut_.Disabled;
            break;
          case TFilterRule::Archived:
            ++leftOut_.Archived;
            break;
          default:
            break;
        }
        return TOutcome::Filtered;
      }
      break;
    case TGpxLineKind::None:
      if (!CacheTypeKept(settings_, LeadingText(type, kPrefixLength))) {
        filterRule_ = TFilterRule::TypeNotTicked;
        filteredType_ = type;
        return TOutcome::Filtered;
      }
      break;
  }

  char* const begin = PoiBuffer(line.size());
  // The common coordinate texts give their digits straight; any other goes
  // through the legacy roundings (the gain: TryShortDecimal's comment).
  char* p = lonShort ? WriteFixedOfShortDecimal(lonParts, 6, separator_, begin) : nullptr;
  if (!p) p = WriteFixed(lon, 6, separator_, begin);
  p = PutText(p, "0,");
  char* const latAt = p;
  p = latShort ? WriteFixedOfShortDecimal(latParts, 5, separator_, latAt) : nullptr;
  if (!p) p = WriteFixed(lat, 5, separator_, latAt);
  p = PutText(p, "00,\"");

  std::string_view part;
  if (settings_.AddWaypointId) {
    if (!TryField(fields, kWaypoint, part, failure)) return TOutcome::Failed;
    p = PutText(p, part);
    *p++ = ';';
  }
  if (settings_.AddCacheType) {
    p = PutText(p, LeadingText(type, kPrefixLength));
    *p++ = ';';
  }
  if (settings_.AddCacheSize) {
    if (!TryField(fields, kSize, part, failure)) return TOutcome::Failed;
    p = PutText(p, LeadingText(part, kPrefixLength));
    *p++ = ';';
  }
  if (settings_.AddText) {
    if (!TryField(fields, kText, part, failure)) return TOutcome::Failed;
    int length;
    if (!TryTextLength(length, failure)) return TOutcome::Failed;
    p = PutText(p, LeadingText(part, length));
  }
  *p++ = '"';
  poiLine = std::string_view(begin, static_cast<std::size_t>(p - begin));
  keptType_ = type;
  keptKind_ = kind;
  return TOutcome::Kept;
}

}  // namespace tarvik
