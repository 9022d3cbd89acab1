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

// What a listener is told of besides the failed lines. A conversion that
// runs in parts gathers what it tells until a part's turn comes: it gathers
// only what is asked for.
struct TLineReports {
  bool Filtered = false;
  bool Kept = false;
};

// Told of the lines of a run, for a report or the marks of the input lines;
// the conversion shows nothing itself. A line told of neither failing nor
// being filtered out was kept. Lines are counted from 0 over the whole input;
// each kind is told in input order, and a run of lines in a row with the same
// outcome may be told at once (count > 1). Every conversion, the window's
// and tarvik-convert's, whole or in parts, tells the same listener the same
// lines. The texts a call is given are valid during the call.
class TLineListener {
 public:
  virtual ~TLineListener() = default;
  // What else this listener is to be told of.
  virtual TLineReports Reports() const { return {}; }
  // Lines first to first + count - 1 failed, each with message, the
  // failure's message as UTF-8.
  virtual void LinesFailed(std::int64_t /*first*/, std::int64_t /*count*/, std::string_view /*message*/) {}
  // Lines first to first + count - 1 were filtered out by rule; type is
  // their type field when the rule is TypeNotTicked (the same for each of
  // them), else empty. Told only when Reports().Filtered.
  virtual void LinesFiltered(std::int64_t /*first*/, std::int64_t /*count*/, TFilterRule /*rule*/,
                             std::string_view /*type*/) {}
  // Line index was kept: type is its type field (field 7), kind what
  // GpxLineKindOf says of it, poiLine its POI line as the conversion made
  // it. Told only when Reports().Kept.
  virtual void LineKept(std::int64_t /*index*/, std::string_view /*type*/, TGpxLineKind /*kind*/,
                        std::string_view /*poiLine*/) {}
};

// When settings keep waypoints and carry no LeftOutCaches, the run first
// finds them over the whole input (LeftOutCacheCodes). leftOut, when given,
// receives what the choices beyond the legacy ones left out.
TConvertCounters ConvertCacheList(const TTextPane& input, const TFilterSettings& settings, TTextPane& output,
                                  TLineListener* listener = nullptr, TLeftOutCounts* leftOut = nullptr);

// The codes (field 0) of the cache lines made from a GPX file among lines
// first to last - 1 of input that the type, find and status choices leave
// out (CacheChoiceRuleOf), added to codes: their waypoints go with them.
void AddLeftOutCacheCodes(const TTextPane& input, int first, int last, const TFilterSettings& settings,
                          std::unordered_set<std::string>& codes);

}  // namespace tarvik
