// One layout computation, at the default size and the largest, in tab mode and all in one, against copying a
// record of the same size: the least a pass that rewrites the whole record costs. Run with
// --benchmark_enable_random_interleaving=true so both see the same load.
#include <benchmark/benchmark.h>

#include <cstring>

#include "editor/EditorLayout.h"

namespace {

// Arguments: width, height, all in one.
void BM_LayoutCompute(benchmark::State& state) {
  EditorLayout layout;
  layout.width = static_cast<int32_t>(state.range(0));
  layout.height = static_cast<int32_t>(state.range(1));
  const bool allInOne = state.range(2) != 0;
  for (auto _ : state) {
    layout.Compute(allInOne, 0, 0, static_cast<int32_t>(kDefaultMenuMask), true);
    benchmark::DoNotOptimize(&layout);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LayoutCompute)->Args({1024, 600, 0})->Args({1024, 600, 1})->Args({5120, 2880, 0})->Args({5120, 2880, 1});

void BM_LayoutRecordCopy(benchmark::State& state) {
  alignas(EditorLayout) static unsigned char from[sizeof(EditorLayout)], to[sizeof(EditorLayout)];
  std::memset(from, 1, sizeof from);
  for (auto _ : state) {
    std::memcpy(to, from, sizeof to);
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sizeof(EditorLayout)));
}
BENCHMARK(BM_LayoutRecordCopy);

}  // namespace

BENCHMARK_MAIN();
