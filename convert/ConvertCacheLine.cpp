#include "convert/ConvertCacheLine.h"

#include "convert/DecimalFromText.h"
#include "convert/FilterTables.h"
#include "convert/FormatFixed.h"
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
constexpr int kWaypoint = 9;
constexpr int kPrefixLength = 4;

inline bool Field(const TFieldList& fields, int index, std::string_view& field,
                  TLineFailure& failure) {
  if (!fields.Has(index)) {
    failure = {TLineFailureKind::MissingField, index, {}};
    return false;
  }
  field = fields.Unchecked(index);
  return true;
}

// Reads a coordinate field and stores it as a double.
inline bool Coordinate(const TFieldList& fields, int index, char separator, double& value,
                       TLineFailure& failure) {
  std::string_view text;
  if (!Field(fields, index, text, failure)) return false;
  Extended x;
  if (!TryDecimalFromText(text, separator, x)) {
    failure = {TLineFailureKind::NotAFloat, 0, text};
    return false;
  }
  if (!TryStoreAsDouble(x, value)) {
    failure = {TLineFailureKind::Overflow, 0, {}};
    return false;
  }
  return true;
}

bool TypeTicked(const TFilterSettings& s, std::string_view prefix) {
  for (const TCacheType& type : kCacheTypes)
    if (TextEquals(prefix, type.Prefix)) return s.*type.Included;
  return false;
}

}  // namespace

TConversionRun::TConversionRun(const TFilterSettings& settings)
    : settings_(settings), separator_(DecimalSeparator()) {
  lonMin_.text = settings.LonMinText;
  lonMax_.text = settings.LonMaxText;
  latMin_.text = settings.LatMinText;
  latMax_.text = settings.LatMaxText;
}

bool TConversionRun::Bound(TLazyDecimal& bound, Extended& value, TLineFailure& failure) {
  if (bound.state == TLazyDecimal::TState::Unread)
    bound.state = TryDecimalFromText(bound.text, separator_, bound.value)
                      ? TLazyDecimal::TState::Number
                      : TLazyDecimal::TState::NotANumber;
  if (bound.state == TLazyDecimal::TState::NotANumber) {
    failure = {TLineFailureKind::NotAFloat, 0, bound.text};
    return false;
  }
  value = bound.value;
  return true;
}

bool TConversionRun::TextLength(int& length, TLineFailure& failure) {
  if (lengthState_ == TLengthState::Unread) {
    std::int32_t n = 0;
    lengthState_ = TryIntegerFromText(settings_.TextLengthText, n) ? TLengthState::Number
                                                                    : TLengthState::NotANumber;
    textLength_ = n;
  }
  if (lengthState_ == TLengthState::NotANumber) {
    failure = {TLineFailureKind::NotAnInteger, 0, settings_.TextLengthText};
    return false;
  }
  length = textLength_;
  return true;
}

TConversionRun::TOutcome TConversionRun::ConvertLine(std::string_view line, TFieldList& fields,
                                                     std::string& poiLine, TLineFailure& failure) {
  SplitCacheLine(line, fields);

  double lat, lon;
  if (!Coordinate(fields, kLatitude, separator_, lat, failure)) return TOutcome::Failed;
  if (!Coordinate(fields, kLongitude, separator_, lon, failure)) return TOutcome::Failed;

  // The strict box tests, the double widened exactly to extended.
  Extended bound;
  if (!Bound(lonMin_, bound, failure)) return TOutcome::Failed;
  if (!(bound < static_cast<Extended>(lon))) return TOutcome::Filtered;
  if (!Bound(lonMax_, bound, failure)) return TOutcome::Failed;
  if (!(static_cast<Extended>(lon) < bound)) return TOutcome::Filtered;
  if (!Bound(latMin_, bound, failure)) return TOutcome::Failed;
  if (!(bound < static_cast<Extended>(lat))) return TOutcome::Filtered;
  if (!Bound(latMax_, bound, failure)) return TOutcome::Failed;
  if (!(static_cast<Extended>(lat) < bound)) return TOutcome::Filtered;

  std::string_view type;
  if (!Field(fields, kType, type, failure)) return TOutcome::Failed;
  if (!TypeTicked(settings_, LeadingText(type, kPrefixLength))) return TOutcome::Filtered;

  poiLine.clear();
  AppendFixed(lon, 6, separator_, poiLine);
  poiLine += "0,";
  AppendFixed(lat, 5, separator_, poiLine);
  poiLine += "00,\"";

  std::string_view part;
  if (settings_.AddWaypointId) {
    if (!Field(fields, kWaypoint, part, failure)) return TOutcome::Failed;
    poiLine.append(part);
    poiLine += ';';
  }
  if (settings_.AddCacheType) {
    poiLine.append(LeadingText(type, kPrefixLength));
    poiLine += ';';
  }
  if (settings_.AddCacheSize) {
    if (!Field(fields, kSize, part, failure)) return TOutcome::Failed;
    poiLine.append(LeadingText(part, kPrefixLength));
    poiLine += ';';
  }
  if (settings_.AddText) {
    if (!Field(fields, kText, part, failure)) return TOutcome::Failed;
    int length;
    if (!TextLength(length, failure)) return TOutcome::Failed;
    poiLine.append(LeadingText(part, length));
  }
  poiLine += '"';
  return TOutcome::Kept;
}

std::optional<std::string> ConvertCacheLine(std::string_view line, const TFilterSettings& settings,
                                            TFieldList& fields) {
  TConversionRun run(settings);
  std::string poiLine;
  TLineFailure failure;
  switch (run.ConvertLine(line, fields, poiLine, failure)) {
    case TConversionRun::TOutcome::Kept:
      return poiLine;
    case TConversionRun::TOutcome::Filtered:
      return std::nullopt;
    case TConversionRun::TOutcome::Failed:
      break;
  }
  RaiseLineFailure(failure);
}

}  // namespace tarvik
