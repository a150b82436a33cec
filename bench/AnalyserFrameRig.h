#pragma once
// The analyser benchmarks' instances, with the plug-in's data folder in a scratch folder (never the user's), the
// audio they are fed, and their side-by-side timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/ScratchAppData.h"
#include "bench/SideBySide.h"
#include "plugin/PluginIdentity.h"
#include "plugin/Varomindel.h"
#include "vocab/Params.h"

namespace bench_rig {

// Times own() and reference() side by side (SideBySide.h, thread CPU time); prepare() runs untimed before own().
// Counters: own_ms, <referenceName> and their ratio, from the medians; the labels say what each figure is of.
template <class Prepare, class Own, class Reference>
void Interleave(benchmark::State& state, Prepare&& prepare, Own&& own, Reference&& reference,
                const char* referenceName = "fftw_ms", const std::string& ownLabel = "",
                const std::string& referenceLabel = "") {
  SideBySide runs({{"own", own, ownLabel, prepare}, {"reference", reference, referenceLabel}});
  runs.Run(state);
  state.counters["own_ms"] = 1e3 * runs.Median(0);
  state.counters[referenceName] = 1e3 * runs.Median(1);
  if (runs.Median(1) > 0) state.counters["ratio"] = runs.Median(0) / runs.Median(1);
}

inline std::vector<double> Noise(size_t count, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> dist(-0.5, 0.5);
  std::vector<double> v(count);
  for (double& x : v) x = dist(rng);
  return v;
}

// Four channels of noise (main and side chain) played into a plug-in in blocks of 512 frames, looping over a few
// seconds of it; amplitude 0 plays silence. Buffers are made here, never while playing.
class NoiseFeed {
public:
  explicit NoiseFeed(unsigned seed, double amplitude = 0.5) {
    for (unsigned ch = 0; ch < 4; ++ch) {
      in_[ch] = Noise(kLength, seed + ch);
      for (double& x : in_[ch]) x *= 2.0 * amplitude;
    }
    for (auto& out : out_) out.assign(kBlock, 0.0);
  }
  void Play(Varomindel& plug, int frames) {
    while (frames > 0) {
      const int n = std::min({frames, kBlock, static_cast<int>(kLength - at_)});
      double* ins[4] = {&in_[0][at_], &in_[1][at_], &in_[2][at_], &in_[3][at_]};
      double* outs[2] = {out_[0].data(), out_[1].data()};
      plug.HostProcess(ins, outs, n);
      at_ = (at_ + static_cast<size_t>(n)) % kLength;
      frames -= n;
    }
  }

private:
  static constexpr int kBlock = 512;
  static constexpr size_t kLength = 3 * 44100;
  std::vector<double> in_[4], out_[2];
  size_t at_ = 0;
};

// A plug-in whose analyser shows `receives` received lanes besides its own, each instance fed N samples of noise.
struct FrameRig {
  std::vector<std::unique_ptr<Varomindel>> senders;
  std::unique_ptr<Varomindel> receiver;

  static std::unique_ptr<Varomindel> Make() {
    std::unique_ptr<Varomindel> plug(static_cast<Varomindel*>(CreatePluginInstance(PlugInstanceInfo{kAPIVST3, nullptr})));
    plug->RestorePreset(0);
    plug->SetSampleRate(44100.0);
    plug->HostReset(false);
    for (int ch = 0; ch < 4; ++ch) plug->SetInChannelConnected(ch, true);
    for (int ch = 0; ch < 2; ++ch) plug->SetOutChannelConnected(ch, true);
    return plug;
  }
  static void Set(Varomindel& plug, int index, double value) {
    plug.SetParamFromEditor(index, plug.GetParam(index)->ToNormalized(value));
  }
  static void Feed(Varomindel& plug, int frames) { NoiseFeed(10).Play(plug, frames); }

  FrameRig(int fftIndex, int receives, bool twoChannels) {
    receiver = Make();
    Set(*receiver, kFftSize, fftIndex);
    Set(*receiver, kTwoChannelsOn, twoChannels ? 1 : 0);
    Set(*receiver, kSideChainHideOn, receives > 0 ? 0 : 1);
    Set(*receiver, kParallelOn, 1);
    for (int slot = 1; slot <= receives; ++slot) {
      senders.push_back(Make());
      Set(*senders.back(), kChannelSend, 200 + slot);
      Set(*receiver, ReceiveSlotParamIndex(slot, kReceiveChannelField), 200 + slot);
      Feed(*senders.back(), 70000);
    }
    Feed(*receiver, 80000);
  }
  ~FrameRig() {
    for (auto& sender : senders) Set(*sender, kChannelSend, 0);
  }
};

}  // namespace bench_rig
