#include "convert/ConvertCacheList.h"

#include <exception>
#include <limits>
#include <string>

#include "convert/ConvertCacheLine.h"
#include "platform/Exceptions.h"
#include "platform/FieldList.h"

namespace tarvik {

namespace {

std::int32_t Saturated(std::int64_t n) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(n < kMax ? n : kMax);
}

void Report(TLineFailureListener* listener, int index, const TLineFailure& failure) {
  if (!listener) return;
  try {
    RaiseLineFailure(failure);
  } catch (const Exception& e) {
    listener->LineFailed(index, e.DisplayMessage());
  }
}

}  // namespace

TConvertCounters ConvertCacheList(const TTextPane& input, const TFilterSettings& settings,
                                  TTextPane& output, TLineFailureListener* listener) {
  TConvertCounters counters;
  TConversionRun run(settings);
  TFieldList fields;
  std::string line;
  std::string poiLine;
  TLineFailure failure;
  {
    TPaneUpdate update(output);
    const int n = input.LineCount();
    for (int i = 0; i < n; ++i) {
      bool failed = false;
      try {
        input.CopyLineAt(i, line);
        switch (run.ConvertLine(line, fields, poiLine, failure)) {
          case TConversionRun::TOutcome::Kept:
            output.AppendLine(poiLine);
            break;
          case TConversionRun::TOutcome::Filtered:
            break;
          case TConversionRun::TOutcome::Failed:
            failed = true;
            break;
        }
      } catch (const Exception& e) {
        ++counters.Errors;
        if (listener) listener->LineFailed(i, e.DisplayMessage());
        continue;
      } catch (const std::exception& e) {
        ++counters.Errors;
        if (listener) listener->LineFailed(i, e.what());
        continue;
      } catch (...) {
        ++counters.Errors;
        if (listener) listener->LineFailed(i, "");
        continue;
      }
      if (failed) {
        ++counters.Errors;
        Report(listener, i, failure);
      }
    }
  }
  counters.Records = output.LineCount();
  counters.Size = Saturated(output.PaneTextLength());
  return counters;
}

}  // namespace tarvik
