#include "convert/ConvertCacheList.h"

#include <exception>
#include <limits>
#include <string>

#include "convert/GpxLineFields.h"
#include "convert/LineFailure.h"
#include "convert/SplitCacheLine.h"
#include "platform/Exceptions.h"
#include "platform/FieldList.h"

namespace tarvik {

std::int64_t ConvertCacheLines(const TTextPane& input, int first, int last, TConversionRun& run, TTextPane& output,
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
    // Whatever a line raises (exhausted memory) fails that line alone.
    try {
      outcome = run.ConvertLine(input.ViewLineAt(i, lineBuffer), fields, poiLine, failure);
      if (outcome == TConversionRun::TOutcome::Kept) {
        const bool added = output.AppendLine(poiLine);
        // A line the output pane has no room for is lost to the user unless
        // it counts: it fails as a pane without room does.
        if (!added) throw EInvalidOperation();
      }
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
    } else if (outcome == TConversionRun::TOutcome::Failed) {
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

void AddLeftOutCacheCodes(const TTextPane& input, int first, int last, const TFilterSettings& settings,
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

TConvertCounters ConvertCacheList(const TTextPane& input, const TFilterSettings& settings, TTextPane& output,
                                  TLineListener* listener, TLeftOutCounts* leftOut) {
  TConvertCounters counters;
  TFilterSettings withCodes = settings;
  std::unordered_set<std::string> codes;
  if (settings.KeepWaypoints && !settings.LeftOutCaches) {
    AddLeftOutCacheCodes(input, 0, input.LineCount(), settings, codes);
    withCodes.LeftOutCaches = &codes;
  }
  TConversionRun run(withCodes);
  {
    TPaneUpdate update(output);
    counters.Errors = SaturatedCounter(ConvertCacheLines(input, 0, input.LineCount(), run, output, listener));
  }
  if (leftOut) *leftOut += run.LeftOut();
  counters.Records = output.LineCount();
  counters.Size = SaturatedCounter(output.PaneTextLength());
  return counters;
}

}  // namespace tarvik
