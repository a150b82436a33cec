// A whole block of the plug-in (channel mapping, captures, filter engine, output stage, gain protection) on
// 512-frame stereo blocks at 48 kHz, beside three references in the same loop (SideBySide.h, thread CPU time): the
// plain stage loops over the same filter set alone (no mapping, captures or output stage), in the engine's direct
// form II order (FairCascade.h) and in transposed form with fused multiply-adds (Tdf2Cascade.h), and a plain copy of
// the block, what a block costs at least. Under the protection's level the block's output is the filters' alone, so
// there both loops' outputs are checked against it ("err_<name>", relative to the peak). Arguments: filters x order,
// all BAND filters on both channels (a BAND has order stages): 0, 10 and 100 filters of order 2, and the worst case,
// 100 of order 20 (2000 stages per channel). "<name>_rtf" is median time over audio time; "x_<name>" how many times
// faster the block runs than that reference (below 1: slower).
//   ProcessBlock: at -12 dBFS, under the protection's level; ProcessBlockLimiting: +12 dBFS, limiting all along.
// Suggested run:
//   taskset -c 3 bench_process --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/FairCascade.h"
#include "bench/ScratchAppData.h"
#include "bench/SideBySide.h"
#include "bench/Tdf2Cascade.h"

#include "plugin/PluginIdentity.h"
#include "plugin/Varomindel.h"

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;

struct Block {
  std::vector<double> in[4], out[2];
  double* ins[4];
  double* outs[2];
  explicit Block(double amplitude) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> d(-amplitude, amplitude);
    for (int ch = 0; ch < 4; ++ch) {
      in[ch].resize(kBlock);
      for (double& x : in[ch]) x = d(gen);
      ins[ch] = in[ch].data();
    }
    for (int ch = 0; ch < 2; ++ch) {
      out[ch].assign(kBlock, 0.0);
      outs[ch] = out[ch].data();
    }
  }
};

std::unique_ptr<Varomindel> MakePlugin(int filters, int order) {
  std::unique_ptr<Varomindel> plug(static_cast<Varomindel*>(CreatePluginInstance(PlugInstanceInfo{kAPIVST3, nullptr})));
  plug->RestorePreset(0);
  plug->SetSampleRate(kRate);
  plug->HostReset(false);
  // Stereo main input and output with a stereo side chain.
  for (int ch = 0; ch < 4; ++ch) plug->SetInChannelConnected(ch, true);
  for (int ch = 0; ch < 2; ++ch) plug->SetOutChannelConnected(ch, true);
  IPlugBase::LockGuard lock(plug->Mutex());
  for (int i = 0; i < filters; ++i) {
    const double hz = 40.0 * std::pow(400.0, (i + 0.5) / filters);
    plug->Engine().AddFilter(true, order, kButterworth, kBand, kBothChannels, hz, 2.0, i % 2 ? 3.0 : -3.0, 1.0, false,
                             0);
  }
  return plug;
}

// amplitude 0.25 stays under the protection's 0 dB level; 4.0 keeps it limiting.
void Process(benchmark::State& state, double amplitude, bool checked) {
  auto plug = MakePlugin(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Block block(amplitude), copy(amplitude), plain(amplitude);
  // Past the output stage's fade-in and the first bank switch.
  for (int i = 0; i < 20; ++i) plug->HostProcess(block.ins, block.outs, kBlock);
  const AudioProcessor& engine = plug->Engine();
  const FilterBank& bank = engine.FadePosition() >= 0.5 ? engine.BankA() : engine.BankB();
  FairCascade fair(bank);
  Tdf2Cascade tdf2(bank);
  Block transposed(amplitude);
  // The stage loops filter the block's input in place of its output buffers.
  const auto refill = [](Block& b) {
    for (int ch = 0; ch < 2; ++ch) std::copy(b.in[ch].begin(), b.in[ch].end(), b.out[ch].begin());
  };
  SideBySide runs({{"block", [&] { plug->HostProcess(block.ins, block.outs, kBlock); },
                    std::string("f64, stage chain ") + simd::PathName(bank.ChainPath())},
                   {"fair",
                    [&] {
                      refill(plain);
                      fair.Process(kBlock, plain.outs[0], plain.outs[1]);
                    },
                    std::string("f64, ") + FairCascade::kLabel},
                   {"tdf2",
                    [&] {
                      refill(transposed);
                      tdf2.Process(kBlock, transposed.outs[0], transposed.outs[1]);
                    },
                    std::string("f64, ") + tdf2.Label()},
                   {"copy", [&] {
                      for (int ch = 0; ch < 2; ++ch) {
                        const double* in = copy.ins[ch];
                        double* out = copy.outs[ch];
                        for (int i = 0; i < kBlock; ++i) out[i] = in[i];
                      }
                    }}});
  double fairErr = 0, tdf2Err = 0, peak = 0;
  runs.Calibrate();
  runs.Run(state, [&] {
    for (int ch = 0; ch < 2; ++ch)
      for (int i = 0; i < kBlock; ++i) {
        peak = std::max(peak, std::fabs(block.out[ch][i]));
        fairErr = std::max(fairErr, std::fabs(plain.out[ch][i] - block.out[ch][i]));
        tdf2Err = std::max(tdf2Err, std::fabs(transposed.out[ch][i] - block.out[ch][i]));
      }
  });
  runs.SetCounters(state, kBlock / kRate);
  // Limiting, the block's output is no longer the filters' alone.
  if (checked && CheckReference(state, "fair", fairErr / std::max(peak, 1e-300), 1e-12))
    CheckReference(state, "tdf2", tdf2Err / std::max(peak, 1e-300), 1e-8);
}

void BM_ProcessBlock(benchmark::State& state) { Process(state, 0.25, true); }
void BM_ProcessBlockLimiting(benchmark::State& state) { Process(state, 4.0, false); }

BENCHMARK(BM_ProcessBlock)->ArgNames({"filters", "order"})->Args({0, 2})->Args({10, 2})->Args({100, 2})->Args({100, 20})->UseManualTime();
BENCHMARK(BM_ProcessBlockLimiting)->ArgNames({"filters", "order"})->Args({0, 2})->Args({10, 2})->Args({100, 20})->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
