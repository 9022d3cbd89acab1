#include "cli/PoiFormatSink.h"

#include "formats/PoiFormats.h"

namespace tarvik {

TPoiFormatSink::TPoiFormatSink(TByteSink& output, TPoiFormat format) : output_(output), format_(format) {}

void TPoiFormatSink::Put(std::string_view line) {
  if (format_ == TPoiFormat::Ov2)
    AppendOv2Record(out_, line);
  else
    AppendGpxWaypoint(out_, line);
}

void TPoiFormatSink::Write(std::string_view bytes) {
  if (format_ == TPoiFormat::Asc) return output_.Write(bytes);
  out_.clear();
  if (format_ == TPoiFormat::Gpx && !headDone_) {
    AppendGpxHead(out_);
    headDone_ = true;
  }
  partial_.append(bytes);
  std::size_t at = 0;
  for (std::size_t end; (end = partial_.find("\r\n", at)) != std::string::npos; at = end + 2)
    Put(std::string_view(partial_).substr(at, end - at));
  partial_.erase(0, at);
  output_.Write(out_);
}

void TPoiFormatSink::Commit() {
  if (format_ != TPoiFormat::Asc) {
    out_.clear();
    if (format_ == TPoiFormat::Gpx && !headDone_) AppendGpxHead(out_);
    // The conversion ends every line; what is left is a line without its end.
    if (!partial_.empty()) Put(partial_);
    if (format_ == TPoiFormat::Gpx) AppendGpxTail(out_);
    output_.Write(out_);
  }
  output_.Commit();
}

}  // namespace tarvik
