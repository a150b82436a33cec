#pragma once
// VST3 wrapper: buses per bus (the side chain as an auxiliary bus), the event input "MIDI Input", the
// plug-in's parameters followed by "Preset", "Bypass" and 16 x 130 MIDI controller parameters, and the
// bare state chunk.
#include <array>

#include "framework/IPlugWrapper.h"

class IPlugVST3 : public IPlugWrapper {
public:
  static constexpr int kMidiChannels = 16;
  // Controllers 0..127, then channel pressure and pitch bend.
  static constexpr int kMidiControllersPerChannel = 130;
  static constexpr int kAftertouchController = 128;
  static constexpr int kPitchBendController = 129;
  static constexpr int kMidiParams = kMidiChannels * kMidiControllersPerChannel;
  // A host stream longer than this is read only up to here.
  static constexpr int kMaxStateBytes = 10000000;
  static constexpr int kStateReadBlock = 1024;

  static IPlugWrapper* Make(const VmdHostCallbacks* host, PlugCreateProc create);

  int PresetParamIndex() const { return Plug()->NParams(); }
  int BypassParamIndex() const { return Plug()->NParams() + 1; }
  int FirstMidiParamIndex() const { return Plug()->NParams() + 2; }

  int NBuses(int direction) const override;
  bool GetBusInfo(int direction, int index, VmdBusInfo* info) const override;
  int NHostParams() const override { return Plug()->NParams() + 2 + kMidiParams; }
  bool GetParamInfo(int index, VmdParamInfo* info) const override;
  double GetParamNormalized(int index) const override;
  void SetParamNormalized(int index, double normalized) override;
  bool SetState(int kind, const uint8_t* data, int64_t size) override;

  // The MIDI message a controller parameter's value becomes.
  static MidiMessage MidiFromControllerParam(int channel, int controller, double normalized);

protected:
  explicit IPlugVST3(const VmdHostCallbacks* host) : IPlugWrapper(kAPIVST3, host) {}
  int CountReportedPlugParams() const override { return Plug()->NParams(); }
  void ProcessSlice(double** inputs, double** outputs, int frames) override;

private:
  bool mBypassed = false;
  std::array<double, kMidiParams> mMidiValues{};
};
