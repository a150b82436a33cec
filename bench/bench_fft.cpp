// Own transforms against FFTW plans (FFTW_MEASURE, planned outside the timing), all in place, side by side in
// thread CPU time (SideBySide.h): every build of ours this CPU runs (sse3 at 128 bits, avx2 at 256, avx512 at 512;
// the public functions run the widest) and FFTW, whose widest codelet in the plan is given in the label and as
// "fftw_bits". Debian's FFTW has no 512-bit codelets, so "same_width_over_fftw" compares ours at FFTW's width.
// Before timing, every build's output is checked against FFTW's (turned into our sign and layout): the benchmark
// fails beyond kTolerance of the largest output value. Buffers are refilled untimed before every sample, so
// repeated unscaled transforms never overflow.
// Counters: <build>_us and fftw_us (median per transform), <build>_over_fftw (ours over FFTW's: above 1 ours is
// slower), err_<build> (relative to the largest output value).
// Suggested run:
//   taskset -c 3 bench_fft --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "dsp/FftKernels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/SideBySide.h"

#ifdef VAROMINDEL_HAVE_FFTW
#include "bench/FftwPlans.h"
#endif

namespace {

using TransformFn = void (*)(double*, int32_t, bool);

// Both sides compute in double; they differ in rounding only.
constexpr double kTolerance = 1e-12;

std::vector<double> Noise(size_t count) {
  std::mt19937_64 rng(1234);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v) x = dist(rng);
  return v;
}

struct Build {
  const fft_internal::FftImpl* impl;
  int bits;
};

// Our builds this CPU runs, widest (the public functions' choice, and the benchmark's own time) first.
std::vector<Build> Builds() {
  std::vector<Build> builds;
  if (fft_internal::CpuHasAvx512()) builds.push_back({&fft_internal::kAvx512Impl, 512});
  if (fft_internal::CpuHasAvx2Fma()) builds.push_back({&fft_internal::kAvx2Impl, 256});
  builds.push_back({&fft_internal::SseImpl(), 128});
  return builds;
}

#ifdef VAROMINDEL_HAVE_FFTW
// In place; our forward direction (positive exponent) is FFTW's backward one. Real transforms use FFTW's r2c / c2r
// layout with n + 2 doubles.
struct FftwRun {
  double* buffer = nullptr;
  size_t doubles = 0;
  fftw_plan plan = nullptr;

  FftwRun(int n, bool real, bool inverse) {
    doubles = real ? size_t(n) + 2 : 2 * size_t(n);
    buffer = fftw_alloc_real(doubles);
    fftw_complex* spectrum = reinterpret_cast<fftw_complex*>(buffer);
    if (!real)
      plan = fftw_plan_dft_1d(n, spectrum, spectrum, inverse ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_MEASURE);
    else if (inverse)
      plan = fftw_plan_dft_c2r_1d(n, spectrum, buffer, FFTW_MEASURE);
    else
      plan = fftw_plan_dft_r2c_1d(n, buffer, spectrum, FFTW_MEASURE);
  }
  ~FftwRun() {
    fftw_destroy_plan(plan);
    fftw_free(buffer);
  }
};

// What our transform gives for FFTW's output `ref` (FFTW's layout, FFTW's direction as planned above).
std::vector<double> InOurLayout(const std::vector<double>& ref, int n, bool real, bool inverse) {
  if (!real) {
    std::vector<double> out = ref;
    // Our complex inverse divides only the real parts by n.
    if (inverse)
      for (int k = 0; k < n; ++k) out[2 * k] /= n;
    return out;
  }
  if (inverse) {
    std::vector<double> out(ref.begin(), ref.begin() + n);
    for (double& x : out) x /= n;
    return out;
  }
  // Packed: bin 0, bin n/2, then bins 1 .. n/2 - 1 with our sign of the exponent (the conjugate of FFTW's).
  std::vector<double> out(static_cast<size_t>(n));
  out[0] = ref[0];
  out[1] = ref[size_t(n)];
  for (int k = 1; k < n / 2; ++k) {
    out[2 * k] = ref[2 * k];
    out[2 * k + 1] = -ref[2 * k + 1];
  }
  return out;
}

// FFTW's input for our real inverse's packed input: the conjugate spectrum of n/2 + 1 bins.
std::vector<double> InFftwLayout(const std::vector<double>& packed, int n) {
  std::vector<double> in(size_t(n) + 2, 0.0);
  in[0] = packed[0];
  in[size_t(n)] = packed[1];
  for (int k = 1; k < n / 2; ++k) {
    in[2 * k] = packed[2 * k];
    in[2 * k + 1] = -packed[2 * k + 1];
  }
  return in;
}
#endif

void TimeAgainstFftw(benchmark::State& state, bool real) {
#ifndef VAROMINDEL_HAVE_FFTW
  state.SkipWithError("built without FFTW");
  (void)real;
#else
  const int32_t n = int32_t(state.range(0));
  const bool inverse = state.range(1) != 0;
  const size_t ownDoubles = real ? size_t(n) : 2 * size_t(n);
  const std::vector<double> input = Noise(ownDoubles);
  FftwRun fftw(n, real, inverse);
  const std::vector<double> fftwInput =
      real && inverse ? InFftwLayout(input, n) : [&] {
        std::vector<double> v(fftw.doubles, 0.0);
        std::copy(input.begin(), input.end(), v.begin());
        return v;
      }();

  // FFTW's output, in our layout, is what every build of ours must give.
  std::copy(fftwInput.begin(), fftwInput.end(), fftw.buffer);
  fftw_execute(fftw.plan);
  const std::vector<double> expected =
      InOurLayout(std::vector<double>(fftw.buffer, fftw.buffer + fftw.doubles), n, real, inverse);
  double largest = 0;
  for (double x : expected) largest = std::max(largest, std::fabs(x));
  // The complex inverse's imaginary parts are not divided by n, so they are compared against their own size.
  std::vector<double> scale(ownDoubles, largest);
  if (!real && inverse) {
    double re = 0, im = 0;
    for (int k = 0; k < n; ++k) {
      re = std::max(re, std::fabs(expected[2 * k]));
      im = std::max(im, std::fabs(expected[2 * k + 1]));
    }
    for (int k = 0; k < n; ++k) {
      scale[2 * k] = re;
      scale[2 * k + 1] = im;
    }
  }

  const std::vector<Build> builds = Builds();
  std::vector<std::vector<double>> buffers(builds.size(), std::vector<double>(ownDoubles));
  std::vector<SideBySide::Variant> variants;
  for (size_t b = 0; b < builds.size(); ++b) {
    const TransformFn own = real ? builds[b].impl->realFft : builds[b].impl->complexFft;
    std::vector<double>& buffer = buffers[b];
    std::copy(input.begin(), input.end(), buffer.begin());
    own(buffer.data(), n, inverse);
    double err = 0;
    for (size_t i = 0; i < ownDoubles; ++i) err = std::max(err, std::fabs(buffer[i] - expected[i]) / scale[i]);
    if (!CheckReference(state, builds[b].impl->name, err, kTolerance)) return;
    variants.push_back({builds[b].impl->name, [&buffer, own, n, inverse] { own(buffer.data(), n, inverse); },
                        "f64 " + std::to_string(builds[b].bits) + "-bit",
                        [&buffer, &input] { std::copy(input.begin(), input.end(), buffer.begin()); }});
  }
  const int fftwBits = fftw_plans::WidestCodeletBits(fftw.plan);
  variants.push_back({"fftw", [&] { fftw_execute(fftw.plan); }, "f64 " + std::to_string(fftwBits) + "-bit",
                      [&] { std::copy(fftwInput.begin(), fftwInput.end(), fftw.buffer); }});

  SideBySide runs(std::move(variants));
  runs.Calibrate();
  runs.Run(state);
  const size_t ref = builds.size();
  state.counters["fftw_us"] = 1e6 * runs.Median(ref);
  state.counters["fftw_bits"] = fftwBits;
  for (size_t b = 0; b < builds.size(); ++b) {
    const std::string name = builds[b].impl->name;
    state.counters[name + "_us"] = 1e6 * runs.Median(b);
    state.counters[name + "_over_fftw"] = runs.Median(b) / runs.Median(ref);
    if (builds[b].bits == fftwBits) state.counters["same_width_over_fftw"] = runs.Median(b) / runs.Median(ref);
  }
#endif
}

void BM_ComplexFft(benchmark::State& state) { TimeAgainstFftw(state, false); }
void BM_RealFft(benchmark::State& state) { TimeAgainstFftw(state, true); }

BENCHMARK(BM_ComplexFft)->ArgNames({"n", "inverse"})->ArgsProduct({{2048}, {0, 1}})->UseManualTime();
BENCHMARK(BM_RealFft)
    ->ArgNames({"n", "inverse"})
    ->ArgsProduct({{2048, 4096, 8192, 16384, 32768, 65536}, {0}})
    ->ArgsProduct({{2048, 4096, 8192, 16384}, {1}})
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
