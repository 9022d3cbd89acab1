/*
 * Runs the conversion over a pane's lines and totals the result. When waypoints are kept and no
 * code set is given, a first pass gathers the left-out caches' codes, as a waypoint may come
 * before its cache; the converting pass then uses them.
 */
#include "convert/ConvertCacheList.h"

#include <string>

#include "convert/ConvertLines.h"

namespace tarvik {

namespace {

// A pane's lines as ConvertLines reads them.
struct TPaneLines {
  const TTextPane& pane;
  std::string_view ViewLineAt(int index, std::string& buffer) const {
    buffer = pane.LineAt(index);
    return buffer;
  }
};

}  // namespace

void AddLeftOutCacheCodes(const TTextPane& input, int first, int last, const TFilterSettings& settings,
                          std::unordered_set<std::string>& codes) {
  AddLeftOutCacheCodesOf(TPaneLines{input}, first, last, settings, codes);
}

TConvertCounters ConvertCacheList(const TTextPane& input, const TFilterSettings& settings, TTextPane& output,
                                  TLineListener* listener, TLeftOutCounts* leftOut) {
  TConvertCounters counters;
  TFilterSettings withCodes = settings;
  std::unordered_set<std::string> codes;
  if (settings.KeepWaypoints && !settings.LeftOutCaches) {
    AddLeftOutCacheCodes(input, 0, input.LineCount(), settings, codes);
    // Set on the copy, so the caller's settings stay unchanged; codes must outlive run.
    withCodes.LeftOutCaches = &codes;
  }
  TConversionRun run(withCodes);
  {
    // The block ends this object's life before the pane's counts are read.
    TPaneUpdate update(output);
    const TPaneLines lines{input};
    counters.Errors = SaturatedCounter(ConvertLines(lines, 0, input.LineCount(), run, output, listener));
  }
  if (leftOut) *leftOut += run.LeftOut();
  counters.Records = output.LineCount();
  counters.Size = SaturatedCounter(output.PaneTextLength());
  return counters;
}

}  // namespace tarvik
