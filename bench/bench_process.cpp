// A whole block of the plug-in (channel mapping, captures, filter engine, output stage, gain protection) on
// 512-frame stereo blocks at 48 kHz with 0, 10 and 100 filters, against a plain copy of the same block in the
// same binary. "rtf" is CPU time over audio time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "plugin/PluginIdentity.h"
#include "plugin/Varomindel.h"

namespace {

constexpr int kBlock = 512;
constexpr double kRate = 48000.0;

// The plug-in's data folder goes to a scratch folder, never the user's.
const bool kScratchAppData = [] {
  const auto folder = std::filesystem::temp_directory_path() / "varomindel_bench_appdata";
  std::filesystem::create_directories(folder);
  setenv("VAROMINDEL_APPDATA", folder.c_str(), 1);
  return true;
}();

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

void SetCounters(benchmark::State& state) {
  const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / kRate;
  state.counters["rtf"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::unique_ptr<Varomindel> MakePlugin(int filters) {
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
    plug->Engine().AddFilter(true, 2, kButterworth, kBand, kBothChannels, hz, 2.0, i % 2 ? 3.0 : -3.0, 1.0, false, 0);
  }
  return plug;
}

// amplitude 0.25 stays under the protection's 0 dB level; 4.0 keeps it limiting.
void Process(benchmark::State& state, double amplitude) {
  auto plug = MakePlugin(static_cast<int>(state.range(0)));
  Block block(amplitude);
  // Past the output stage's fade-in and the first bank switch.
  for (int i = 0; i < 20; ++i) plug->HostProcess(block.ins, block.outs, kBlock);
  for (auto _ : state) {
    plug->HostProcess(block.ins, block.outs, kBlock);
    benchmark::DoNotOptimize(block.out[0].data());
    benchmark::ClobberMemory();
  }
  SetCounters(state);
}

void BM_ProcessBlock(benchmark::State& state) { Process(state, 0.25); }
void BM_ProcessBlockLimiting(benchmark::State& state) { Process(state, 4.0); }

// The reference: the main input copied to the output, nothing else.
void BM_CopyLoop(benchmark::State& state) {
  Block block(0.25);
  for (auto _ : state) {
    for (int ch = 0; ch < 2; ++ch) {
      const double* in = block.ins[ch];
      double* out = block.outs[ch];
      for (int i = 0; i < kBlock; ++i) out[i] = in[i];
    }
    benchmark::DoNotOptimize(block.out[0].data());
    benchmark::ClobberMemory();
  }
  SetCounters(state);
}

BENCHMARK(BM_CopyLoop);
BENCHMARK(BM_ProcessBlock)->ArgName("filters")->Arg(0)->Arg(10)->Arg(100);
BENCHMARK(BM_ProcessBlockLimiting)->ArgName("filters")->Arg(0)->Arg(10);

}  // namespace

BENCHMARK_MAIN();
