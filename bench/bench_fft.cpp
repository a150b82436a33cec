// Own transforms against FFTW plans (FFTW_MEASURE, planned outside the timing), both in place.
// Each iteration times one transform; the buffer is refilled untimed every few transforms so repeated
// unscaled transforms never overflow. Suggested run:
//   taskset -c 3 bench_fft --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//       --benchmark_enable_random_interleaving=true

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

std::vector<double> Noise(size_t count) {
  std::mt19937_64 rng(1234);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v) x = dist(rng);
  return v;
}

// Runs `transform` on `buffer` once per iteration, timing only the transform.
template <typename Transform>
void TimeInPlace(benchmark::State& state, double* buffer, const std::vector<double>& input, Transform transform) {
  int sinceRefill = kRefillEvery;
  for (auto _ : state) {
    if (sinceRefill == kRefillEvery) {
      std::memcpy(buffer, input.data(), input.size() * sizeof(double));
      sinceRefill = 0;
    }
    ++sinceRefill;
    const auto start = std::chrono::steady_clock::now();
    transform();
    benchmark::ClobberMemory();
    const auto stop = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
}

using TransformFn = void (*)(double*, int32_t, bool);

void TimeComplex(benchmark::State& state, TransformFn fft) {
  const int32_t n = int32_t(state.range(0));
  const bool inverse = state.range(1) != 0;
  const std::vector<double> input = Noise(2 * size_t(n));
  std::vector<double> buffer(input.size());
  TimeInPlace(state, buffer.data(), input, [&] { fft(buffer.data(), n, inverse); });
}

void TimeReal(benchmark::State& state, TransformFn fft) {
  const int32_t n = int32_t(state.range(0));
  const bool inverse = state.range(1) != 0;
  const std::vector<double> input = Noise(size_t(n));
  std::vector<double> buffer(input.size());
  TimeInPlace(state, buffer.data(), input, [&] { fft(buffer.data(), n, inverse); });
}

// The public functions (the widest build the CPU runs) and the SSE3 baseline on its own.
void BM_ComplexFft(benchmark::State& state) { TimeComplex(state, ComplexFft); }
void BM_RealFft(benchmark::State& state) { TimeReal(state, RealFft); }
void BM_ComplexFftBaseline(benchmark::State& state) { TimeComplex(state, fft_internal::SseImpl().complexFft); }
void BM_RealFftBaseline(benchmark::State& state) { TimeReal(state, fft_internal::SseImpl().realFft); }

#define COMPLEX_SIZES ArgNames({"n", "inverse"})->Args({2048, 0})->Args({2048, 1})->UseManualTime()
#define REAL_SIZES                                        \
  ArgNames({"n", "inverse"})                              \
      ->ArgsProduct({{4096, 8192, 16384, 32768, 65536}, {0}}) \
      ->ArgsProduct({{4096, 8192, 16384}, {1}})           \
      ->UseManualTime()

BENCHMARK(BM_ComplexFft)->COMPLEX_SIZES;
BENCHMARK(BM_RealFft)->REAL_SIZES;
BENCHMARK(BM_ComplexFftBaseline)->COMPLEX_SIZES;
BENCHMARK(BM_RealFftBaseline)->REAL_SIZES;

#ifdef VAROMINDEL_HAVE_FFTW

// Our forward direction is FFTW's backward one (positive exponent); the timing does not depend on it.
void BM_FftwComplex(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool inverse = state.range(1) != 0;
  fftw_complex* buffer = fftw_alloc_complex(size_t(n));
  fftw_plan plan = fftw_plan_dft_1d(n, buffer, buffer, inverse ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_MEASURE);
  const std::vector<double> input = Noise(2 * size_t(n));
  TimeInPlace(state, reinterpret_cast<double*>(buffer), input, [&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
  fftw_free(buffer);
}

// In-place r2c / c2r (n + 2 doubles: FFTW keeps the Nyquist bin separately).
void BM_FftwReal(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool inverse = state.range(1) != 0;
  double* buffer = fftw_alloc_real(size_t(n) + 2);
  fftw_complex* spectrum = reinterpret_cast<fftw_complex*>(buffer);
  fftw_plan plan = inverse ? fftw_plan_dft_c2r_1d(n, spectrum, buffer, FFTW_MEASURE)
                           : fftw_plan_dft_r2c_1d(n, buffer, spectrum, FFTW_MEASURE);
  const std::vector<double> input = Noise(size_t(n) + 2);
  TimeInPlace(state, buffer, input, [&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
  fftw_free(buffer);
}

BENCHMARK(BM_FftwComplex)->COMPLEX_SIZES;
BENCHMARK(BM_FftwReal)->REAL_SIZES;

#endif

}  // namespace

BENCHMARK_MAIN();
