#pragma once
// One cache line through the conversion as Convert runs every line of a list
// (TConversionRun), for the tests and fuzz targets that look at lines one at
// a time. Header only: the support library links none of the code it helps
// to check.

#include <string>
#include <string_view>

#include "convert/ConvertCacheLine.h"
#include "convert/FilterSettings.h"
#include "convert/LineFailure.h"
#include "platform/FieldList.h"

namespace tarvik::testing_support {

struct TLineResult {
  TConversionRun::TOutcome outcome;
  std::string poiLine;   // Kept: the POI line
  TLineFailure failure;  // Failed: why; its text views the line or the settings
  std::string message;   // Failed: the failure's message in Windows-1252, as the legacy error box had it
};

// The line converted in a run of its own with settings.
inline TLineResult ConvertOneLine(std::string_view line, const TFilterSettings& settings) {
  TConversionRun run(settings);
  TFieldList fields;
  std::string_view poiLine;
  TLineResult result{TConversionRun::TOutcome::Kept, {}, {}, {}};
  result.outcome = run.ConvertLine(line, fields, poiLine, result.failure);
  if (result.outcome == TConversionRun::TOutcome::Kept) result.poiLine = std::string(poiLine);
  if (result.outcome == TConversionRun::TOutcome::Failed)
    AppendLineFailureMessage(result.failure, TMessageEncoding::Windows1252, result.message);
  return result;
}

}  // namespace tarvik::testing_support
