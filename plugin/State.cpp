// The plug-in's side of the "ZMSR" state chunk: what it copies into the codec and takes back out of it, and which
// parameters a restore applies and a preset load reports. The host's thread that gets or sets the state, or the
// editor's when the preset manager loads one; never the audio thread.
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "editor/KQPresetManager.h"
#include "plugin/Varomindel.h"
#include "vocab/PresetFiles.h"

namespace {

StateFilterRecord RecordOf(const Filter& f) {
  StateFilterRecord record;
  record.enabled = f.enabled != 0;
  record.locked = f.locked != 0;
  record.frequency = f.frequency;
  record.gain = f.gain;
  record.channel = f.channel;
  record.quality = f.quality;
  record.ripple = f.ripple;
  record.type = f.type;
  record.model = f.model;
  record.order = f.order;
  record.automationChannel = f.automationChannel;
  std::memcpy(record.id.data(), f.identifier.bytes, record.id.size());
  record.hasId = true;
  return record;
}

StateMidiMapping RecordOf(const MidiMapping& m) {
  StateMidiMapping record;
  record.inUse = m.inUse != 0;
  record.reserved = m.reserved;
  record.id = m.filterId;
  record.property = m.property;
  record.controller = m.controller;
  return record;
}

MidiMapping MappingOf(const StateMidiMapping& record) {
  MidiMapping m;
  m.inUse = record.inUse ? 1 : 0;
  m.reserved = record.reserved;
  m.filterId = record.id;
  m.property = record.property;
  m.controller = record.controller;
  return m;
}

StateLinkGroups StateGroupsOf(const FilterLinkStore& store) {
  StateLinkGroups groups{};
  for (size_t g = 0; g < groups.size(); ++g) {
    const FilterLinkGroup& from = store.groups[g];
    groups[g].count = from.count;
    groups[g].inverted = from.inverted;
    for (int32_t i = 0; i < from.count; ++i) {
      std::memcpy(groups[g].ids[static_cast<size_t>(i)].data(), from.ids[static_cast<size_t>(i)].bytes, kStateIdSize);
    }
  }
  return groups;
}

// Identifiers in their stored order; an all-zero one (never linked) is dropped.
FilterLinkStore LinkStoreOf(const StateLinkGroups& groups) {
  FilterLinkStore store;
  for (size_t g = 0; g < groups.size(); ++g) {
    store.groups[g].inverted = groups[g].inverted;
    for (int32_t i = 0; i < groups[g].count && i < kStateLinkGroupCapacity; ++i) {
      FilterId id;
      std::memcpy(id.bytes, groups[g].ids[static_cast<size_t>(i)].data(), sizeof id.bytes);
      store.groups[g].Append(id);
    }
  }
  return store;
}

}  // namespace

StateLinkGroups Varomindel::LinkGroups() {
  LockGuard lock(Mutex());
  return StateGroupsOf(mLinks);
}

bool Varomindel::WriteState(ChunkBuffer* chunk) {
  // The audio thread adds and removes filters under this lock (channel requests).
  LockGuard lock(Mutex());
  StateChunk state;
  state.header.presetCode = mPresetCode;
  state.filters.reserve(static_cast<size_t>(mEngine->FilterCount()));
  for (const auto& filter : mEngine->Filters()) state.filters.push_back(RecordOf(*filter));
  state.channelNames = mChannelNames;
  state.linkGroups = StateGroupsOf(mLinks);
  for (size_t i = 0; i < mMidiMappings.size(); ++i) state.midiMappings[i] = RecordOf(mMidiMappings[i]);

  std::vector<uint8_t> bytes;
  ::WriteStateChunk(state, bytes);
  const int before = chunk->Size();
  chunk->PutBytes(bytes.data(), static_cast<int>(bytes.size()));
  SerializeParams(chunk);
  // Success is this chunk arriving, not whatever a wrapper put in front of it.
  return chunk->Size() > before;
}

int Varomindel::ReadState(const ChunkBuffer* chunk, int startPos) {
  const std::span<const uint8_t> bytes(chunk->Data(), static_cast<size_t>(chunk->Size()));
  int pos = startPos;
  {
    // The audio thread never processes a half-restored filter list.
    LockGuard lock(Mutex());
    // Sections a chunk does not carry (or that it cuts off) keep what this instance has.
    StateChunk state;
    state.channelNames = mChannelNames;
    state.linkGroups = StateGroupsOf(mLinks);
    for (size_t i = 0; i < mMidiMappings.size(); ++i) state.midiMappings[i] = RecordOf(mMidiMappings[i]);
    pos = ::ReadStateChunk(bytes, startPos, state);
    if (pos == startPos) return startPos;  // not a chunk of ours: nothing restored

    // A load from the preset manager keeps the code that window chose; any other restore makes the chunk's code
    // current (an invalid one is ignored) and the editor's next frame shows its header, away from this lock.
    if (!PresetManagerLoading() && IsValidPresetCode(state.header.presetCode.data())) {
      mPresetCode = state.header.presetCode;
      mPresetHeaderPosted.store(true, std::memory_order_release);
    }
    while (mEngine->FilterCount() > 0) mEngine->RemoveFilter(mEngine->FilterCount() - 1);
    mEngine->MarkListChanged();
    for (const StateFilterRecord& r : state.filters) {
      FilterId id;
      std::memcpy(id.bytes, r.id.data(), sizeof id.bytes);
      mEngine->AddFilter(r.enabled, r.order, r.model, r.type, r.channel, r.frequency, r.quality, r.gain, r.ripple,
                         r.locked, r.automationChannel, r.hasId ? &id : nullptr);
    }
    mChannelNames = state.channelNames;
    mChannelNamesPosted.store(true, std::memory_order_release);
    if (state.hasLinkGroups) mLinks = LinkStoreOf(state.linkGroups);
    if (state.hasMidiMappings) {
      bool changed = false;
      for (size_t i = 0; i < mMidiMappings.size(); ++i) {
        const MidiMapping m = MappingOf(state.midiMappings[i]);
        const MidiMapping& old = mMidiMappings[i];
        changed = changed || m.inUse != old.inUse || m.filterId != old.filterId || m.property != old.property ||
                  m.controller != old.controller;
        mMidiMappings[i] = m;
      }
      // The filter info window shows the restored bindings on the editor's next frame.
      if (changed) mMidiBindingsChanged.store(true, std::memory_order_release);
    }
  }
  // The values of the stored parameters, then every parameter through the dispatch.
  pos = UnserializeParams(chunk, pos);
  // The filter "Filter nr." names becomes the selected one.
  SelectFilter(static_cast<int>(GetParam(kFilterNr)->Value()));
  return pos;
}

bool Varomindel::ShouldRestoreParam(int index, double value) { return ::ShouldRestoreParam(index, value, mUiLock.load(std::memory_order_relaxed)); }

bool Varomindel::IsParamReportedToHost(int index) { return ::IsParamReportedToHost(index); }

bool Varomindel::PresetManagerLoading() const {
  return mPresetManager && IsEditorThread() && mPresetManager->Loading();
}

void Varomindel::StorePresetCode(std::string_view code) {
  LockGuard lock(Mutex());
  mPresetCode = {};
  std::copy_n(code.begin(), std::min(code.size(), static_cast<size_t>(kStatePresetCodeLength)), mPresetCode.begin());
}
