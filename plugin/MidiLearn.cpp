// MIDI learn: control-change messages bind controllers to filter settings, unbind them, and move the bound
// frequency, gain or quality of this instance's filters or of the filters the channels it receives publish.
// Everything here runs on the audio thread under the framework lock, except the learn target's setters.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "plugin/LinkedEdits.h"
#include "plugin/Varomindel.h"

namespace {

// A controller's top stops short of "Current frequency"'s top: CC 127 gives 85 % of its normalised range.
constexpr double kFrequencyReach = 0.85;

FilterId ToFilterId(const Guid& guid) {
  FilterId id;
  std::memcpy(id.bytes, guid.data(), sizeof id.bytes);
  return id;
}

Guid ToGuid(const FilterId& id) {
  Guid guid;
  std::memcpy(guid.data(), id.bytes, guid.size());
  return guid;
}

// The editor parameter whose range and shape a controller moves through, per bindable property.
int SettingParam(int property) {
  switch (property) {
    case kPropFrequency: return kCurrentFrequency;
    case kPropGain: return kCurrentGain;
    case kPropQuality: return kCurrentQuality;
    default: return -1;
  }
}

}  // namespace

class MidiLearn {
public:
  // What a controller value did to a received filter.
  enum class Received { kNotFound, kFound, kBusy };

  // The setting a controller value (0..1) gives: lo + (hi - lo) * v^shape of the property's editor parameter.
  // Frequency, gain and quality only.
  static double MappedSetting(const Varomindel& plug, int property, double value) {
    const PlugParam* param = plug.GetParam(SettingParam(property));
    double v = property == kPropFrequency ? value * kFrequencyReach : value;
    v = std::clamp(v, 0.0, 1.0);
    return param->GetMin() + (param->GetMax() - param->GetMin()) * std::pow(v, param->GetShape());
  }

  // Binds the controller to the learn target: the entry that already binds the target's setting, else the
  // first free one. A full table stores nothing, but learning ends either way.
  static void Learn(Varomindel& plug, int controller) {
    auto& table = plug.mMidiMappings;
    const auto sameSetting = [&plug](const MidiMapping& m) {
      return m.inUse && m.filterId == plug.mLearnTargetId && m.property == plug.mLearnTargetProperty;
    };
    auto entry = std::find_if(table.begin(), table.end(), sameSetting);
    if (entry == table.end()) entry = std::find_if(table.begin(), table.end(), [](const MidiMapping& m) { return !m.inUse; });
    if (entry != table.end()) {
      *entry = MidiMapping{};
      entry->inUse = 1;
      entry->filterId = plug.mLearnTargetId;
      entry->property = plug.mLearnTargetProperty;
      entry->controller = controller;
    }
    // As the button would: the host hears the switch go off, and the dispatch disarms learning.
    plug.SetParamFromEditor(kMidiLearnOn, 0.0);
    plug.mMidiBindingsChanged.store(true, std::memory_order_release);
  }

  // Unbinds every entry of the controller. Clearing stays armed until a bound controller arrives.
  static void Clear(Varomindel& plug, int controller) {
    bool cleared = false;
    for (MidiMapping& m : plug.mMidiMappings) {
      if (!m.inUse || m.controller != controller) continue;
      m = MidiMapping{};
      cleared = true;
    }
    if (!cleared) return;
    plug.SetParamFromEditor(kMidiClearOn, 0.0);
    plug.mMidiBindingsChanged.store(true, std::memory_order_release);
  }

  // Moves every setting bound to the controller, in table order: an own filter if one has the identifier,
  // else the first received channel that publishes it.
  static void Apply(Varomindel& plug, int controller, double value) {
    bool ownChanged = false;
    for (size_t i = 0; i < plug.mMidiMappings.size(); ++i) {
      const MidiMapping& m = plug.mMidiMappings[i];
      // A stored entry may name any property; only the three a controller can move do anything.
      if (!m.inUse || m.controller != controller || IsNullGuid(m.filterId) || SettingParam(m.property) < 0) continue;
      const FilterId id = ToFilterId(m.filterId);
      PendingMidiEdit& pending = plug.mPendingMidiEdits[i];
      pending = PendingMidiEdit{};
      if (Filter* own = FindOwn(plug, id)) {
        ownChanged = ApplyToOwn(plug, *own, m.property, value) || ownChanged;
      } else if (ApplyToReceived(plug, id, m.property, value) == Received::kBusy) {
        pending = PendingMidiEdit{true, id, m.property, value};
        plug.mMidiEditsPending = true;
      }
    }
    // The editor's filter row shows the selected filter again on its next frame.
    if (ownChanged) plug.mFilterRowRefresh.store(true, std::memory_order_relaxed);
  }

  // An unlocked filter of this instance's list with the identifier; null when there is none.
  static Filter* FindOwn(Varomindel& plug, const FilterId& id) {
    for (const auto& filter : plug.mEngine->Filters()) {
      if (filter->identifier == id && !filter->locked) return filter.get();
    }
    return nullptr;
  }

  // True when the setting changed.
  static bool ApplyToOwn(Varomindel& plug, Filter& f, int property, double value) {
    const double setting = MappedSetting(plug, property, value);
    switch (property) {
      case kPropFrequency: {
        const double frequency = std::min(std::max(setting, kMinFilterFrequency), f.sampleRate * 0.5 - 1.0);
        if (frequency == f.frequency) return false;
        const LinkedEdit edit = FrequencyEdit(f.identifier, setting, f.frequency);
        f.frequency = frequency;
        f.dirty = 1;
        plug.WriteAutomationParam(f, kPropFrequency);
        plug.PropagateToLinked(edit);
        return true;
      }
      case kPropGain:
        if (!IsGainType(f.type) || !f.SetGain(setting)) return false;
        plug.WriteAutomationParam(f, kPropGain);
        plug.PropagateToLinked(GainEdit(f.identifier, f.gain));
        return true;
      case kPropQuality:
        if (!IsQualityType(f.type) || !f.SetQuality(setting)) return false;
        plug.WriteAutomationParam(f, kPropQuality);
        return true;
      default: return false;
    }
  }

  // Leaves an edit request on the published filter with the identifier in the first receive slot whose channel
  // has it; the owner clamps and applies it. A busy record is not waited for.
  static Received ApplyToReceived(Varomindel& plug, const FilterId& id, int property, double value) {
    for (int slot = 1; slot <= kNumReceiveSlots; ++slot) {
      SendChannel* channel = plug.ReceivedChannel(slot);
      if (!channel || !channel->InUse()) continue;
      std::unique_lock<std::mutex> lock(channel->RecordLock(), std::try_to_lock);
      if (!lock.owns_lock()) return Received::kBusy;
      // Released since the look above, or released short: the count may outlive the list.
      ChannelFilter* published = channel->FiltersLocked();
      if (!channel->InUse() || !published) continue;
      const int count = std::clamp(channel->FilterCount(), 0, kChannelFilterCapacity);
      ChannelFilter* end = published + count;
      ChannelFilter* r = std::find_if(published, end, [&id](const ChannelFilter& c) { return c.identifier == id; });
      if (r == end) continue;
      LinkedEdit edit;
      const bool edited = !r->locked && EditReceived(plug, *r, property, value, edit);
      // The linked filters follow once this record is let go: propagation takes records itself.
      lock.unlock();
      if (edited) plug.PropagateToLinked(edit);
      return Received::kFound;
    }
    return Received::kNotFound;
  }

  // True when the filter was asked to change; `linked` gets what its link group should follow (frequency, gain).
  static bool EditReceived(const Varomindel& plug, ChannelFilter& r, int property, double value, LinkedEdit& linked) {
    const bool applies = property == kPropFrequency || (property == kPropGain && IsGainType(r.type)) ||
                         (property == kPropQuality && IsQualityType(r.type));
    if (!applies) return false;
    const double setting = MappedSetting(plug, property, value);
    if (property == kPropFrequency) {
      linked = FrequencyEdit(r.identifier, setting, r.frequency);
      r.frequency = setting;
    }
    if (property == kPropGain) {
      linked = GainEdit(r.identifier, setting);
      r.gain = setting;
    }
    if (property == kPropQuality) r.quality = setting;
    r.editRequest = 1;
    return true;
  }

  static void RetryPending(Varomindel& plug) {
    bool stillWaiting = false;
    for (PendingMidiEdit& pending : plug.mPendingMidiEdits) {
      if (!pending.waiting) continue;
      if (ApplyToReceived(plug, pending.filterId, pending.property, pending.value) == Received::kBusy) {
        stillWaiting = true;
      } else {
        pending = PendingMidiEdit{};
      }
    }
    plug.mMidiEditsPending = stillWaiting;
  }
};

void Varomindel::ProcessMidiMessage(const MidiMessage& msg) {
  if (!msg.IsControlChange()) return;
  LockGuard lock(Mutex());
  const int controller = msg.mData1;
  const double value = msg.mData2 / 127.0;
  if (mLearn && !IsNullGuid(mLearnTargetId)) MidiLearn::Learn(*this, controller);
  if (mClear) MidiLearn::Clear(*this, controller);
  if (mMidiOn) MidiLearn::Apply(*this, controller, value);
}

void Varomindel::RetryPendingMidiEdits() {
  if (mMidiEditsPending) MidiLearn::RetryPending(*this);
}

void Varomindel::SetMidiLearnTarget(const FilterId& id, int property) {
  LockGuard lock(Mutex());
  mLearnTargetId = ToGuid(id);
  mLearnTargetProperty = property;
}

void Varomindel::SetMidiLearnTargetFromParam(int index) {
  int property = 0;
  switch (index) {
    case kCurrentFrequency: property = kPropFrequency; break;
    case kCurrentGain: property = kPropGain; break;
    case kCurrentQuality: property = kPropQuality; break;
    default: return;
  }
  LockGuard lock(Mutex());
  if (const Filter* selected = mEngine->GetFilter(SelectedFilterIndex())) SetMidiLearnTarget(selected->identifier, property);
}
