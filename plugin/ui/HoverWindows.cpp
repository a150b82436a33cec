// The filter info and track windows (the editor builder creates them): the "Direct" and "TC" parameters they
// are bound to, applied by the parameter dispatch to the filter or lane the window shows. An own filter or lane
// is changed here; a received one gets a request on its channel, which its owner takes at its next block. The
// parameters come from the windows only: the editor's thread, with the framework lock held.
#include <algorithm>

#include "analyser/OscControl.h"
#include "editor/KQFilterInfo.h"
#include "editor/KQTrackControl.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQTextInput.h"
#include "gui/NoteNames.h"
#include "plugin/LinkedEdits.h"
#include "plugin/Varomindel.h"
#include "plugin/ui/HoverWindowAdapters.h"

namespace {

static_assert(kDirectDelete - kDirectEnabled == KQFilterInfo::kDelete, "one field per Direct parameter");
static_assert(kDirectModel - kDirectEnabled == KQFilterInfo::kModel && kDirectNote - kDirectEnabled == KQFilterInfo::kNote);
static_assert(kTcSwapLROn - kTcGain == KQTrackControl::kSwap && kTcAudioSoloOn - kTcGain == KQTrackControl::kSolo);
static_assert(KQTrackControl::kStayOpenTag == kTagAnalyser);

// What a track field changes: the own lane's main parameter, or the request to a channel's owner.
struct LaneSetting {
  int mainParam;
  ChannelSetting request;
  bool isSwitch;
};
constexpr LaneSetting kLaneSettings[KQTrackControl::kNumFields] = {
    {kOutputGain, ChannelSetting::kGain, false}, {kMixPan, ChannelSetting::kPan, false},
    {kAudioSoloOn, ChannelSetting::kAudioSolo, true}, {kAudioMuteOn, ChannelSetting::kMute, true},
    {kPhaseOn, ChannelSetting::kPhase, true},  {kMonoOn, ChannelSetting::kMono, true},
    {kSwapLROn, ChannelSetting::kSwap, true},
};

// The frequency of the note field's text ("a4", "D#3+12", "Bb 2"); false when it names no note.
bool NoteFieldFrequency(const KQFilterInfo& window, double* frequency) {
  ParsedNote note;
  if (!ParseNoteText(window.NoteText(), &note)) return false;
  *frequency = NoteToFrequency(note.octave, note.semitone, note.cents);
  return true;
}

// Stores the value and marks the filter dirty when it differs; true then.
template <typename T, typename V>
bool Assign(Filter& f, T& field, V value) {
  if (field == static_cast<T>(value)) return false;
  field = static_cast<T>(value);
  f.dirty = 1;
  return true;
}

}  // namespace

FilterInfoWindow* Varomindel::HoverInfo() { return mInfoAdapter.get(); }
TrackWindow* Varomindel::HoverTrack() { return mTrackAdapter.get(); }

// ---- "Direct" parameters ----------------------------------------------------------------------------------

void Varomindel::ApplyDirectParam(int index) {
  KQFilterInfo* window = mFilterInfo;
  // Nothing is shown while the window is closed.
  if (!window || !window->IsShown()) return;
  const int field = index - kDirectEnabled;
  if (window->Received()) {
    ApplyDirectToReceived(*window, field, GetParam(index)->Value());
  } else {
    ApplyDirectToOwn(*window, field, GetParam(index)->Value());
  }
}

void Varomindel::SetOwnFilterFrequency(KQFilterInfo& window, Filter& f, double frequency) {
  const double clamped = std::clamp(frequency, kMinFilterFrequency, f.sampleRate * 0.5 - 1.0);
  LinkedEdit linked = FrequencyEdit(f.identifier, frequency, f.frequency);
  linked.refresh = true;
  if (Assign(f, f.frequency, clamped)) WriteAutomationParam(f, kPropFrequency);
  PropagateToLinked(linked);
  SetMidiLearnTarget(f.identifier, kPropFrequency);
  // The box shows what the filter took, not a frequency above the filter's Nyquist limit.
  if (clamped != frequency) window.SetFrequencyField(clamped);
  window.RefreshNoteText();
}

void Varomindel::ApplyDirectToOwn(KQFilterInfo& window, int field, double value) {
  const int number = window.OwnFilterNumber();
  Filter* f = mEngine->GetFilter(number - 1);
  // A list that changed under the window (a receiver's delete, a restore) no longer holds the shown filter there.
  if (!f || !(f->identifier == window.Identifier())) return;
  if (f->locked && field != KQFilterInfo::kLocked) return;
  const bool on = value == 1.0;
  LinkedEdit linked;
  linked.identifier = f->identifier;
  linked.refresh = true;
  switch (field) {
    case KQFilterInfo::kEnabled:
      if (Assign(*f, f->enabled, on ? 1 : 0)) WriteAutomationParam(*f, kPropEnabled);
      linked.enableChanged = true;
      linked.enabled = on;
      break;
    case KQFilterInfo::kLocked:
      Assign(*f, f->locked, on ? 1 : 0);
      window.GreyOutWhenLocked();
      break;
    case KQFilterInfo::kFrequency: SetOwnFilterFrequency(window, *f, value); break;
    case KQFilterInfo::kNote: {
      double frequency = 0.0;
      if (!NoteFieldFrequency(window, &frequency)) return;
      window.SetFrequencyField(frequency);
      SetOwnFilterFrequency(window, *f, frequency);
      break;
    }
    case KQFilterInfo::kGain:
      if (f->SetGain(value)) WriteAutomationParam(*f, kPropGain);
      linked.gainChanged = true;
      linked.gain = f->gain;
      SetMidiLearnTarget(f->identifier, kPropGain);
      break;
    case KQFilterInfo::kOrder:
      if (Assign(*f, f->order, std::clamp(static_cast<int>(value), 1, kMaxFilterOrder))) {
        WriteAutomationParam(*f, kPropOrder);
      }
      break;
    case KQFilterInfo::kQuality:
      if (f->SetQuality(value)) WriteAutomationParam(*f, kPropQuality);
      SetMidiLearnTarget(f->identifier, kPropQuality);
      break;
    case KQFilterInfo::kType:
      if (Assign(*f, f->type, static_cast<int>(value))) WriteAutomationParam(*f, kPropType);
      break;
    case KQFilterInfo::kFilterChannel:
      if (Assign(*f, f->channel, static_cast<int>(value))) WriteAutomationParam(*f, kPropChannel);
      break;
    case KQFilterInfo::kModel:
      if (Assign(*f, f->model, static_cast<int>(value))) WriteAutomationParam(*f, kPropModel);
      break;
    case KQFilterInfo::kDelete:
      // The next filter moves up into the number and the selection takes it; the removed filter leaves its
      // link group.
      if (mEngine->RemoveFilter(number - 1)) SelectFilter(number);
      window.Close();
      UnlinkFilter(linked.identifier);
      break;
    default: break;  // the ripple has no field: only the common steps
  }
  if (linked.enableChanged || linked.gainChanged) PropagateToLinked(linked);
  ShowSelectedFilter();
  ToggleModifiedParam();
}

void Varomindel::ApplyDirectToReceived(KQFilterInfo& window, int field, double value) {
  const KQReceivedFilterRef& ref = window.ReceivedFilter();
  SendChannel* channel = SendChannelTable::Instance().Channel(ref.channel);
  if (!channel) return;
  double frequency = value;
  if (field == KQFilterInfo::kNote && !NoteFieldFrequency(window, &frequency)) return;
  const FilterId id = window.Identifier();
  const bool on = value == 1.0;
  const int whole = static_cast<int>(value);
  LinkedEdit linked;
  linked.identifier = id;
  // Written under the channel's record lock, values before the request; the owner applies them.
  const bool edited = channel->EditPublishedFilter(ref.index, [&](ChannelFilter& cf) {
    // The owner republished another list since the window opened: the position no longer holds the filter.
    if (!(cf.identifier == id)) return false;
    if (cf.locked && field != KQFilterInfo::kLocked) return false;
    switch (field) {
      case KQFilterInfo::kEnabled:
        cf.enabled = on ? 1 : 0;
        linked.enableChanged = true;
        linked.enabled = on;
        break;
      case KQFilterInfo::kLocked: cf.locked = on ? 1 : 0; break;
      case KQFilterInfo::kFrequency:
      case KQFilterInfo::kNote:
        linked.frequencyChanged = true;
        linked.oldFrequency = cf.frequency;
        linked.newFrequency = frequency;
        cf.frequency = frequency;
        break;
      case KQFilterInfo::kGain:
        cf.gain = value;
        linked.gainChanged = true;
        linked.gain = value;
        break;
      case KQFilterInfo::kOrder: cf.order = whole; break;
      case KQFilterInfo::kQuality: cf.quality = value; break;
      case KQFilterInfo::kType: cf.type = whole; break;
      case KQFilterInfo::kFilterChannel: cf.channel = whole; break;
      case KQFilterInfo::kModel: cf.model = whole; break;
      case KQFilterInfo::kDelete: cf.deleteRequest = 1; break;
      default: break;  // the ripple: only the request
    }
    return true;
  });
  if (!edited) return;
  // After the record is let go: propagation may edit other channels' records.
  if (linked.enableChanged || linked.frequencyChanged || linked.gainChanged) PropagateToLinked(linked);
  switch (field) {
    case KQFilterInfo::kLocked: window.GreyOutWhenLocked(); break;
    case KQFilterInfo::kNote: window.SetFrequencyField(frequency); [[fallthrough]];
    case KQFilterInfo::kFrequency:
      SetMidiLearnTarget(id, kPropFrequency);
      window.RefreshNoteText();
      break;
    case KQFilterInfo::kGain: SetMidiLearnTarget(id, kPropGain); break;
    case KQFilterInfo::kQuality: SetMidiLearnTarget(id, kPropQuality); break;
    case KQFilterInfo::kDelete:
      window.Close();
      UnlinkFilter(id);
      break;
    default: break;
  }
  ToggleModifiedParam();
}

// ---- "TC" parameters --------------------------------------------------------------------------------------

void Varomindel::ApplyTrackControlParam(int index) {
  if (!mTrackControl) return;
  const LaneSetting& setting = kLaneSettings[index - kTcGain];
  const PlugParam* param = GetParam(index);
  const int channelNumber = mTrackControl->Channel();
  if (channelNumber < 1) {
    // A user change of the main parameter, which dispatches it again, with its control following. Decided on
    // the parameter rather than on the control's value, which lags a host change until the editor's next frame
    // and would then swallow the change.
    const double normalized = param->GetNormalized();
    IGraphics* graphics = GetGUI();
    if (IControl* control = graphics ? graphics->FindControlByParam(setting.mainParam) : nullptr) {
      control->SetValueFromParam(normalized);
    }
    if (GetParam(setting.mainParam)->GetNormalized() != normalized) SetParamFromEditor(setting.mainParam, normalized);
    return;
  }
  SendChannel* channel = SendChannelTable::Instance().Channel(channelNumber);
  const double value = param->Value();
  if (channel) channel->RequestSetting(setting.request, setting.isSwitch ? (value == 1.0 ? 1.0 : 0.0) : value);
}
