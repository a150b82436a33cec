// The FIR path on 512-frame stereo blocks at 48 kHz, beside two references with the same kernel in the same loop
// (SideBySide.h): the same uniformly partitioned overlap-save (B = 1024, the same P) on FFTW's transforms with the
// own multiply-accumulate (the same SIMD build), and zita-convolver (one level, minpart = maxpart = quantum = 1024).
// The own path and the FFTW one work in double; zita works in float, with half the bytes to move and twice the
// values per register. Each iteration runs a pair of blocks (1024 samples, one partition) through each; the work
// lands on the second block of the pair, so a pair's time is also the burst a host block sees. "<name>_pair_us" is
// the median pair time, "own_over_<name>" the own pair time over that reference's, "err_<name>" the largest
// difference from the own output (the references are delayed to match it).
//
// KernelBuild times a FIR rebuild with the designs already in place (what remains is the kernel build) per length
// and filter count; "literal_x" is how much longer it would take evaluating all L magnitudes instead of L/2 - 1.
//
// Switch times the hand-over of the convolution state at a bank switch.
//
// Mac times the multiply-accumulate over P partitions, each build beside a plain loop.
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
#include "SideBySide.h"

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

// Buffers the own multiply-accumulate can read: 64-byte aligned, zeroed.
struct AlignedDoubles {
  struct Free {
    void operator()(double* q) const { ::operator delete[](q, std::align_val_t(64)); }
  };
  std::unique_ptr<double[], Free> p;
  explicit AlignedDoubles(size_t n) : p(static_cast<double*>(::operator new[](sizeof(double) * n, std::align_val_t(64)))) {
    std::fill(p.get(), p.get() + n, 0.0);
  }
  double* get() const { return p.get(); }
};

#ifdef VAROMINDEL_HAVE_FFTW
// The same overlap-save on FFTW's transforms: r2c of the last 2B inputs, the sum over partitions of input spectra
// times kernel spectra by the own multiply-accumulate (the same SIMD build and the same split layout, bins 0 and B
// sharing slot 0), c2r, the last B values. The 1 / 2B of the inverse is in the kernel. FFTW's interleaved r2c and
// c2r with a copy to and from the split layout run faster here than its split-format plans.
struct FftwUpols : Convolver {
  int p;
  double* time;
  double* spectrum;  // B + 1 interleaved complex values
  fftw_plan forward, inverse;
  fir_internal::MacFn mac = fir_internal::Mac(simd::Chosen());  // the build the own path runs
  AlignedDoubles kernel, ring[2], acc;
  std::vector<double> input[2], output[2];
  int counter = 0, position = 0;

  explicit FftwUpols(const double* taps, int count)
      : p((count + kB - 1) / kB), kernel(size_t(p) * 2 * kB), ring{AlignedDoubles(size_t(p) * 2 * kB), AlignedDoubles(size_t(p) * 2 * kB)},
        acc(2 * kB) {
    time = fftw_alloc_real(2 * kB);
    spectrum = fftw_alloc_real(2 * (kB + 1));
    fftw_complex* bins = reinterpret_cast<fftw_complex*>(spectrum);
    forward = fftw_plan_dft_r2c_1d(2 * kB, time, bins, FFTW_MEASURE);
    inverse = fftw_plan_dft_c2r_1d(2 * kB, bins, time, FFTW_MEASURE);
    for (int j = 0; j < p; ++j) {
      std::fill(time, time + 2 * kB, 0.0);
      for (int i = 0; i < kB && j * kB + i < count; ++i) time[i] = taps[j * kB + i] / (2.0 * kB);
      fftw_execute(forward);
      ToSlots(kernel.get() + size_t(j) * 2 * kB);
    }
    for (int c = 0; c < 2; ++c) {
      input[c].assign(2 * kB, 0.0);
      output[c].assign(kB, 0.0);
    }
  }
  ~FftwUpols() override {
    fftw_destroy_plan(forward);
    fftw_destroy_plan(inverse);
    fftw_free(time);
    fftw_free(spectrum);
  }
  // B slots of real parts, then B of imaginary parts; the imaginary part of bin 0 (always 0) holds bin B.
  void ToSlots(double* slot) const {
    for (int i = 0; i < kB; ++i) {
      slot[i] = spectrum[2 * i];
      slot[kB + i] = spectrum[2 * i + 1];
    }
    slot[kB] = spectrum[2 * kB];
  }
  void Partition(int c) {
    std::memcpy(time, input[c].data(), sizeof(double) * 2 * kB);
    fftw_execute(forward);
    ToSlots(ring[c].get() + size_t(position) * 2 * kB);
    const double* x[17];
    const double* k[17];
    for (int j = 0; j < p; ++j) {
      x[j] = ring[c].get() + size_t((position - j + p) % p) * 2 * kB;
      k[j] = kernel.get() + size_t(j) * 2 * kB;
    }
    const double* a = acc.get();
    mac(acc.get(), x, k, p);
    double dc = 0.0, nyquist = 0.0;
    for (int j = 0; j < p; ++j) {
      dc += x[j][0] * k[j][0];
      nyquist += x[j][kB] * k[j][kB];
    }
    for (int i = 0; i < kB; ++i) {
      spectrum[2 * i] = a[i];
      spectrum[2 * i + 1] = a[kB + i];
    }
    spectrum[0] = dc;
    spectrum[1] = 0.0;
    spectrum[2 * kB] = nyquist;
    spectrum[2 * kB + 1] = 0.0;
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

void BM_FirProcess(benchmark::State& state) {
  const FilterModeInfo info = GetFilterModeInfo(static_cast<int>(state.range(0)));
  const auto list = FilterSet(10, 8);
  std::vector<std::unique_ptr<Convolver>> convs;
  std::vector<std::string> names;
  auto own = std::make_unique<Own>(info.firLength, list);
  [[maybe_unused]] const double* taps = own->bank.Fir().KernelTaps(0);
  convs.push_back(std::move(own));
  names.push_back("own");
#ifdef VAROMINDEL_HAVE_FFTW
  convs.push_back(std::make_unique<FftwUpols>(taps, info.taps));
  names.push_back("fftw");
#endif
#ifdef VAROMINDEL_HAVE_ZITA
  convs.push_back(std::make_unique<Zita>(taps, info.taps));
  names.push_back("zita");
#endif
  const size_t n = convs.size();

  constexpr int kNoise = 1 << 16;
  const std::vector<double> noiseL = Noise(kNoise, 1), noiseR = Noise(kNoise, 2);
  std::vector<std::vector<double>> l(n, std::vector<double>(kB)), r = l;
  int at = 0;
  std::vector<SideBySide::Variant> variants;
  for (size_t c = 0; c < n; ++c)
    variants.push_back({names[c], [&, c] {
                          std::copy(noiseL.begin() + at, noiseL.begin() + at + kB, l[c].begin());
                          std::copy(noiseR.begin() + at, noiseR.begin() + at + kB, r[c].begin());
                          convs[c]->Block(l[c].data(), r[c].data());
                          convs[c]->Block(l[c].data() + kBlock, r[c].data() + kBlock);
                        }});
  SideBySide runs(std::move(variants));
  std::vector<double> err(n, 0.0);
  runs.Run(state, [&] {
    for (size_t c = 1; c < n; ++c)
      for (int i = 0; i < kB; ++i) err[c] = std::max({err[c], std::fabs(l[c][i] - l[0][i]), std::fabs(r[c][i] - r[0][i])});
    at = (at + kB) % kNoise;
  });
  runs.SetCounters(state, kB / kRate);
  for (size_t c = 0; c < n; ++c) state.counters[names[c] + "_pair_us"] = 1e6 * runs.Median(c);
  for (size_t c = 1; c < n; ++c) {
    state.counters["own_over_" + names[c]] = runs.Median(0) / runs.Median(c);
    state.counters["err_" + names[c]] = err[c];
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

// The multiply-accumulate alone over P partitions, the build given by "path" (0 portable, 1 AVX2, 2 AVX-512)
// beside a plain loop over the same spectra (x86-64-v2, as the compiler vectorises it).
void BM_Mac(benchmark::State& state) {
  const int p = static_cast<int>(state.range(0));
  const auto path = static_cast<simd::Path>(state.range(1));
  if (!simd::CanRun(path, simd::DetectCpu())) {
    state.SkipWithError("this CPU cannot run that build");
    return;
  }
  state.SetLabel(simd::PathName(path));
  const fir_internal::MacFn mac = fir_internal::Mac(path);
  AlignedDoubles mem(size_t(2) * kB * (2 * p + 2));
  const std::vector<double> v = Noise(size_t(2) * kB * 2 * p, 3);
  std::copy(v.begin(), v.end(), mem.get());
  const double* x[17];
  const double* k[17];
  for (int j = 0; j < p; ++j) {
    x[j] = mem.get() + size_t(2) * kB * j;
    k[j] = mem.get() + size_t(2) * kB * (p + j);
  }
  double* acc = mem.get() + size_t(2) * kB * 2 * p;
  double* plain = acc + 2 * kB;
  SideBySide runs({{"mac", [&] { mac(acc, x, k, p); }},
                   {"plain", [&] {
                      for (int i = 0; i < 2 * kB; ++i) plain[i] = 0.0;
                      for (int j = 0; j < p; ++j)
                        for (int i = 0; i < kB; ++i) {
                          plain[i] += x[j][i] * k[j][i] - x[j][kB + i] * k[j][kB + i];
                          plain[kB + i] += x[j][i] * k[j][kB + i] + x[j][kB + i] * k[j][i];
                        }
                    }}});
  runs.Run(state);
  state.counters["mac_us"] = 1e6 * runs.Median(0);
  state.counters["x_plain"] = runs.Median(1) / runs.Median(0);
}
BENCHMARK(BM_Mac)->ArgNames({"partitions", "path"})->ArgsProduct({{5, 9, 17}, {0, 1, 2}})->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
