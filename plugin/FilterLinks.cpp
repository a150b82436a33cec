// Link groups from the plug-in's side: an edit of one filter handed on to the other members of its group, a deleted
// filter's group dissolved, and the analyser's edits of filters that other instances own, left in their channels as
// requests. Every call runs with the framework lock held, which also guards the link store: on the editor's thread
// (the analyser's edits, the filter info window) or the audio thread (controllers, automation).
#include <algorithm>
#include <array>
#include <mutex>

#include "plugin/Varomindel.h"

namespace {

// The record lock of a channel: waited for on the editor's thread, only tried anywhere else (the audio thread
// never waits for another instance's editor).
std::unique_lock<std::mutex> LockRecord(SendChannel& channel, bool wait) {
  return wait ? std::unique_lock<std::mutex>(channel.RecordLock())
              : std::unique_lock<std::mutex>(channel.RecordLock(), std::try_to_lock);
}

// The channel's published filter with the identifier, or null. Record lock held.
const ChannelFilter* PublishedLocked(SendChannel& channel, const FilterId& id) {
  const ChannelFilter* filters = channel.FiltersLocked();
  for (int32_t k = 0; filters && k < channel.FilterCount(); ++k) {
    if (filters[k].identifier == id) return &filters[k];
  }
  return nullptr;
}

}  // namespace

void Varomindel::UnlinkFilter(const FilterId& id) {
  LockGuard lock(Mutex());
  mLinks.Unlink(id);
}

void Varomindel::PropagateToLinked(const LinkedEdit& edit) {
  LockGuard lock(Mutex());
  // Writing a member's automation parameter comes back through the dispatch, which would propagate again.
  if (mPropagating > 0) return;
  const int32_t g = mLinks.GroupOf(edit.identifier);
  if (g < 0) return;
  const FilterLinkGroup group = mLinks.groups[static_cast<size_t>(g)];
  if (group.count < 2) return;
  const bool wait = IsEditorThread();

  // The received channels of the eight slots, each once: a channel shown in two slots is edited once.
  std::array<SendChannel*, kNumReceiveSlots> channels{};
  std::array<int32_t, kNumReceiveSlots> numbers{};
  int32_t channelCount = 0;
  for (int slot = 1; slot <= kNumReceiveSlots; ++slot) {
    const int number = static_cast<int>(GetParam(ReceiveSlotParamIndex(slot, kReceiveChannelField))->Value());
    SendChannel* channel = number > 0 ? ReceivedChannel(slot) : nullptr;
    if (!channel || !channel->InUse()) continue;
    if (std::find(numbers.begin(), numbers.begin() + channelCount, number) != numbers.begin() + channelCount) continue;
    channels[static_cast<size_t>(channelCount)] = channel;
    numbers[static_cast<size_t>(channelCount++)] = number;
  }

  // Where the edited filter lives: own, else the first received channel that publishes it (-1: nowhere).
  const auto ownWith = [this](const FilterId& id, bool unlockedOnly) -> Filter* {
    for (const auto& f : mEngine->Filters()) {
      if (f->identifier == id && !(unlockedOnly && f->locked)) return f.get();
    }
    return nullptr;
  };
  const Filter* ownSource = ownWith(edit.identifier, false);
  const bool sourceOwn = ownSource != nullptr;
  int32_t sourceChannel = -1;
  // A type without a gain holds 0, which is not a gain for its group to follow.
  bool gainChanged = edit.gainChanged && (!ownSource || IsGainType(ownSource->type));
  for (int32_t c = 0; c < channelCount && !sourceOwn && sourceChannel < 0; ++c) {
    SendChannel& channel = *channels[static_cast<size_t>(c)];
    const auto record = LockRecord(channel, wait);
    const ChannelFilter* published = record.owns_lock() ? PublishedLocked(channel, edit.identifier) : nullptr;
    if (published) {
      sourceChannel = numbers[static_cast<size_t>(c)];
      gainChanged = gainChanged && IsGainType(published->type);
    }
  }
  const double gain = group.inverted ? -edit.gain : edit.gain;
  // Members follow what an own source became: a frequency asked beyond its range moved it only to the range's edge,
  // and asking that again moves nothing.
  const double newFrequency = ownSource ? ownSource->frequency : edit.newFrequency;
  const bool byRatio = edit.oldFrequency > 0.0;

  bool ownMoved = false;
  ++mPropagating;
  for (int32_t j = 0; j < group.count; ++j) {
    const FilterId& member = group.ids[static_cast<size_t>(j)];
    if (member == edit.identifier) continue;
    if (Filter* f = ownWith(member, true)) {
      if (edit.frequencyChanged) {
        const double wanted = sourceOwn && byRatio ? newFrequency / edit.oldFrequency * f->frequency : newFrequency;
        const double frequency = std::clamp(wanted, kMinFilterFrequency, f->sampleRate * 0.5 - 1.0);
        if (frequency != f->frequency) {
          f->frequency = frequency;
          f->dirty = 1;
          WriteAutomationParam(*f, kPropFrequency);
        }
      }
      if (gainChanged && f->SetGain(gain)) WriteAutomationParam(*f, kPropGain);
      if (edit.enableChanged && (f->enabled != 0) != edit.enabled) {
        f->enabled = edit.enabled ? 1 : 0;
        f->dirty = 1;
        WriteAutomationParam(*f, kPropEnabled);
      }
      ownMoved = true;
      continue;
    }
    for (int32_t c = 0; c < channelCount; ++c) {
      SendChannel& channel = *channels[static_cast<size_t>(c)];
      const auto record = LockRecord(channel, wait);
      // A busy record on the audio thread: this member misses the edit.
      if (!record.owns_lock() || !channel.InUse()) continue;
      ChannelFilter* filters = channel.FiltersLocked();
      for (int32_t k = 0; filters && k < channel.FilterCount(); ++k) {
        ChannelFilter& r = filters[k];
        if (r.identifier != member || r.locked) continue;
        if (edit.frequencyChanged) {
          r.frequency = sourceChannel == numbers[static_cast<size_t>(c)] && byRatio
                            ? newFrequency / edit.oldFrequency * r.frequency
                            : newFrequency;
        }
        if (gainChanged && IsGainType(r.type)) r.gain = gain;
        if (edit.enableChanged) r.enabled = edit.enabled ? 1 : 0;
        r.editRequest = 1;
      }
    }
  }
  // Once, after every member moved: the selected filter may be any of them.
  if (edit.refresh && ownMoved) ShowSelectedFilter();
  --mPropagating;
}

bool Varomindel::EditReceivedFilter(int32_t number, int32_t index, const FilterId& identifier,
                                    const std::function<bool(ChannelFilter&)>& edit) {
  SendChannel* channel = SendChannelTable::Instance().Channel(number);
  // The list may have changed since the frame recorded the handle: the filter must still be there.
  return channel && channel->EditPublishedFilter(index, [&](ChannelFilter& f) {
    return f.identifier == identifier && edit(f);
  });
}

bool Varomindel::RequestAddFilter(int32_t number, double frequency, double gain) {
  SendChannel* channel = SendChannelTable::Instance().Channel(number);
  return channel && channel->RequestAddFilter(frequency, gain);
}

bool Varomindel::RequestMuteToggle(int32_t number) {
  SendChannel* channel = SendChannelTable::Instance().Channel(number);
  ChannelSettings settings;
  if (!channel || !channel->ReadSettings(settings) || !settings.inUse) return false;
  return channel->RequestSetting(ChannelSetting::kMute, settings.mirrors.mute ? 0.0 : 1.0);
}
