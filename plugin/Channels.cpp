// The plug-in's side of the send/receive channels: choosing, claiming and releasing the channel it owns,
// publishing its filter list there, taking the requests that receiving instances leave, and what a receiving
// instance reads. Claiming and releasing allocate and wait for a channel's lock: the editor's thread, a restore or
// the destructor, never the audio thread. What runs on the owner's audio thread (a publication after a bank
// switch, the requests, the sent audio) only tries that lock.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "framework/PluginEntry.h"
#include "plugin/Varomindel.h"

namespace {

// What a receiver may ask for, and the parameter that carries it on the owner's side.
struct RequestedSetting {
  ChannelSetting setting;
  int param;
  bool isSwitch;
};
constexpr RequestedSetting kRequestedSettings[] = {
    {ChannelSetting::kGain, kOutputGain, false},  {ChannelSetting::kPan, kMixPan, false},
    {ChannelSetting::kAudioSolo, kAudioSoloOn, true}, {ChannelSetting::kMute, kAudioMuteOn, true},
    {ChannelSetting::kPhase, kPhaseOn, true},     {ChannelSetting::kMono, kMonoOn, true},
    {ChannelSetting::kSwap, kSwapLROn, true},
};

// A filter added on a receiver's request.
constexpr int kAddedOrder = 1;
constexpr double kAddedQuality = 2.0;
constexpr double kAddedRipple = 0.0;

}  // namespace

int Varomindel::SelectedFilterIndex() const {
  const int count = mEngine->FilterCount();
  const int number = std::clamp(static_cast<int>(GetParam(kFilterNr)->Value()), 1, kMaxFilters);
  return std::min(number, count) - 1;
}

// ---- Choosing, claiming and releasing -------------------------------------------------------------------

SendChannel* Varomindel::SendingRecord() const {
  SendChannel* channel = SendChannelTable::Instance().Channel(OwnedSendChannel());
  return channel && channel->InUse() ? channel : nullptr;
}

ChannelMirrors Varomindel::CurrentMirrors() const {
  const auto value = [this](int index) { return GetParam(index)->Value(); };
  ChannelMirrors mirrors;
  mirrors.colour = static_cast<int32_t>(value(kSendColor));
  mirrors.gain = value(kOutputGain);
  mirrors.audioSolo = value(kAudioSoloOn) == 1.0;
  mirrors.mute = value(kAudioMuteOn) == 1.0;
  mirrors.phase = value(kPhaseOn) == 1.0;
  mirrors.mono = value(kMonoOn) == 1.0;
  mirrors.swap = value(kSwapLROn) == 1.0;
  mirrors.pan = value(kMixPan);
  mirrors.shift = value(kMixShift);
  return mirrors;
}

void Varomindel::ChangeSendChannel(int wanted) {
  const int owned = OwnedSendChannel();
  wanted = std::clamp(wanted, 0, kLastSendChannel);
  if (wanted != owned) {
    if (wanted == 0) {
      ReleaseSendChannel();
    } else if (!ClaimSendChannel(wanted)) {
      // Another instance owns it: back to the channel this one owns; the host is not told, the control follows.
      GetParam(kChannelSend)->Set(owned);
      MarkParamForEditor(kChannelSend);
    }
  }
  mCapture->SetSendChannel(OwnedSendChannel());
}

bool Varomindel::ClaimSendChannel(int number) {
  SendChannel* channel = SendChannelTable::Instance().Channel(number);
  if (!channel) return false;
  // Allocated before anything changes, so a failure leaves the owned channel as it is.
  std::unique_ptr<ChannelFilter[]> filters(new (std::nothrow) ChannelFilter[kChannelFilterCapacity]());
  if (!filters) return false;
  // Tested and reserved under the channel's lock: of two instances only one gets it. The old channel is
  // released in between, under its own lock alone.
  {
    std::lock_guard<std::mutex> lock(channel->RecordLock());
    if (!channel->ReserveLocked()) return false;
  }
  ReleaseSendChannel();
  std::lock_guard<std::mutex> lock(channel->RecordLock());
  channel->ClaimLocked(mChannelNames[0].data(), CurrentMirrors(), std::move(filters));
  PublishFilterListLocked(*channel);
  channel->SetChangeCounterLocked(0);
  channel->MarkInUseLocked();
  mOwnedChannel.store(number, std::memory_order_relaxed);
  return true;
}

void Varomindel::ReleaseSendChannel() {
  SendChannel* channel = SendChannelTable::Instance().Channel(OwnedSendChannel());
  mOwnedChannel.store(0, std::memory_order_relaxed);
  mPublishPending = false;
  if (!channel) return;
  std::lock_guard<std::mutex> lock(channel->RecordLock());
  channel->ReleaseLocked();
}

// The channel this instance owns, never the one "Channel send" names now: a host may have written that
// parameter, and it can name a channel another instance owns and still writes.
void Varomindel::ReleaseSendChannelOnDestroy() {
  SendChannel* channel = SendChannelTable::Instance().Channel(OwnedSendChannel());
  mOwnedChannel.store(0, std::memory_order_relaxed);
  if (channel) channel->ReleaseOnDestroy();
}

// ---- Publishing ----------------------------------------------------------------------------------------------

void Varomindel::PublishFilterListLocked(SendChannel& channel) {
  mPublishPending = false;
  channel.SetMirror(ChannelSetting::kMute, GetParam(kAudioMuteOn)->Value() == 1.0 ? 1.0 : 0.0);
  ChannelFilter* published = channel.FiltersLocked();
  if (!published) return;
  // The bank switched to last runs the audio; the worker only ever builds the other one.
  const FilterBank& bank = mEngine->ActiveBank() == 2 ? mEngine->BankB() : mEngine->BankA();
  const std::vector<Filter>& filters = bank.Filters();
  const int count = std::min(static_cast<int>(filters.size()), kChannelFilterCapacity);
  for (int i = 0; i < count; ++i) {
    const Filter& f = filters[static_cast<size_t>(i)];
    ChannelFilter& c = published[i];
    c.identifier = f.identifier;
    c.editRequest = 0;
    c.deleteRequest = 0;
    c.enabled = f.enabled;
    c.locked = f.locked;
    c.frequency = f.frequency;
    c.gain = IsGainType(f.type) ? f.gain : 0.0;
    c.channel = f.channel;
    c.quality = IsQualityType(f.type) ? f.quality : 0.0;
    c.type = f.type;
    c.model = f.model;
    c.order = f.order;
    c.stageCount = std::clamp(f.stageCount, 0, kMaxStages);
    for (int s = 0; s < c.stageCount; ++s) {
      const BiquadStage& stage = f.stages[s];
      c.stages[s][0] = stage.a1;
      c.stages[s][1] = stage.a2;
      c.stages[s][2] = stage.b0;
      c.stages[s][3] = stage.b1;
      c.stages[s][4] = stage.b2;
    }
  }
  channel.SetFilterCountLocked(count);
  channel.CountPublicationLocked();
}

// ---- The owner's audio thread ---------------------------------------------------------------------------------

// After a bank switch. The audio thread never waits for the channel: a busy record leaves the publication
// pending for the next block that gets the lock.
void Varomindel::PublishFilterList() {
  SendChannel* channel = SendingRecord();
  if (!channel) {
    mPublishPending = false;
    return;
  }
  std::unique_lock<std::mutex> lock(channel->RecordLock(), std::try_to_lock);
  if (!lock.owns_lock()) {
    mPublishPending = true;
    return;
  }
  PublishFilterListLocked(*channel);
}

// Once per block. A busy record leaves the requests for the next block.
void Varomindel::ApplyChannelRequests() {
  SendChannel* channel = SendingRecord();
  if (!channel) return;
  std::unique_lock<std::mutex> lock(channel->RecordLock(), std::try_to_lock);
  if (!lock.owns_lock()) return;
  ApplySettingRequests(*channel);
  ApplyFilterRequests(*channel);
  if (mPublishPending) PublishFilterListLocked(*channel);
}

// The block's output into the owned channel's ring.
void Varomindel::SendOutput(int frames, const double* left, const double* right) {
  if (SendChannel* channel = SendingRecord()) channel->WriteAudio(frames, left, right);
}

// ---- Requests, on the owner's audio thread -------------------------------------------------------------

void Varomindel::ApplySettingRequests(SendChannel& channel) {
  const SettingRequests requests = channel.TakeSettingRequestsLocked();
  for (const RequestedSetting& r : kRequestedSettings) {
    const SettingRequest& request = requests[static_cast<size_t>(r.setting)];
    if (!request.flag) continue;
    // Set without telling the host; the editor's control shows the value on its next frame.
    PlugParam* param = GetParam(r.param);
    param->Set(r.isSwitch ? (request.value != 0.0 ? 1.0 : 0.0) : request.value);
    MarkParamForEditor(r.param);
    const double value = param->Value();
    channel.SetMirror(r.setting, value);
    switch (r.setting) {
      case ChannelSetting::kGain: mPost->SetGain(value); break;
      case ChannelSetting::kPan: mPost->SetPan(value); break;
      case ChannelSetting::kMute: mPost->SetMute(value == 1.0); break;
      case ChannelSetting::kPhase: mPost->SetPhase(value == 1.0); break;
      case ChannelSetting::kMono: mPost->SetMono(value == 1.0); break;
      case ChannelSetting::kSwap: mPost->SetSwap(value == 1.0); break;
      default: break;  // audio solo is only mirrored
    }
  }
}

void Varomindel::ApplyFilterRequests(SendChannel& channel) {
  ChannelFilter* published = channel.FiltersLocked();
  const int count = channel.FilterCount();
  // Requests name filters by their place in the published list; a list changed since then is not edited.
  if (!published || mEngine->FilterCount() != count) return;
  const int selected = SelectedFilterIndex();
  // The same count can still be another list (a delete and an add since the publication): a request reaches
  // the filter the receiver saw or none. One left standing is withdrawn by the next publication.
  const auto sameFilter = [this, published](int j) {
    return mEngine->GetFilter(j)->identifier == published[j].identifier;
  };
  for (int j = 0; j < count; ++j) {
    ChannelFilter& r = published[j];
    if (!r.editRequest || !sameFilter(j)) continue;
    r.editRequest = 0;
    Filter& f = *mEngine->GetFilter(j);
    const auto take = [&](auto& field, auto value, int property) {
      if (field == value) return;
      field = value;
      f.dirty = 1;
      if (property >= 0) WriteAutomationParam(f, property);
    };
    take(f.locked, static_cast<uint8_t>(r.locked ? 1 : 0), -1);
    take(f.enabled, static_cast<uint8_t>(r.enabled ? 1 : 0), kPropEnabled);
    take(f.frequency, std::min(std::max(r.frequency, kMinFilterFrequency), f.sampleRate * 0.5 - 1.0), kPropFrequency);
    // Type, model and order first: the gain and quality setters keep a value only for a type that uses it, so a
    // request that turns a LOW CUT into a BAND must find the BAND in place. The enumerations index design tables:
    // a value outside them is held at the nearest end.
    take(f.type, std::clamp(r.type, 0, kNumFilterTypes - 1), kPropType);
    take(f.model, std::clamp(r.model, 0, kNumFilterModels - 1), kPropModel);
    take(f.order, std::clamp(r.order, 1, kMaxFilterOrder), kPropOrder);
    if (f.SetGain(r.gain)) WriteAutomationParam(f, kPropGain);
    if (f.SetQuality(r.quality)) WriteAutomationParam(f, kPropQuality);
    take(f.channel, std::clamp(r.channel, 0, static_cast<int32_t>(kBothChannels)), kPropChannel);
    if (j == selected) mFilterRowRefresh.store(true, std::memory_order_relaxed);
  }
  for (int j = count - 1; j >= 0; --j) {
    if (!published[j].deleteRequest || !sameFilter(j)) continue;
    published[j].deleteRequest = 0;
    mEngine->RemoveFilter(j);
  }
  double frequency = 0.0, gain = 0.0;
  if (channel.TakeAddRequestLocked(frequency, gain)) {
    const int added = mEngine->AddFilter(true, kAddedOrder, kButterworth, kBand, kBothChannels, frequency,
                                         kAddedQuality, gain, kAddedRipple, false, 0);
    if (added >= 0) SelectAddedFilter(added + 1);
  }
}

// The audio thread selects without telling the host or touching a control: "Filter nr." and the selected
// flags change here, and the editor's next frame shows the row (the refresh flag).
void Varomindel::SelectAddedFilter(int number) {
  for (const auto& filter : mEngine->Filters()) filter->selected = 0;
  if (Filter* filter = mEngine->GetFilter(number - 1)) filter->selected = 1;
  GetParam(kFilterNr)->Set(number);
  MarkParamForEditor(kFilterNr);
  mFilterRowRefresh.store(true, std::memory_order_relaxed);
}

// ---- Receiving -----------------------------------------------------------------------------------------------

SendChannel* Varomindel::ReceivedChannel(int slot) const {
  if (slot < 1 || slot > kNumReceiveSlots) return nullptr;
  const PlugParam* param = GetParam(ReceiveSlotParamIndex(slot, kReceiveChannelField));
  return SendChannelTable::Instance().Channel(static_cast<int>(param->Value()));
}

bool Varomindel::GetSharedChannelInfo(int number, VmdChannelInfo* info) {
  SendChannel* channel = SendChannelTable::Instance().Channel(number);
  if (!channel) return false;
  ChannelSettings settings;
  info->inUse = channel->ReadSettings(settings) ? 1 : 0;
  info->ownedHere = info->inUse && OwnedSendChannel() == number ? 1 : 0;
  std::memcpy(info->name, settings.name, sizeof info->name);
  info->colour = settings.mirrors.colour;
  info->filterCount = settings.filterCount;
  info->changeCounter = settings.changeCounter;
  info->audioFrames = 0;
  info->peak = 0.0;
  // The owner's audio thread writes this ring every block: scan it a slice per lock, never all at once.
  constexpr int32_t kSlice = 4096;
  for (int32_t start = 0;; start += kSlice) {
    StereoBufferLock ring(channel->Audio());
    if (!ring || start >= ring.size) break;
    info->audioFrames = ring.size;
    const int32_t end = std::min(start + kSlice, ring.size);
    for (int32_t i = start; i < end; ++i) {
      info->peak = std::max({info->peak, std::fabs(ring.left[i]), std::fabs(ring.right[i])});
    }
  }
  return true;
}
