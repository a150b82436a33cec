#pragma once
// The analyser benchmarks' instances, with the plug-in's data folder in a scratch folder (never the user's), and
// their side-by-side timing.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bench/ScratchAppData.h"
#include "plugin/Params.h"
#include "plugin/PluginIdentity.h"
#include "plugin/Varomindel.h"

namespace bench_rig {

// Thread CPU time: on a shared machine the time another process takes the core is not counted.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Times own() and reference() back to back each iteration, alternating the order; prepare() runs untimed
// before own().
template <class Prepare, class Own, class Reference>
void Interleave(benchmark::State& state, Prepare&& prepare, Own&& own, Reference&& reference,
                const char* referenceName = "fftw_ms") {
  double ownSeconds = 0, refSeconds = 0;
  int64_t count = 0;
  const auto timed = [](auto&& work, double& seconds) {
    const double start = ThreadSeconds();
    work();
    benchmark::ClobberMemory();
    seconds += ThreadSeconds() - start;
  };
  for (auto _ : state) {
    prepare();
    const double before = ownSeconds + refSeconds;
    if (count % 2) {
      timed(reference, refSeconds);
      timed(own, ownSeconds);
    } else {
      timed(own, ownSeconds);
      timed(reference, refSeconds);
    }
    state.SetIterationTime(ownSeconds + refSeconds - before);
    ++count;
  }
  state.counters["own_ms"] = 1e3 * ownSeconds / static_cast<double>(count);
  if (refSeconds > 0) {
    state.counters[referenceName] = 1e3 * refSeconds / static_cast<double>(count);
    state.counters["ratio"] = ownSeconds / refSeconds;
  }
}

inline std::vector<double> Noise(size_t count, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> dist(-0.5, 0.5);
  std::vector<double> v(count);
  for (double& x : v) x = dist(rng);
  return v;
}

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
  static void Feed(Varomindel& plug, int frames) {
    std::vector<std::vector<double>> in;
    for (unsigned ch = 0; ch < 4; ++ch) in.push_back(Noise(512, 10 + ch));
    std::vector<double> out[2] = {std::vector<double>(512), std::vector<double>(512)};
    double* ins[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
    double* outs[2] = {out[0].data(), out[1].data()};
    for (int done = 0; done < frames; done += 512) plug.HostProcess(ins, outs, 512);
  }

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
