// The plug-in's side of the analyser view: what it reads of the channels other instances own, and its frame
// step for a host without a window. The view reads on the editor's thread (each read takes a channel's lock);
// the frame step runs on the host's thread, never the audio thread.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "analyser/OscControl.h"
#include "plugin/Varomindel.h"

namespace {

// The channel table as the analyser reads it. Stateless: one serves every instance of the plug-in file.
class ChannelTableReader : public ReceivedChannels {
public:
  bool Peek(int number, ReceivedChannelState& state) override {
    SendChannel* channel = SendChannelTable::Instance().Channel(number);
    if (!channel || !channel->InUse()) return false;
    state.claimCount = channel->ClaimCount();
    state.writeIndex = channel->WriteIndex();
    // The owner's settings as one copy, under the channel's record lock.
    ChannelSettings settings;
    if (!channel->ReadSettings(settings) || !settings.inUse) return false;
    std::memcpy(state.name, settings.name, sizeof state.name);
    const ChannelMirrors& m = settings.mirrors;
    state.shift = m.shift;
    state.colour = m.colour;
    state.gain = m.gain;
    state.pan = m.pan;
    state.mute = m.mute;
    state.phase = m.phase;
    state.mono = m.mono;
    state.swap = m.swap;
    return true;
  }
  bool ReadAudio(int number, int32_t end, int32_t n, double* left, double* right) override {
    SendChannel* channel = SendChannelTable::Instance().Channel(number);
    return channel && channel->ReadAudio(end, n, left, right);
  }
  bool ReadFiltersIfChanged(int number, ChannelListVersion& seen, ChannelFilterList& out) override {
    SendChannel* channel = SendChannelTable::Instance().Channel(number);
    return channel && channel->ReadFiltersIfChanged(seen, out);
  }
};

ChannelTableReader& Channels() {
  static ChannelTableReader reader;
  return reader;
}

void LaneName(int32_t lane, char (&name)[24]) {
  if (lane == kMainLane) {
    std::snprintf(name, sizeof name, "main");
  } else if (lane == kSideChainLane) {
    std::snprintf(name, sizeof name, "side chain");
  } else {
    std::snprintf(name, sizeof name, "receive %d", lane - kFirstReceiveLane + 1);
  }
}

}  // namespace

ReceivedChannels* Varomindel::AnalyserChannels() { return &Channels(); }

// What the view shows besides the audio: the own filters and banks, the MIDI mappings' marks and the receive
// slots' alignment offsets.
void Varomindel::ConnectAnalyserView(OscControl& view) {
  view.SetFilterEngine(mEngine.get());
  view.SetMidiMappings(mMidiMappings.data(), static_cast<int32_t>(mMidiMappings.size()));
  view.SetReceiveSlots(&mReceives);
  view.SetEditHost(this);
}

bool Varomindel::RunAnalyserFrame(int width, int flags, VmdAnalyserFrame* out) {
  if (!mAnalyser) return false;
  width = std::clamp(width, 1, SpectrumColumns::kMaxViewWidth);
  // Copied out under the analyser mutex: an editor that is open meanwhile goes on with its own frames.
  // Every shown lane's correlation meter runs, so the host gets a reading for each.
  mAnalyser->AnalyseFrame(width, (flags & VMD_ANALYSER_RESTART) != 0, [&](const AnalyserFrame& frame) {
    const size_t columns = static_cast<size_t>(frame.columns);
    mAnalyserSpectra.clear();
    mAnalyserValues.assign(frame.frequencies, frame.frequencies + columns);
    for (int32_t i = 0; i < frame.spectrumCount; ++i) {
      const LaneSpectrum& spectrum = frame.spectra[i];
      if (!spectrum.shown) continue;
      VmdAnalyserSpectrum entry{};
      LaneName(spectrum.lane, entry.lane);
      entry.channel = spectrum.channel;
      entry.band = spectrum.band;
      entry.output = spectrum.output ? 1 : 0;
      mAnalyserSpectra.push_back(entry);
      mAnalyserValues.insert(mAnalyserValues.end(), spectrum.smoothed, spectrum.smoothed + columns);
    }
    for (size_t i = 0; i < mAnalyserSpectra.size(); ++i) mAnalyserSpectra[i].levels = &mAnalyserValues[(i + 1) * columns];
    *out = VmdAnalyserFrame{};
    out->fftSize = frame.settings.fftSize;
    out->analysisRate = frame.settings.analysisRate;
    std::snprintf(out->window, sizeof out->window, "%s", WindowFunctionName(frame.settings.window));
    out->midSide = GetParam(kMidSideOn)->Value() == 1.0 ? 1 : 0;
    out->viewStart = frame.zoomStart;
    out->viewEnd = frame.zoomEnd;
    out->columns = frame.columns;
    out->frequencies = mAnalyserValues.data();
    out->numSpectra = static_cast<int32_t>(mAnalyserSpectra.size());
    out->spectra = mAnalyserSpectra.data();
    out->frames = frame.frames;
    mAnalyserCorrelations.clear();
    // From the top lane down: the side chain, the receive slots, the main lane.
    for (int32_t k = 1; k <= kNumAnalyserLanes; ++k) {
      const int32_t lane = k % kNumAnalyserLanes;
      if (!frame.meterShown[static_cast<size_t>(lane)]) continue;
      VmdAnalyserCorrelation reading{};
      LaneName(lane, reading.lane);
      if (lane >= kFirstReceiveLane) {
        const int slot = lane - kFirstReceiveLane + 1;
        reading.channel = static_cast<int32_t>(GetParam(ReceiveSlotParamIndex(slot, kReceiveChannelField))->Value());
      }
      reading.value = frame.correlation[static_cast<size_t>(lane)];
      mAnalyserCorrelations.push_back(reading);
    }
    out->numCorrelations = static_cast<int32_t>(mAnalyserCorrelations.size());
    out->correlations = mAnalyserCorrelations.data();
  }, true);
  return true;
}
