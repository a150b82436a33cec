// Full-window repaint with the bitmap kit: clear, an additive box fill over the window and a blit of a
// window-sized bitmap by source alpha; against a plain copy of the same frame as the reference.
#include <benchmark/benchmark.h>

#include "bench/FrameCopyReference.h"
#include "lice/lice.h"
#include "lice/lice_resources.h"

namespace {

// A window-sized image with every kind of alpha: opaque, transparent and in between.
LICE_MemBitmap MixedAlphaImage(int w, int h) {
  LICE_MemBitmap bm(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int band = (x / 37 + y / 23) % 4;
      const int a = band == 0 ? 255 : band == 1 ? 0 : band == 2 ? 128 : (x * 3 + y) & 255;
      bm.row(y)[x] = a == 0 ? 0 : LICE_RGBA(x & 255, y & 255, (x ^ y) & 255, a);
    }
  return bm;
}

void BM_Repaint(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  LICE_SysBitmap layer(w, h);
  const LICE_MemBitmap image = MixedAlphaImage(w, h);
  for (auto _ : state) {
    LICE_FillRect(&layer, 0, 0, w, h, 0, 1.0f, LICE_BLIT_MODE_COPY);
    LICE_FillRect(&layer, 1, 1, w - 2, h - 2, LICE_RGBA(25, 25, 25, 255), 1.0f, LICE_BLIT_MODE_ADD);
    LICE_Blit(&layer, &image, 0, 0, 0, 0, w, h, 1.0f, LICE_BLIT_MODE_ALPHA);
    benchmark::DoNotOptimize(layer.getBits());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w) * h * 4);
}

// Sixty knobs drawn from a 64-frame strip, as a busy editor frame does.
void BM_KnobFrames(benchmark::State& state) {
  LICE_SysBitmap layer(1024, 600);
  const LICE_IBitmap* knob = LICE_LoadResourceBitmap(101);
  if (!knob) {
    state.SkipWithError("knob image missing");
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < 60; ++i)
      LICE_Blit(&layer, knob, (i % 15) * 68, (i / 15) * 70, 0, (frame + i) % 64 * 64, 64, 64, 1.0f,
                LICE_BLIT_MODE_ALPHA);
    ++frame;
    benchmark::DoNotOptimize(layer.getBits());
  }
}

}  // namespace

BENCHMARK(BM_Repaint)->Args({1024, 600})->Args({5120, 2880})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameCopyReference)->Args({1024, 600})->Args({5120, 2880})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KnobFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
