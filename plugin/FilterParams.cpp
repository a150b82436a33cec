// The dispatch's cases for the editor's filter row ("Current …"), the filter info window ("Direct …") and the track
// window. All of them come from the editor only (the route drops the host and restores) and run with the framework
// lock held.
#include <algorithm>
#include <cmath>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/NoteEntry.h"
#include "plugin/Varomindel.h"

namespace {

// The ceiling stays 1 Hz below half the filter's sample rate: at 48000 Hz a request for 30000 is
// held to 23999.
double Clamped(double frequency, const Filter& f) {
  return std::clamp(frequency, kMinFilterFrequency, f.sampleRate * 0.5 - 1.0);
}

// Compares after converting to the field's own type, so true means the stored value really moved;
// callers mark the filter dirty and write automation only then.
template <typename T, typename V>
bool Assign(T& field, V value) {
  if (field == static_cast<T>(value)) return false;
  field = static_cast<T>(value);
  return true;
}

}  // namespace

// The cases edit the selected filter and fill `linked` only where the link group follows: enabled,
// frequency and gain. The group is told once, after the switch, even when the filter already held
// the value.
void Varomindel::ApplyCurrentParam(int index) {
  Filter* f = SelectedFilter();
  if (!f) return;
  const double value = GetParam(index)->Value();
  const int whole = static_cast<int>(value);
  const auto commit = [&](int property) {
    f->dirty = 1;
    ToggleModifiedParam();
    WriteAutomationParam(*f, property);
  };
  LinkedEdit linked;
  linked.identifier = f->identifier;
  switch (index) {
    case kCurrentEnabled:
      if (Assign(f->enabled, value != 0.0 ? 1 : 0)) commit(kPropEnabled);
      linked.enableChanged = true;
      linked.enabled = f->enabled != 0;
      break;
    case kCurrentLocked:
      // The lock has no automation property, so this bypasses commit; the modified parameter is
      // toggled even when nothing changed.
      if (Assign(f->locked, value != 0.0 ? 1 : 0)) f->dirty = 1;
      ToggleModifiedParam();
      UpdateFilterControlStates(false);
      PublishFilterList();
      break;
    case kCurrentFrequency: {
      // Read before the assignment overwrites it. The group gets the unclamped request: with 20000
      // held and 30000 asked at 48000 Hz, the filter takes 23999 while the group is handed 20000
      // and 30000.
      const double before = f->frequency;
      if (Assign(f->frequency, Clamped(value, *f))) commit(kPropFrequency);
      linked.frequencyChanged = true;
      linked.newFrequency = value;
      linked.oldFrequency = before;
      break;
    }
    case kCurrentGain:
      if (!IsGainType(f->type)) break;
      if (f->SetGain(value)) commit(kPropGain);
      linked.gainChanged = true;
      // Taken back from the filter after SetGain, so the group follows the gain it holds rather
      // than the one asked for.
      linked.gain = f->gain;
      break;
    case kCurrentQuality:
      // No linked flag is set, so a quality change is not passed to the group.
      if (IsQualityType(f->type) && f->SetQuality(value)) commit(kPropQuality);
      break;
    case kCurrentRipple:
      // The row's floor is 0.01, the design's 0.1.
      if ((f->model == kChebyshev1 || f->model == kChebyshev2) && Assign(f->ripple, std::clamp(value, kMinRipple, kMaxRipple))) {
        commit(kPropRipple);
      }
      break;
    case kCurrentType:
      if (Assign(f->type, whole)) commit(kPropType);
      UpdateFilterControlStates(false);
      break;
    case kCurrentModel:
      if (Assign(f->model, whole)) commit(kPropModel);
      UpdateFilterControlStates(false);
      break;
    case kCurrentFilterChannel:
      if (Assign(f->channel, whole)) commit(kPropChannel);
      break;
    // Block 0 means none: WriteAutomationParam skips it, and a number outside 0 to
    // kNumAutomationBlocks falls back to it.
    case kCurrentAutomationChannel:
      // Not a change of the design: the filter is not marked dirty.
      f->automationChannel = whole >= 0 && whole <= kNumAutomationBlocks ? whole : 0;
      ToggleModifiedParam();
      UpdateFilterControlStates(false);
      break;
    case kCurrentOrder:
      if (Assign(f->order, std::clamp(whole, 1, kMaxFilterOrder))) commit(kPropOrder);
      break;
    default: break;
  }
  if (linked.frequencyChanged || linked.gainChanged || linked.enableChanged) PropagateToLinked(linked);
}

// An own filter is changed in place, a received one through its channel's record; both branches
// fill the same `linked` and `learnProperty`, which the tail hands on. An early return skips that
// tail, so a refused edit reaches neither the link group nor MIDI learn.
void Varomindel::ApplyDirectParam(int index) {
  FilterInfoWindow* info = mFilterInfo;
  if (!info) return;
  const double value = GetParam(index)->Value();
  const int whole = static_cast<int>(value);
  // A note is a frequency typed as text; anything it does not parse as changes nothing.
  double noteFrequency = 0.0;
  if (index == kDirectNote && !ParseNoteEntry(info->NoteText(), &noteFrequency)) return;
  const double frequency = index == kDirectNote ? noteFrequency : value;
  const bool isFrequency = index == kDirectFrequency || index == kDirectNote;

  LinkedEdit linked;
  linked.refresh = true;
  int learnProperty = -1;
  if (!info->ShowsReceived()) {
    const int number = info->ShownNumber();
    // The shown number counts from 1, the engine's list from 0. A locked filter refuses
    // everything, deletion included, except the lock switch, so that it can be unlocked again.
    Filter* f = mEngine->GetFilter(number - 1);
    if (!f || (f->locked && index != kDirectLocked)) return;
    linked.identifier = f->identifier;
    // Unlike the row's commit this leaves out ToggleModifiedParam, which the tail calls once for
    // all cases.
    const auto write = [&](int property) {
      f->dirty = 1;
      WriteAutomationParam(*f, property);
    };
    switch (index) {
      case kDirectEnabled:
        if (Assign(f->enabled, value == 1.0 ? 1 : 0)) write(kPropEnabled);
        linked.enableChanged = true;
        linked.enabled = f->enabled != 0;
        break;
      case kDirectLocked:
        if (Assign(f->locked, value == 1.0 ? 1 : 0)) f->dirty = 1;
        info->Refresh();
        break;
      case kDirectFrequency:
      case kDirectNote: {
        const double before = f->frequency;
        if (Assign(f->frequency, Clamped(frequency, *f))) write(kPropFrequency);
        linked.frequencyChanged = true;
        linked.newFrequency = frequency;
        linked.oldFrequency = before;
        learnProperty = kPropFrequency;
        break;
      }
      case kDirectGain:
        if (f->SetGain(value)) WriteAutomationParam(*f, kPropGain);
        linked.gainChanged = true;
        linked.gain = f->gain;
        learnProperty = kPropGain;
        break;
      case kDirectOrder:
        if (Assign(f->order, std::clamp(whole, 1, kMaxFilterOrder))) write(kPropOrder);
        break;
      case kDirectQuality:
        if (f->SetQuality(value)) WriteAutomationParam(*f, kPropQuality);
        learnProperty = kPropQuality;
        break;
      case kDirectType:
        if (Assign(f->type, whole)) write(kPropType);
        break;
      case kDirectChannel:
        if (Assign(f->channel, whole)) write(kPropChannel);
        break;
      case kDirectModel:
        if (Assign(f->model, whole)) write(kPropModel);
        break;
      case kDirectDelete: {
        // Copied first because f must not be read once RemoveFilter has taken the filter out, and
        // UnlinkFilter still needs the identifier.
        const FilterId id = f->identifier;
        if (mEngine->RemoveFilter(number - 1)) SelectFilter(number);
        info->Close();
        UnlinkFilter(id);
        break;
      }
      default: break;  // "Direct ripple": the window has no ripple field
    }
  } else {
    int32_t channel = 0, position = 0;
    FilterId id;
    info->ShownReceived(channel, position, id);
    linked.identifier = id;
    // Deletion is only requested from the channel, outside the record edit; returning here skips
    // the tail, hence its own ToggleModifiedParam.
    if (index == kDirectDelete) {
      if (SendChannel* c = SendChannelTable::Instance().Channel(channel)) c->RequestDeleteFilter(position);
      info->Close();
      UnlinkFilter(id);
      ToggleModifiedParam();
      return;
    }
    // The owner clamps and applies what is written here; propagation waits until the record is let go.
    const bool edited = EditReceivedFilter(channel, position, id, [&](ChannelFilter& r) {
      if (r.locked && index != kDirectLocked) return false;
      switch (index) {
        case kDirectEnabled:
          r.enabled = value == 1.0 ? 1 : 0;
          linked.enableChanged = true;
          linked.enabled = r.enabled != 0;
          break;
        case kDirectLocked: r.locked = value == 1.0 ? 1 : 0; break;
        case kDirectFrequency:
        case kDirectNote:
          linked.frequencyChanged = true;
          // Saved before the record is overwritten; otherwise old and new would be equal and the
          // group would see no move.
          linked.oldFrequency = r.frequency;
          linked.newFrequency = frequency;
          r.frequency = frequency;
          learnProperty = kPropFrequency;
          break;
        case kDirectGain:
          r.gain = value;
          linked.gainChanged = true;
          // The requested gain, since the owner has not yet clamped it; the own branch can read
          // the result back from its filter.
          linked.gain = value;
          learnProperty = kPropGain;
          break;
        case kDirectOrder: r.order = whole; break;
        case kDirectQuality:
          r.quality = value;
          learnProperty = kPropQuality;
          break;
        case kDirectType: r.type = whole; break;
        case kDirectChannel: r.channel = whole; break;
        case kDirectModel: r.model = whole; break;
        default: break;
      }
      return true;
    });
    if (!edited) return;
    if (index == kDirectLocked) info->Refresh();
  }
  if (linked.frequencyChanged || linked.gainChanged || linked.enableChanged) PropagateToLinked(linked);
  // The target is an identifier, not a list position, so a controller can be bound to a received
  // filter as well.
  if (learnProperty >= 0) SetMidiLearnTarget(linked.identifier, learnProperty);
  if (isFrequency) {
    if (index == kDirectNote) info->SetFrequencyField(frequency);
    info->Refresh();
  }
  if (!info->ShowsReceived()) ShowSelectedFilter();
  ToggleModifiedParam();
}

void Varomindel::ApplyTrackControlParam(int index) {
  // Paired by position with kSettings and with the order of TrackControlParams: entry 0 is the
  // gain in both lists. Inserting into one alone would send a control's value to the wrong
  // setting.
  static constexpr int kMainParams[] = {kOutputGain, kMixPan, kAudioSoloOn, kAudioMuteOn, kPhaseOn, kMonoOn, kSwapLROn};
  static constexpr ChannelSetting kSettings[] = {ChannelSetting::kGain,  ChannelSetting::kPan,  ChannelSetting::kAudioSolo,
                                                 ChannelSetting::kMute,  ChannelSetting::kPhase, ChannelSetting::kMono,
                                                 ChannelSetting::kSwap};
  const int k = index - TrackControlParams.first;
  if (k < 0 || k >= static_cast<int>(std::size(kMainParams))) return;
  const PlugParam* param = GetParam(index);
  const int channel = mTrack ? mTrack->ShownChannel() : -1;
  if (channel <= 0) {
    // The own lane: the main parameter moves as its control would, and dispatches again.
    SetParamFromUserSide(kMainParams[k], param->GetNormalized());
    return;
  }
  SendChannel* c = SendChannelTable::Instance().Channel(channel);
  if (!c) return;
  // Switches go out as exactly 0 or 1, so a normalised 0.5 on mute sends 0; gain and pan send the
  // parameter's real value.
  const bool isSwitch = kSettings[k] != ChannelSetting::kGain && kSettings[k] != ChannelSetting::kPan;
  c->RequestSetting(kSettings[k], isSwitch ? (param->GetNormalized() == 1.0 ? 1.0 : 0.0) : param->Value());
}
