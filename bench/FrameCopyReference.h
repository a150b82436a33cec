#pragma once
// The reference of the repaint and frame benchmarks: copying one frame of w × h 32-bit pixels, what showing a
// frame costs at least.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "lice/lice.h"

struct FrameCopy {
  static constexpr const char* kLabel = "memcpy of one frame, 32-bit pixels";
  std::vector<LICE_pixel> from, to;
  FrameCopy(int w, int h) : from(static_cast<size_t>(w) * static_cast<size_t>(h), 0x102030u), to(from.size()) {}
  void operator()() {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(LICE_pixel));
    benchmark::DoNotOptimize(to.data());
  }
};

// The copy alone, of range(0) x range(1) pixels.
inline void BM_FrameCopyReference(benchmark::State& state) {
  FrameCopy copy(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    copy();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(copy.from.size()) * 4);
}
