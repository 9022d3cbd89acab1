// The GPX readers side by side on the same generated pocket query (20,000
// caches, about 60 MB), each taking out what a cache list line needs: the
// tool's own scanner (TGpxCacheReader, fed as tarvik-convert feeds it, the
// file read straight into its buffer), the reader on expat that it is checked
// against, and an equal extraction with Qt's QXmlStreamReader. Bytes per
// second are in the counters; read the medians of --benchmark_repetitions.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QLatin1StringView>
#include <QXmlStreamReader>
#include <cstring>
#include <string>

#include "bench/GpxGenerator.h"
#include "formats/ExpatCacheReader.h"
#include "formats/GpxCacheReader.h"

namespace {

constexpr std::size_t kPiece = 1 << 20;

const std::string& PocketQuery() {
  static const std::string gpx = [] {
    tarvik::TGpxGenerator generator(1);
    std::string text = tarvik::TGpxGenerator::Head(), list;
    for (int i = 0; i < 20000; ++i) generator.AppendCache(text, list);
    return text + tarvik::TGpxGenerator::Tail();
  }();
  return gpx;
}

void Scanner(benchmark::State& state) {
  const std::string& gpx = PocketQuery();
  for (auto _ : state) {
    tarvik::TGpxCacheReader reader("bench.gpx");
    std::string lines;
    for (std::size_t at = 0; at < gpx.size(); at += kPiece) {
      const std::size_t n = std::min(kPiece, gpx.size() - at);
      std::memcpy(reader.Space(n), gpx.data() + at, n);
      reader.Filled(n, lines);
    }
    reader.Finish(lines);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gpx.size()));
}
BENCHMARK(Scanner)->Unit(benchmark::kMillisecond);

void Expat(benchmark::State& state) {
  const std::string& gpx = PocketQuery();
  for (auto _ : state) {
    tarvik::TExpatCacheReader reader("bench.gpx");
    std::string lines;
    for (std::size_t at = 0; at < gpx.size(); at += kPiece)
      reader.Feed(std::string_view(gpx).substr(at, kPiece), lines);
    reader.Finish(lines);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gpx.size()));
}
BENCHMARK(Expat)->Unit(benchmark::kMillisecond);

// The same walk with QXmlStreamReader: waypoint attributes, its name and
// time, the cache element's direct children; one line of UTF-8 per cache.
void QtStreamReader(benchmark::State& state) {
  const std::string& gpx = PocketQuery();
  for (auto _ : state) {
    QXmlStreamReader xml;
    std::string lines, lat, lon, code, time, name, owner, type, size;
    std::string* target = nullptr;
    int depth = 0, wpt = 0, cache = 0;
    bool isCache = false;
    for (std::size_t at = 0; at < gpx.size() || !xml.atEnd();) {
      if (at < gpx.size()) {
        const std::size_t n = std::min<std::size_t>(gpx.size() - at, 1 << 20);
        xml.addData(QByteArray::fromRawData(gpx.data() + at, static_cast<qsizetype>(n)));
        at += n;
      }
      while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) break;
        if (token == QXmlStreamReader::StartElement) {
          ++depth;
          const QStringView local = xml.name();
          if (wpt == 0 && local == u"wpt") {
            wpt = depth, isCache = false;
            lat = xml.attributes().value(QLatin1StringView("lat")).toUtf8().toStdString();
            lon = xml.attributes().value(QLatin1StringView("lon")).toUtf8().toStdString();
          } else if (wpt && depth == wpt + 1 && local == u"name") {
            target = &code;
          } else if (wpt && depth == wpt + 1 && local == u"time") {
            target = &time;
          } else if (wpt && !cache && local == u"cache") {
            cache = depth, isCache = true;
          } else if (cache && depth == cache + 1) {
            target = local == u"name" ? &name : local == u"owner" ? &owner : local == u"type" ? &type
                     : local == u"container" ? &size : nullptr;
          }
          if (target) target->clear();
        } else if (token == QXmlStreamReader::Characters) {
          if (target) *target += xml.text().toUtf8().toStdString();
        } else if (token == QXmlStreamReader::EndElement) {
          target = nullptr;
          if (depth == cache) cache = 0;
          if (depth == wpt) {
            if (isCache) lines += code + "," + name + "," + owner + "," + time + "," + lat + "," + lon + "," + type + "," + size + "\r\n";
            wpt = 0;
          }
          --depth;
        }
      }
      if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) break;
      if (at >= gpx.size()) break;
    }
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) state.SkipWithError("parse");
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * gpx.size()));
}
BENCHMARK(QtStreamReader)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
