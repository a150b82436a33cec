// The FIR path on 512-frame stereo blocks at 48 kHz, beside three references with the same kernel in the same loop
// (SideBySide.h, the process's CPU time), each labelled with its precision and instruction sets:
//   fftw   the same uniformly partitioned overlap-save (B = 1024, the same P) on FFTW's transforms in double with
//          our multiply-accumulate (the same SIMD build): like for like;
//   fftwf  the same overlap-save in float (fftwf, a plain multiply-accumulate built for the widest instruction set):
//          half the bytes to move and twice the values per register;
//   zita   zita-convolver in float (one level, minpart = maxpart = quantum = 1024).
// Each iteration runs a pair of blocks (1024 samples, one partition) through each; the work lands on the second
// block of the pair, so a pair's time is also the burst a host block sees. "<name>_pair_us" is the median pair
// time, "own_over_<name>" the own pair time over that reference's, "err_<name>" the largest difference from the own
// output relative to its peak (the references are delayed to match it); past kDoubleTolerance (double) or
// kFloatTolerance (float) the benchmark fails.
//
// KernelBuild times a FIR rebuild with the designs already in place (what remains is the kernel build) per length
// and filter count; "literal_x" is how much longer it would take evaluating all L magnitudes instead of L/2 - 1.
//
// Switch times the hand-over of the convolution state at a bank switch.
//
// Mac times the multiply-accumulate over P partitions, each build beside a plain loop.
// KernelBuild and Switch count the thread's CPU time.
// Suggested run:
//   taskset -c 3 bench_fir --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "bench/SideBySide.h"
#include "bench/WidestBuild.h"

#ifdef VAROMINDEL_HAVE_FFTW
#include "bench/FftwPlans.h"
#endif
#ifdef VAROMINDEL_HAVE_ZITA
#include <zita-convolver.h>
#endif

namespace {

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

// Buffers a multiply-accumulate can read: 64-byte aligned, zeroed.
template <class T>
struct Aligned {
  struct Free {
    void operator()(T* q) const { ::operator delete[](q, std::align_val_t(64)); }
  };
  std::unique_ptr<T[], Free> p;
  explicit Aligned(size_t n) : p(static_cast<T*>(::operator new[](sizeof(T) * n, std::align_val_t(64)))) {
    std::fill(p.get(), p.get() + n, T(0));
  }
  T* get() const { return p.get(); }
};

// The plain multiply-accumulate over the split layout, built for the widest instruction set (WidestBuild.h).
template <class T>
void PlainMac(simd::Path path, T* __restrict acc, const T* const* x, const T* const* k, int count) {
  widest::Run(path, [&]() __attribute__((always_inline)) {
    for (int i = 0; i < 2 * kB; ++i) acc[i] = T(0);
    for (int j = 0; j < count; ++j) {
      const T* __restrict xr = x[j];
      const T* __restrict xi = x[j] + kB;
      const T* __restrict kr = k[j];
      const T* __restrict ki = k[j] + kB;
      for (int i = 0; i < kB; ++i) {
        acc[i] += xr[i] * kr[i] - xi[i] * ki[i];
        acc[kB + i] += xr[i] * ki[i] + xi[i] * kr[i];
      }
    }
  });
}

#ifdef VAROMINDEL_HAVE_FFTW
// FFTW's real transforms in double and in float.
template <class T>
struct FftwOf;
template <>
struct FftwOf<double> {
  using Plan = fftw_plan;
  static double* Alloc(size_t n) { return fftw_alloc_real(n); }
  static void Free(double* p) { fftw_free(p); }
  static Plan R2c(int n, double* in, double* out) {
    return fftw_plan_dft_r2c_1d(n, in, reinterpret_cast<fftw_complex*>(out), FFTW_MEASURE);
  }
  static Plan C2r(int n, double* in, double* out) {
    return fftw_plan_dft_c2r_1d(n, reinterpret_cast<fftw_complex*>(in), out, FFTW_MEASURE);
  }
  static void Execute(Plan p) { fftw_execute(p); }
  static void Destroy(Plan p) { fftw_destroy_plan(p); }
};
template <>
struct FftwOf<float> {
  using Plan = fftwf_plan;
  static float* Alloc(size_t n) { return fftwf_alloc_real(n); }
  static void Free(float* p) { fftwf_free(p); }
  static Plan R2c(int n, float* in, float* out) {
    return fftwf_plan_dft_r2c_1d(n, in, reinterpret_cast<fftwf_complex*>(out), FFTW_MEASURE);
  }
  static Plan C2r(int n, float* in, float* out) {
    return fftwf_plan_dft_c2r_1d(n, reinterpret_cast<fftwf_complex*>(in), out, FFTW_MEASURE);
  }
  static void Execute(Plan p) { fftwf_execute(p); }
  static void Destroy(Plan p) { fftwf_destroy_plan(p); }
};

// The same uniformly partitioned overlap-save on FFTW's transforms, in T: r2c of the last 2B inputs, the sum over
// partitions of input spectra times kernel spectra in the split layout (bins 0 and B sharing slot 0), c2r, the
// last B values. The 1 / 2B of the inverse is in the kernel. In double the multiply-accumulate is our own (the same
// build as the own path), in float a plain loop. FFTW's interleaved r2c and c2r with a copy to and from the split
// layout run faster here than its split-format plans.
template <class T>
struct FftwUpols : Convolver {
  using F = FftwOf<T>;
  int p;
  T* time;
  T* spectrum;  // B + 1 interleaved complex values
  typename F::Plan forward, inverse;
  Aligned<T> kernel, ring[2], acc;
  std::vector<T> input[2], output[2];
  int counter = 0, position = 0;
  simd::Path macPath;

  FftwUpols(const double* taps, int count, simd::Path path)
      : p((count + kB - 1) / kB), kernel(size_t(p) * 2 * kB), ring{Aligned<T>(size_t(p) * 2 * kB), Aligned<T>(size_t(p) * 2 * kB)},
        acc(2 * kB), macPath(path) {
    time = F::Alloc(2 * kB);
    spectrum = F::Alloc(2 * (kB + 1));
    forward = F::R2c(2 * kB, time, spectrum);
    inverse = F::C2r(2 * kB, spectrum, time);
    for (int j = 0; j < p; ++j) {
      std::fill(time, time + 2 * kB, T(0));
      for (int i = 0; i < kB && j * kB + i < count; ++i) time[i] = static_cast<T>(taps[j * kB + i] / (2.0 * kB));
      F::Execute(forward);
      ToSlots(kernel.get() + size_t(j) * 2 * kB);
    }
    for (int c = 0; c < 2; ++c) {
      input[c].assign(2 * kB, T(0));
      output[c].assign(kB, T(0));
    }
  }
  ~FftwUpols() override {
    F::Destroy(forward);
    F::Destroy(inverse);
    F::Free(time);
    F::Free(spectrum);
  }
  std::string Label() const {
    const int bits = fftw_plans::WidestCodeletBits(forward);
    std::string label = std::string(sizeof(T) == 8 ? "f64" : "f32") + ", FFTW " + std::to_string(bits) + "-bit";
    if constexpr (sizeof(T) == 8) return label + ", our multiply-accumulate " + simd::PathName(macPath);
    return label + ", plain multiply-accumulate " + widest::BuildName(macPath);
  }
  // B slots of real parts, then B of imaginary parts; the imaginary part of bin 0 (always 0) holds bin B.
  void ToSlots(T* slot) const {
    for (int i = 0; i < kB; ++i) {
      slot[i] = spectrum[2 * i];
      slot[kB + i] = spectrum[2 * i + 1];
    }
    slot[kB] = spectrum[2 * kB];
  }
  void Mac(const T* const* x, const T* const* k) {
    if constexpr (sizeof(T) == 8) {
      fir_internal::Mac(macPath)(acc.get(), x, k, p);
    } else {
      PlainMac(macPath, acc.get(), x, k, p);
    }
  }
  void Partition(int c) {
    std::memcpy(time, input[c].data(), sizeof(T) * 2 * kB);
    F::Execute(forward);
    ToSlots(ring[c].get() + size_t(position) * 2 * kB);
    const T* x[17];
    const T* k[17];
    for (int j = 0; j < p; ++j) {
      x[j] = ring[c].get() + size_t((position - j + p) % p) * 2 * kB;
      k[j] = kernel.get() + size_t(j) * 2 * kB;
    }
    const T* a = acc.get();
    Mac(x, k);
    T dc = 0, nyquist = 0;
    for (int j = 0; j < p; ++j) {
      dc += x[j][0] * k[j][0];
      nyquist += x[j][kB] * k[j][kB];
    }
    for (int i = 0; i < kB; ++i) {
      spectrum[2 * i] = a[i];
      spectrum[2 * i + 1] = a[kB + i];
    }
    spectrum[0] = dc;
    spectrum[1] = 0;
    spectrum[2 * kB] = nyquist;
    spectrum[2 * kB + 1] = 0;
    F::Execute(inverse);
    std::memcpy(output[c].data(), time + kB, sizeof(T) * kB);
    std::memmove(input[c].data(), input[c].data() + kB, sizeof(T) * kB);
  }
  void Block(double* l, double* r) override {
    double* io[2] = {l, r};
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < kBlock; ++i) {
        input[c][kB + counter + i] = static_cast<T>(io[c][i]);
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

// Ours in double against each reference, relative to our output's peak: the same precision within rounding,
// float within float's.
constexpr double kDoubleTolerance = 1e-11;
constexpr double kFloatTolerance = 1e-5;

void BM_FirProcess(benchmark::State& state) {
  const FilterModeInfo info = GetFilterModeInfo(static_cast<int>(state.range(0)));
  const auto list = FilterSet(10, 8);
  std::vector<std::unique_ptr<Convolver>> convs;
  std::vector<std::string> names, labels;
  std::vector<double> tolerances;
  auto own = std::make_unique<Own>(info.firLength, list);
  [[maybe_unused]] const double* taps = own->bank.Fir().KernelTaps(0);
  convs.push_back(std::move(own));
  names.push_back("own");
  labels.push_back(std::string("f64, our multiply-accumulate ") + simd::PathName(simd::Chosen()));
  tolerances.push_back(0.0);
#ifdef VAROMINDEL_HAVE_FFTW
  auto fftw = std::make_unique<FftwUpols<double>>(taps, info.taps, simd::Chosen());
  labels.push_back(fftw->Label());
  convs.push_back(std::move(fftw));
  names.push_back("fftw");
  tolerances.push_back(kDoubleTolerance);
  auto fftwf = std::make_unique<FftwUpols<float>>(taps, info.taps, widest::Chosen());
  labels.push_back(fftwf->Label());
  convs.push_back(std::move(fftwf));
  names.push_back("fftwf");
  tolerances.push_back(kFloatTolerance);
#endif
#ifdef VAROMINDEL_HAVE_ZITA
  convs.push_back(std::make_unique<Zita>(taps, info.taps));
  names.push_back("zita");
  labels.push_back("f32, its own FFTW plans and multiply-accumulate (vector mode)");
  tolerances.push_back(kFloatTolerance);
#endif
  const size_t n = convs.size();

  constexpr int kNoise = 1 << 16;
  const std::vector<double> noiseL = Noise(kNoise, 1), noiseR = Noise(kNoise, 2);
  std::vector<std::vector<double>> l(n, std::vector<double>(kB)), r = l;
  int at = 0;
  std::vector<SideBySide::Variant> variants;
  for (size_t c = 0; c < n; ++c)
    variants.push_back({names[c],
                        [&, c] {
                          std::copy(noiseL.begin() + at, noiseL.begin() + at + kB, l[c].begin());
                          std::copy(noiseR.begin() + at, noiseR.begin() + at + kB, r[c].begin());
                          convs[c]->Block(l[c].data(), r[c].data());
                          convs[c]->Block(l[c].data() + kBlock, r[c].data() + kBlock);
                        },
                        labels[c]});
  // zita may run work on threads of its own: the process's clock counts them.
  SideBySide runs(std::move(variants), SideBySide::Clock::kProcess);
  std::vector<double> err(n, 0.0);
  double peak = 0;
  runs.Run(state, [&] {
    for (int i = 0; i < kB; ++i) peak = std::max({peak, std::fabs(l[0][i]), std::fabs(r[0][i])});
    for (size_t c = 1; c < n; ++c)
      for (int i = 0; i < kB; ++i) err[c] = std::max({err[c], std::fabs(l[c][i] - l[0][i]), std::fabs(r[c][i] - r[0][i])});
    at = (at + kB) % kNoise;
  });
  runs.SetCounters(state, kB / kRate);
  for (size_t c = 0; c < n; ++c) state.counters[names[c] + "_pair_us"] = 1e6 * runs.Median(c);
  for (size_t c = 1; c < n; ++c) {
    state.counters["own_over_" + names[c]] = runs.Median(0) / runs.Median(c);
    if (!CheckReference(state, names[c], err[c] / std::max(peak, 1e-300), tolerances[c])) return;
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
    const double start = bench_clock::ThreadCpu();
    bank.Rebuild();
    const double s = bench_clock::ThreadCpu() - start;
    state.SetIterationTime(s);
    seconds += s;
    ++count;
  }
  // The magnitudes the build skips: j = L/2 .. L - 1 of every kernel.
  const int l = bank.FirSpectrumLength();
  const double start = bench_clock::ThreadCpu();
  double sink = 0;
  for (int k = 0; k < (bank.TwoKernels() ? 2 : 1); ++k)
    for (int j = l / 2; j < l; ++j) sink += bank.ResponseMagnitude(k, double(j) / l);
  benchmark::DoNotOptimize(sink);
  const double skipped = bench_clock::ThreadCpu() - start;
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
  const double pairStart = bench_clock::ThreadCpu();
  constexpr int kPairs = 200;
  for (int i = 0; i < 2 * kPairs; ++i) outgoing.Block(l.data(), r.data());
  const double pair = (bench_clock::ThreadCpu() - pairStart) / kPairs;
  double seconds = 0;
  int64_t count = 0;
  for (auto _ : state) {
    const double start = bench_clock::ThreadCpu();
    incoming.bank.CopyConvolutionState(outgoing.bank);
    benchmark::ClobberMemory();
    const double s = bench_clock::ThreadCpu() - start;
    state.SetIterationTime(s);
    seconds += s;
    ++count;
  }
  state.counters["pair_x"] = seconds / double(std::max<int64_t>(count, 1)) / pair;
}
BENCHMARK(BM_Switch)->ArgNames({"mode", "midside"})->ArgsProduct({{kLinearPhaseLow, kLinearPhaseMedium, kLinearPhaseHigh}, {0, 1}})->UseManualTime();

// The multiply-accumulate alone over P partitions, the build given by "path" (0 portable, 1 AVX2, 2 AVX-512)
// beside a plain loop over the same spectra built for the widest instruction set (WidestBuild.h), its output
// checked against ours.
void BM_Mac(benchmark::State& state) {
  const int p = static_cast<int>(state.range(0));
  const auto path = static_cast<simd::Path>(state.range(1));
  if (!simd::CanRun(path, simd::DetectCpu())) {
    state.SkipWithError("this CPU cannot run that build");
    return;
  }
  const fir_internal::MacFn mac = fir_internal::Mac(path);
  Aligned<double> mem(size_t(2) * kB * (2 * p + 2));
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
  const simd::Path plainPath = widest::Chosen();
  SideBySide runs({{"mac", [&] { mac(acc, x, k, p); }, std::string("f64, ") + simd::PathName(path)},
                   {"plain", [&] { PlainMac(plainPath, plain, x, k, p); },
                    std::string("f64, ") + widest::BuildName(plainPath)}});
  runs.Calibrate();
  runs.Run(state);
  state.counters["mac_us"] = 1e6 * runs.Median(0);
  state.counters["x_plain"] = runs.Median(1) / runs.Median(0);
  // Bins 0 and B share slot 0, which the callers fill themselves.
  double err = 0, peak = 0;
  for (int i = 1; i < 2 * kB; ++i) {
    if (i == kB) continue;
    err = std::max(err, std::fabs(acc[i] - plain[i]));
    peak = std::max(peak, std::fabs(acc[i]));
  }
  CheckReference(state, "plain", err / peak, kDoubleTolerance);
}
BENCHMARK(BM_Mac)->ArgNames({"partitions", "path"})->ArgsProduct({{5, 9, 17}, {0, 1, 2}})->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
