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
//      of a ticked cache type of kCacheTypes (case-sensitive);
//   9. lon with 6 decimals and "0", lat with 5 decimals and "00";
//  10. the comment: a double quote, then field 9 and ";", the 4-character
//      type and ";", the 4-character size and ";", the first TextLengthText
//      characters of field 1, each only when its flag is on, then a double quote.
//
//   x,"Mill, old",x,x,x,47.5,8.25,Traditional,Small,W1
//   -> 8.2500000,47.5000000,"W1;Trad;Smal;Mill, old"   (all flags on, length 40)

#include <optional>
#include <string>
#include <string_view>

#include "convert/FilterSettings.h"
#include "convert/LineFailure.h"
#include "platform/Extended.h"
#include "platform/FieldList.h"

namespace tarvik {

// The settings of one run, with each number text read at most once: a text
// that is not a number still fails every line that reaches its step, and no
// other line. Keeps a reference to the settings.
class TConversionRun {
 public:
  explicit TConversionRun(const TFilterSettings& settings);

  const TFilterSettings& Settings() const { return settings_; }

  enum class TOutcome { Kept, Filtered, Failed };

  // Converts line into poiLine (replacing its contents) or reports why not.
  TOutcome ConvertLine(std::string_view line, TFieldList& fields, std::string& poiLine,
                       TLineFailure& failure);

 private:
  struct TLazyDecimal {
    std::string_view text;
    enum class TState { Unread, Number, NotANumber } state = TState::Unread;
    Extended value = 0;
  };
  bool Bound(TLazyDecimal& bound, Extended& value, TLineFailure& failure);
  bool TextLength(int& length, TLineFailure& failure);

  const TFilterSettings& settings_;
  char separator_;
  TLazyDecimal lonMin_, lonMax_, latMin_, latMax_;
  enum class TLengthState { Unread, Number, NotANumber } lengthState_ = TLengthState::Unread;
  int textLength_ = 0;
};

// The POI line of one cache line, or none when the line is filtered out.
// Raises the exception of the first failing step. fields is refilled.
std::optional<std::string> ConvertCacheLine(std::string_view line, const TFilterSettings& settings,
                                            TFieldList& fields);

}  // namespace tarvik
