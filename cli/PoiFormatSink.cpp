#include "cli/PoiFormatSink.h"

#include <utility>

namespace tarvik {

TLineReports TKeptPoiList::Reports() const {
  TLineReports reports;
  reports.Kept = true;
  return reports;
}

void TKeptPoiList::LineKept(std::int64_t index, std::string_view type, TGpxLineKind kind, std::string_view poiLine) {
  Pois.push_back({index, kind == TGpxLineKind::Waypoint, std::string(type), std::string(poiLine)});
}

TPoiFormatSink::TPoiFormatSink(TByteSink& output, TPoiExportChoices choices, std::string gpsBabel)
    : output_(output), choices_(std::move(choices)), gpsBabel_(std::move(gpsBabel)) {
  choices_.SplitByType = false;
}

void TPoiFormatSink::Write(std::string_view bytes) {
  if (choices_.Format == TPoiFormat::Asc) output_.Write(bytes);
}

TLineReports TPoiFormatSink::Reports() const {
  TLineReports reports;
  reports.Kept = TakesKeptLines();
  return reports;
}

void TPoiFormatSink::LineKept(std::int64_t index, std::string_view type, TGpxLineKind kind, std::string_view poiLine) {
  kept_.LineKept(index, type, kind, poiLine);
}

void TPoiFormatSink::Commit() {
  if (choices_.Format != TPoiFormat::Asc) {
    const TPoiExportPlan plan = PlanPoiExport(std::move(kept_.Pois), choices_);
    output_.Write(PoiFileBytes(plan, plan.Files.front(), gpsBabel_));
    leftOut_ = plan.LeftOut;
  }
  output_.Commit();
}

}  // namespace tarvik
