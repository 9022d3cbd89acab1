// The conversion pass and its two number routines on generated cache lists.
// Run with --benchmark_repetitions=N and read the medians.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/CacheListGenerator.h"
#include "convert/ConvertCacheList.h"
#include "convert/DecimalFromText.h"
#include "convert/FormatFixed.h"
#include "convert/LineOutcomes.h"
#include "convert/SplitCacheLine.h"
#include "panes/MemoryPane.h"
#include "platform/DecimalSeparator.h"
#include "platform/FieldList.h"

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
      if (fields.Has(i) && TryDecimalFromText(fields.Unchecked(i), '.', x))
        texts.emplace_back(fields.Unchecked(i));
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

// Convert of a million lines without and with the outcomes the window marks
// its input lines with, side by side: run with
// --benchmark_filter=ConvertMarks --benchmark_repetitions=N and compare the
// medians. The second argument narrows the box: 0 keeps the initial bounds
// (about 4 lines in a hundred filtered out, 2 failed), 1 a box that leaves
// out about 19 lines in 20, so that nearly every line is told of.
void ConvertMarks(benchmark::State& state, bool marked) {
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
  for (auto _ : state) {
    TMemoryPane output;
    if (marked) {
      outcomes.Start(input.LineCount());
      counters = ConvertCacheList(input, settings, output, &outcomes);
    } else {
      counters = ConvertCacheList(input, settings, output);
    }
    benchmark::DoNotOptimize(counters);
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["kept"] = counters.Records;
  state.counters["errors"] = counters.Errors;
}
void BM_ConvertMarksOff(benchmark::State& state) { ConvertMarks(state, false); }
void BM_ConvertMarksOn(benchmark::State& state) { ConvertMarks(state, true); }
BENCHMARK(BM_ConvertMarksOff)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConvertMarksOn)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond);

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
void BM_FormatFixed(benchmark::State& state) {
  std::vector<double> values;
  for (const auto& t : CoordinateTexts(4096)) values.push_back(StoreAsDouble(DecimalFromText(t)));
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    AppendFixed(values[i], 6, '.', out);
    benchmark::DoNotOptimize(out.data());
    i = (i + 1) & 4095;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatFixed);

}  // namespace
}  // namespace tarvik

BENCHMARK_MAIN();
