// Own transforms against FFTW plans (FFTW_MEASURE, planned outside the timing), both in place.
//
// The machine is shared, so each iteration times one own transform and one FFTW transform back to back
// (alternating which goes first) and the counters give both means and their ratio from the same
// moments. Buffers are refilled untimed every few transforms so repeated unscaled transforms never
// overflow. `simd` 0 is the public function (the widest build the CPU runs), 1 the SSE3 baseline, 2 the
// AVX2 build, 3 the AVX-512 build.
// Suggested run:
//   taskset -c 3 bench_fft --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "dsp/Fft.h"
#include "dsp/FftKernels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#ifdef VAROMINDEL_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

constexpr int kRefillEvery = 16;

using TransformFn = void (*)(double*, int32_t, bool);
using Clock = std::chrono::steady_clock;

std::vector<double> Noise(size_t count) {
  std::mt19937_64 rng(1234);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v) x = dist(rng);
  return v;
}

// Null (and the benchmark skipped) for a build this CPU cannot run.
TransformFn Chosen(benchmark::State& state, bool real) {
  const fft_internal::FftImpl* impl = nullptr;
  switch (state.range(2)) {
    case 0: return real ? RealFft : ComplexFft;
    case 1: impl = &fft_internal::SseImpl(); break;
    case 2: impl = fft_internal::CpuHasAvx2Fma() ? &fft_internal::kAvx2Impl : nullptr; break;
    case 3: impl = fft_internal::CpuHasAvx512() ? &fft_internal::kAvx512Impl : nullptr; break;
  }
  if (!impl) {
    state.SkipWithError("this CPU cannot run that build");
    return nullptr;
  }
  state.SetLabel(impl->name);
  return real ? impl->realFft : impl->complexFft;
}

#ifdef VAROMINDEL_HAVE_FFTW
// In place; our forward direction (positive exponent) is FFTW's backward one. Real transforms use
// FFTW's r2c / c2r layout with n + 2 doubles.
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
#endif

void TimeAgainstFftw(benchmark::State& state, bool real) {
  const int32_t n = int32_t(state.range(0));
  const bool inverse = state.range(1) != 0;
  const TransformFn own = Chosen(state, real);
  if (!own) return;
  const std::vector<double> input = Noise(real ? size_t(n) + 2 : 2 * size_t(n));
  std::vector<double> ownBuffer(real ? size_t(n) : 2 * size_t(n));
#ifdef VAROMINDEL_HAVE_FFTW
  FftwRun fftw(n, real, inverse);
#endif

  double ownSeconds = 0, refSeconds = 0;
  int64_t count = 0;
  for (auto _ : state) {
    if (count % kRefillEvery == 0) {
      std::memcpy(ownBuffer.data(), input.data(), ownBuffer.size() * sizeof(double));
#ifdef VAROMINDEL_HAVE_FFTW
      std::memcpy(fftw.buffer, input.data(), fftw.doubles * sizeof(double));
#endif
    }
    auto runOwn = [&] {
      const auto start = Clock::now();
      own(ownBuffer.data(), n, inverse);
      benchmark::ClobberMemory();
      ownSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    };
    auto runRef = [&] {
#ifdef VAROMINDEL_HAVE_FFTW
      const auto start = Clock::now();
      fftw_execute(fftw.plan);
      benchmark::ClobberMemory();
      refSeconds += std::chrono::duration<double>(Clock::now() - start).count();
#endif
    };
    const double before = ownSeconds + refSeconds;
    if (count % 2) {
      runRef();
      runOwn();
    } else {
      runOwn();
      runRef();
    }
    state.SetIterationTime(ownSeconds + refSeconds - before);
    ++count;
  }
  state.counters["own_us"] = 1e6 * ownSeconds / double(count);
  if (refSeconds > 0) {
    state.counters["fftw_us"] = 1e6 * refSeconds / double(count);
    state.counters["ratio"] = ownSeconds / refSeconds;
  }
}

void BM_ComplexFft(benchmark::State& state) { TimeAgainstFftw(state, false); }
void BM_RealFft(benchmark::State& state) { TimeAgainstFftw(state, true); }

BENCHMARK(BM_ComplexFft)->ArgNames({"n", "inverse", "simd"})->ArgsProduct({{2048}, {0, 1}, {0, 1, 2, 3}})->UseManualTime();
BENCHMARK(BM_RealFft)
    ->ArgNames({"n", "inverse", "simd"})
    ->ArgsProduct({{2048, 4096, 8192, 16384, 32768, 65536}, {0}, {0, 1, 2, 3}})
    ->ArgsProduct({{2048, 4096, 8192, 16384}, {1}, {0, 1, 2, 3}})
    ->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
