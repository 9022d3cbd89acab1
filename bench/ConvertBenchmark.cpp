// The conversion pass and its two number routines on generated cache lists.
// Run with --benchmark_repetitions=N and read the medians.

#include <benchmark/benchmark.h>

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
