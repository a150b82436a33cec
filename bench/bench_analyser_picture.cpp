// The analyser's picture against a plain copy of a frame of the same size (W × H 32-bit pixels), timed side by
// side: a whole 2D frame (the frame tick's analysis, then the drawing into the editor's layer) at 1024 × 600 with
// the defaults, and at 1920 × 1080 with the side chain and eight receive slots, two channels and N = 65536; and
// the received-curve recompute of 100 order-20 filters (10 stages each) over 1920 columns.
// Suggested run:
//   taskset -c 3 bench_analyser_picture --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "analyser/AnalyserCanvas.h"
#include "analyser/FilterCurves.h"
#include "analyser/OscControl.h"
#include "bench/AnalyserFrameRig.h"
#include "framework/graphics/IGraphics.h"

namespace {

using bench_rig::FrameRig;
using bench_rig::Interleave;

// The plain reference: one frame's pixels copied.
struct FrameCopy {
  std::vector<uint32_t> from, to;
  FrameCopy(int w, int h) : from(static_cast<size_t>(w) * h, 0x102030u), to(from.size()) {}
  void operator()() {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(to.data());
  }
};

void WholeFrame(benchmark::State& state, int w, int h, int fftIndex, int receives, bool twoChannels) {
  FrameRig rig(fftIndex, receives, twoChannels);
  IGraphics* graphics = rig.receiver->GetGUI();
  graphics->CreateLayers();
  graphics->Resize(w, h);
  OscControl& view = rig.receiver->Analyser();
  FrameCopy copy(w, h);
  Interleave(
      state, [] {},
      [&] {
        view.OnFrameTick(25);
        GraphicsCanvas canvas(graphics);
        view.DrawFrame(canvas);
      },
      copy, "copy_ms");
  state.counters["of_40ms"] = state.counters["own_ms"] / 40.0;
  state.counters["view_w"] = view.GetRECT().W();
}

void BM_PictureDefaults(benchmark::State& state) { WholeFrame(state, 1024, 600, 7, 0, false); }
void BM_PictureWorstCase(benchmark::State& state) { WholeFrame(state, 1920, 1080, 9, 8, true); }
BENCHMARK(BM_PictureDefaults)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureWorstCase)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReceivedCurve(benchmark::State& state) {
  constexpr int kColumns = 1920;
  std::vector<double> frequencies(kColumns);
  for (int j = 0; j < kColumns; ++j) frequencies[j] = 20.0 * std::pow(1000.0, j / double(kColumns - 1));
  std::vector<ChannelFilter> filters(kMaxFilters);
  for (int i = 0; i < kMaxFilters; ++i) {
    ChannelFilter& f = filters[i];
    f.enabled = 1;
    f.channel = kBothChannels;
    f.stageCount = 10;
    // A mild, stable stage with its peak moving from filter to filter.
    const double w = 0.01 + 0.4 * i / kMaxFilters, r = 0.95;
    for (int s = 0; s < f.stageCount; ++s) {
      double* st = f.stages[s];
      st[0] = -2.0 * r * std::cos(w);
      st[1] = r * r;
      st[2] = 1.0;
      st[3] = -1.9 * r * std::cos(w);
      st[4] = 0.9 * r * r;
    }
  }
  std::vector<double> left(kColumns), right(kColumns);
  FrameCopy copy(1920, 1080);
  Interleave(
      state, [] {},
      [&] {
        RemoteCurveValues(filters.data(), kMaxFilters, frequencies.data(), kColumns, 44100, left.data(),
                          right.data());
      },
      copy, "copy_ms");
}
BENCHMARK(BM_ReceivedCurve)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
