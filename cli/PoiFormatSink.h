#pragma once
// tarvik-convert's output in the format asked for: the POI lines as they are
// (asc), as OV2 records, or as a GPX 1.1 file (PoiFormats.h). The lines come
// as the conversion makes them, each ending in CR LF; a line cut between two
// pieces is held until its end arrives.

#include <memory>
#include <string>
#include <string_view>

#include "cli/ByteStreams.h"

namespace tarvik {

enum class TPoiFormat { Asc, Ov2, Gpx };

class TPoiFormatSink : public TByteSink {
 public:
  TPoiFormatSink(TByteSink& output, TPoiFormat format);

  // Raises what the output raises, and ERangeError for a coordinate that an
  // OV2 record cannot hold.
  void Write(std::string_view bytes) override;
  void Commit() override;

 private:
  void Put(std::string_view line);

  TByteSink& output_;
  TPoiFormat format_;
  std::string partial_;  // the start of a line whose end has not come yet
  std::string out_;
  bool headDone_ = false;
};

}  // namespace tarvik
