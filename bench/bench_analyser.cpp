// The analyser's analysis against the same work on FFTW (FFTW_MEASURE plans, made outside the timing): window,
// real transform, magnitudes, average and tilt of one lane at N = 16384 and 65536; and whole frame steps of the
// plug-in's analyser view (ring copies, transforms, columns, levels, smoothing for a 1920-pixel view): the
// defaults (main lane, N = 16384, 4 transforms) and the worst case the parameters allow (side chain, eight
// receive slots and the main lane, two channels, N = 65536: 22 transforms), against FFTW doing that frame's
// transforms with the same per-lane loops. Both side by side (SideBySide.h), so a shared machine's load falls on
// both alike; the counters give both medians (thread CPU time) and their ratio, the label each one's precision and
// width.
// Suggested run:
//   taskset -c 3 bench_analyser --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analyser/OscControl.h"
#include "analyser/SpectrumAnalyser.h"
#include "dsp/FftKernels.h"
#include "bench/AnalyserFrameRig.h"

#ifdef VAROMINDEL_HAVE_FFTW
#include "bench/FftwPlans.h"
#endif

namespace {

using bench_rig::FrameRig;
using bench_rig::Interleave;
using bench_rig::Noise;

#ifdef VAROMINDEL_HAVE_FFTW
// One lane's work on FFTW: the band's signal times the window, r2c, |X| / (window sum), the one-pole average and
// the tilt; with both channels two transforms and the larger magnitude per bin.
class FftwLane {
public:
  explicit FftwLane(const SpectrumAnalyser& shape)
      : n_(shape.FftSize()), half_(n_ / 2), window_(shape.Window()), tilt_(shape.TiltWeights()),
        scale_(1.0 / shape.WindowSum()), topBin_(shape.Bins().topBin), average_(half_), display_(half_) {
    in_ = fftw_alloc_real(n_);
    in2_ = fftw_alloc_real(n_);
    out_ = fftw_alloc_complex(half_ + 1);
    out2_ = fftw_alloc_complex(half_ + 1);
    plan_ = fftw_plan_dft_r2c_1d(n_, in_, out_, FFTW_MEASURE);
  }
  ~FftwLane() {
    fftw_destroy_plan(plan_);
    for (void* p : {static_cast<void*>(in_), static_cast<void*>(in2_), static_cast<void*>(out_), static_cast<void*>(out2_)}) {
      fftw_free(p);
    }
  }
  FftwLane(const FftwLane&) = delete;
  const std::vector<double>& Average() const { return average_; }
  std::string Label() const { return "f64, FFTW " + std::to_string(fftw_plans::WidestCodeletBits(plan_)) + "-bit"; }
  FftwLane& operator=(const FftwLane&) = delete;

  enum Form { kLeft, kMono, kLargerOfBoth };

  // The same loops over the bins as the analyser's.
  void Run(const double* left, const double* right, Form form) {
    const bool both = form == kLargerOfBoth;
    if (form == kMono) {
      for (int j = 0; j < n_; ++j) in_[j] = (left[j] + right[j]) * 0.5 * window_[j];
      fftw_execute_dft_r2c(plan_, in_, out_);
    } else {
      Transform(left, in_, out_);
      if (both) Transform(right, in2_, out2_);
    }
    const double rate = 1.0 / 4.5;
    if (both) {
      for (int k = 0; k < half_; ++k) {
        const double a = out_[k][0] * out_[k][0] + out_[k][1] * out_[k][1];
        const double b = out2_[k][0] * out2_[k][0] + out2_[k][1] * out2_[k][1];
        average_[k] = average_[k] - average_[k] * rate + std::sqrt(std::max(a, b)) * scale_ * rate;
      }
    } else {
      for (int k = 0; k < half_; ++k) {
        const double power = out_[k][0] * out_[k][0] + out_[k][1] * out_[k][1];
        average_[k] = average_[k] - average_[k] * rate + std::sqrt(power) * scale_ * rate;
      }
    }
    const int tilted = std::min(topBin_ + 1, half_);
    for (int k = 0; k < tilted; ++k) display_[k] = average_[k] * tilt_[k];
    std::copy(average_.begin() + tilted, average_.end(), display_.begin() + tilted);
    benchmark::DoNotOptimize(display_.data());
  }

private:
  void Transform(const double* x, double* in, fftw_complex* out) {
    for (int j = 0; j < n_; ++j) in[j] = x[j] * window_[j];
    fftw_execute_dft_r2c(plan_, in, out);
  }

  int n_, half_;
  const double* window_;
  const double* tilt_;
  double scale_;
  int topBin_;
  std::vector<double> average_, display_;
  double* in_ = nullptr;
  double* in2_ = nullptr;
  fftw_complex* out_ = nullptr;
  fftw_complex* out2_ = nullptr;
  fftw_plan plan_ = nullptr;
};
#endif

// Our transforms run the widest build the CPU has.
std::string OwnLabel() {
  return std::string("f64, our transform ") +
         (fft_internal::CpuHasAvx512() ? "avx512" : fft_internal::CpuHasAvx2Fma() ? "avx2" : "sse3");
}

AnalyserSettings LaneSettings(int32_t n) {
  AnalyserSettings settings;
  settings.fftSize = n;
  settings.window = kHann;
  return settings;
}

// One lane, one band: 1 transform. The samples are put in place untimed (the frame copies them from a ring).
void BM_Lane(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  SpectrumAnalyser analyser;
  analyser.Configure(LaneSettings(n));
  const std::vector<double> left = Noise(static_cast<size_t>(n), 1), right = Noise(static_cast<size_t>(n), 2);
  const auto prepare = [&] {
    std::copy(left.begin(), left.end(), analyser.Left());
    std::copy(right.begin(), right.end(), analyser.Right());
  };
  const auto own = [&] {
    analyser.AnalyseLane(kInputSpectrum, false, BandOptions{false, true, false, 4.5},
                         [](int32_t, const double* display) { benchmark::DoNotOptimize(display); });
  };
#ifdef VAROMINDEL_HAVE_FFTW
  FftwLane reference(analyser);
  Interleave(state, prepare, own, [&] { reference.Run(left.data(), right.data(), FftwLane::kMono); }, "fftw_ms",
             OwnLabel(), reference.Label());
  // Both averaged the same spectrum as many times: the averages agree but for rounding.
  const double* average = analyser.Average(kInputSpectrum, 2);
  double err = 0, peak = 0;
  for (int32_t k = 0; k < n / 2; ++k) {
    err = std::max(err, std::fabs(average[k] - reference.Average()[static_cast<size_t>(k)]));
    peak = std::max(peak, std::fabs(average[k]));
  }
  CheckReference(state, "fftw", err / peak, 1e-9);
#else
  Interleave(state, prepare, own, [] {});
#endif
}
BENCHMARK(BM_Lane)->ArgName("n")->Arg(16384)->Arg(65536)->UseManualTime()->Unit(benchmark::kMicrosecond);

// bands × spectra transforms of the frame, done by FFTW with the same per-lane loops.
void FrameStep(benchmark::State& state, int fftIndex, int receives, bool twoChannels) {
  FrameRig rig(fftIndex, receives, twoChannels);
  OscControl& view = rig.receiver->Analyser();
  int32_t spectra = 0;
  view.AnalyseFrame(1920, false, [&](const AnalyserFrame& frame) { spectra = frame.spectrumCount; });
  const auto own = [&] { view.AnalyseFrame(1920); };
#ifdef VAROMINDEL_HAVE_FFTW
  FftwLane reference(view.Analyser());
  const size_t n = static_cast<size_t>(view.Analyser().FftSize());
  const std::vector<double> left = Noise(n, 3), right = Noise(n, 4);
  Interleave(
      state, [] {}, own,
      [&] {
        for (int32_t s = 0; s < spectra; ++s) {
          reference.Run(left.data(), right.data(), twoChannels ? FftwLane::kLeft : FftwLane::kLargerOfBoth);
        }
      },
      "fftw_ms", OwnLabel(), reference.Label());
#else
  Interleave(state, [] {}, own, [] {});
#endif
  state.counters["transforms"] = twoChannels ? spectra : 2 * spectra;
  state.counters["of_40ms"] = state.counters["own_ms"] / 40.0;
}

void BM_FrameDefaults(benchmark::State& state) { FrameStep(state, 7, 0, false); }
void BM_FrameWorstCase(benchmark::State& state) { FrameStep(state, 9, 8, true); }
BENCHMARK(BM_FrameDefaults)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWorstCase)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
