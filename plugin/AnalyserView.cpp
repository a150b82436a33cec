// The plug-in's side of the analyser view: what it reads of the channels other instances own, and its frame
// step for a host without a window.
#include <algorithm>
#include <cstdio>

#include "analyser/OscControl.h"
#include "framework/graphics/IGraphics.h"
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
    state.shift = channel->Shift();
    return true;
  }
  bool ReadAudio(int number, int32_t end, int32_t n, double* left, double* right) override {
    SendChannel* channel = SendChannelTable::Instance().Channel(number);
    return channel && channel->ReadAudio(end, n, left, right);
  }
};

ChannelTableReader& Channels() {
  static ChannelTableReader reader;
  return reader;
}

void LaneName(const LaneSpectrum& spectrum, char (&name)[24]) {
  if (spectrum.lane == kMainLane) {
    std::snprintf(name, sizeof name, "main");
  } else if (spectrum.lane == kSideChainLane) {
    std::snprintf(name, sizeof name, "side chain");
  } else {
    std::snprintf(name, sizeof name, "receive %d", spectrum.lane - kFirstReceiveLane + 1);
  }
}

}  // namespace

ReceivedChannels* Varomindel::AnalyserChannels() { return &Channels(); }

bool Varomindel::RunAnalyserFrame(int width, int flags, VmdAnalyserFrame* out) {
  if (!mAnalyser) return false;
  width = std::clamp(width, 1, SpectrumColumns::kMaxViewWidth);
  // Copied out under the analyser mutex: an editor that is open meanwhile goes on with its own frames.
  mAnalyser->AnalyseFrame(width, (flags & VMD_ANALYSER_RESTART) != 0, [&](const AnalyserFrame& frame) {
    const size_t columns = static_cast<size_t>(frame.columns);
    mAnalyserSpectra.clear();
    mAnalyserValues.assign(frame.frequencies, frame.frequencies + columns);
    for (int32_t i = 0; i < frame.spectrumCount; ++i) {
      const LaneSpectrum& spectrum = frame.spectra[i];
      if (!spectrum.shown) continue;
      VmdAnalyserSpectrum entry{};
      LaneName(spectrum, entry.lane);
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
  });
  return true;
}
