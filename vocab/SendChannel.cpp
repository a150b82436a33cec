/*
 * Moves one instance's output audio, filter list and settings to other instances in the process,
 * and carries their change requests back. An owner reserves a channel, claims it, publishes, and
 * only then marks it in use; from there it writes audio and mirrors, and collects requests until
 * it releases the channel. Receivers copy data out under the locks and leave requests as a value
 * plus a flag, which stay pending until the owner takes them. Samples and records have separate
 * locks, so copying a filter list does not hold up the audio ring.
 */
#include "vocab/SendChannel.h"

#include <algorithm>
#include <cstring>

namespace {

size_t SettingSlot(ChannelSetting setting) { return static_cast<size_t>(setting); }

// Zeroes the whole field first, then copies at most 39 characters, so the last byte stays a
// terminator however long the text is. A null text gives an empty name.
void CopyName(char (&dest)[kChannelNameSize], const char* text) {
  std::memset(dest, 0, sizeof dest);
  if (text) std::strncpy(dest, text, sizeof dest - 1);
}

}  // namespace

SendChannelTable& SendChannelTable::Instance() {
  // A local static is initialised once even when several threads arrive together, so all callers
  // share one table.
  static SendChannelTable table;
  return table;
}

SendChannel::SendChannel() = default;

// ---- Reading ----------------------------------------------------------------------------------------------

bool SendChannel::ReadSettings(ChannelSettings& out) {
  std::lock_guard<std::mutex> lock(recordLock_);
  out.inUse = inUse_.load(std::memory_order_relaxed) != 0;
  std::memcpy(out.name, name_, sizeof out.name);
  out.name[kChannelNameSize - 1] = '\0';
  out.mirrors.colour = colour_.load(std::memory_order_relaxed);
  out.mirrors.shift = shift_.load(std::memory_order_relaxed);
  out.mirrors.gain = gain_.load(std::memory_order_relaxed);
  out.mirrors.audioSolo = audioSolo_.load(std::memory_order_relaxed) != 0;
  out.mirrors.mute = mute_.load(std::memory_order_relaxed) != 0;
  out.mirrors.pan = pan_.load(std::memory_order_relaxed);
  out.mirrors.phase = phase_.load(std::memory_order_relaxed) != 0;
  out.mirrors.mono = mono_.load(std::memory_order_relaxed) != 0;
  out.mirrors.swap = swap_.load(std::memory_order_relaxed) != 0;
  out.filterCount = filterCount_.load(std::memory_order_relaxed);
  // Mirrors can be stored without the record lock, so one of them may still change while this copy
  // is made; the name and the requests cannot.
  out.changeCounter = ChangeCounter();
  return out.inUse;
}

bool SendChannel::ReadName(char (&out)[kChannelNameSize]) {
  std::lock_guard<std::mutex> lock(recordLock_);
  std::memcpy(out, name_, sizeof out);
  out[kChannelNameSize - 1] = '\0';
  return inUse_.load(std::memory_order_relaxed) != 0;
}

bool SendChannel::ReadFilters(ChannelFilterList& out) {
  std::lock_guard<std::mutex> lock(recordLock_);
  // A destroyed owner leaves the count behind without a list: both are checked here, under the lock.
  if (!inUse_.load(std::memory_order_relaxed) || !filters_) return false;
  // The clamp keeps the copy inside both the published storage and the fixed array in `out`,
  // whatever count was stored.
  const int32_t count = std::clamp(filterCount_.load(std::memory_order_relaxed), 0, kChannelFilterCapacity);
  std::copy(filters_.get(), filters_.get() + count, out.filters.begin());
  out.count = count;
  out.version = listVersion_.load(std::memory_order_relaxed);
  out.changeCounter = CounterOf(out.version);
  return true;
}

bool SendChannel::ReadFiltersIfChanged(ChannelListVersion& seen, ChannelFilterList& out) {
  // An unlocked peek keeps the common unchanged case cheap. `seen` then takes the version copied
  // under the lock, not the peeked one, so a publication that lands between the two is neither
  // missed nor read twice. After a failed read `seen` keeps its value and the next call tries
  // again.
  if (ListVersion() == seen) return false;
  if (!ReadFilters(out)) return false;
  seen = out.version;
  return true;
}

bool SendChannel::ReadAudio(int32_t end, int32_t n, double* left, double* right) {
  StereoBufferLock ring(audio_);
  if (!ring || n < 0 || n > ring.size) return false;
  CopyRingTail(ring, end, n, left, right);
  return true;
}

// ---- Requests -----------------------------------------------------------------------------------------------

bool SendChannel::RequestSetting(ChannelSetting setting, double value) {
  // Rejects kCount and anything beyond it; a negative value becomes huge as size_t and fails too.
  if (SettingSlot(setting) >= requests_.size()) return false;
  std::lock_guard<std::mutex> lock(recordLock_);
  if (!inUse_.load(std::memory_order_relaxed)) return false;
  // There is one entry per setting, so a second request before the owner collects replaces the
  // first.
  SettingRequest& request = requests_[SettingSlot(setting)];
  request.value = value;
  request.flag = 1;
  return true;
}

bool SendChannel::RequestAddFilter(double frequency, double gain) {
  std::lock_guard<std::mutex> lock(recordLock_);
  if (!inUse_.load(std::memory_order_relaxed)) return false;
  // Only one add request can be pending; a later one overwrites its frequency and gain.
  addFrequency_ = frequency;
  addGain_ = gain;
  addRequest_ = 1;
  return true;
}

// The pointer is valid only while the caller holds the record lock, since a release frees the
// array.
ChannelFilter* SendChannel::PublishedFilterLocked(int index) {
  if (!inUse_.load(std::memory_order_relaxed) || !filters_) return nullptr;
  if (index < 0 || index >= std::min(filterCount_.load(std::memory_order_relaxed), kChannelFilterCapacity)) {
    return nullptr;
  }
  return &filters_[static_cast<size_t>(index)];
}

bool SendChannel::SetName(const char* text) {
  std::lock_guard<std::mutex> lock(recordLock_);
  if (!inUse_.load(std::memory_order_relaxed)) return false;
  CopyName(name_, text);
  return true;
}

bool SendChannel::SetColour(int32_t colour) {
  // Test and store share one hold of the lock, so a release cannot slip between them and leave a
  // colour on a freed channel.
  std::lock_guard<std::mutex> lock(recordLock_);
  if (!inUse_.load(std::memory_order_relaxed)) return false;
  colour_.store(colour, std::memory_order_relaxed);
  return true;
}

// ---- The owner ----------------------------------------------------------------------------------------------

bool SendChannel::ReserveLocked() {
  if (inUse_.load(std::memory_order_relaxed) || reserved_) return false;
  reserved_ = true;
  return true;
}

void SendChannel::ClaimLocked(const char* name, const ChannelMirrors& mirrors,
                              std::unique_ptr<ChannelFilter[]> filters) {
  // The reservation ends here while the channel is not yet in use, so MarkInUseLocked must follow
  // within the same hold of the lock; otherwise another claimant could reserve it.
  reserved_ = false;
  // A new claim: the version moves on even though this owner's counter starts again where the last one's did.
  listVersion_.store(Version(ClaimOf(listVersion_.load(std::memory_order_relaxed)) + 1, 0), std::memory_order_relaxed);
  audio_.Resize(kSendRingSize);
  CopyName(name_, name);
  filters_ = std::move(filters);
  colour_.store(mirrors.colour, std::memory_order_relaxed);
  gain_.store(mirrors.gain, std::memory_order_relaxed);
  audioSolo_.store(mirrors.audioSolo, std::memory_order_relaxed);
  mute_.store(mirrors.mute, std::memory_order_relaxed);
  phase_.store(mirrors.phase, std::memory_order_relaxed);
  mono_.store(mirrors.mono, std::memory_order_relaxed);
  swap_.store(mirrors.swap, std::memory_order_relaxed);
  pan_.store(mirrors.pan, std::memory_order_relaxed);
  shift_.store(mirrors.shift, std::memory_order_relaxed);
  requests_ = SettingRequests{};
  addRequest_ = 0;
  addFrequency_ = 0.0;
  addGain_ = 0.0;
  filterCount_.store(0, std::memory_order_relaxed);
}

// Clears the in-use mark first, so unlocked peeks stop seeing the channel early. The claim number
// survives, because only the counter half goes to 0; the next claim therefore still counts up.
void SendChannel::ReleaseLocked() {
  inUse_.store(0, std::memory_order_release);
  name_[0] = '\0';
  audio_.Resize(0);
  shift_.store(1.0, std::memory_order_relaxed);
  filters_.reset();
  filterCount_.store(0, std::memory_order_relaxed);
  addRequest_ = 0;
  addFrequency_ = 0.0;
  addGain_ = 0.0;
  SetChangeCounterLocked(0);
  colour_.store(0, std::memory_order_relaxed);
  gain_.store(0.0, std::memory_order_relaxed);
  audioSolo_.store(0, std::memory_order_relaxed);
  mute_.store(0, std::memory_order_relaxed);
  pan_.store(0.0, std::memory_order_relaxed);
  phase_.store(0, std::memory_order_relaxed);
  mono_.store(0, std::memory_order_relaxed);
  swap_.store(0, std::memory_order_relaxed);
  requests_ = SettingRequests{};
}

// Takes the record lock itself, so the caller must not already hold it.
void SendChannel::ReleaseOnDestroy() {
  std::lock_guard<std::mutex> lock(recordLock_);
  inUse_.store(0, std::memory_order_release);
  audio_.Resize(0);
  filters_.reset();
}

void SendChannel::SetMirror(ChannelSetting setting, double value) {
  // Switches arrive as doubles: any value other than zero, 0.5 included, turns one on.
  const uint8_t on = value != 0.0 ? 1 : 0;
  switch (setting) {
    case ChannelSetting::kGain: gain_.store(value, std::memory_order_relaxed); break;
    case ChannelSetting::kPan: pan_.store(value, std::memory_order_relaxed); break;
    case ChannelSetting::kAudioSolo: audioSolo_.store(on, std::memory_order_relaxed); break;
    case ChannelSetting::kMute: mute_.store(on, std::memory_order_relaxed); break;
    case ChannelSetting::kPhase: phase_.store(on, std::memory_order_relaxed); break;
    case ChannelSetting::kMono: mono_.store(on, std::memory_order_relaxed); break;
    case ChannelSetting::kSwap: swap_.store(on, std::memory_order_relaxed); break;
    case ChannelSetting::kCount: break;
  }
}

SettingRequests SendChannel::TakeSettingRequestsLocked() {
  // Copy and clear happen in one hold, so a request arriving later waits for the next call.
  // Entries without a flag are returned too, and the caller must check each flag.
  const SettingRequests taken = requests_;
  for (SettingRequest& request : requests_) request = SettingRequest{};
  return taken;
}

bool SendChannel::TakeAddRequestLocked(double& frequency, double& gain) {
  // Without a pending request both outputs keep their values.
  if (!addRequest_) return false;
  addRequest_ = 0;
  frequency = addFrequency_;
  gain = addGain_;
  return true;
}

bool SendChannel::WriteAudio(int frames, const double* left, const double* right) {
  StereoBufferLock ring(audio_);
  if (!ring) return false;
  int32_t index = writeIndex_.load(std::memory_order_relaxed);
  for (int i = 0; i < frames; ++i) {
    // Wrapping happens before a write, not after it. In a ring of 74752, four frames from index
    // 74750 fill 74750, 74751, 0 and 1 and store 2, while two frames store 74752, so readers can
    // see an index equal to the size. The check also covers an index left by an earlier owner.
    if (index >= ring.size || index < 0) index = 0;
    ring.left[index] = std::clamp(left[i], -1.0, 1.0);
    ring.right[index] = std::clamp(right[i], -1.0, 1.0);
    ++index;
  }
  writeIndex_.store(index, std::memory_order_relaxed);
  return true;
}
