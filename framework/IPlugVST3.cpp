/*
 * Presents the plug-in to a VST3 host as one flat parameter list and a set of separate buses.
 * Indices below NParams go to the base wrapper; the ones above it, for preset, bypass and MIDI
 * controllers, are answered here. Controller values are remembered in mMidiValues and also sent to
 * the plug-in as MIDI messages. The bypass flag set through its parameter decides in ProcessSlice
 * whether the plug-in is called at all. State arrives as a bare chunk, copied up to a size limit
 * and read from position 0.
 */
#include "framework/IPlugVST3.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

IPlugWrapper* IPlugVST3::Make(const VmdHostCallbacks* host, PlugCreateProc create) {
  auto* wrapper = new (std::nothrow) IPlugVST3(host);
  // A failed Create leaves a wrapper without a plug-in, so it is deleted here and the caller sees
  // null, the same result as a failed allocation.
  if (wrapper && !wrapper->Create(create)) {
    delete wrapper;
    wrapper = nullptr;
  }
  return wrapper;
}

int IPlugVST3::NBuses(int direction) const {
  switch (direction) {
    // The side chain is a second input bus only when the plug-in has more inputs than outputs: 4
    // in and 2 out give two buses, 2 in and 2 out give one.
    case VMD_BUS_INPUT: return SideChainCapacity() > 0 ? 2 : 1;
    case VMD_BUS_OUTPUT: return 1;
    case VMD_BUS_EVENT_INPUT: return 1;
  }
  return 0;
}

bool IPlugVST3::GetBusInfo(int direction, int index, VmdBusInfo* info) const {
  // An unknown direction has 0 buses, so this test turns down every index for it and info stays
  // untouched.
  if (index < 0 || index >= NBuses(direction)) return false;
  if (direction != VMD_BUS_EVENT_INPUT) {
    FillAudioBusInfo(direction, index, info);
    return true;
  }
  std::memset(info, 0, sizeof *info);
  CopyText(info->name, sizeof info->name, "MIDI Input");
  info->channels = kMidiChannels;
  info->kind = VMD_BUS_MAIN;
  return true;
}

// Later branches rely on the zero fill: Preset and the MIDI parameters stay non-automatable
// because only Bypass sets that field.
bool IPlugVST3::GetParamInfo(int index, VmdParamInfo* info) const {
  if (index < Plug()->NParams()) return IPlugWrapper::GetParamInfo(index, info);
  if (index >= NHostParams()) return false;
  std::memset(info, 0, sizeof *info);
  info->minValue = 0.0;
  info->step = 1.0;
  info->shape = 1.0;
  if (index == PresetParamIndex()) {
    CopyText(info->name, sizeof info->name, "Preset");
    info->kind = VMD_PARAM_INT;
    // With no presets the count less one would be -1, below the minimum; max keeps the range at 0
    // to 0.
    info->maxValue = std::max(0, Plug()->NPresets() - 1);
    info->flags = VMD_PARAM_FLAG_PROGRAM_CHANGE;
  } else if (index == BypassParamIndex()) {
    CopyText(info->name, sizeof info->name, "Bypass");
    info->kind = VMD_PARAM_BOOL;
    info->maxValue = 1.0;
    info->automatable = 1;
    info->flags = VMD_PARAM_FLAG_BYPASS;
  } else {
    // The controller block is laid out channel by channel. Offset 131 gives 131 / 130 + 1 =
    // channel 2 and 131 % 130 = controller 1, so the name is "MIDI CH2 CC1".
    const int midi = index - FirstMidiParamIndex();
    const int channel = midi / kMidiControllersPerChannel + 1;
    const int controller = midi % kMidiControllersPerChannel;
    char name[64];
    if (controller == kAftertouchController) {
      std::snprintf(name, sizeof name, "MIDI CH%d Aftertouch", channel);
    } else if (controller == kPitchBendController) {
      std::snprintf(name, sizeof name, "MIDI CH%d Pitch bend", channel);
    } else {
      std::snprintf(name, sizeof name, "MIDI CH%d CC%d", channel, controller);
    }
    CopyText(info->name, sizeof info->name, name);
    info->kind = VMD_PARAM_DOUBLE;
    info->maxValue = 1.0;
    info->step = 0.0;
    info->precision = 3;
    info->flags = VMD_PARAM_FLAG_MIDI_CONTROLLER;
  }
  return true;
}

double IPlugVST3::GetParamNormalized(int index) const {
  if (index < Plug()->NParams()) return IPlugWrapper::GetParamNormalized(index);
  if (index == PresetParamIndex()) {
    const int last = Plug()->NPresets() - 1;
    // Inverse of the rounding in SetParamNormalized: with 5 presets, index 2 reads as 2 / 4 = 0.5.
    // One preset or none gives 0.0 and avoids a division by zero.
    return last > 0 ? static_cast<double>(Plug()->GetCurrentPresetIdx()) / last : 0.0;
  }
  if (index == BypassParamIndex()) return mBypassed ? 1.0 : 0.0;
  const int midi = index - FirstMidiParamIndex();
  return midi >= 0 && midi < kMidiParams ? mMidiValues[midi] : 0.0;
}

// The channel counts from 0 here, as it is merged into the low four bits of the status byte, while
// the parameter names count from 1. NaN becomes 0 before rounding.
MidiMessage IPlugVST3::MidiFromControllerParam(int channel, int controller, double normalized) {
  const double v = std::isnan(normalized) ? 0.0 : std::clamp(normalized, 0.0, 1.0);
  MidiMessage msg;
  const auto seven = static_cast<uint8_t>(std::lround(v * 127.0));
  if (controller == kAftertouchController) {
    msg.mStatus = static_cast<uint8_t>(0xD0 | channel);
    msg.mData1 = seven;
  } else if (controller == kPitchBendController) {
    // Pitch bend has 14 bits, low seven first. The middle, 0.5, gives 8191.5, which rounds to 8192
    // and splits into data bytes 0 and 64.
    const long bend = std::lround(v * 16383.0);
    msg.mStatus = static_cast<uint8_t>(0xE0 | channel);
    msg.mData1 = static_cast<uint8_t>(bend & 0x7F);
    msg.mData2 = static_cast<uint8_t>((bend >> 7) & 0x7F);
  } else {
    msg.mStatus = static_cast<uint8_t>(0xB0 | channel);
    msg.mData1 = static_cast<uint8_t>(controller);
    msg.mData2 = seven;
  }
  return msg;
}

void IPlugVST3::SetParamNormalized(int index, double normalized) {
  if (index < Plug()->NParams()) {
    IPlugWrapper::SetParamNormalized(index, normalized);
  } else if (index == PresetParamIndex()) {
    const int last = Plug()->NPresets() - 1;
    const double v = std::isnan(normalized) ? 0.0 : std::clamp(normalized, 0.0, 1.0);
    Plug()->RestorePreset(last > 0 ? static_cast<int>(std::lround(v * last)) : 0);
  } else if (index == BypassParamIndex()) {
    // A bypass event inside a block gets here while Process already holds this mutex, so it must
    // be one that the same thread can lock again.
    IPlugBase::LockGuard lock(Plug()->Mutex());
    mBypassed = normalized >= 0.5;
  } else if (index < NHostParams()) {
    const int midi = index - FirstMidiParamIndex();
    mMidiValues[midi] = std::isnan(normalized) ? 0.0 : std::clamp(normalized, 0.0, 1.0);
    Plug()->HostMidi(MidiFromControllerParam(midi / kMidiControllersPerChannel, midi % kMidiControllersPerChannel,
                                             normalized));
  }
}

// Process applies the events before this runs, so parameter changes and MIDI still reach the
// plug-in during bypass; just the audio call is left out.
void IPlugVST3::ProcessSlice(double** inputs, double** outputs, int frames) {
  if (!mBypassed) {
    IPlugWrapper::ProcessSlice(inputs, outputs, frames);
    return;
  }
  // The interface's own bypass: main inputs straight to the outputs, the plug-in is not called.
  for (int ch = 0; ch < MainChannels(); ++ch) std::copy(inputs[ch], inputs[ch] + frames, outputs[ch]);
}

bool IPlugVST3::SetState(int kind, const uint8_t* data, int64_t size) {
  if (kind != VMD_STATE_PROGRAM || size <= 0) return false;
  // The host's stream is read block by block and never beyond the limit.
  const int total = static_cast<int>(std::min<int64_t>(size, kMaxStateBytes));
  // The size was limited in 64 bits before narrowing to int. A state of 2500 bytes is copied as
  // blocks of 1024, 1024 and 452; the last block must be cut short so as not to read past the
  // data.
  ChunkBuffer chunk;
  chunk.Reserve(total);
  for (int pos = 0; pos < total; pos += kStateReadBlock) chunk.PutBytes(data + pos, std::min(kStateReadBlock, total - pos));
  // The restore marks every parameter for the editor: its controls show the restored values on its next frame.
  return Plug()->HostReadState(&chunk, 0) > 0;
}
