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
#include "convert/ConvertCacheList.h"
#include "convert/FilterSettings.h"

namespace tarvik {

struct TStreamOptions {
  int Workers = 1;                      // 1: everything on the caller's thread
  std::size_t ChunkBytes = 1 << 18;     // the size a chunk of lines aims at
};

// The most workers a run takes.
inline constexpr int kMostWorkers = 64;

// The workers a run takes when none are asked for: one per core this
// process may run on (its affinity mask), at most kMostWorkers, at least 1.
// tarvik-convert's default, and the window's Convert.
int DefaultWorkers();

// Converts all of source into sink and commits the sink. Raises what the
// source or the sink raises (the sink is then not committed), and whatever
// else leaves the conversion of a chunk outside its lines (exhausted memory).
// When settings keep waypoints (and carry no LeftOutCaches), the whole input
// is read first, to find the caches whose waypoints go with them: memory then
// follows the input. listener, when given, is told of the lines it asks for
// (TLineListener), a chunk's lines before the chunk's bytes reach the sink;
// leftOut, when given, receives what the choices beyond the legacy ones left
// out.
TConvertCounters ConvertStream(TByteSource& source, const TFilterSettings& settings, TByteSink& sink,
                               TLineListener* listener, const TStreamOptions& options,
                               TLeftOutCounts* leftOut = nullptr);

}  // namespace tarvik
