// The FIR path on 512-frame stereo blocks at 48 kHz, against a uniformly partitioned overlap-save on FFTW (double,
// the same B = 1024 and P, plain multiply-accumulate loop) and zita-convolver (float, one level with
// minpart = maxpart = quantum = 1024), all three with the same kernel. The work lands on every second block, so
// each iteration runs a pair of blocks through each convolver in turn (rotating the order) and times every block:
// "pair" is the mean per 1024 samples, "burst" the mean of the slower block of each pair, "max" the slowest block
// seen. "err" is the largest difference from the own output (the references are delayed to match it).
//
// KernelBuild times a FIR rebuild with the designs already in place (what remains is the kernel build) per length
// and filter count; "literal_x" is how much longer it would take evaluating all L magnitudes instead of L/2 - 1.
//
// Switch times the hand-over of the convolution state at a bank switch.
//
// Mac times the multiply-accumulate over P partitions: the baseline build, the wide build and a plain loop.
// Suggested run:
//   taskset -c 3 bench_fir --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "dsp/FilterBank.h"
#include "dsp/FilterMode.h"
#include "dsp/FirMac.h"

#ifdef VAROMINDEL_HAVE_FFTW
#include <fftw3.h>
#endif
#ifdef VAROMINDEL_HAVE_ZITA
#include <zita-convolver.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBlock = 512;
constexpr int kB = 1024;
constexpr double kRate = 48000.0;

std::vector<double> Noise(size_t n, unsigned seed, double amplitude = 0.5) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(-amplitude, amplitude);
  std::vector<double> v(n);
  for (double& x : v) x = d(gen);
  return v;
}

std::vector<std::unique_ptr<Filter>> FilterSet(int count, int order) {
  const int types[] = {kBand, kLowShelf, kHighCut, kNotch, kHighShelf};
  std::vector<std::unique_ptr<Filter>> list;
  for (int i = 0; i < count; ++i) {
    auto f = std::make_unique<Filter>();
    const int type = order == 20 ? kBand : types[i % 5];
    const double hz = 30.0 * std::pow(600.0, (i + 0.5) / count);
    f->SetAll(kRate, true, order, kButterworth, type, kBothChannels, type == kHighCut ? 18000 : hz, 2.0, 3.0, 1.0,
              false, 0, nullptr);
    list.push_back(std::move(f));
  }
  return list;
}

struct Convolver {
  virtual ~Convolver() = default;
  virtual void Block(double* l, double* r) = 0;  // kBlock frames in place
};

struct Own : Convolver {
  FilterBank bank;
  Own(int firLength, const std::vector<std::unique_ptr<Filter>>& list) {
    bank.SetFirMode(true);
    bank.SetFirLength(firLength);
    bank.CopyFilters(list);
    bank.Rebuild();
  }
  void Block(double* l, double* r) override { bank.ProcessBlock(kBlock, l, r); }
};

#ifdef VAROMINDEL_HAVE_FFTW
// The textbook overlap-save: r2c of the last 2B inputs, the sum over partitions of input spectra times kernel
// spectra (interleaved complex, plain loop), c2r, the last B values. The 1 / 2B of the inverse is in the kernel.
struct FftwUpols : Convolver {
  int p;
  double* time;
  fftw_complex* spectrum;
  fftw_plan forward, inverse;
  std::vector<double> kernel;  // P x (B + 1) complex
  std::vector<double> ring[2];
  std::vector<double> input[2], output[2];
  std::vector<double> acc;
  int counter = 0, position = 0;

  explicit FftwUpols(const double* taps, int count) : p((count + kB - 1) / kB) {
    time = fftw_alloc_real(2 * kB);
    spectrum = fftw_alloc_complex(kB + 1);
    forward = fftw_plan_dft_r2c_1d(2 * kB, time, spectrum, FFTW_MEASURE);
    inverse = fftw_plan_dft_c2r_1d(2 * kB, spectrum, time, FFTW_MEASURE);
    kernel.assign(size_t(p) * 2 * (kB + 1), 0.0);
    for (int j = 0; j < p; ++j) {
      std::fill(time, time + 2 * kB, 0.0);
      for (int i = 0; i < kB && j * kB + i < count; ++i) time[i] = taps[j * kB + i] / (2.0 * kB);
      fftw_execute(forward);
      std::memcpy(&kernel[size_t(j) * 2 * (kB + 1)], spectrum, sizeof(double) * 2 * (kB + 1));
    }
    for (int c = 0; c < 2; ++c) {
      ring[c].assign(size_t(p) * 2 * (kB + 1), 0.0);
      input[c].assign(2 * kB, 0.0);
      output[c].assign(kB, 0.0);
    }
    acc.assign(2 * (kB + 1), 0.0);
  }
  ~FftwUpols() override {
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(time);
    fftw_free(spectrum);
  }
  void Partition(int c) {
    std::memcpy(time, input[c].data(), sizeof(double) * 2 * kB);
    fftw_execute(forward);
    std::memcpy(&ring[c][size_t(position) * 2 * (kB + 1)], spectrum, sizeof(double) * 2 * (kB + 1));
    std::fill(acc.begin(), acc.end(), 0.0);
    for (int j = 0; j < p; ++j) {
      const double* x = &ring[c][size_t((position - j + p) % p) * 2 * (kB + 1)];
      const double* k = &kernel[size_t(j) * 2 * (kB + 1)];
      for (int i = 0; i < 2 * (kB + 1); i += 2) {
        acc[i] += x[i] * k[i] - x[i + 1] * k[i + 1];
        acc[i + 1] += x[i] * k[i + 1] + x[i + 1] * k[i];
      }
    }
    std::memcpy(spectrum, acc.data(), sizeof(double) * 2 * (kB + 1));
    fftw_execute(inverse);
    std::memcpy(output[c].data(), time + kB, sizeof(double) * kB);
    std::memmove(input[c].data(), input[c].data() + kB, sizeof(double) * kB);
  }
  void Block(double* l, double* r) override {
    double* io[2] = {l, r};
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < kBlock; ++i) {
        input[c][kB + counter + i] = io[c][i];
        io[c][i] = output[c][counter + i];
      }
    counter += kBlock;
    if (counter == kB) {
      position = (position + 1) % p;
      Partition(0);
      Partition(1);
      counter = 0;
    }
  }
};
#endif

#ifdef VAROMINDEL_HAVE_ZITA
// zita's quantum is 1024 frames: two host blocks fill it, and its output is played a quantum later, which gives
// the same delay as the own path.
struct Zita : Convolver {
  Convproc conv;
  std::vector<float> previous[2];
  int counter = 0;

  Zita(const double* taps, int count) {
    std::vector<float> h(taps, taps + count);
    conv.set_options(Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE);
    conv.configure(2, 2, count, kB, kB, kB, 0.5f);
    conv.impdata_create(0, 0, 1, h.data(), 0, count);
    conv.impdata_create(1, 1, 1, h.data(), 0, count);
    conv.start_process(0, SCHED_OTHER);
    for (auto& p : previous) p.assign(kB, 0.0f);
  }
  ~Zita() override {
    conv.stop_process();
    conv.cleanup();
  }
  void Block(double* l, double* r) override {
    double* io[2] = {l, r};
    for (int c = 0; c < 2; ++c) {
      float* in = conv.inpdata(c) + counter;
      for (int i = 0; i < kBlock; ++i) {
        in[i] = static_cast<float>(io[c][i]);
        io[c][i] = previous[c][counter + i];
      }
    }
    counter += kBlock;
    if (counter == kB) {
      conv.process(true);
      for (int c = 0; c < 2; ++c) std::copy(conv.outdata(c), conv.outdata(c) + kB, previous[c].begin());
      counter = 0;
    }
  }
};
#endif

struct Timing {
  const char* name;
  double pairSeconds = 0, burstSeconds = 0, maxBlock = 0, maxError = 0;
  double block[2] = {0, 0};
};

void BM_FirProcess(benchmark::State& state) {
  const FilterModeInfo info = GetFilterModeInfo(static_cast<int>(state.range(0)));
  const auto list = FilterSet(10, 8);
  std::vector<std::unique_ptr<Convolver>> convs;
  std::vector<Timing> timing;
  auto own = std::make_unique<Own>(info.firLength, list);
  [[maybe_unused]] const double* taps = own->bank.Fir().KernelTaps(0);
  convs.push_back(std::move(own));
  timing.push_back({"own"});
#ifdef VAROMINDEL_HAVE_FFTW
  convs.push_back(std::make_unique<FftwUpols>(taps, info.taps));
  timing.push_back({"fftw"});
#endif
#ifdef VAROMINDEL_HAVE_ZITA
  convs.push_back(std::make_unique<Zita>(taps, info.taps));
  timing.push_back({"zita"});
#endif
  const size_t n = convs.size();

  constexpr int kNoise = 1 << 16;
  const std::vector<double> noiseL = Noise(kNoise, 1), noiseR = Noise(kNoise, 2);
  std::vector<std::vector<double>> l(n, std::vector<double>(kBlock)), r = l;
  int64_t pairs = 0, at = 0;
  for (auto _ : state) {
    double iteration = 0;
    for (int half = 0; half < 2; ++half, at = (at + kBlock) % kNoise) {
      for (size_t c = 0; c < n; ++c) {
        std::copy(noiseL.begin() + at, noiseL.begin() + at + kBlock, l[c].begin());
        std::copy(noiseR.begin() + at, noiseR.begin() + at + kBlock, r[c].begin());
      }
      for (size_t k = 0; k < n; ++k) {
        const size_t c = (k + size_t(pairs)) % n;
        const auto start = Clock::now();
        convs[c]->Block(l[c].data(), r[c].data());
        benchmark::ClobberMemory();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        timing[c].block[half] = seconds;
        iteration += seconds;
      }
      for (size_t c = 1; c < n; ++c)
        for (int i = 0; i < kBlock; ++i)
          timing[c].maxError =
              std::max({timing[c].maxError, std::fabs(l[c][i] - l[0][i]), std::fabs(r[c][i] - r[0][i])});
    }
    for (Timing& t : timing) {
      t.pairSeconds += t.block[0] + t.block[1];
      t.burstSeconds += std::max(t.block[0], t.block[1]);
      t.maxBlock = std::max({t.maxBlock, t.block[0], t.block[1]});
    }
    state.SetIterationTime(iteration);
    ++pairs;
  }
  const double count = double(std::max<int64_t>(pairs, 1));
  const Timing& o = timing[0];
  state.counters["own_pair_us"] = 1e6 * o.pairSeconds / count;
  state.counters["own_burst_us"] = 1e6 * o.burstSeconds / count;
  state.counters["own_max_us"] = 1e6 * o.maxBlock;
  state.counters["own_rtf"] = o.pairSeconds / count / (kB / kRate);
  for (size_t c = 1; c < n; ++c) {
    const Timing& t = timing[c];
    const std::string name = t.name;
    state.counters[name + "_pair_us"] = 1e6 * t.pairSeconds / count;
    state.counters[name + "_burst_us"] = 1e6 * t.burstSeconds / count;
    state.counters["pair_x_" + name] = o.pairSeconds / t.pairSeconds;
    state.counters["burst_x_" + name] = o.burstSeconds / t.burstSeconds;
    state.counters["max_x_" + name] = o.maxBlock / t.maxBlock;
    state.counters["err_" + name] = t.maxError;
  }
}
BENCHMARK(BM_FirProcess)->ArgName("mode")->DenseRange(kLinearPhaseLow, kZeroPhaseHigh)->UseManualTime();

void BM_KernelBuild(benchmark::State& state) {
  const FilterModeInfo info = GetFilterModeInfo(static_cast<int>(state.range(0)));
  const auto list = FilterSet(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
  FilterBank bank;
  bank.SetFirMode(true);
  bank.SetFirLength(info.firLength);
  bank.CopyFilters(list);
  bank.Rebuild();
  double seconds = 0;
  int64_t count = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    bank.Rebuild();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(s);
    seconds += s;
    ++count;
  }
  // The magnitudes the build skips: j = L/2 .. L - 1 of every kernel.
  const int l = bank.FirSpectrumLength();
  const auto start = Clock::now();
  double sink = 0;
  for (int k = 0; k < (bank.TwoKernels() ? 2 : 1); ++k)
    for (int j = l / 2; j < l; ++j) sink += bank.ResponseMagnitude(k, double(j) / l);
  benchmark::DoNotOptimize(sink);
  const double skipped = std::chrono::duration<double>(Clock::now() - start).count();
  const double build = seconds / double(std::max<int64_t>(count, 1));
  state.counters["build_ms"] = 1e3 * build;
  state.counters["literal_x"] = (build + skipped) / build;
  int stages = 0;
  for (const Filter& f : bank.Filters()) stages += f.stageCount;
  state.counters["stages"] = stages;
}
BENCHMARK(BM_KernelBuild)
    ->ArgNames({"mode", "filters", "order"})
    ->ArgsProduct({{kLinearPhaseLow, kLinearPhaseMedium, kLinearPhaseHigh}, {1, 10, 100}, {8}})
    ->ArgsProduct({{kLinearPhaseLow, kLinearPhaseMedium, kLinearPhaseHigh}, {100}, {20}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The hand-over at a switch, on the audio thread: the history copied (or turned into mid/side) and the current
// output block recomputed through the incoming kernel. "pair_x" is its cost over that of a 1024-sample pair of
// blocks.
void BM_Switch(benchmark::State& state) {
  const FilterModeInfo info = GetFilterModeInfo(static_cast<int>(state.range(0)));
  const bool convert = state.range(1) != 0;
  const auto list = FilterSet(10, 8);
  Own outgoing(info.firLength, list), incoming(info.firLength, list);
  incoming.bank.SetMidSide(convert);
  std::vector<double> l = Noise(kBlock, 1), r = Noise(kBlock, 2);
  const auto pairStart = Clock::now();
  constexpr int kPairs = 200;
  for (int i = 0; i < 2 * kPairs; ++i) outgoing.Block(l.data(), r.data());
  const double pair = std::chrono::duration<double>(Clock::now() - pairStart).count() / kPairs;
  double seconds = 0;
  int64_t count = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    incoming.bank.CopyConvolutionState(outgoing.bank);
    benchmark::ClobberMemory();
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(s);
    seconds += s;
    ++count;
  }
  state.counters["pair_x"] = seconds / double(std::max<int64_t>(count, 1)) / pair;
}
BENCHMARK(BM_Switch)->ArgNames({"mode", "midside"})->ArgsProduct({{kLinearPhaseLow, kLinearPhaseMedium, kLinearPhaseHigh}, {0, 1}})->UseManualTime();

// The multiply-accumulate alone over P partitions. "build" 0 is the baseline, 1 the wide build, 2 a plain loop.
void BM_Mac(benchmark::State& state) {
  const int p = static_cast<int>(state.range(0));
  const int build = static_cast<int>(state.range(1));
  fir_internal::MacFn mac = build == 0 ? fir_internal::BaselineMac() : fir_internal::WideMac();
  if (build == 1 && !mac) {
    state.SkipWithError("no AVX2 + FMA");
    return;
  }
  struct Aligned {
    void operator()(double* q) const { ::operator delete[](q, std::align_val_t(64)); }
  };
  const size_t doubles = size_t(2) * kB * (2 * p + 1);
  std::unique_ptr<double[], Aligned> mem(static_cast<double*>(::operator new[](sizeof(double) * doubles, std::align_val_t(64))));
  const std::vector<double> v = Noise(doubles, 3);
  std::copy(v.begin(), v.end(), mem.get());
  const double* x[17];
  const double* k[17];
  for (int j = 0; j < p; ++j) {
    x[j] = mem.get() + size_t(2) * kB * j;
    k[j] = mem.get() + size_t(2) * kB * (p + j);
  }
  double* acc = mem.get() + size_t(2) * kB * 2 * p;
  for (auto _ : state) {
    if (build == 2) {
      for (int i = 0; i < 2 * kB; ++i) acc[i] = 0.0;
      for (int j = 0; j < p; ++j)
        for (int i = 0; i < kB; ++i) {
          acc[i] += x[j][i] * k[j][i] - x[j][kB + i] * k[j][kB + i];
          acc[kB + i] += x[j][i] * k[j][kB + i] + x[j][kB + i] * k[j][i];
        }
    } else {
      mac(acc, x, k, p);
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Mac)->ArgNames({"partitions", "build"})->ArgsProduct({{5, 9, 17}, {0, 1, 2}});

}  // namespace

BENCHMARK_MAIN();
