#include "convert/ConvertCacheLine.h"

#include <cstring>

#include "convert/DecimalFromText.h"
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
constexpr int kWaypoint = 9;  // the last field read
constexpr int kPrefixLength = 4;

// Room a POI line needs beyond the text of its fields 1 and 9 (which are
// distinct fields, so together no longer than the line): two columns with
// their "0" or "00" and commas, the quotes, the type and size prefixes and
// three semicolons.
constexpr std::size_t kPoiLineOverhead = 2 * (kMaxFixedLength + 3) + 2 + 2 * kPrefixLength + 3;

inline bool TryField(const TFieldList& fields, int index, std::string_view& field,
                     TLineFailure& failure) {
  if (!fields.Has(index)) {
    failure = {TLineFailureKind::MissingField, index, {}};
    return false;
  }
  field = fields.Unchecked(index);
  return true;
}

// Reads a coordinate field and stores it as a double.
inline bool TryCoordinate(const TFieldList& fields, int index, char separator, double& value,
                          TLineFailure& failure) {
  std::string_view text;
  if (!TryField(fields, index, text, failure)) return false;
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
  if (TextEquals(prefix, "Trad")) return s.IncludeTraditional;
  if (TextEquals(prefix, "Mult")) return s.IncludeMulti;
  if (TextEquals(prefix, "Webc")) return s.IncludeWebcam;
  if (TextEquals(prefix, "Even")) return s.IncludeEvent;
  if (TextEquals(prefix, "Virt")) return s.IncludeVirtual;
  if (TextEquals(prefix, "Unkn")) return s.IncludeUnknown;
  return false;
}

inline char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

TConversionRun::TConversionRun(const TFilterSettings& settings)
    : settings_(settings), separator_(DecimalSeparator()) {
  lonMin_.text = settings.LonMinText;
  lonMax_.text = settings.LonMaxText;
  latMin_.text = settings.LatMinText;
  latMax_.text = settings.LatMaxText;
}

bool TConversionRun::TryBound(TLazyDecimal& bound, Extended& value, TLineFailure& failure) {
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

bool TConversionRun::TryTextLength(int& length, TLineFailure& failure) {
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

char* TConversionRun::PoiBuffer(std::size_t lineSize) {
  const std::size_t room = lineSize + kPoiLineOverhead;
  if (poiLine_.size() < room) poiLine_.resize(room < 2 * poiLine_.size() ? 2 * poiLine_.size() : room);
  return poiLine_.data();
}

TConversionRun::TOutcome TConversionRun::ConvertLine(std::string_view line, TFieldList& fields,
                                                     std::string_view& poiLine,
                                                     TLineFailure& failure) {
  TSplitNotes notes;
  SplitCacheLine(line, fields, kWaypoint + 1, notes);

  double lat, lon;
  if (!TryCoordinate(fields, kLatitude, separator_, lat, failure)) return TOutcome::Failed;
  if (!TryCoordinate(fields, kLongitude, separator_, lon, failure)) return TOutcome::Failed;

  // The strict box tests, the double widened exactly to extended.
  Extended bound;
  if (!TryBound(lonMin_, bound, failure)) return TOutcome::Failed;
  if (!(bound < static_cast<Extended>(lon))) return TOutcome::Filtered;
  if (!TryBound(lonMax_, bound, failure)) return TOutcome::Failed;
  if (!(static_cast<Extended>(lon) < bound)) return TOutcome::Filtered;
  if (!TryBound(latMin_, bound, failure)) return TOutcome::Failed;
  if (!(bound < static_cast<Extended>(lat))) return TOutcome::Filtered;
  if (!TryBound(latMax_, bound, failure)) return TOutcome::Failed;
  if (!(static_cast<Extended>(lat) < bound)) return TOutcome::Filtered;

  std::string_view type;
  if (!TryField(fields, kType, type, failure)) return TOutcome::Failed;
  if (!TypeTicked(settings_, LeadingText(type, kPrefixLength))) return TOutcome::Filtered;

  char* const begin = PoiBuffer(line.size());
  char* p = WriteFixed(lon, 6, separator_, begin);
  p = Put(p, "0,");
  p = WriteFixed(lat, 5, separator_, p);
  p = Put(p, "00,\"");

  std::string_view part;
  if (settings_.AddWaypointId) {
    if (!TryField(fields, kWaypoint, part, failure)) return TOutcome::Failed;
    p = Put(p, part);
    *p++ = ';';
  }
  if (settings_.AddCacheType) {
    p = Put(p, LeadingText(type, kPrefixLength));
    *p++ = ';';
  }
  if (settings_.AddCacheSize) {
    if (!TryField(fields, kSize, part, failure)) return TOutcome::Failed;
    p = Put(p, LeadingText(part, kPrefixLength));
    *p++ = ';';
  }
  if (settings_.AddText) {
    if (!TryField(fields, kText, part, failure)) return TOutcome::Failed;
    int length;
    if (!TryTextLength(length, failure)) return TOutcome::Failed;
    p = Put(p, LeadingText(part, length));
  }
  *p++ = '"';
  poiLine = std::string_view(begin, static_cast<std::size_t>(p - begin));
  poiLineIsPlain_ = !notes.lineBreakInQuotes;
  return TOutcome::Kept;
}

std::optional<std::string> ConvertCacheLine(std::string_view line, const TFilterSettings& settings,
                                            TFieldList& fields) {
  TConversionRun run(settings);
  std::string_view poiLine;
  TLineFailure failure;
  switch (run.ConvertLine(line, fields, poiLine, failure)) {
    case TConversionRun::TOutcome::Kept:
      return std::string(poiLine);
    case TConversionRun::TOutcome::Filtered:
      return std::nullopt;
    case TConversionRun::TOutcome::Failed:
      break;
  }
  RaiseLineFailure(failure);
}

}  // namespace tarvik
