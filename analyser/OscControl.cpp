#include "analyser/OscControl.h"

#include <algorithm>
#include <cmath>

#include "analyser/PictureSignature.h"
#include "dsp/AudioProcessor.h"
#include "framework/IPlugBase.h"
#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQTextInput.h"
#include "vocab/FreezeAllFlag.h"
#include "vocab/Params.h"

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
    : IControl(plug, rect), look_(look), capture_(capture), received_(received),
      meterLeft_(kMeterSamples), meterRight_(kMeterSamples) {
  SetTag(kTagAnalyser);
  zoom_.SetParams(plug, kSpectrumLeft, kSpectrumRight);
  // Built once per process, here rather than in some instance's first frame.
  GetLevelTables();
  for (std::vector<double>& values : ownCurve_.values) values.assign(SpectrumColumns::kMaxColumns, 0.0);
}

void OscControl::SetMidiMappings(const MidiMapping* mappings, int32_t count) {
  midiMappings_ = mappings;
  midiMappingCount_ = mappings ? std::clamp(count, 0, kNumMidiMappings) : 0;
}

void OscControl::SetChannelNameControls(KQTextInputControl* main, KQTextInputControl* sideChain,
                                        const std::array<KQTextInputControl*, kReceiveLaneCount>& receives) {
  nameControls_[kMainLane] = main;
  nameControls_[kSideChainLane] = sideChain;
  for (int32_t k = 0; k < kReceiveLaneCount; ++k) nameControls_[static_cast<size_t>(kFirstReceiveLane + k)] = receives[k];
}

void OscControl::SetZoomControls(IControl* leftFader, IControl* rightFader) {
  std::lock_guard<std::mutex> lock(mutex_);
  zoom_.SetControls(leftFader, rightFader);
}

double OscControl::Param(int index) const {
  const PlugParam* param = GetPlug() ? GetPlug()->GetParam(index) : nullptr;
  return param ? param->Value() : 0.0;
}

// The analysis changes the averages, meters and curve caches, so it belongs to the tick; Draw only paints what the
// tick left.
void OscControl::OnFrameTick(int32_t fps) {
  AnalyserInteraction& a = interaction_;
  if (++a.frameCounter >= 2 * fps) a.frameCounter = 0;
  if (fps > 0) {
    a.phase = static_cast<double>(a.frameCounter) / fps;
    a.triangle = a.phase <= 1.0 ? a.phase : 2.0 - a.phase;
  }
  if (IsHidden()) {
    // A hidden view keeps no depth buffer.
    std::lock_guard<std::mutex> lock(mutex_);
    if (renderer3DAttached_) End3D();
    drawnKnown_ = false;
    changed_ = true;
    return;
  }
  // The framework lock first and alone: the analyser mutex is never held while waiting for it.
  TakeFilterSnapshot();
  {
    const IGraphics* graphics = GetGUI();
    std::lock_guard<std::mutex> lock(mutex_);
    frameEditorHeight_ = graphics ? graphics->Height() : mRECT.bottom;
  }
  AnalyseFrame(mRECT.W());
  // The hover window follows a dragged handle and shows a filter a double click added.
  if (a.handleDrag || a.hoverRefresh) UpdateHoverInfo(a.dragCurrentX, a.dragCurrentY);
  a.hoverRefresh = false;
  FollowHoverHandle();
  tickKnown_ = Signature(tickSignature_);
  tickStamp_ = InputStamp();
  changed_ = !drawnKnown_ || !tickKnown_ || tickSignature_ != drawnSignature_;
}

uint64_t OscControl::InputStamp() const {
  PictureSignature stamp(nullptr, 0);
  if (const IPlugBase* plug = GetPlug()) {
    for (int i = 0; i < plug->NParams(); ++i) {
      const double value = plug->GetParam(i)->Value();
      stamp.Note(&value, sizeof value);
    }
  }
  const int32_t state[4] = {static_cast<int32_t>(eventSerial_), FreezeAllFlag::IsSet() ? 1 : 0, showHandles_ ? 1 : 0,
                            showCurves_ ? 1 : 0};
  stamp.Note(state, sizeof state);
  stamp.Note(&mRECT, sizeof mRECT);
  return stamp.Value();
}

bool OscControl::Signature(uint64_t& value) {
  // The 3D picture is the renderer's, drawn past the canvas.
  IGraphics* graphics = GetGUI();
  if (!graphics || ParamOn(k3dMode)) return false;
  PictureSignature signature(graphics, graphics->Height());
  DrawFrame(signature);
  const LICE_IBitmap* layer = graphics->DrawLayer();
  const int32_t shape[2] = {layer ? layer->getWidth() : 0, layer ? layer->getHeight() : 0};
  signature.Note(shape, sizeof shape);
  value = signature.Value();
  return true;
}

void OscControl::OnMouseOver(int32_t x, int32_t y, const MouseMod&) {
  ++eventSerial_;
  AnalyserInteraction& a = interaction_;
  const FilterInfoWindow* info = editHost_ ? editHost_->HoverInfo() : nullptr;
  if (!info || !info->Pinned()) UpdateHoverInfo(x, y);
  UpdateTrackHover(x, y);
  a.hoverOn = true;
  a.hoverX = std::clamp(x, mRECT.left, std::max(mRECT.left, mRECT.right - 1));
  a.hoverY = std::clamp(y, mRECT.top, std::max(mRECT.top, mRECT.bottom - 1));
  const HandleHit hovered = HitHandle(x, y);
  a.hoveredFilter = hovered.filter;
  a.hoveredSlot = hovered.slot;
  a.hoveredRecord = hovered.record;
}

// The control the pointer went to is already the hovered one: a hover window stays open while the pointer travels
// into it. Leaving the editor (no target) keeps the track window, which closes itself when the pointer leaves it.
void OscControl::OnMouseOut() {
  ++eventSerial_;
  AnalyserInteraction& a = interaction_;
  const IGraphics* g = GetGUI();
  const IControl* target = g ? g->GetControl(g->HoveredControlIdx()) : nullptr;
  const int32_t targetTag = target ? target->GetTag() : -1;
  if (FilterInfoWindow* info = editHost_ ? editHost_->HoverInfo() : nullptr) {
    if (!info->Pinned() && targetTag != kTagFilterInfo) info->Close();
  }
  if (TrackWindow* track = editHost_ ? editHost_->HoverTrack() : nullptr) {
    if (target && targetTag != kTagTrackControl) track->Close();
  }
  a.hoverOn = false;
  a.hoverX = a.hoverY = 0;
  a.hoveredFilter = a.hoveredSlot = a.hoveredRecord = -1;
}

bool OscControl::Draw(IGraphics* graphics) {
  // The tick's signature holds when nothing it was made from has changed since (events and resizes come between
  // ticks; parameters and the freeze-all switch may change from other threads at any time); else it is made anew.
  if (tickKnown_ && InputStamp() == tickStamp_) {
    drawnSignature_ = tickSignature_;
    drawnKnown_ = true;
  } else {
    drawnKnown_ = Signature(drawnSignature_);
  }
  tickKnown_ = false;
  // The picture covers the view and stays inside it, the pixels it writes into the layer itself included.
  graphics->InkWithin(mRECT);
  GraphicsCanvas canvas(graphics);
  DrawFrame(canvas);
  changed_ = false;
  return true;
}

void OscControl::TakeFilterSnapshot() {
  if (!engine_ || !GetPlug()) {
    handleCount_ = 0;
    return;
  }
  const std::array<FilterHandle, kMaxFilters> drawn = handles_;
  const int32_t drawnCount = handleCount_;
  // The filter at the same place when it is still there, else the one with its identifier.
  const auto drawnOf = [&](int32_t i, const FilterId& id) -> const FilterHandle* {
    if (i < drawnCount && drawn[static_cast<size_t>(i)].identifier == id) return &drawn[static_cast<size_t>(i)];
    for (int32_t k = 0; k < drawnCount; ++k) {
      if (drawn[static_cast<size_t>(k)].identifier == id) return &drawn[static_cast<size_t>(k)];
    }
    return nullptr;
  };
  IPlugBase::LockGuard lock(GetPlug()->Mutex());
  // The link groups in the same scope: the drawing and the hit tests use this copy, without any lock.
  if (editHost_) links_ = editHost_->Links();
  mappedCount_ = 0;
  for (int32_t m = 0; m < midiMappingCount_; ++m) {
    if (midiMappings_[m].inUse) mappedIds_[static_cast<size_t>(mappedCount_++)] = midiMappings_[m].filterId;
  }
  handleCount_ = std::min(engine_->FilterCount(), kMaxFilters);
  for (int32_t i = 0; i < handleCount_; ++i) {
    Filter& f = *engine_->GetFilter(i);
    FilterHandle& h = handles_[static_cast<size_t>(i)];
    const FilterHandle* last = drawnOf(i, f.identifier);
    h = last ? *last : FilterHandle{};
    // Where the last frame drew the handle goes back to the filter, as the mouse finds it there.
    for (int32_t slot = 0; slot < 2 && last; ++slot) {
      const Rect& r = last->rect[slot];
      f.handleRect[slot][0] = r.left;
      f.handleRect[slot][1] = r.top;
      f.handleRect[slot][2] = r.right;
      f.handleRect[slot][3] = r.bottom;
      f.handleShown[slot] = last->shown[slot] ? 1 : 0;
      f.handleClamped[slot] = last->clamped[slot] ? 1 : 0;
    }
    h.identifier = f.identifier;
    h.type = f.type;
    h.channel = f.channel;
    h.frequency = f.frequency;
    h.gain = f.gain;
    h.enabled = f.enabled != 0;
    h.locked = f.locked != 0;
    h.selected = f.selected != 0;
    h.midiMapped = MidiMapped(f.identifier);
  }
}

bool OscControl::MidiMapped(const FilterId& id) const {
  for (int32_t m = 0; m < mappedCount_; ++m) {
    if (std::equal(std::begin(id.bytes), std::end(id.bytes), mappedIds_[static_cast<size_t>(m)].begin())) return true;
  }
  return false;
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
                              const std::function<void(const AnalyserFrame&)>& use, bool meterEveryLane) {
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
  frame_.meterShown.fill(false);
  // A bypassed instance shows no spectra at all.
  if (!ParamOn(kBypass)) AnalyseLanes(width, meterEveryLane);
  frame_.spectra = spectra_.data();
  if (use) use(frame_);
}

void OscControl::AnalyseLanes(int32_t width, bool meterEveryLane) {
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
  visible_ = visible;
  laneChannels_ = channels;
  laneStates_ = states;
  UpdateMeters(meterEveryLane);

  zoom_.Update(true);
  frame_.zoomStart = zoom_.start;
  frame_.zoomEnd = zoom_.end;
  if (!analyser_.Ready()) return;
  if (columns_.Update(width + 1, zoom_.start, zoom_.end, analyser_.FftSize(), analyser_.Settings().analysisRate,
                      analyser_.LogFrequencyTable(), analyser_.AxisVersion())) {
    ++columnsVersion_;
  }
  frame_.columns = columns_.Count();
  frame_.frequencies = columns_.Frequencies();
  EnsureResultStorage();
  UpdateOwnCurve();
  UpdateReceivedCurves();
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

void OscControl::UpdateMeters(bool meterEveryLane) {
  const int32_t rate = capture_.AnalysisRate();
  if (rate != meterRate_) {
    for (LaneMeterState& meter : meters_) SetMeterRates(meter, rate);
    meterRate_ = rate;
  }
  const bool shown = ParamOn(kCorrelator) && frameEditorHeight_ >= 350;
  const bool parallel = ParamOn(kParallelOn);
  const bool frozen = ParamOn(kFreeze) || FreezeAllFlag::IsSet();
  const int32_t captured = capture_.LastCaptureWritePos();
  for (int32_t lane = 0; lane < kNumAnalyserLanes; ++lane) {
    // With the lanes overlaid only the main lane's meter shows, hidden or not; stacked, every shown lane has one.
    const bool meter = meterEveryLane ? visible_[lane]
                                      : shown && (lane == kMainLane ? !parallel || visible_[lane] : parallel && visible_[lane]);
    frame_.meterShown[lane] = meter;
    LaneMeterState& state = meters_[static_cast<size_t>(lane)];
    if (meter && !frozen) {
      bool read = false;
      if (lane == kMainLane || lane == kSideChainLane) {
        read = capture_.ReadRing(lane == kMainLane ? AnalyserCapture::Ring::kPre : AnalyserCapture::Ring::kSideChain,
                                 captured, kMeterSamples, meterLeft_.data(), meterRight_.data());
      } else if (received_) {
        const int32_t slot = lane - kFirstReceiveLane + 1;
        const int32_t writeIndex = laneStates_[static_cast<size_t>(lane)].writeIndex;
        int32_t end = writeIndex;
        // Latched on the first frame after "Sync to receives" changed, then added to the channel's position.
        if (receiveSlots_) {
          const int32_t offset = receiveSlots_->Offset(slot);
          if (offset == ReceiveSlots::kUnmeasured) {
            receiveSlots_->SetOffset(slot, writeIndex - captured);
          } else {
            end = writeIndex + offset;
          }
        }
        read = received_->ReadAudio(laneChannels_[static_cast<size_t>(lane)], end, kMeterSamples, meterLeft_.data(),
                                    meterRight_.data());
      }
      if (read) UpdateCorrelation(state, meterLeft_.data(), meterRight_.data(), kMeterSamples);
    }
    frame_.correlation[lane] = CorrelationOf(state);
  }
}

void OscControl::UpdateOwnCurve() {
  if (!engine_) return;
  DrawingBank bank(*engine_);
  // The flag is taken whatever happens next: a rebuild of this bank is what it reports.
  const bool rebuilt = bank->TakeChangedForDrawing();
  if (!rebuilt && ownCurve_.valid && ownCurve_.columnsVersion == columnsVersion_) return;
  OwnCurveValues(*bank, columns_.Frequencies(), columns_.Count(), analyser_.Settings().analysisRate,
                 ownCurve_.values[0].data(), ownCurve_.values[1].data());
  ownCurve_.columnsVersion = columnsVersion_;
  ownCurve_.valid = true;
}

void OscControl::UpdateReceivedCurves() {
  if (!received_) return;
  for (int32_t k = 0; k < kReceiveLaneCount; ++k) {
    const int32_t lane = kFirstReceiveLane + k;
    if (!visible_[lane]) continue;
    ReceivedCurve& rc = receivedCurves_[static_cast<size_t>(k)];
    if (!rc.list) {
      rc.list = std::make_unique<ChannelFilterList>();
      for (std::vector<double>& values : rc.curve.values) values.assign(SpectrumColumns::kMaxColumns, 0.0);
    }
    const int32_t channel = laneChannels_[static_cast<size_t>(lane)];
    if (rc.channel != channel) {
      rc.channel = channel;
      rc.seen = kNeverRead;
      rc.list->count = 0;
      rc.curve.valid = false;
    }
    const bool published = received_->ReadFiltersIfChanged(channel, rc.seen, *rc.list);
    if (!published && rc.curve.valid && rc.curve.columnsVersion == columnsVersion_) continue;
    rc.responses.Update(rc.list->filters.data(), rc.list->count, columns_.Frequencies(), columns_.Count(),
                        analyser_.Settings().analysisRate, columnsVersion_, rc.curve.values[0].data(),
                        rc.curve.values[1].data());
    rc.curve.columnsVersion = columnsVersion_;
    rc.curve.valid = true;
  }
}

DbRange OscControl::VerticalRange() const { return VerticalDbRange(Param(kVerticalTop), Param(kVerticalBottom)); }
