#include "analyser/OscControl.h"

#include <algorithm>
#include <cmath>

#include "framework/IPlugBase.h"
#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "plugin/FreezeAllFlag.h"
#include "plugin/Params.h"

std::array<bool, kNumAnalyserLanes> VisibleLanes(const std::array<LaneSwitches, kNumAnalyserLanes>& lanes) {
  const bool anySolo = std::any_of(lanes.begin(), lanes.end(), [](const LaneSwitches& l) { return l.solo; });
  std::array<bool, kNumAnalyserLanes> visible{};
  bool any = false;
  for (size_t i = 0; i < lanes.size(); ++i) {
    const LaneSwitches& l = lanes[i];
    visible[i] = (l.solo || (!anySolo && !l.hide)) && l.available;
    any = any || visible[i];
  }
  if (!any) visible[kMainLane] = true;
  return visible;
}

OscControl::OscControl(IPlugBase* plug, const Rect& rect, const GuiLook& look, AnalyserCapture& capture,
                       ReceivedChannels* received)
    : IControl(plug, rect), look_(look), capture_(capture), received_(received) {
  SetTag(kTagAnalyser);
  zoom_.SetParams(plug, kSpectrumLeft, kSpectrumRight);
  // Built once per process, here rather than in some instance's first frame.
  GetLevelTables();
}

void OscControl::SetZoomControls(IControl* leftFader, IControl* rightFader) {
  std::lock_guard<std::mutex> lock(mutex_);
  zoom_.SetControls(leftFader, rightFader);
}

double OscControl::Param(int index) const {
  const PlugParam* param = GetPlug() ? GetPlug()->GetParam(index) : nullptr;
  return param ? param->Value() : 0.0;
}

// The analysis changes the averages, so it belongs to the tick; Draw only paints what the tick left.
void OscControl::OnFrameTick(int32_t) {
  if (!IsHidden()) AnalyseFrame(mRECT.W());
}

bool OscControl::Draw(IGraphics* graphics) {
  std::lock_guard<std::mutex> lock(mutex_);
  return graphics->FillRect(look_.background, mRECT);
}

void OscControl::ApplyPostedSettings() {
  AnalyserSettings settings;
  settings.fftSize = capture_.FftSize();
  settings.analysisRate = capture_.AnalysisRate();
  settings.nyquist = ParamOn(kNyquistMode);
  settings.window = postedWindow_.load(std::memory_order_relaxed);
  settings.tilt = postedTilt_.load(std::memory_order_relaxed);
  analyser_.Configure(settings);
}

void OscControl::EnsureResultStorage() {
  const size_t wanted = static_cast<size_t>(kMaxSpectra) * 3 * static_cast<size_t>(columns_.Count());
  if (resultStore_.size() < wanted) resultStore_.resize(wanted);
}

void OscControl::AnalyseFrame(int32_t width, bool clearAverages,
                              const std::function<void(const AnalyserFrame&)>& use) {
  std::lock_guard<std::mutex> lock(mutex_);
  ApplyPostedSettings();
  if (clearAverages) {
    analyser_.ClearAverages();
    frame_.frames = 0;
  }
  ++frame_.frames;
  frame_.viewChanged = viewChanged_.exchange(false, std::memory_order_relaxed);
  frame_.settings = analyser_.Settings();
  frame_.spectrumCount = 0;
  frame_.laneCount = 0;
  frame_.visibleLanes = 0;
  // A bypassed instance shows no spectra at all.
  if (!ParamOn(kBypass)) AnalyseLanes(width);
  frame_.spectra = spectra_.data();
  if (use) use(frame_);
}

void OscControl::AnalyseLanes(int32_t width) {
  SavitzkyGolayCoefficients(kernel_, ParamInt(kSmoothWidth));

  std::array<LaneSwitches, kNumAnalyserLanes> switches;
  switches[kMainLane] = {ParamOn(kSendSoloOn), ParamOn(kSendHideOn), true};
  switches[kSideChainLane] = {ParamOn(kSideChainSoloOn), ParamOn(kSideChainHideOn), true};
  std::array<int32_t, kNumAnalyserLanes> channels{};
  std::array<ReceivedChannelState, kNumAnalyserLanes> states{};
  for (int32_t slot = 1; slot <= kReceiveLaneCount; ++slot) {
    const int32_t lane = kFirstReceiveLane + slot - 1;
    channels[lane] = ParamInt(ReceiveSlotParamIndex(slot, kReceiveChannelField));
    const bool available = received_ && received_->Peek(channels[lane], states[lane]);
    switches[lane] = {ParamOn(ReceiveSlotParamIndex(slot, kReceiveSoloField)),
                      ParamOn(ReceiveSlotParamIndex(slot, kReceiveHideField)), available};
  }
  const std::array<bool, kNumAnalyserLanes> visible = VisibleLanes(switches);
  const bool parallel = ParamOn(kParallelOn);
  // Drawn from the top: the side chain, the receive slots, the main lane.
  int32_t index = 0;
  const auto place = [&](bool shows, LaneSlot slot) {
    if (!shows) return;
    frame_.laneSlots[static_cast<size_t>(index)] = slot;
    ++frame_.visibleLanes;
    if (parallel) ++index;
  };
  place(visible[kSideChainLane], {-1, -1});
  for (int32_t k = 0; k < kReceiveLaneCount; ++k) place(visible[kFirstReceiveLane + k], {channels[kFirstReceiveLane + k], k});
  place(visible[kMainLane], {0, -1});
  frame_.laneCount = parallel ? frame_.visibleLanes : 1;

  zoom_.Update(true);
  frame_.zoomStart = zoom_.start;
  frame_.zoomEnd = zoom_.end;
  if (!analyser_.Ready()) return;
  columns_.Update(width + 1, zoom_.start, zoom_.end, analyser_.FftSize(), analyser_.Settings().analysisRate,
                  analyser_.LogFrequencyTable(), analyser_.AxisVersion());
  frame_.columns = columns_.Count();
  frame_.frequencies = columns_.Frequencies();
  EnsureResultStorage();
  // Only the spectrum function draws spectra.
  if (ParamInt(kFunction) != 0) return;

  BandOptions options;
  options.midSide = ParamOn(kMidSideOn);
  options.monoAverage = ParamOn(kMonoMixAverageSum);
  options.frozen = ParamOn(kFreeze) || FreezeAllFlag::IsSet();
  options.average = Param(kFftAverage);
  const int32_t n = analyser_.FftSize();
  const int32_t delay = capture_.AnalysisDelay();
  // The input, side chain and received audio are taken `delay` behind their newest sample, in line with the
  // delayed output of the FIR modes; the output itself is not delayed.
  const int32_t inputEnd = capture_.LastCaptureWritePos() - delay;
  using Ring = AnalyserCapture::Ring;
  const auto readRing = [&](Ring ring, int32_t end) {
    return capture_.ReadRing(ring, end, n, analyser_.Left(), analyser_.Right());
  };

  const double externShift = Param(kExternShift);
  if (visible[kSideChainLane] && readRing(Ring::kSideChain, inputEnd)) {
    AddSpectra(kSideChainLane, 0, kSideChainSpectrum, false, true, externShift, options);
  }
  // Slots that show one channel share its transforms: each channel is read and transformed once, for its first
  // slot, and the spectra go back into slot order afterwards.
  const int32_t firstReceived = frame_.spectrumCount;
  std::array<bool, kReceiveLaneCount> analysed{};
  for (int32_t k = 0; k < kReceiveLaneCount; ++k) {
    const int32_t lane = kFirstReceiveLane + k;
    if (!visible[lane] || analysed[static_cast<size_t>(k)]) continue;
    const ReceivedChannelState& state = states[lane];
    if (!received_->ReadAudio(channels[lane], state.writeIndex - delay, n, analyser_.Left(), analyser_.Right())) {
      continue;
    }
    bool transformed = false;
    for (int32_t m = k; m < kReceiveLaneCount; ++m) {
      const int32_t same = kFirstReceiveLane + m;
      if (!visible[same] || channels[same] != channels[lane]) continue;
      const auto source = static_cast<SpectrumSource>(kFirstReceiveSpectrum + m);
      ReceiveKey& key = receiveKeys_[static_cast<size_t>(m)];
      if (key.channel != channels[same] || key.claimCount != states[same].claimCount) {
        analyser_.ClearAverages(source);
        key = {channels[same], states[same].claimCount};
      }
      AddSpectra(same, channels[same], source, false, true, externShift + state.shift, options, transformed);
      analysed[static_cast<size_t>(m)] = true;
      transformed = true;
    }
  }
  std::stable_sort(spectra_.begin() + firstReceived, spectra_.begin() + frame_.spectrumCount,
                   [](const LaneSpectrum& a, const LaneSpectrum& b) { return a.lane < b.lane; });
  // The main lane is analysed even while hidden, so its averages go on.
  const double shift = Param(kMixShift);
  if (ParamOn(kShowPost) && readRing(Ring::kPre, inputEnd)) {
    AddSpectra(kMainLane, 0, kInputSpectrum, false, visible[kMainLane], shift, options);
  }
  if (readRing(Ring::kPost, capture_.PostWritePos())) {
    AddSpectra(kMainLane, 0, kOutputSpectrum, true, visible[kMainLane], shift, options);
  }
}

void OscControl::AddSpectra(int32_t lane, int32_t channel, SpectrumSource source, bool output, bool shown,
                            double shiftDb, const BandOptions& options, bool transformed) {
  const double gain = std::exp(shiftDb * 0.1151292546497);
  const int32_t columns = columns_.Count();
  const auto add = [&](int32_t band, const double* display) {
    if (frame_.spectrumCount >= kMaxSpectra) return;
    LaneSpectrum& spectrum = spectra_[static_cast<size_t>(frame_.spectrumCount)];
    double* store = resultStore_.data() + static_cast<size_t>(frame_.spectrumCount) * 3 * columns;
    spectrum = {lane, channel, band, output, shown, store, store + columns, store + 2 * columns};
    columns_.Levels(display, analyser_.Bins().half, gain, store, store + columns);
    SmoothLevels(kernel_, store + columns, columns, store + 2 * columns);
    ++frame_.spectrumCount;
  };
  analyser_.AnalyseLane(source, ParamOn(kTwoChannelsOn), options, add, transformed);
}
