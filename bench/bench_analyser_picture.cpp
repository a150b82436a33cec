// The analyser's picture against a plain copy of a frame of the same size (W × H 32-bit pixels), timed side by
// side: a whole 2D frame (the frame tick's analysis, then the drawing into the editor's layer) at 1024 × 600 with
// the defaults, and at 1920 × 1080 with the side chain and eight receive slots, two channels and N = 65536; and
// the received-curve recompute of 100 order-20 filters (10 stages each) over 1920 columns, in full and through the
// per-filter cache with one filter moved or with new columns (beside the full recompute and the frame copy).
// Suggested run:
//   taskset -c 3 bench_analyser_picture --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyser/AnalyserCanvas.h"
#include "analyser/ColumnFills.h"
#include "analyser/FilterCurves.h"
#include "analyser/OscControl.h"
#include "analyser/ReceivedCurveCache.h"
#include "bench/AnalyserFrameRig.h"
#include "bench/FrameCopyReference.h"
#include "dsp/SimdPath.h"
#include "framework/graphics/IGraphics.h"

namespace {

using bench_rig::FrameRig;
using bench_rig::Interleave;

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
      copy, "copy_ms", "f64 analysis, 32-bit pixels", FrameCopy::kLabel);
  state.counters["of_40ms"] = state.counters["own_ms"] / 40.0;
  state.counters["view_w"] = view.GetRECT().W();
}

void BM_PictureDefaults(benchmark::State& state) { WholeFrame(state, 1024, 600, 7, 0, false); }
void BM_PictureWorstCase(benchmark::State& state) { WholeFrame(state, 1920, 1080, 9, 8, true); }
BENCHMARK(BM_PictureDefaults)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureWorstCase)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int kCurveColumns = 1920;

std::vector<double> CurveFrequencies() {
  std::vector<double> frequencies(kCurveColumns);
  for (int j = 0; j < kCurveColumns; ++j) frequencies[j] = 20.0 * std::pow(1000.0, j / double(kCurveColumns - 1));
  return frequencies;
}

// A mild, stable stage with its peak at w (radians per sample).
void PeakStages(ChannelFilter& f, double w) {
  const double r = 0.95;
  for (int s = 0; s < f.stageCount; ++s) {
    double* st = f.stages[s];
    st[0] = -2.0 * r * std::cos(w);
    st[1] = r * r;
    st[2] = 1.0;
    st[3] = -1.9 * r * std::cos(w);
    st[4] = 0.9 * r * r;
  }
}

// A hundred order-20 filters (10 stages each), their peaks spread over the band.
std::vector<ChannelFilter> HundredFilters() {
  std::vector<ChannelFilter> filters(kMaxFilters);
  for (int i = 0; i < kMaxFilters; ++i) {
    ChannelFilter& f = filters[i];
    f.identifier.bytes[0] = static_cast<uint8_t>(i + 1);
    f.enabled = 1;
    f.channel = kBothChannels;
    f.stageCount = 10;
    PeakStages(f, 0.01 + 0.4 * i / kMaxFilters);
  }
  return filters;
}

void BM_ReceivedCurve(benchmark::State& state) {
  const std::vector<double> frequencies = CurveFrequencies();
  const std::vector<ChannelFilter> filters = HundredFilters();
  std::vector<double> left(kCurveColumns), right(kCurveColumns);
  FrameCopy copy(1920, 1080);
  Interleave(
      state, [] {},
      [&] {
        RemoteCurveValues(filters.data(), kMaxFilters, frequencies.data(), kCurveColumns, 44100, left.data(),
                          right.data());
      },
      copy, "copy_ms", "f64", FrameCopy::kLabel);
}
BENCHMARK(BM_ReceivedCurve)->UseManualTime()->Unit(benchmark::kMillisecond);

// The per-filter cache against the full recompute and the frame copy, side by side. prepare (untimed) makes the
// change the cache then takes.
template <class Prepare>
void CachedCurve(benchmark::State& state, Prepare&& prepare, std::vector<ChannelFilter>& filters,
                 const std::vector<double>& frequencies, uint32_t& columnsVersion) {
  ReceivedCurveCache cache;
  std::vector<double> left(kCurveColumns), right(kCurveColumns);
  cache.Update(filters.data(), kMaxFilters, frequencies.data(), kCurveColumns, 44100, columnsVersion, left.data(),
               right.data());
  FrameCopy copy(1920, 1080);
  SideBySide runs({{"own",
                    [&] {
                      cache.Update(filters.data(), kMaxFilters, frequencies.data(), kCurveColumns, 44100,
                                   columnsVersion, left.data(), right.data());
                    },
                    "f64", prepare},
                   {"full",
                    [&] {
                      RemoteCurveValues(filters.data(), kMaxFilters, frequencies.data(), kCurveColumns, 44100,
                                        left.data(), right.data());
                    },
                    "f64"},
                   {"copy", copy, FrameCopy::kLabel}});
  runs.Run(state);
  state.counters["own_ms"] = 1e3 * runs.Median(0);
  state.counters["full_ms"] = 1e3 * runs.Median(1);
  state.counters["copy_ms"] = 1e3 * runs.Median(2);
  state.counters["ratio_full"] = runs.Median(0) / runs.Median(1);
  state.counters["ratio_copy"] = runs.Median(0) / runs.Median(2);
  // How far the cached curve lies from a full recompute, in dB (both bands, every column).
  double apart = 0;
  for (int32_t band = 0; band < 2; ++band) {
    for (int j = 0; j < kCurveColumns; ++j) {
      const double full = RemoteFilterMagnitude(filters.data(), kMaxFilters, band, frequencies[j] / 44100);
      apart = std::max(apart, std::abs(20.0 * std::log10(cache.Magnitudes(band)[j] / full)));
    }
  }
  state.counters["max_db_apart"] = apart;
}

// Another instance drags one filter: each frame one of the hundred has new stages.
void BM_ReceivedCurveOneMoved(benchmark::State& state) {
  const std::vector<double> frequencies = CurveFrequencies();
  std::vector<ChannelFilter> filters = HundredFilters();
  uint32_t columnsVersion = 1;
  double w = 0.2;
  CachedCurve(
      state,
      [&] {
        w = w < 0.3 ? w + 0.001 : 0.2;
        PeakStages(filters[50], w);
      },
      filters, frequencies, columnsVersion);
}
// A fixed count: every iteration also runs the full recompute, which the own time would make thousands of.
BENCHMARK(BM_ReceivedCurveOneMoved)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// The cache's worst case: new columns (a resize or zoom), so every filter is recomputed.
void BM_ReceivedCurveAllNew(benchmark::State& state) {
  const std::vector<double> frequencies = CurveFrequencies();
  std::vector<ChannelFilter> filters = HundredFilters();
  uint32_t columnsVersion = 1;
  CachedCurve(state, [&] { ++columnsVersion; }, filters, frequencies, columnsVersion);
}
BENCHMARK(BM_ReceivedCurveAllNew)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The spectrum fill alone (type 1, no blend) of 924 columns reaching down 50 … 400 rows of a 1024 × 600 layer, in
// each build this CPU runs (arg: 0 portable, 1 AVX2, 2 AVX-512).
void BM_ShadeColumns(benchmark::State& state) {
  const auto path = static_cast<simd::Path>(state.range(0));
  if (!simd::CanRun(path, simd::DetectCpu())) {
    state.SkipWithError("this CPU does not run that build");
    return;
  }
  LICE_MemBitmap layer(1024, 600);
  LICE_Clear(&layer, LICE_RGBA(20, 20, 20, 255));
  constexpr int kCount = 924;
  std::vector<int32_t> tops(kCount);
  for (int k = 0; k < kCount; ++k) tops[static_cast<size_t>(k)] = 28 + 50 + static_cast<int32_t>(175 + 175 * std::sin(k * 0.01));
  const Rect clip(43, 28, 967, 437);
  for (auto _ : state) {
    ShadeSpectrumColumns(&layer, clip, Color(255, 40, 40, 40), 43, kCount, tops.data(), 436, 0, 0.0, path);
    benchmark::ClobberMemory();
  }
  state.SetLabel(simd::PathName(path));
}
BENCHMARK(BM_ShadeColumns)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
