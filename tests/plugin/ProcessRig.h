#pragma once
// A plug-in object driven the way a wrapper drives it: the first parameter push of a preset restore, a sample
// rate, connected channels and blocks through the framework lock. Buffers are sized up front, so a block
// allocates nothing on the test's side.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "RedirectAppData.h"
#include "plugin/PluginIdentity.h"
#include "plugin/Varomindel.h"

class ProcessRig {
public:
  static constexpr int kMaxFrames = 1 << 16;

  explicit ProcessRig(double rate = 44100.0, EAPI api = kAPIVST3, IPlugHostLink* host = nullptr)
      : plug(static_cast<Varomindel*>(CreatePluginInstance(PlugInstanceInfo{api, host}))) {
    plug->RestorePreset(0);
    plug->SetSampleRate(rate);
    plug->HostReset(false);
    Connect({0, 1}, {0, 1});
    for (auto& buffer : ins_) buffer.assign(kMaxFrames, 0.0);
    for (auto& buffer : outs_) buffer.assign(kMaxFrames, 0.0);
  }

  // Exactly these inputs and outputs connected.
  void Connect(std::initializer_list<int> ins, std::initializer_list<int> outs) {
    for (int ch = 0; ch < plug->NInChannels(); ++ch) plug->SetInChannelConnected(ch, false);
    for (int ch = 0; ch < plug->NOutChannels(); ++ch) plug->SetOutChannelConnected(ch, false);
    for (int ch : ins) plug->SetInChannelConnected(ch, true);
    for (int ch : outs) plug->SetOutChannelConnected(ch, true);
  }

  // A parameter change as host automation, in the parameter's own units.
  void Set(int index, double value) { plug->HostSetParam(index, plug->GetParam(index)->ToNormalized(value)); }

  // Input channel ch, for the caller to fill before Process.
  double* In(int ch) { return ins_[ch].data(); }
  double* Out(int ch) { return outs_[ch].data(); }

  // One block of `frames` from offset `at` of the input buffers into the output buffers at the same offset.
  void Process(int frames, int at = 0) {
    double* ins[4];
    double* outs[2];
    for (int ch = 0; ch < 4; ++ch) ins[ch] = ins_[ch].data() + at;
    for (int ch = 0; ch < 2; ++ch) outs[ch] = outs_[ch].data() + at;
    plug->HostProcess(ins, outs, frames);
  }

  // Silence until the output stage's fade-in from silence and the first bank switch are over.
  void Settle() {
    ClearInputs();
    Process(8192);
  }

  void ClearInputs() {
    for (auto& buffer : ins_) std::fill(buffer.begin(), buffer.end(), 0.0);
  }

  // A filter straight into the engine, as the editor adds one: under the framework lock.
  int AddFilter(int type, double frequency, double gain = 0.0, double quality = 1.0, int order = 2,
                int model = kButterworth, int channel = kBothChannels) {
    IPlugBase::LockGuard lock(plug->Mutex());
    return plug->Engine().AddFilter(true, order, model, type, channel, frequency, quality, gain, 1.0, false, 0);
  }

  std::unique_ptr<Varomindel> plug;

private:
  std::vector<double> ins_[4];
  std::vector<double> outs_[2];
};
