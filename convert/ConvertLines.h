#pragma once
// The loop of every conversion over its input lines, written once for the
// panes (ConvertCacheList) and for the streaming conversion's chunks, which
// hold their lines in types of their own: so the lines are read and the POI
// lines appended without a virtual call a line.
//
// TLines gives std::string_view ViewLineAt(int index, std::string& buffer),
// line index as reading it back gives it (TTextPane::LineAt), a view of its
// own bytes or of buffer, valid until the next call; TPoiLines gives
// bool AppendLine(std::string_view poiLine), false when it has no room for
// the line (TTextPane::AppendLine).

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_set>

#include "convert/ConvertCacheLine.h"
#include "convert/ConvertCacheList.h"
#include "convert/GpxLineFields.h"
#include "convert/LineFailure.h"
#include "convert/SplitCacheLine.h"
#include "platform/Exceptions.h"
#include "platform/FieldList.h"

namespace tarvik {

// Converts input lines first to last - 1 through run: appends each kept
// line's POI line to output, tells listener of each line it asks for (one
// line a call) with its index in input, and returns the number of failed
// lines. Whatever a line raises (exhausted memory) fails that line alone,
// and a kept line that output has no room for fails as a pane without room
// does (EInvalidOperation): it is lost to the user unless it counts. Takes no
// counters and brackets no update; run carries the settings from part to
// part.
template <class TLines, class TPoiLines>
std::int64_t ConvertLines(const TLines& input, int first, int last, TConversionRun& run, TPoiLines& output,
                          TLineListener* listener) {
  // What the listener asks for, asked once: none of it without a listener.
  const TLineReports reports = listener ? listener->Reports() : TLineReports{};
  std::int64_t errors = 0;
  TFieldList fields;
  std::string lineBuffer;
  std::string message;
  std::string otherMessage;
  std::string_view poiLine;
  TLineFailure failure;
  for (int i = first; i < last; ++i) {
    TConversionRun::TOutcome outcome;
    try {
      outcome = run.ConvertLine(input.ViewLineAt(i, lineBuffer), fields, poiLine, failure);
      if (outcome == TConversionRun::TOutcome::Kept && !output.AppendLine(poiLine)) throw EInvalidOperation();
    } catch (const Exception& e) {
      otherMessage = e.DisplayMessage();
      failure = {TLineFailureKind::Other, 0, otherMessage};
      outcome = TConversionRun::TOutcome::Failed;
    } catch (const std::exception& e) {
      otherMessage = e.what();
      failure = {TLineFailureKind::Other, 0, otherMessage};
      outcome = TConversionRun::TOutcome::Failed;
    } catch (...) {
      failure = {TLineFailureKind::Other, 0, {}};
      outcome = TConversionRun::TOutcome::Failed;
    }
    if (outcome == TConversionRun::TOutcome::Kept) {
      if (reports.Kept) listener->LineKept(i, run.LastKeptType(), run.LastKeptKind(), poiLine);
    } else if (outcome == TConversionRun::TOutcome::Filtered) {
      if (reports.Filtered)
        listener->LinesFiltered(
            i, 1, run.LastFilterRule(),
            run.LastFilterRule() == TFilterRule::TypeNotTicked ? run.LastFilteredType() : std::string_view());
    } else {
      ++errors;
      if (listener) {
        message.clear();
        AppendLineFailureMessage(failure, TMessageEncoding::Utf8, message);
        listener->LinesFailed(i, 1, message);
      }
    }
  }
  return errors;
}

// AddLeftOutCacheCodes over input lines first to last - 1 of any TLines.
template <class TLines>
void AddLeftOutCacheCodesOf(const TLines& input, int first, int last, const TFilterSettings& settings,
                            std::unordered_set<std::string>& codes) {
  TFieldList fields;
  TSplitNotes notes;
  std::string lineBuffer;
  TFilterRule rule;
  for (int i = first; i < last; ++i) {
    SplitCacheLine(input.ViewLineAt(i, lineBuffer), fields, kGpxLineFieldCount + 1, notes);
    if (CacheChoiceRuleOf(fields, settings, rule)) codes.emplace(fields.Unchecked(gpx_field::kCode));
  }
}

}  // namespace tarvik
