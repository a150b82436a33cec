#pragma once
// Plug-ins for the analyser's benchmarks: fed noise, their data folder in a scratch folder, a receiver showing
// the lanes of up to eight senders.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "plugin/Params.h"
#include "plugin/PluginIdentity.h"
#include "plugin/Varomindel.h"

namespace {

// The plug-in's data folder goes to a scratch folder, never the user's.
const bool kScratchAppData = [] {
  const auto folder = std::filesystem::temp_directory_path() / "varomindel_bench_appdata";
  std::filesystem::create_directories(folder);
  setenv("VAROMINDEL_APPDATA", folder.c_str(), 1);
  return true;
}();

std::vector<double> Noise(size_t count, unsigned seed) {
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

  FrameRig(int fftIndex, int receives, bool twoChannels) : fftIndex_(fftIndex), receives_(receives), twoChannels_(twoChannels) {
    for (int slot = 1; slot <= receives; ++slot) {
      senders.push_back(Make());
      Set(*senders.back(), kChannelSend, 200 + slot);
      Feed(*senders.back(), 70000);
    }
    receiver = MakeReceiver();
  }
  // One more receiver of the same senders, set up and fed alike.
  std::unique_ptr<Varomindel> MakeReceiver() const {
    std::unique_ptr<Varomindel> plug = Make();
    Set(*plug, kFftSize, fftIndex_);
    Set(*plug, kTwoChannelsOn, twoChannels_ ? 1 : 0);
    Set(*plug, kSideChainHideOn, receives_ > 0 ? 0 : 1);
    Set(*plug, kParallelOn, 1);
    for (int slot = 1; slot <= receives_; ++slot) Set(*plug, ReceiveSlotParamIndex(slot, kReceiveChannelField), 200 + slot);
    Feed(*plug, 80000);
    return plug;
  }
  ~FrameRig() {
    for (auto& sender : senders) Set(*sender, kChannelSend, 0);
  }

private:
  int fftIndex_, receives_;
  bool twoChannels_;
};

}  // namespace
