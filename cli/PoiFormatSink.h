#pragma once
// tarvik-convert's output in the format asked for, all in one file: the POI
// lines as they come (asc, passed on piece by piece), or, once the last line
// is in, the OV2, GPX or GPI file of the kept lines (PoiExport.h), which the
// sink is told of as a TLineListener.

#include <string>
#include <string_view>
#include <vector>

#include "files/ByteStreams.h"
#include "poi/PoiExport.h"
#include "stream/StreamConvert.h"

namespace tarvik {

// The kept lines of a stream, as the export takes them.
class TKeptPoiList : public TLineListener {
 public:
  TLineReports Reports() const override;
  void LineKept(std::int64_t index, std::string_view type, TGpxLineKind kind, std::string_view poiLine) override;

  std::vector<TKeptPoi> Pois;
};

class TPoiFormatSink : public TByteSink, public TLineListener {
 public:
  // choices: the format, the file's name (Target, "" for none) and the
  // alert distances, SplitByType off; gpsBabel: GPSBabel's path, for GPI.
  TPoiFormatSink(TByteSink& output, TPoiExportChoices choices, std::string gpsBabel);

  // Whether the sink is to be told of the kept lines (every format but asc).
  bool TakesKeptLines() const { return choices_.Format != TPoiFormat::Asc; }

  // asc: passes bytes on; the other formats take their lines from LineKept.
  void Write(std::string_view bytes) override;
  TLineReports Reports() const override;
  void LineKept(std::int64_t index, std::string_view type, TGpxLineKind kind, std::string_view poiLine) override;
  // Writes the file and commits the output. Raises what the output raises
  // and what making the file raises (GPSBabel's failure); the output is then
  // not committed.
  void Commit() override;

  // After Commit: the POIs left out for a coordinate the format cannot hold.
  const std::vector<TLeftOutPoi>& LeftOut() const { return leftOut_; }

 private:
  TByteSink& output_;
  TPoiExportChoices choices_;
  std::string gpsBabel_;
  TKeptPoiList kept_;
  std::vector<TLeftOutPoi> leftOut_;
};

}  // namespace tarvik
