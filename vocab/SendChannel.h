#pragma once
// The send/receive channels that instances of one plug-in file share in a process. An instance owns at most
// one channel: it sends its output there, publishes its filters and output settings, and takes the requests
// that receiving instances leave. Receivers read the channel and write requests.
//
// Two locks per channel. The audio lock (inside the LockedStereoBuffer) guards the sent samples and the write
// index. The record lock guards every other field; the owner's audio thread only ever tries it. The settings
// that travel as one value are atomics as well, so a drawing frame may peek at one without the lock.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "vocab/FilterId.h"
#include "vocab/FilterTypes.h"
#include "vocab/LockedStereoBuffer.h"

inline constexpr int kNumSendChannels = 256;  // entry 0 is never used
inline constexpr int kFirstSendChannel = 1;
inline constexpr int kLastSendChannel = 255;
// An FFT of 65536 samples behind the longest analysis delay.
inline constexpr int32_t kSendRingSize = 65536 + 9216;
inline constexpr int kChannelNameSize = 40;  // 39 characters and the terminator
inline constexpr int kChannelFilterCapacity = kMaxFilters;

// The published copy of one of the owner's filters; receivers draw it and may ask for changes through it.
struct ChannelFilter {
  FilterId identifier;
  uint8_t editRequest = 0;    // a receiver changed the settings below; the owner takes them
  uint8_t deleteRequest = 0;  // a receiver asks the owner to delete the filter
  uint8_t enabled = 0;
  uint8_t locked = 0;
  double frequency = 0;
  double gain = 0;       // 0 unless the type carries a gain
  int32_t channel = 0;   // EFilterChannel
  double quality = 0;    // 0 unless the type carries a quality
  int32_t type = 0;
  int32_t model = 0;
  int32_t order = 0;
  int32_t stageCount = 0;
  double stages[kMaxStages][5] = {};  // a1, a2, b0, b1, b2 of the bank that runs
};

// Which publication a receiver has read: the claim that made the owner (every claim counts up, so the version
// moves on when another instance takes the channel over) and that owner's change counter, which a claim starts
// again at 0. A receiver that has read nothing yet holds kNeverRead.
using ChannelListVersion = uint64_t;
inline constexpr ChannelListVersion kNeverRead = ~ChannelListVersion{0};

// A receiver's copy of a channel's published filters.
struct ChannelFilterList {
  int32_t count = 0;
  int32_t changeCounter = 0;
  ChannelListVersion version = kNeverRead;
  std::array<ChannelFilter, kChannelFilterCapacity> filters{};
};

// The owner's output settings as a channel shows them.
struct ChannelMirrors {
  int32_t colour = 0;  // 0x00BBGGRR
  double shift = 1.0;  // dB
  double gain = 0.0;   // dB
  bool audioSolo = false;
  bool mute = false;
  double pan = 0.0;
  bool phase = false;
  bool mono = false;
  bool swap = false;
};

// One frame's consistent view of a channel, taken under its record lock.
struct ChannelSettings {
  bool inUse = false;
  char name[kChannelNameSize] = {};
  ChannelMirrors mirrors;
  int32_t filterCount = 0;
  int32_t changeCounter = 0;
};

// The output settings a receiver may ask the owner to change.
enum class ChannelSetting : int { kGain, kPan, kAudioSolo, kMute, kPhase, kMono, kSwap, kCount };

// A receiver's request for one output setting.
struct SettingRequest {
  uint8_t flag = 0;
  double value = 0.0;
};
using SettingRequests = std::array<SettingRequest, static_cast<size_t>(ChannelSetting::kCount)>;

class SendChannel {
public:
  SendChannel();
  SendChannel(const SendChannel&) = delete;
  SendChannel& operator=(const SendChannel&) = delete;

  // ---- Reading, for receivers (analyser, channel lists, filter info and track windows) -----------------
  // Single values, each read once without the lock; a stale one only affects a frame.
  bool InUse() const { return inUse_.load(std::memory_order_acquire) != 0; }
  int32_t FilterCount() const { return filterCount_.load(std::memory_order_relaxed); }
  int32_t ChangeCounter() const { return CounterOf(listVersion_.load(std::memory_order_relaxed)); }
  ChannelListVersion ListVersion() const { return listVersion_.load(std::memory_order_relaxed); }
  int32_t WriteIndex() const { return writeIndex_.load(std::memory_order_relaxed); }
  // Grows with every claim: a reader that saw another count is looking at another owner's channel.
  uint32_t ClaimCount() const { return ClaimOf(listVersion_.load(std::memory_order_relaxed)); }
  // Everything but the filters and the samples as one consistent copy. False (with the copy) when not in use.
  bool ReadSettings(ChannelSettings& out);
  // The name (always terminated). False when the channel is not in use; the name may still be set.
  bool ReadName(char (&out)[kChannelNameSize]);
  // Copies the published filters. False, leaving `out` alone, when the channel is not in use or has no list.
  bool ReadFilters(ChannelFilterList& out);
  // The same, only when the list's version differs from `seen`, which then takes the new one. A new owner's list
  // counts as changed even where its change counter equals the one seen of the owner before.
  bool ReadFiltersIfChanged(ChannelListVersion& seen, ChannelFilterList& out);
  // Copies the n samples per side that end just before ring index `end` (wrapping). False, copying nothing,
  // when no audio is sent or the ring is shorter than n.
  bool ReadAudio(int32_t end, int32_t n, double* left, double* right);
  // The ring itself, for a reader that locks it around its own work (unlock only after a true Lock).
  LockedStereoBuffer& Audio() { return audio_; }

  // ---- Requests and edits from receivers, each under the record lock, values before the flag --------------
  // False when the channel is not in use.
  bool RequestSetting(ChannelSetting setting, double value);
  bool RequestAddFilter(double frequency, double gain);
  // Calls edit(ChannelFilter&) on published filter `index` when the channel is in use and the index is below
  // the published count; when edit returns true the edit request is set. False when nothing was requested.
  template <typename Edit>
  bool EditPublishedFilter(int index, Edit&& edit) {
    std::lock_guard<std::mutex> lock(recordLock_);
    ChannelFilter* filter = PublishedFilterLocked(index);
    if (!filter || !edit(*filter)) return false;
    filter->editRequest = 1;
    return true;
  }
  // The name input and the colour picker of the owner's editor. False when the channel is not in use.
  bool SetName(const char* text);
  bool SetColour(int32_t colour);

  // ---- The owner. Every *Locked call needs the record lock held by the caller. --------------------------------
  std::mutex& RecordLock() { return recordLock_; }
  // Tests and reserves a free channel for one claimant, which then claims it under a second hold of the lock
  // (so that it need not hold two channels' locks at once). False when it is in use or reserved.
  bool ReserveLocked();
  // Takes the reserved channel: ring, name, the given filter storage (kChannelFilterCapacity records), mirrors,
  // no requests. It is not in use until MarkInUseLocked, after the first publication.
  void ClaimLocked(const char* name, const ChannelMirrors& mirrors, std::unique_ptr<ChannelFilter[]> filters);
  void MarkInUseLocked() { inUse_.store(1, std::memory_order_release); }
  // Frees the ring and the filters and resets everything but the write index.
  void ReleaseLocked();
  // The release of a destroyed instance: not in use, ring and filters freed; the rest stays.
  void ReleaseOnDestroy();
  // The published list: null when the channel has none.
  ChannelFilter* FiltersLocked() { return filters_.get(); }
  void SetFilterCountLocked(int32_t count) { filterCount_.store(count, std::memory_order_relaxed); }
  void SetChangeCounterLocked(int32_t counter) {
    const ChannelListVersion v = listVersion_.load(std::memory_order_relaxed);
    listVersion_.store(Version(ClaimOf(v), counter), std::memory_order_relaxed);
  }
  void CountPublicationLocked() {
    const ChannelListVersion v = listVersion_.load(std::memory_order_relaxed);
    listVersion_.store(Version(ClaimOf(v), CounterOf(v) + 1), std::memory_order_relaxed);
  }
  // Mirrors of single settings. A mirror is one atomic: a writer that cannot wait for the lock (host
  // automation on the audio thread) may store it without.
  void SetMirror(ChannelSetting setting, double value);
  void SetShift(double shift) { shift_.store(shift, std::memory_order_relaxed); }
  // Takes every pending setting request (flag set) and clears them.
  SettingRequests TakeSettingRequestsLocked();
  // Takes a pending add request; false when there is none.
  bool TakeAddRequestLocked(double& frequency, double& gain);
  // The owner's block output into the ring, every sample clamped to -1 .. 1. False when no ring is there.
  bool WriteAudio(int frames, const double* left, const double* right);

private:
  ChannelFilter* PublishedFilterLocked(int index);
  static uint32_t ClaimOf(ChannelListVersion v) { return static_cast<uint32_t>(v >> 32); }
  static int32_t CounterOf(ChannelListVersion v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
  static ChannelListVersion Version(uint32_t claim, int32_t counter) {
    return (ChannelListVersion{claim} << 32) | static_cast<uint32_t>(counter);
  }

  std::atomic<uint8_t> inUse_{0};
  bool reserved_ = false;
  char name_[kChannelNameSize] = "-";
  LockedStereoBuffer audio_;
  std::atomic<int32_t> writeIndex_{0};  // written under the audio lock
  std::atomic<int32_t> colour_{0};
  std::atomic<double> shift_{1.0};
  std::atomic<double> gain_{0.0};
  std::atomic<uint8_t> audioSolo_{0};
  std::atomic<uint8_t> mute_{0};
  std::atomic<double> pan_{0.0};
  std::atomic<uint8_t> phase_{0};
  std::atomic<uint8_t> mono_{0};
  std::atomic<uint8_t> swap_{0};
  SettingRequests requests_{};
  std::atomic<int32_t> filterCount_{0};
  uint8_t addRequest_ = 0;
  double addFrequency_ = 0.0;
  double addGain_ = 0.0;
  std::unique_ptr<ChannelFilter[]> filters_;
  // The claim number (high half) and the change counter (low half) as one value, so that a frame peeking at it
  // never sees one without the other.
  std::atomic<ChannelListVersion> listVersion_{0};
  std::mutex recordLock_;
};

// This plug-in file's channels, built at its first use and gone when the file is unloaded. The plug-in
// files keep their symbols to themselves, so each file has its own table.
class SendChannelTable {
public:
  static SendChannelTable& Instance();
  // Channel 1 .. 255; null for any other number.
  SendChannel* Channel(int number) {
    return number >= kFirstSendChannel && number <= kLastSendChannel ? &channels_[static_cast<size_t>(number)]
                                                                      : nullptr;
  }

private:
  SendChannelTable() = default;
  std::array<SendChannel, kNumSendChannels> channels_;
};

// What a receiving instance keeps for its eight receive slots until the analyser view takes it over: the
// alignment offset per slot, with which the correlation meter lines a received channel up with the own capture.
class ReceiveSlots {
public:
  static constexpr int kSlots = 8;
  static constexpr int32_t kUnmeasured = INT32_MIN;

  // Every offset measured again on the next frame.
  void ResetOffsets() {
    for (auto& offset : offsets_) offset.store(kUnmeasured, std::memory_order_relaxed);
  }
  // Slot 1 .. 8.
  int32_t Offset(int slot) const { return offsets_[static_cast<size_t>(slot - 1)].load(std::memory_order_relaxed); }
  void SetOffset(int slot, int32_t offset) {
    offsets_[static_cast<size_t>(slot - 1)].store(offset, std::memory_order_relaxed);
  }

private:
  std::array<std::atomic<int32_t>, kSlots> offsets_{{{kUnmeasured}, {kUnmeasured}, {kUnmeasured}, {kUnmeasured},
                                                     {kUnmeasured}, {kUnmeasured}, {kUnmeasured}, {kUnmeasured}}};
};
