#pragma once
// The conversion pass: every line of the input pane through one TConversionRun,
// each kept line's POI line appended to the output pane.
//
// The input's line count is taken once, before the first line. A line that
// fails (whatever it raises, exhausted memory included) appends nothing and
// counts one error; the run always goes on to the last line and never empties
// the output pane. A kept line whose POI line the output pane has no room for
// fails too, with the pane's EInvalidOperation, and counts one error. At the
// end Records is the output pane's line count and Size the length of its
// text: they count everything the pane holds, earlier runs and typed lines
// included, while Errors counts this run's failures.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "convert/ConvertCacheLine.h"
#include "convert/FilterSettings.h"
#include "panes/TextPane.h"

namespace tarvik {

// Told of each failed line, for a report, and of each line filtered out and
// each line kept when it cares to be; the conversion shows nothing itself. A
// line told of neither failing nor being filtered out was kept.
class TLineFailureListener {
 public:
  virtual ~TLineFailureListener() = default;
  // index counts from 0; message is the failure's message as UTF-8.
  virtual void LineFailed(int index, std::string_view message) = 0;
  // index counts from 0; rule is the test that left the line out; type the
  // line's type field when the rule is TypeNotTicked (else empty), valid
  // during the call.
  virtual void LineFiltered(int /*index*/, TFilterRule /*rule*/, std::string_view /*type*/) {}
  // index counts from 0; type is the line's type field (field 7), kind what
  // GpxLineKindOf says of the line, poiLine its POI line as the conversion
  // made it (the output pane holds it already); all valid during the call.
  virtual void LineKept(int /*index*/, std::string_view /*type*/, TGpxLineKind /*kind*/,
                        std::string_view /*poiLine*/) {}
};

// When settings keep waypoints and carry no LeftOutCaches, the run first
// finds them over the whole input (LeftOutCacheCodes). leftOut, when given,
// receives what the choices beyond the legacy ones left out.
TConvertCounters ConvertCacheList(const TTextPane& input, const TFilterSettings& settings,
                                  TTextPane& output, TLineFailureListener* listener = nullptr,
                                  TLeftOutCounts* leftOut = nullptr);

// The codes (field 0) of the cache lines made from a GPX file among lines
// first to last - 1 of input that the type, find and status choices leave
// out (CacheChoiceRuleOf), added to codes: their waypoints go with them.
void AddLeftOutCacheCodes(const TTextPane& input, int first, int last, const TFilterSettings& settings,
                          std::unordered_set<std::string>& codes);

// The loop of ConvertCacheList over the input lines first to last - 1 alone,
// for a caller that converts a list in parts: appends each kept line's POI
// line to output, tells listener of each failed line with its index in
// input, and returns the number of failed lines. Takes no counters and
// brackets no update; run carries the settings from part to part.
std::int64_t ConvertCacheLines(const TTextPane& input, int first, int last, TConversionRun& run,
                               TTextPane& output, TLineFailureListener* listener = nullptr);

}  // namespace tarvik
