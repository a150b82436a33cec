#pragma once
// The reference of the repaint benchmarks: copying one frame of range(0) x range(1) pixels, what showing a
// frame costs at least.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "lice/lice.h"

inline void BM_FrameCopyReference(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1));
  std::vector<LICE_pixel> a(n, 1), b(n, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), n * sizeof(LICE_pixel));
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(n) * 4);
}
