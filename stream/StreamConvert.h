#pragma once
// The window's Read, Convert and Write over a stream of bytes of any length,
// in bounded memory: the input is cut into chunks of whole lines
// (TLineChunker), each chunk is converted as the window converts a pane
// (ConvertCacheList into an empty output pane), and the chunks' POI bytes go
// to the sink in input order. The output is the window's, byte for byte:
// each POI line ends with CR LF, so the chunks' outputs join as one pane
// holds them.
//
// With more than one worker, that many threads (the caller's among them)
// each read, convert and pass on chunks in turns; at most a few chunks per
// worker are held at a time.
//
// Counters: Records, Size and Errors are those of the window for an input it
// can hold. Past the largest signed 32-bit figure (2147483647) a counter
// stays at that figure; the output itself is never cut.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/ByteStreams.h"
#include "convert/FilterSettings.h"
#include "convert/GpxLineFields.h"

namespace tarvik {

// Told of each failed line, in input order.
class TStreamFailureListener {
 public:
  virtual ~TStreamFailureListener() = default;
  // index counts the input's lines from 0; message is the failure's message
  // as UTF-8.
  virtual void LineFailed(std::int64_t index, std::string_view message) = 0;
};

// Told of each kept line, in input order, before the chunk that holds it
// reaches the sink: what a caller that writes the POI lines by type needs.
class TStreamKeptListener {
 public:
  virtual ~TStreamKeptListener() = default;
  // index counts the input's lines from 0; type is the line's type field
  // (field 7), kind what GpxLineKindOf says of the line, poiLine its POI line
  // as the conversion made it; all valid during the call.
  virtual void LineKept(std::int64_t index, std::string_view type, TGpxLineKind kind,
                        std::string_view poiLine) = 0;
};

struct TStreamOptions {
  int Workers = 1;                      // 1: everything on the caller's thread
  std::size_t ChunkBytes = 1 << 18;     // the size a chunk of lines aims at
};

// Converts all of source into sink and commits the sink. Raises what the
// source or the sink raises (the sink is then not committed), and whatever
// else leaves the conversion of a chunk outside its lines (exhausted memory).
// When settings keep waypoints (and carry no LeftOutCaches), the whole input
// is read first, to find the caches whose waypoints go with them: memory then
// follows the input. leftOut, when given, receives what the choices beyond
// the legacy ones left out; kept, when given, is told of each kept line.
TConvertCounters ConvertStream(TByteSource& source, const TFilterSettings& settings, TByteSink& sink,
                               TStreamFailureListener* listener, const TStreamOptions& options,
                               TLeftOutCounts* leftOut = nullptr, TStreamKeptListener* kept = nullptr);

}  // namespace tarvik
