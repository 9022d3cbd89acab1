// The GPX reader against plain expat on the same generated pocket query:
// 1,000 caches (the most a pocket query holds, about 3 MB) and 100,000
// (about 300 MB). Both take the bytes in 1 MiB pieces, as tarvik-convert
// reads a file: the reader (TGpxCacheReader) makes the cache list lines and
// they are dropped after each piece, as a consumer takes them; plain expat
// only parses (no handlers), the least any reader on it can cost. Bytes per
// second are in the counters; read the medians of --benchmark_repetitions.

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "bench/GpxGenerator.h"
#include "inputs/GpxCacheReader.h"

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;

const std::string& PocketQuery(long caches) {
  static std::map<long, std::string> files;
  std::string& gpx = files[caches];
  if (gpx.empty()) {
    tarvik::TGpxGenerator generator(1);
    std::string list;
    gpx = tarvik::TGpxGenerator::Head();
    for (long i = 0; i < caches; ++i) {
      generator.AppendCache(gpx, list);
      list.clear();
    }
    gpx += tarvik::TGpxGenerator::Tail();
  }
  return gpx;
}

void Reader(benchmark::State& state) {
  const std::string_view gpx = PocketQuery(state.range(0));
  std::size_t lineCount = 0;
  for (auto _ : state) {
    tarvik::TGpxCacheReader reader("bench.gpx");
    std::string lines;
    for (std::size_t at = 0; at < gpx.size(); at += kPiece) {
      reader.Feed(gpx.substr(at, kPiece), lines);
      benchmark::DoNotOptimize(lines.data());
      lines.clear();
    }
    reader.Finish(lines);
    lineCount = reader.LineCount();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gpx.size()));
  state.counters["lines"] = static_cast<double>(lineCount);
}
BENCHMARK(Reader)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void PlainExpat(benchmark::State& state) {
  const std::string_view gpx = PocketQuery(state.range(0));
  for (auto _ : state) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    bool ok = true;
    for (std::size_t at = 0; ok && at < gpx.size(); at += kPiece) {
      const std::string_view piece = gpx.substr(at, kPiece);
      ok = XML_Parse(parser, piece.data(), static_cast<int>(piece.size()), XML_FALSE) == XML_STATUS_OK;
    }
    ok = ok && XML_Parse(parser, nullptr, 0, XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    if (!ok) {
      state.SkipWithError("not well-formed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gpx.size()));
}
BENCHMARK(PlainExpat)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
