// The conversion pass and its two number routines on generated cache lists.
// Run with --benchmark_repetitions=N and read the medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/CacheListGenerator.h"
#include "convert/ConvertCacheList.h"
#include "convert/DecimalFromText.h"
#include "convert/FormatFixed.h"
#include "convert/SplitCacheLine.h"
#include "panes/MemoryPane.h"
#include "platform/DecimalSeparator.h"
#include "platform/FieldList.h"
#include "poi/PoiExport.h"
#include "stream/StreamConvert.h"
#ifdef TARVIK_BENCH_MARKS
#include "window/LineOutcomes.h"
#endif

namespace tarvik {
namespace {

constexpr std::uint64_t kSeed = 1;

// The latitude and longitude texts of generated lines that have them.
std::vector<std::string> CoordinateTexts(int count) {
  TCacheListGenerator generator(kSeed);
  TFieldList fields;
  std::vector<std::string> texts;
  while (static_cast<int>(texts.size()) < count) {
    const std::string line = generator.NextLine();  // the fields are views of it
    SplitCacheLine(line, fields);
    Extended x;
    for (int i : {5, 6})
      if (fields.Has(i) && TryDecimalFromText(fields.Unchecked(i), '.', x)) texts.emplace_back(fields.Unchecked(i));
  }
  texts.resize(static_cast<std::size_t>(count));
  return texts;
}

// A fresh output pane per run; all flags on, the initial bounds.
void BM_ConvertCacheList(benchmark::State& state) {
  SetDecimalSeparator('.');
  const int lines = static_cast<int>(state.range(0));
  TMemoryPane input;
  input.TakePaneText(GenerateCacheList(lines, kSeed));
  const TFilterSettings settings;
  TConvertCounters counters;
  for (auto _ : state) {
    TMemoryPane output;
    counters = ConvertCacheList(input, settings, output);
    benchmark::DoNotOptimize(counters);
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.Text().size()));
  state.counters["kept"] = counters.Records;
  state.counters["errors"] = counters.Errors;
}
BENCHMARK(BM_ConvertCacheList)->Arg(100000)->Unit(benchmark::kMillisecond);

// The window's Convert on memory panes (ConvertPanes): the same lines as
// BM_ConvertCacheList through the stream, on one worker (second argument 1)
// or on one per core (0), the POI lines appended in one block. Timed on the
// wall clock, as the workers run beside the timing thread.
void BM_ConvertPanes(benchmark::State& state) {
  SetDecimalSeparator('.');
  const int lines = static_cast<int>(state.range(0));
  TMemoryPane input;
  input.TakePaneText(GenerateCacheList(lines, kSeed));
  const TFilterSettings settings;
  TStreamOptions options;
  options.Workers = state.range(1) == 0 ? DefaultWorkers() : static_cast<int>(state.range(1));
  TConvertCounters counters;
  for (auto _ : state) {
    TMemoryPane output;
    counters = ConvertPanes(input, settings, output, nullptr, options);
    benchmark::DoNotOptimize(counters);
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.Text().size()));
  state.counters["workers"] = options.Workers;
  state.counters["kept"] = counters.Records;
  state.counters["errors"] = counters.Errors;
}
BENCHMARK(BM_ConvertPanes)->Args({100000, 1})->Args({100000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// The window's Export of a million lines: the conversion and the files,
// one OV2 file and icon per type in a fresh folder (replaced each run).
// Timed on the wall clock, as the conversion's workers run beside the
// timing thread.
class TReplaceAll : public TPoiExportListener {
 public:
  bool ReplaceFiles(const std::string&, const std::vector<std::string>&) override { return true; }
};

void BM_ExportPois(benchmark::State& state) {
  SetDecimalSeparator('.');
  const int lines = static_cast<int>(state.range(0));
  TMemoryPane input;
  input.TakePaneText(GenerateCacheList(lines, kSeed));
  char folder[] = "/tmp/tarvik-bench-export-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  TPoiExportChoices choices;
  choices.Format = TPoiFormat::Ov2;
  choices.SplitByType = true;
  choices.Target = folder;
  TReplaceAll replace;
  std::size_t files = 0;
  for (auto _ : state) {
    const TPoiExportSummary summary = ExportPois(input, TFilterSettings(), choices, replace);
    files = summary.Written.size();
  }
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(folder))
    std::filesystem::remove(e.path());
  std::filesystem::remove(folder);
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_ExportPois)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef TARVIK_BENCH_MARKS
// Convert of a million lines without and with the outcomes the window marks
// its input lines with, side by side: each iteration runs both, in turns
// first, and times each on the thread's CPU clock (the machine is shared, so
// the wall clock counts other processes' turns). The counters give the
// medians of both and the median of the pairs' ratios. The second argument
// narrows the box: 0 keeps the initial bounds (about 4 lines in a hundred
// filtered out, 2 failed), 1 a box that leaves out 19 lines in 20, so that
// nearly every line is told of.
//   tarvik_bench --benchmark_filter=ConvertMarks --benchmark_min_time=20
double ThreadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_ConvertMarks(benchmark::State& state) {
  SetDecimalSeparator('.');
  const int lines = static_cast<int>(state.range(0));
  TMemoryPane input;
  input.TakePaneText(GenerateCacheList(lines, kSeed));
  TFilterSettings settings;
  if (state.range(1) == 1) {
    settings.LonMinText = "0";
    settings.LonMaxText = "2";
  }
  TLineOutcomes outcomes;
  TConvertCounters counters;
  std::vector<double> off, on, ratios;
  auto run = [&](bool marked) {
    TMemoryPane output;
    const double start = ThreadMilliseconds();
    if (marked) {
      outcomes.Start(input.LineCount());
      counters = ConvertCacheList(input, settings, output, &outcomes);
    } else {
      counters = ConvertCacheList(input, settings, output);
    }
    benchmark::DoNotOptimize(counters);
    (marked ? on : off).push_back(ThreadMilliseconds() - start);
  };
  bool markedFirst = false;
  for (auto _ : state) {
    run(markedFirst);
    run(!markedFirst);
    markedFirst = !markedFirst;
    ratios.push_back(on.back() / off.back());
  }
  state.counters["off_ms"] = Median(off);
  state.counters["on_ms"] = Median(on);
  state.counters["ratio"] = Median(ratios);
  state.counters["pairs"] = static_cast<double>(ratios.size());
  state.counters["kept"] = counters.Records;
  state.counters["errors"] = counters.Errors;
}
BENCHMARK(BM_ConvertMarks)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
#endif  // TARVIK_BENCH_MARKS

// Reading a coordinate text and storing it as a double.
void BM_DecimalFromText(benchmark::State& state) {
  const std::vector<std::string> texts = CoordinateTexts(4096);
  std::size_t i = 0;
  for (auto _ : state) {
    Extended x;
    double d = 0;
    benchmark::DoNotOptimize(TryDecimalFromText(texts[i], '.', x) && TryStoreAsDouble(x, d));
    benchmark::DoNotOptimize(d);
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalFromText);

// Writing a coordinate with 6 decimals, as the longitude column does.
void BM_WriteFixed(benchmark::State& state) {
  std::vector<double> values;
  for (const auto& t : CoordinateTexts(4096)) values.push_back(StoreAsDouble(DecimalFromText(t)));
  char out[kMaxFixedLength];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(WriteFixed(values[i], 6, '.', out));
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteFixed);

}  // namespace
}  // namespace tarvik

BENCHMARK_MAIN();
