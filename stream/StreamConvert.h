#pragma once
// The conversion of tarvik-convert and of the window's Convert: the window's
// Read, Convert and Write over a stream of bytes of any length, in bounded
// memory (ConvertStream), or the window's Convert of one pane into the other
// on the same steps (ConvertPanes). The input is cut into chunks of whole lines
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

#include "convert/ConvertCacheList.h"
#include "convert/FilterSettings.h"
#include "files/ByteStreams.h"
#include "panes/TextPane.h"

namespace tarvik {

struct TStreamOptions {
  int Workers = 1;                   // 1: everything on the caller's thread
  std::size_t ChunkBytes = 1 << 18;  // the size a chunk of lines aims at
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

// The window's Convert: the lines of input converted as ConvertStream
// converts its text, and all their POI lines appended to output at once, as
// ConvertCacheList would have appended them one by one: after the text
// output holds, which stays as it is (a last line without a line break gets
// one first, and the POI lines then end without one). So output, the
// counters (Records and Size those of output after the append, Errors this
// run's failed lines), what listener is told and leftOut (added to) are
// ConvertCacheList's, byte for byte and line for line.
//
// When output has no room for all the POI lines, the run goes line by line
// as ConvertCacheList does instead: each line that does not fit fails as the
// pane's lack of room does. listener is told once the lines are in output;
// a failure that leaves the run (what ConvertStream raises, or input while
// it hands out its text) leaves output as it was and listener untold.
//
// The conversion runs on options.Workers threads of its own while the
// caller's thread hands out input's text (WritePaneText), which is read
// where the pane holds it, never copied whole; nothing else may touch either
// pane meanwhile. Memory: the POI lines, until they are in output, beside
// the chunks in flight.
TConvertCounters ConvertPanes(const TTextPane& input, const TFilterSettings& settings, TTextPane& output,
                              TLineListener* listener, const TStreamOptions& options,
                              TLeftOutCounts* leftOut = nullptr);

}  // namespace tarvik
