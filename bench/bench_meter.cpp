// The level meter's audio-thread accumulation on 512-frame stereo blocks at 48 kHz, against the same
// algorithm on plain doubles (no atomics, one accumulator struct) in the same binary. "rtf" is CPU time over
// audio time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "gui/GuiLook.h"
#include "gui/KQRmsMeterControl.h"

namespace {

constexpr int kBlock = 512;
constexpr int kRate = 48000;

// A fixed seed gives the same samples on every run, so both benchmarks, using seeds 1 and 2, meter
// identical signals.
std::vector<double> Noise(unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(-0.8, 0.8);
  std::vector<double> v(kBlock);
  for (double& x : v) x = d(gen);
  return v;
}

// Dividing audio seconds by CPU time and inverting gives CPU time over audio time. One iteration
// stands for 512 / 48000 s, about 10.67 ms.
void SetCounters(benchmark::State& state) {
  const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / kRate;
  state.counters["rtf"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// RMS ring of block sums, peak ring of block peaks and the held peak, as the meter keeps them.
class PlainMeter {
 public:
  PlainMeter() {
    // 300 ms at 48 kHz is 14400 samples, or 1440 blocks of ten; the peak ring gets 480. Both must
    // fit the fixed arrays in Channel.
    rmsBlocks_ = kRate * 300 / 1000 / 10;
    peakBlocks_ = kRate * 100 / 1000 / 10;
    // Per-sample step that takes a held peak of 1.0 down to 0 in three seconds.
    fallStep_ = 1.0 / (kRate * 3.0);
  }
  void Add(double l, double r) {
    AddChannel(ch_[0], l);
    AddChannel(ch_[1], r);
  }
  // Reads a result from each channel, giving the benchmark a value to keep alive.
  double Sum() const { return ch_[0].running + ch_[1].held; }

 private:
  struct Channel {
    double sum = 0, peak = 0, running = 0, held = 0;
    int count = 0, rmsPos = 0, peakPos = 0, falling = 0, hold = 0;
    std::array<double, 5760> rms{};
    std::array<double, 19200> peaks{};
  };
  void AddChannel(Channel& c, double x) {
    const double m = std::fabs(x);
    c.sum += x * x;
    c.peak = std::max(c.peak, m);
    if (++c.count == 10) {
      // Swaps the oldest block sum for the new one, so it must run before the slot is overwritten.
      // Zeroed slots keep the total right while the ring first fills.
      c.running += c.sum - c.rms[c.rmsPos];
      c.rms[c.rmsPos] = c.sum;
      if (++c.rmsPos >= rmsBlocks_) c.rmsPos = 0;
      c.peaks[c.peakPos] = c.peak;
      if (++c.peakPos >= peakBlocks_) c.peakPos = 0;
      c.sum = c.peak = 0;
      c.count = 0;
    }
    // An equal peak also restarts the hold, so silence at 0 never starts a fall.
    if (c.held <= m) {
      c.held = m;
      c.falling = c.hold = 0;
    }
    if (c.falling) {
      // Falling starts on the sample after the hold count reaches one second.
      c.held = std::max(0.0, c.held - fallStep_);
    } else if (++c.hold >= kRate) {
      c.falling = 1;
      c.hold = 0;
    }
  }
  int rmsBlocks_, peakBlocks_;
  double fallStep_;
  std::array<Channel, 2> ch_{};
};

void BM_MeterAddSample(benchmark::State& state) {
  GuiLook look;
  // The meter receives the address of look, which is declared first and so destroyed last.
  auto meter = std::make_unique<KQRmsMeterControl>(nullptr, Rect(0, 0, 44, 400), -1, &look, TextStyle());
  meter->SetSampleRate(kRate);
  const auto l = Noise(1), r = Noise(2);
  for (auto _ : state) {
    for (int i = 0; i < kBlock; ++i) meter->AddSample(l[i], r[i]);
    benchmark::ClobberMemory();
  }
  SetCounters(state);
}
BENCHMARK(BM_MeterAddSample);

void BM_PlainMeterReference(benchmark::State& state) {
  auto meter = std::make_unique<PlainMeter>();
  const auto l = Noise(1), r = Noise(2);
  for (auto _ : state) {
    for (int i = 0; i < kBlock; ++i) meter->Add(l[i], r[i]);
    benchmark::DoNotOptimize(meter->Sum());
    benchmark::ClobberMemory();
  }
  SetCounters(state);
}
BENCHMARK(BM_PlainMeterReference);

}  // namespace

BENCHMARK_MAIN();
