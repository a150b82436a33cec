// Varomindel::HandleParamChange: every parameter change, from the editor, the host or a restore, is routed by
// index group to one handler that pushes the value to its consumer. Who may change what is part of the route.
// Threads: the editor's (its controls), the audio thread (host automation) or the thread that restores a state,
// entered with the framework lock held (a route that touches only editor objects lets it go at once).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <mutex>

#include "analyser/OscControl.h"
#include "dsp/FilterMode.h"
#include "gui/KQRmsMeterControl.h"
#include "plugin/LinkedEdits.h"
#include "plugin/Varomindel.h"
#include "vocab/FreezeAllFlag.h"

namespace {

// Where a change comes from; a route names the sources it takes.
enum ParamSource : uint8_t { kFromEditor = 1, kFromHost = 2, kFromRestore = 4 };
constexpr uint8_t kAnySource = kFromEditor | kFromHost | kFromRestore;
constexpr uint8_t kNotFromHost = kFromEditor | kFromRestore;
constexpr uint8_t kNotOnRestore = kFromEditor | kFromHost;
constexpr uint8_t kEditorOnly = kFromEditor;

}  // namespace

class ParamDispatch {
public:
  using Handler = void (*)(Varomindel& plug, int index);

  struct Route {
    ParamRange range;
    uint8_t sources;   // ParamSource bits that reach the handler
    bool withoutLock;  // touches only editor objects: the framework lock is let go at once
    Handler handler;
  };

  static void Dispatch(Varomindel& plug, int index, bool fromHost, bool fromRestore);

  // ---- Helpers ------------------------------------------------------------------------------------------
  // Every index the routes name exists; the check keeps the optimiser from assuming otherwise.
  static double Value(const Varomindel& plug, int index) {
    const PlugParam* param = plug.GetParam(index);
    return param ? param->Value() : 0.0;
  }
  // Switches hold exactly 0 or 1.
  static bool On(const Varomindel& plug, int index) { return Value(plug, index) == 1.0; }
  // Enum and int values are truncated.
  static int Int(const Varomindel& plug, int index) { return static_cast<int>(Value(plug, index)); }

  // Layout passes run on the editor's thread; from any other thread the request waits for its next tick.
  static void RequestLayout(Varomindel& plug) {
    if (!plug.IsEditorThread()) {
      plug.PostEditorLayout();
      return;
    }
    plug.UpdateEditorLayout();
  }

  // The output settings mirrored into the channel this instance sends on, while it sends. Host automation
  // arrives on the audio thread, which never waits for a channel: each mirror is one atomic value, stored
  // under the record lock when it is free and without it when it is not.
  static void MirrorIntoSendRecord(Varomindel& plug, int index) {
    SendChannel* channel = plug.SendingRecord();
    if (!channel) return;
    const std::unique_lock<std::mutex> lock(channel->RecordLock(), std::try_to_lock);
    const double value = Value(plug, index);
    switch (index) {
      case kPhaseOn: channel->SetMirror(ChannelSetting::kPhase, value); break;
      case kMonoOn: channel->SetMirror(ChannelSetting::kMono, value); break;
      case kOutputGain: channel->SetMirror(ChannelSetting::kGain, value); break;
      case kSwapLROn: channel->SetMirror(ChannelSetting::kSwap, value); break;
      case kMixShift: channel->SetShift(value); break;
      case kAudioSoloOn: channel->SetMirror(ChannelSetting::kAudioSolo, value); break;
      case kAudioMuteOn: channel->SetMirror(ChannelSetting::kMute, value); break;
      case kMixPan: channel->SetMirror(ChannelSetting::kPan, value); break;
      default: break;
    }
  }

  // ---- Consumers that exist ------------------------------------------------------------------------------
  static void OnBypass(Varomindel& plug, int index) {
    const bool on = On(plug, index);
    plug.mBypass = on;
    // The meter is drawn on every frame, so the bypass state is all it needs.
    if (plug.mMeter) plug.mMeter->SetBypassed(on);
    plug.mEngine->SetBypass(on);
    plug.mPost->SetBypass(on);
  }

  static void OnFreeze(Varomindel& plug, int index) { plug.mFreeze = On(plug, index); }

  // Every switch-on from the editor flips the process-wide flag; switching off does nothing.
  static void OnFreezeAllToggle(Varomindel& plug, int index) {
    if (On(plug, index)) FreezeAllFlag::Toggle();
  }

  static void OnAutomationBlock(Varomindel& plug, int index);

  static void OnFilterMode(Varomindel& plug, int index) {
    const int mode = Int(plug, index);
    const FilterModeInfo info = GetFilterModeInfo(mode);
    const int latency = info.latency;
    plug.mEngine->SetFilterMode(mode);
    plug.mCapture->SetAnalysisDelay(info.delay);
    // Reported at the start of the next block. A mode that comes back to the reported latency before then
    // withdraws the pending report, so the host never hears a latency the plug-in no longer has.
    plug.mLatency = latency;
    plug.mLatencyPending = latency != plug.GetLatency();
  }

  static void OnOutputStage(Varomindel& plug, int index) {
    MirrorIntoSendRecord(plug, index);
    AudioPostProcessor& post = *plug.mPost;
    switch (index) {
      case kPhaseOn: post.SetPhase(On(plug, index)); break;
      case kMonoOn: post.SetMono(On(plug, index)); break;
      case kOutputGain: post.SetGain(Value(plug, index)); break;
      case kSwapLROn: post.SetSwap(On(plug, index)); break;
      default: break;
    }
  }

  static void OnGainProtection(Varomindel& plug, int index) {
    GainProtection& protection = *plug.mGainProtection;
    if (index == kGainProtectionOn) {
      protection.enabled = On(plug, index) ? 1.0 : 0.0;
    } else {
      protection.level = Value(plug, index);
      protection.threshold = std::exp(0.1151292546497 * protection.level);
    }
  }

  // The rings take the size at once (no block runs under the lock); the analyser view's next frame reallocates
  // its own buffers for it.
  static void OnFftSize(Varomindel& plug, int index) { plug.mCapture->SetFftSize(FftSizeForIndex(Int(plug, index))); }

  static void OnMidSide(Varomindel& plug, int index) { plug.mEngine->SetMidSide(On(plug, index)); }

  // On every change, to 0 as well: each receive slot is lined up again on the analyser's next frame.
  static void OnSyncToReceives(Varomindel& plug, int) { plug.mReceives.ResetOffsets(); }

  static void OnChannelSend(Varomindel& plug, int index) { plug.ChangeSendChannel(Int(plug, index)); }

  static void OnAllInOne(Varomindel& plug, int) {
    plug.ShowPanelPage();
    RequestLayout(plug);
  }

  static void OnPanel(Varomindel& plug, int) { plug.ShowPanelPage(); }

  static void OnShowRmsMeter(Varomindel& plug, int index) {
    plug.mMeterShown = On(plug, index);
    RequestLayout(plug);
    plug.mAnalyser->MarkViewChanged();
  }

  static void OnTransition(Varomindel& plug, int index) {
    if (index == kTransitionTime) {
      plug.mEngine->SetTransitionTime(Value(plug, index));
    } else {
      plug.mEngine->SetTransitionHold(Value(plug, index));
    }
  }

  // Shift and audio solo are only mirrored; mute and pan also drive the output stage.
  static void OnMix(Varomindel& plug, int index) {
    MirrorIntoSendRecord(plug, index);
    if (index == kAudioMuteOn) plug.mPost->SetMute(On(plug, index));
    if (index == kMixPan) plug.mPost->SetPan(Value(plug, index));
  }

  static void OnMidiOn(Varomindel& plug, int index) { plug.mMidiOn = On(plug, index); }

  // Learn and clear exclude each other: arming one releases the other's button.
  static void OnMidiLearnSwitch(Varomindel& plug, int index) {
    const bool on = On(plug, index);
    if (index == kMidiLearnOn) {
      plug.mLearn = on;
      if (on) {
        plug.SetParamFromUserSide(kMidiClearOn, 0.0);
        plug.mClear = false;
      }
    } else {
      plug.mClear = on;
      if (on) {
        plug.SetParamFromUserSide(kMidiLearnOn, 0.0);
        plug.mLearn = false;
      }
    }
  }

  static void OnMidiClearAll(Varomindel& plug, int) {
    for (MidiMapping& mapping : plug.mMidiMappings) mapping = MidiMapping{};
    plug.SetParamFromUserSide(kMidiLearnOn, 0.0);
    plug.SetParamFromUserSide(kMidiClearOn, 0.0);
    plug.mMidiBindingsChanged.store(true, std::memory_order_release);
  }

  // ---- Consumers in the analyser view, the editor and its windows --------------------------------------------
  // The analyser view's settings are posted, never applied here: the audio thread (host automation) must not
  // wait for a frame. Its next frame rebuilds the window or tilt table, and for a new "Nyquist mode" (which it
  // reads itself) its buffers and axis.
  static void OnAnalyserWindow(Varomindel& plug, int index) { plug.mAnalyser->SetWindow(Int(plug, index)); }
  static void OnAnalyserTilt(Varomindel& plug, int index) { plug.mAnalyser->SetTilt(Value(plug, index)); }
  static void OnAnalyserView(Varomindel& plug, int) { plug.mAnalyser->MarkViewChanged(); }
  static void OnDisplayResolution(Varomindel& plug, int) { plug.ResizeEditorToParams(); }
  static void OnLook(Varomindel& plug, int index) { plug.ApplyLookParam(index); }
  static void OnMeterScale(Varomindel& plug, int index) {
    if (!plug.mMeter) return;
    if (index == kRmsTopDb) {
      plug.mMeter->SetTopIndex(Int(plug, index));
    } else {
      plug.mMeter->SetSizeIndex(Int(plug, index));
    }
  }
  static void OnFilterNumber(Varomindel& plug, int index) { plug.SelectFilter(Int(plug, index)); }
  // The filter info window's own or received filter.
  static void OnDirect(Varomindel& plug, int index) { plug.ApplyDirectParam(index); }
  // The selected filter's settings; a frequency, gain or quality becomes the MIDI-learn target.
  static void OnCurrent(Varomindel& plug, int index) {
    plug.ApplyCurrentParam(index);
    plug.SetMidiLearnTargetFromParam(index);
  }
  // The track window's own lane or received channel.
  static void OnTrackControl(Varomindel& plug, int index) { plug.ApplyTrackControlParam(index); }

  static constexpr Route kRoutes[] = {
      {{kBypass, kBypass}, kAnySource, false, OnBypass},
      {{kFreeze, kFreeze}, kAnySource, false, OnFreeze},
      {{kFreezeAllToggle, kFreezeAllToggle}, kEditorOnly, false, OnFreezeAllToggle},
      {AutomationBlockParams, kNotOnRestore, false, OnAutomationBlock},
      {{kFilterMode, kFilterMode}, kAnySource, false, OnFilterMode},
      {{kPhaseOn, kMonoOn}, kAnySource, false, OnOutputStage},
      {{kGainProtectionOn, kGainProtectionAt}, kAnySource, false, OnGainProtection},
      {{kOutputGain, kSwapLROn}, kAnySource, false, OnOutputStage},
      {{kAnalyserWindow, kAnalyserWindow}, kAnySource, true, OnAnalyserWindow},
      {{kFftSize, kFftSize}, kNotFromHost, false, OnFftSize},
      {{kAnalyserTilt, kAnalyserTilt}, kAnySource, true, OnAnalyserTilt},
      {{kNyquistMode, kNyquistMode}, kAnySource, false, OnAnalyserView},
      {{kDisplayWidth, kDisplayHeight}, kNotFromHost, true, OnDisplayResolution},
      {{kAllInOne, kAllInOne}, kAnySource, false, OnAllInOne},
      {{kMidSideOn, kMidSideOn}, kAnySource, false, OnMidSide},
      {{kVerticalTop, kSpectrumRight}, kAnySource, false, OnAnalyserView},
      {ColorParams, kAnySource, true, OnLook},
      {{kSyncToReceives, kSyncToReceives}, kAnySource, false, OnSyncToReceives},
      {{kChannelSend, kChannelSend}, kNotFromHost, false, OnChannelSend},
      {{kShowRmsMeter, kShowRmsMeter}, kAnySource, false, OnShowRmsMeter},
      {{kRmsTopDb, kRmsDbSize}, kAnySource, false, OnMeterScale},
      {TransitionParams, kAnySource, false, OnTransition},
      {{kMixShift, kMixPan}, kAnySource, false, OnMix},
      {{kMidiOn, kMidiOn}, kAnySource, false, OnMidiOn},
      {{kPanel, kPanel}, kAnySource, false, OnPanel},
      {FilterNumberParam, kEditorOnly, false, OnFilterNumber},
      {DirectParams, kEditorOnly, false, OnDirect},
      {CurrentParams, kEditorOnly, false, OnCurrent},
      {TrackControlParams, kEditorOnly, false, OnTrackControl},
      {{kMidiLearnOn, kMidiClearOn}, kNotFromHost, false, OnMidiLearnSwitch},
      {{kMidiClearAll, kMidiClearAll}, kEditorOnly, false, OnMidiClearAll},
  };

  // Route number per parameter index, -1 where no route exists; built once at compile time.
  static constexpr std::array<int8_t, kNumParams> BuildRouteTable() {
    std::array<int8_t, kNumParams> table{};
    table.fill(-1);
    for (size_t r = 0; r < std::size(kRoutes); ++r) {
      for (int i = kRoutes[r].range.first; i <= kRoutes[r].range.last; ++i) table[static_cast<size_t>(i)] = static_cast<int8_t>(r);
    }
    return table;
  }
  static constexpr bool RoutesAreDisjoint() {
    int covered = 0;
    for (const Route& route : kRoutes) covered += route.range.Count();
    int mapped = 0;
    for (int8_t r : BuildRouteTable()) mapped += r >= 0;
    return covered == mapped;
  }
};

static_assert(ParamDispatch::RoutesAreDisjoint(), "a parameter index has two routes");

namespace {
constexpr std::array<int8_t, kNumParams> kRouteOfIndex = ParamDispatch::BuildRouteTable();
}

int Varomindel::ParamSourceFlags(int index) const {
  // Told through the parameter's flags: a refused host change stays in the parameter and the state, so a host that
  // reads the value back cannot see it.
  if (index < 0 || index >= kNumParams) return 0;
  // A parameter without a route has no consumer to refuse a change: its value is what it does.
  const int8_t route = kRouteOfIndex[static_cast<size_t>(index)];
  const uint8_t sources = route < 0 ? kAnySource : ParamDispatch::kRoutes[static_cast<size_t>(route)].sources;
  int flags = 0;
  // The editor opens at the stored display resolution: a host's change of it applies there.
  const bool readAtOpening = index == kDisplayWidth || index == kDisplayHeight;
  if (!(sources & kFromHost) && !readAtOpening) flags |= VMD_PARAM_FLAG_NOT_FROM_HOST;
  // Without the user's interface lock, which holds back only the look of the window.
  if (!(sources & kFromRestore) || index >= kNumStoredParams || !::ShouldRestoreParam(index, 0.0, false)) {
    flags |= VMD_PARAM_FLAG_NOT_RESTORED;
  }
  return flags;
}

void ParamDispatch::OnAutomationBlock(Varomindel& plug, int index) {
  const int block = AutomationBlockOfParam(index);
  const int property = AutomationPropertyOfParam(index);
  const double value = Value(plug, index);
  const int whole = static_cast<int>(value);
  for (const auto& owned : plug.mEngine->Filters()) {
    Filter& f = *owned;
    if (f.automationChannel != block) continue;
    const auto assign = [&f](auto& field, auto newValue) {
      if (field == newValue) return;
      field = newValue;
      f.dirty = 1;
    };
    switch (property) {
      case kPropEnabled:
        assign(f.enabled, static_cast<uint8_t>(value == 1.0 ? 1 : 0));
        plug.PropagateToLinked(EnableEdit(f.identifier, f.enabled != 0));
        break;
      case kPropFrequency: {
        const double before = f.frequency;
        assign(f.frequency, std::min(std::max(value, kMinFilterFrequency), f.sampleRate * 0.5 - 1.0));
        plug.PropagateToLinked(FrequencyEdit(f.identifier, value, before));
        break;
      }
      case kPropGain:
        f.SetGain(value);
        plug.PropagateToLinked(GainEdit(f.identifier, f.gain));
        break;
      case kPropChannel: assign(f.channel, whole); break;
      case kPropQuality: f.SetQuality(value); break;
      case kPropRipple: {
        // Only the Chebyshev models use a ripple; the others are held at the lowest one.
        const bool chebyshev = f.model == kChebyshev1 || f.model == kChebyshev2;
        assign(f.ripple, std::clamp(chebyshev ? value : 0.0, kMinRipple, kMaxRipple));
        break;
      }
      case kPropType: assign(f.type, whole); break;
      case kPropModel: assign(f.model, whole); break;
      case kPropOrder: assign(f.order, std::clamp(whole, 1, kMaxFilterOrder)); break;
      default: break;  // the dummy property
    }
  }
  // On the audio thread (host automation) this leaves the row to the editor's next frame.
  plug.ShowSelectedFilter();
}

void ParamDispatch::Dispatch(Varomindel& plug, int index, bool fromHost, bool fromRestore) {
  // Toggling the modified parameter from inside the dispatch must not come back in.
  if (index == kModifiedParam) return;
  if (index < 0 || index >= kNumParams) return;
  const int8_t routeNumber = kRouteOfIndex[static_cast<size_t>(index)];
  std::unique_lock<FrameworkMutex> lock(plug.Mutex());
  if (routeNumber < 0) return;
  const Route& route = kRoutes[static_cast<size_t>(routeNumber)];
  if (route.withoutLock) lock.unlock();
  const uint8_t source = fromHost ? kFromHost : fromRestore ? kFromRestore : kFromEditor;
  if (route.sources & source) route.handler(plug, index);
}

void Varomindel::WriteAutomationParam(const Filter& filter, int property) {
  const int block = filter.automationChannel;
  if (block < 1 || block > kNumAutomationBlocks || property < 0 || property >= kNumFilterProperties) return;
  const int index = AutomationParamIndex(block, property);
  const PlugParam* param = GetParam(index);
  double normalized = 0.0;
  switch (property) {
    case kPropEnabled: normalized = filter.enabled ? 1.0 : 0.0; break;
    case kPropFrequency: normalized = param->ToNormalized(filter.frequency); break;
    case kPropGain: normalized = param->ToNormalized(IsGainType(filter.type) ? filter.gain : 0.0); break;
    case kPropChannel: normalized = param->ToNormalized(filter.channel); break;
    case kPropQuality: normalized = param->ToNormalized(IsQualityType(filter.type) ? filter.quality : 0.0); break;
    case kPropRipple: normalized = param->ToNormalized(filter.ripple); break;
    case kPropType: normalized = param->ToNormalized(filter.type); break;
    case kPropModel: normalized = param->ToNormalized(filter.model); break;
    case kPropOrder: normalized = param->ToNormalized(filter.order); break;
    default: break;  // the dummy property writes 0
  }
  SetParamFromEditor(index, normalized);
}

void Varomindel::HandleParamChange(int index, bool fromHost, bool fromRestore, bool /*changed*/) {
  ParamDispatch::Dispatch(*this, index, fromHost, fromRestore);
}
