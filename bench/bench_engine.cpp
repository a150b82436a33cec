// The filter engine's recursive path on 512-frame stereo blocks at 48 kHz, each figure beside two plain references
// run in the same loop (SideBySide.h, thread CPU time), each checked against the subject's output:
//   fair  every stage in turn over the whole block, left and right together in one loop, direct form II with the
//         same coefficients, offsets, starting state and operation order, no FMA (FairCascade.h): its output is
//         the engine's to the last bit, or the benchmark fails;
//   tdf2  the same loop in transposed direct form II with fused multiply-adds, built for the widest instruction
//         set the CPU runs (Tdf2Cascade.h): what a careful plain implementation costs. Other rounding: its output
//         must lie within kTdf2Tolerance of ours, relative to our output's peak.
// "<name>_rtf" is median CPU time over audio time; "x_<name>" how many times faster the subject runs than that
// reference; "err_<name>" the largest difference seen (relative to the peak for tdf2). The label gives each
// figure's precision and instruction set. Arguments: filters x order x band (0 HIGH CUT, 1 BAND; a BAND has order
// stages, a HIGH CUT half as many); the worst case is 100 x 20 x 1, 2000 stages per channel.
//   Engine: the whole engine (bank switch logic, flush-to-zero) with the stage-chain build this CPU runs.
//   EngineCrossfade: both banks during a crossfade, against two references each and the mix.
//   Bank: one bank with the chain build given by "path" (0 portable, 1 AVX2, 2 AVX-512).
//   EngineSilenceAfterSignal: silence after a burst of signal against signal; x_signal near 1 means no subnormal
//   slow-down.
// Suggested run:
//   taskset -c 3 bench_engine --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/FairCascade.h"
#include "bench/SideBySide.h"
#include "bench/Tdf2Cascade.h"
#include "dsp/AudioProcessor.h"

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;
constexpr double kBlockSeconds = kBlock / kRate;

int TypeOf(int64_t arg) { return arg ? kBand : kHighCut; }

// The filter set of a benchmark's first three arguments: count filters spread over 40 Hz .. 16 kHz, both channels.
struct Setting {
  int order, type;
  double hz, gain;
};
std::vector<Setting> Settings(const benchmark::State& state) {
  const int count = static_cast<int>(state.range(0)), order = static_cast<int>(state.range(1));
  const int type = TypeOf(state.range(2));
  std::vector<Setting> v;
  for (int i = 0; i < count; ++i) v.push_back({order, type, 40.0 * std::pow(400.0, (i + 0.5) / count), type == kBand ? 3.0 : 0.0});
  return v;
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
  double* bufs[2];
  double** Buffers() {
    bufs[0] = l.data();
    bufs[1] = r.data();
    return bufs;
  }
};

// The largest difference between two outputs, and the peak of the first.
double Difference(const Signal& a, const Signal& b) {
  double e = 0;
  for (int i = 0; i < kBlock; ++i) e = std::max({e, std::fabs(a.l[i] - b.l[i]), std::fabs(a.r[i] - b.r[i])});
  return e;
}
double Peak(const Signal& a) {
  double p = 0;
  for (int i = 0; i < kBlock; ++i) p = std::max({p, std::fabs(a.l[i]), std::fabs(a.r[i])});
  return p;
}

// The transposed form rounds otherwise than the engine; through 2000 stages of order-20 Butterworth sections at
// 40 Hz (poles next to the unit circle) its output stays within this of the engine's, relative to the peak.
constexpr double kTdf2Tolerance = 1e-8;

std::unique_ptr<AudioProcessor> SettledEngine(const benchmark::State& state, Signal& s) {
  auto engine = std::make_unique<AudioProcessor>();
  engine->SetSampleRate(kRate);
  engine->SetTransitionTime(5);
  engine->SetTransitionHold(0);
  for (const Setting& f : Settings(state))
    engine->AddFilter(true, f.order, kButterworth, f.type, kBothChannels, f.hz, 2.0, f.gain, 1.0, false, 0);
  // Past the first crossfade and its hold.
  for (int i = 0; i < 40; ++i) {
    s.Refill();
    engine->ProcessBlock(kBlock, 2, s.Buffers());
  }
  return engine;
}

const FilterBank& Running(const AudioProcessor& engine) {
  return engine.FadePosition() >= 0.5 ? engine.BankA() : engine.BankB();
}

int StagesOf(const FilterBank& bank) {
  int n = 0;
  for (const Filter& f : bank.Filters()) n += f.stageCount;
  return n;
}

// Both references of one subject: each processes its own copy of the block, refilled before every run.
struct References {
  Signal fairOut, tdf2Out;
  double fairErr = 0, tdf2Err = 0, peak = 0;

  // run(signal, fair) processes one block through a reference of that form.
  template <class FairRun, class Tdf2Run>
  std::vector<SideBySide::Variant> Variants(FairRun fair, Tdf2Run tdf2, const std::string& tdf2Label) {
    return {{"fair",
             [this, fair] {
               fairOut.Refill();
               fair(fairOut);
             },
             std::string("f64, ") + FairCascade::kLabel},
            {"tdf2",
             [this, tdf2] {
               tdf2Out.Refill();
               tdf2(tdf2Out);
             },
             "f64, " + tdf2Label}};
  }
  void Compare(const Signal& own) {
    fairErr = std::max(fairErr, Difference(own, fairOut));
    tdf2Err = std::max(tdf2Err, Difference(own, tdf2Out));
    peak = std::max(peak, Peak(own));
  }
  // fairTolerance: 0 where the fair loop must match to the last bit.
  void Check(benchmark::State& state, double fairTolerance) const {
    if (CheckReference(state, "fair", fairErr, fairTolerance))
      CheckReference(state, "tdf2", tdf2Err / std::max(peak, 1e-300), kTdf2Tolerance);
  }
};

// subject processes one block in place, beside the references built from bank as it stands now.
void AgainstReferences(benchmark::State& state, const std::string& name, const std::string& label,
                       const FilterBank& bank, const std::function<void(Signal&)>& subject) {
  Signal own;
  FairCascade fair(bank);
  Tdf2Cascade tdf2(bank);
  References refs;
  std::vector<SideBySide::Variant> variants = {{name,
                                                [&] {
                                                  own.Refill();
                                                  subject(own);
                                                },
                                                label}};
  for (SideBySide::Variant& v :
       refs.Variants([&](Signal& s) { fair.Process(kBlock, s.l.data(), s.r.data()); },
                     [&](Signal& s) { tdf2.Process(kBlock, s.l.data(), s.r.data()); }, tdf2.Label()))
    variants.push_back(std::move(v));
  SideBySide runs(std::move(variants));
  runs.Calibrate();
  runs.Run(state, [&] { refs.Compare(own); });
  runs.SetCounters(state, kBlockSeconds);
  state.counters["stages"] = StagesOf(bank);
  refs.Check(state, 0.0);
}

std::string EngineLabel(simd::Path path) { return std::string("f64, stage chain ") + simd::PathName(path) + ", no FMA"; }

void BM_Engine(benchmark::State& state) {
  Signal settle;
  auto engine = SettledEngine(state, settle);
  AgainstReferences(state, "engine", EngineLabel(Running(*engine).ChainPath()), Running(*engine),
                    [&](Signal& s) { engine->ProcessBlock(kBlock, 2, s.Buffers()); });
}

// Both banks hold the full set and the fade never ends within the run.
void BM_EngineCrossfade(benchmark::State& state) {
  Signal own, otherFair, otherTdf2;
  auto engine = SettledEngine(state, own);
  engine->SetTransitionTime(1e12);
  engine->MarkListChanged();
  own.Refill();
  engine->ProcessBlock(kBlock, 2, own.Buffers());
  FairCascade fairA(engine->BankA()), fairB(engine->BankB());
  Tdf2Cascade tdf2A(engine->BankA()), tdf2B(engine->BankB());
  const double p = engine->FadePosition();
  // B into s, A into other, then the mix.
  const auto mix = [p](Signal& s, Signal& other, auto& a, auto& b) {
    other.Refill();
    a.Process(kBlock, other.l.data(), other.r.data());
    b.Process(kBlock, s.l.data(), s.r.data());
    for (int i = 0; i < kBlock; ++i) {
      s.l[i] = (1.0 - p) * s.l[i] + p * other.l[i];
      s.r[i] = (1.0 - p) * s.r[i] + p * other.r[i];
    }
  };
  References refs;
  std::vector<SideBySide::Variant> variants = {{"engine",
                                                [&] {
                                                  own.Refill();
                                                  engine->ProcessBlock(kBlock, 2, own.Buffers());
                                                },
                                                EngineLabel(engine->BankA().ChainPath())}};
  for (SideBySide::Variant& v : refs.Variants([&](Signal& s) { mix(s, otherFair, fairA, fairB); },
                                              [&](Signal& s) { mix(s, otherTdf2, tdf2A, tdf2B); }, tdf2A.Label()))
    variants.push_back(std::move(v));
  SideBySide runs(std::move(variants));
  runs.Calibrate();
  runs.Run(state, [&] { refs.Compare(own); });
  runs.SetCounters(state, kBlockSeconds);
  state.counters["stages"] = StagesOf(engine->BankA());
  // The engine mixes the banks in its own order: the fair references match it to rounding, not to the bit.
  refs.Check(state, 1e-10 * refs.peak);
}

void BM_Bank(benchmark::State& state) {
  const auto path = static_cast<simd::Path>(state.range(3));
  FilterBank bank;
  if (!bank.SetChainPath(path)) {
    state.SkipWithError("this CPU cannot run that build");
    return;
  }
  std::vector<std::unique_ptr<Filter>> list;
  for (const Setting& s : Settings(state)) {
    list.push_back(std::make_unique<Filter>());
    list.back()->SetAll(kRate, true, s.order, kButterworth, s.type, kBothChannels, s.hz, 2.0, s.gain, 1.0, false, 0,
                        nullptr);
  }
  bank.CopyFilters(list);
  bank.Rebuild();
  AgainstReferences(state, "bank", EngineLabel(path), bank,
                    [&](Signal& s) { bank.ProcessBlock(kBlock, s.l.data(), s.r.data()); });
}

void BM_EngineSilenceAfterSignal(benchmark::State& state) {
  Signal quiet, loud;
  auto silent = SettledEngine(state, quiet);
  auto busy = SettledEngine(state, loud);
  SideBySide runs({{"silence",
                    [&] {
                      std::fill(quiet.l.begin(), quiet.l.end(), 0.0);
                      std::fill(quiet.r.begin(), quiet.r.end(), 0.0);
                      silent->ProcessBlock(kBlock, 2, quiet.Buffers());
                    },
                    EngineLabel(Running(*silent).ChainPath())},
                   {"signal", [&] {
                      loud.Refill();
                      busy->ProcessBlock(kBlock, 2, loud.Buffers());
                    }}});
  runs.Calibrate();
  runs.Run(state);
  runs.SetCounters(state, kBlockSeconds);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgNames({"filters", "order", "band"});
  for (int type : {0, 1})
    for (int order : {2, 8, 20})
      for (int filters : {1, 10, 100}) b->Args({filters, order, type});
  b->UseManualTime();
}

BENCHMARK(BM_Engine)->Apply(Sizes);
BENCHMARK(BM_EngineCrossfade)->Apply(Sizes);
BENCHMARK(BM_Bank)
    ->ArgNames({"filters", "order", "band", "path"})
    ->ArgsProduct({{10, 100}, {20}, {1}, {0, 1, 2}})
    ->UseManualTime();
BENCHMARK(BM_EngineSilenceAfterSignal)
    ->ArgNames({"filters", "order", "band"})
    ->Args({100, 20, 1})
    ->Args({10, 8, 0})
    ->UseManualTime();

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

// The block that takes a change in ZERO LATENCY mode, where the copy and the redesign run on the audio thread: 100
// order-20 filters of every model and type at 44.1 kHz, stereo blocks of 64 frames (1.45 ms of audio). Each figure
// is the median thread CPU time of one block, all variants interleaved (SideBySide.h):
//   edit        a block that takes one frequency edit (a LEGEND BAND) in a settled engine;
//   fade        a block inside a crossfade, nothing taken: both banks run, the floor under "edit";
//   switch      a block that takes a change in which no filter changed (the copy and the switch without a design);
//   plain       a settled block with nothing to take;
//   design      the edited filter's design alone;
//   first_edit  the same edit taken by a fresh engine, the first copy into its second bank;
//   shifted     the list loaded again with every filter one place earlier (the first one moved to the end);
//   reload      a state load of another set, every filter with new settings and a new identifier: a full
//               redesign, and no copy of the other bank holds a design to take over.
// "edit_excess_us" is what the edit block costs beyond the fade and the design (the copy and the bookkeeping), and
// "edit_per_fade_and_design" the edit block over the two together.
namespace edit_block {

constexpr int kFrames = 64;
constexpr double kEditRate = 44100.0;
constexpr int kEdited = 29;  // a LEGEND BAND

struct Entry {
  int model, type;
  double hz, gain;
  FilterId id;
};

std::vector<Entry> FullSet() {
  std::vector<Entry> set;
  for (int i = 0; i < kMaxFilters; ++i) {
    Entry e{i % kNumFilterModels, i % kNumFilterTypes, 40.0 * std::pow(400.0, (i + 0.5) / kMaxFilters),
            static_cast<double>(i % 7 - 3), {}};
    e.id.bytes[0] = static_cast<uint8_t>(i + 1);
    set.push_back(e);
  }
  return set;
}

// As a state load does: every filter removed, the list added again in order.
void Load(AudioProcessor& engine, const std::vector<Entry>& set, int first, double detune) {
  while (engine.FilterCount() > 0) engine.RemoveFilter(engine.FilterCount() - 1);
  for (size_t k = 0; k < set.size(); ++k) {
    const Entry& e = set[(k + first) % set.size()];
    engine.AddFilter(true, kMaxFilterOrder, e.model, e.type, kBothChannels, e.hz + detune, 2.0, e.gain, 1.0, false, 0,
                     &e.id);
  }
}

struct Rig {
  std::vector<Entry> set = FullSet();
  std::unique_ptr<AudioProcessor> engine;
  std::vector<double> l = std::vector<double>(kFrames), r = std::vector<double>(kFrames);
  double* bufs[2] = {l.data(), r.data()};

  // A new engine on memory the system hands out afresh, as in a new process: the old one's pages are given back.
  void Fresh() {
    engine.reset();
    malloc_trim(0);
    engine = std::make_unique<AudioProcessor>();
    engine->SetSampleRate(kEditRate);
    engine->SetTransitionTime(5);
    engine->SetTransitionHold(0);
    Load(*engine, set, 0, 0.0);
    Settle();
  }
  void Block(int frames = kFrames) {
    std::fill(l.begin(), l.end(), 0.25);
    std::fill(r.begin(), r.end(), -0.25);
    engine->ProcessBlock(frames, 2, bufs);
  }
  // Past the crossfade of the last change (5 ms), with nothing left to take.
  void Settle() {
    for (int i = 0; i < 8; ++i) Block();
  }
  void Nudge() {
    Filter* f = engine->GetFilter(kEdited);
    f->frequency += 0.01;
    f->dirty = 1;
  }
};

void BM_EditBlock(benchmark::State& state) {
  Rig edit, fade, same, plain, first, shifted, reload;
  for (Rig* rig : {&edit, &fade, &same, &plain, &first, &shifted, &reload}) rig->Fresh();
  Filter alone = *edit.engine->GetFilter(kEdited);
  int shift = 0;
  double detune = 0.0;
  // One block of rig, timed, after the rig has settled and prepare (untimed) has made the change it takes.
  const auto block = [](const char* name, Rig& rig, std::function<void()> prepare) {
    return SideBySide::Variant{name, [&rig] { rig.Block(); }, "", [&rig, prepare] {
                                 rig.Settle();
                                 prepare();
                               }};
  };
  SideBySide runs({
      block("edit", edit, [&] { edit.Nudge(); }),
      block("fade", fade,
            [&] {
              fade.engine->MarkListChanged();
              fade.Block(1);
            }),
      block("switch", same, [&] { same.engine->MarkListChanged(); }),
      block("plain", plain, [] {}),
      {"design", [&] { alone.Design(); }, "", [&] { alone.frequency += 0.01; }},
      block("first_edit", first,
            [&] {
              first.Fresh();
              first.Nudge();
            }),
      block("shifted", shifted, [&] { Load(*shifted.engine, shifted.set, ++shift, 0.0); }),
      block("reload", reload,
            [&] {
              detune += 0.001;
              for (Entry& e : reload.set) ++e.id.bytes[1];
              Load(*reload.engine, reload.set, 0, detune);
            }),
  });
  runs.Run(state);
  runs.SetTimes(state, "us", 1e6);
  const double floor = runs.Median(1) + runs.Median(4);
  state.counters["edit_excess_us"] = 1e6 * (runs.Median(0) - floor);
  state.counters["edit_per_fade_and_design"] = runs.Median(0) / floor;
}

}  // namespace edit_block

BENCHMARK(edit_block::BM_EditBlock)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
