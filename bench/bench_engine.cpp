// The filter engine's recursive path on 512-frame stereo blocks at 48 kHz, against a plain direct-form cascade of
// the same coefficients run sample by sample in the same binary. "rtf" is CPU time over audio time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "dsp/AudioProcessor.h"

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;

int TypeOf(int64_t arg) { return arg ? kBand : kHighCut; }

void AddFilters(AudioProcessor& engine, int count, int order, int type) {
  for (int i = 0; i < count; ++i) {
    const double hz = 40.0 * std::pow(400.0, (i + 0.5) / count);
    engine.AddFilter(true, order, kButterworth, type, kBothChannels, hz, 2.0, type == kBand ? 3.0 : 0.0, 1.0, false, 0);
  }
}

struct Signal {
  std::vector<double> inL, inR, l, r;
  Signal() : inL(kBlock), inR(kBlock), l(kBlock), r(kBlock) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> d(-0.5, 0.5);
    for (int i = 0; i < kBlock; ++i) {
      inL[i] = d(gen);
      inR[i] = d(gen);
    }
  }
  void Refill() {
    std::copy(inL.begin(), inL.end(), l.begin());
    std::copy(inR.begin(), inR.end(), r.begin());
  }
};

void SetCounters(benchmark::State& state, int stagesPerChannel) {
  const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / kRate;
  state.counters["rtf"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["stages"] = stagesPerChannel;
}

// Runs blocks until the first crossfade and its hold are over.
void Settle(AudioProcessor& engine, Signal& s) {
  double* bufs[2] = {s.l.data(), s.r.data()};
  for (int i = 0; i < 40; ++i) {
    s.Refill();
    engine.ProcessBlock(kBlock, 2, bufs);
  }
}

int StagesOf(const AudioProcessor& engine) {
  const FilterBank& bank = engine.FadePosition() >= 0.5 ? engine.BankA() : engine.BankB();
  int n = 0;
  for (const Filter& f : bank.Filters()) n += f.stageCount;
  return n;
}

void Engine(benchmark::State& state, bool crossfade) {
  AudioProcessor engine;
  engine.SetSampleRate(kRate);
  engine.SetTransitionTime(5);
  engine.SetTransitionHold(0);
  AddFilters(engine, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), TypeOf(state.range(2)));
  Signal s;
  Settle(engine, s);
  if (crossfade) {
    // Both banks hold the full set and the fade never ends within the run.
    engine.SetTransitionTime(1e12);
    engine.MarkListChanged();
    s.Refill();
    double* bufs[2] = {s.l.data(), s.r.data()};
    engine.ProcessBlock(kBlock, 2, bufs);
  }
  double* bufs[2] = {s.l.data(), s.r.data()};
  for (auto _ : state) {
    s.Refill();
    engine.ProcessBlock(kBlock, 2, bufs);
    benchmark::DoNotOptimize(s.l.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state, StagesOf(engine));
}

void BM_Engine(benchmark::State& state) { Engine(state, false); }
void BM_EngineCrossfade(benchmark::State& state) { Engine(state, true); }

// The reference: every frame, every channel, every filter, every stage in turn, direct form II.
struct PlainCascade {
  struct Stage {
    double a1, a2, b0, b1, b2;
  };
  std::vector<Stage> stages;
  std::vector<int> firstOfFilter;  // stage index where each filter starts
  std::vector<double> offsets;
  std::vector<double> state[2];

  explicit PlainCascade(const FilterBank& bank) {
    for (const Filter& f : bank.Filters()) {
      firstOfFilter.push_back(static_cast<int>(stages.size()));
      offsets.push_back(f.offset);
      for (int i = 0; i < f.stageCount; ++i) {
        const BiquadStage& st = f.stages[i];
        stages.push_back({st.a1, st.a2, st.b0, st.b1, st.b2});
      }
    }
    firstOfFilter.push_back(static_cast<int>(stages.size()));
    for (auto& s : state) s.assign(2 * stages.size(), 0.0);
  }

  void Process(int frames, double* l, double* r) {
    const int filters = static_cast<int>(offsets.size());
    for (int t = 0; t < frames; ++t) {
      for (int c = 0; c < 2; ++c) {
        double x = c == 0 ? l[t] : r[t];
        double* w = state[c].data();
        for (int f = 0; f < filters; ++f) {
          offsets[f] = -offsets[f];
          for (int i = firstOfFilter[f]; i < firstOfFilter[f + 1]; ++i) {
            const Stage& st = stages[i];
            double v = x - st.a1 * w[2 * i] - st.a2 * w[2 * i + 1];
            if (i == firstOfFilter[f]) v += offsets[f];
            x = st.b0 * v + st.b1 * w[2 * i] + st.b2 * w[2 * i + 1];
            w[2 * i + 1] = w[2 * i];
            w[2 * i] = v;
          }
        }
        (c == 0 ? l[t] : r[t]) = x;
      }
    }
  }
};

void BM_PlainCascade(benchmark::State& state) {
  AudioProcessor engine;
  engine.SetSampleRate(kRate);
  AddFilters(engine, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), TypeOf(state.range(2)));
  Signal s;
  Settle(engine, s);
  PlainCascade plain(engine.FadePosition() >= 0.5 ? engine.BankA() : engine.BankB());
  for (auto _ : state) {
    s.Refill();
    plain.Process(kBlock, s.l.data(), s.r.data());
    benchmark::DoNotOptimize(s.l.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state, static_cast<int>(plain.stages.size()));
}

// After a burst of signal, silence must cost the same per block (no subnormal slow-down).
void BM_EngineSilenceAfterSignal(benchmark::State& state) {
  AudioProcessor engine;
  engine.SetSampleRate(kRate);
  AddFilters(engine, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), TypeOf(state.range(2)));
  Signal s;
  Settle(engine, s);
  std::vector<double> l(kBlock), r(kBlock);
  double* bufs[2] = {l.data(), r.data()};
  for (auto _ : state) {
    std::fill(l.begin(), l.end(), 0.0);
    std::fill(r.begin(), r.end(), 0.0);
    engine.ProcessBlock(kBlock, 2, bufs);
    benchmark::ClobberMemory();
  }
  SetCounters(state, StagesOf(engine));
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"filters", "order", "band"});
  for (int type : {0, 1})
    for (int order : {2, 8, 20})
      for (int filters : {1, 10, 100}) b->Args({filters, order, type});
}

BENCHMARK(BM_Engine)->Apply(Sizes);
BENCHMARK(BM_EngineCrossfade)->Apply(Sizes);
BENCHMARK(BM_PlainCascade)->Apply(Sizes);
BENCHMARK(BM_EngineSilenceAfterSignal)->ArgNames({"filters", "order", "band"})->Args({100, 20, 1})->Args({10, 8, 0});

// A change in ZERO LATENCY mode rebuilds on the audio thread: 100 BESSEL and LEGEND shelves of order 20, all
// redesigned, against one of them edited (the others keep or take over their designs).
std::vector<std::unique_ptr<Filter>> Shelves() {
  std::vector<std::unique_ptr<Filter>> list;
  for (int i = 0; i < kMaxFilters; ++i) {
    auto f = std::make_unique<Filter>();
    f->SetAll(kRate, true, 20, i % 2 ? kLegendre : kBessel, i % 3 == 0 ? kHighShelf : kLowShelf, kBothChannels,
              50.0 + 150.0 * i, 1.0, i % 2 ? 6.0 : -6.0, 1.0, false, 0, nullptr);
    list.push_back(std::move(f));
  }
  return list;
}

void BM_RebuildAllShelves(benchmark::State& state) {
  auto list = Shelves();
  FilterBank bank;
  bank.CopyFilters(list);
  bank.Rebuild();
  double nudge = 0.0;
  for (auto _ : state) {
    nudge += 0.001;
    for (auto& f : list) f->frequency += nudge;
    bank.CopyFilters(list);
    bank.Rebuild();
  }
}
BENCHMARK(BM_RebuildAllShelves)->Unit(benchmark::kMillisecond);

void BM_RebuildOneEdited(benchmark::State& state) {
  auto list = Shelves();
  FilterBank banks[2];
  for (FilterBank& b : banks) {
    b.CopyFilters(list);
    b.Rebuild();
  }
  int active = 0;
  for (auto _ : state) {
    list[37]->frequency += 0.01;
    FilterBank& incoming = banks[1 - active];
    incoming.CopyFilters(list);
    incoming.Rebuild(&banks[active]);
    active = 1 - active;
  }
}
BENCHMARK(BM_RebuildOneEdited)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
