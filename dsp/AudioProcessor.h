#pragma once
// The filter engine of one instance: the user's filters, two banks that take turns, the crossfade between them
// and the worker thread that builds a bank when the build is too slow for the audio thread.
#include <semaphore.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "dsp/Filter.h"
#include "dsp/FilterBank.h"
#include "dsp/FilterMode.h"

class AudioProcessor {
public:
  AudioProcessor();
  // Stops the worker if it still runs.
  ~AudioProcessor();
  AudioProcessor(const AudioProcessor&) = delete;
  AudioProcessor& operator=(const AudioProcessor&) = delete;

  // The user list. Every call below that reads or edits it runs under the framework lock.
  // -1 when the list is full; otherwise the new filter's index. A fresh identifier when none is given.
  // Takes a filter made in advance and never allocates, so the audio thread may add (channel requests).
  int AddFilter(bool enabled, int order, int model, int type, int channel, double frequency, double quality,
                double gain, double ripple, bool locked, int automationChannel, const FilterId* identifier = nullptr);
  // False for a bad index; marks the list changed either way. The filter goes back to the spares unfreed.
  bool RemoveFilter(int index);
  int FilterCount() const { return static_cast<int>(filters_.size()); }
  // Callers may edit the filter directly and set its dirty flag when the design must change.
  Filter* GetFilter(int index) { return index >= 0 && index < FilterCount() ? filters_[index].get() : nullptr; }
  const std::vector<std::unique_ptr<Filter>>& Filters() const { return filters_; }

  // Every setting below reaches the audio through the next crossfade.
  void SetSampleRate(double sampleRate);
  void SetBypass(bool on) { bypass_ = on; listChanged_ = true; }
  void SetMidSide(bool on) { midSide_ = on; listChanged_ = true; }
  void SetFirSwitch(bool on) { firSwitch_ = on; listChanged_ = true; }
  void SetFirLength(int n) { firLength_ = n; listChanged_ = true; }
  // "Filter mode": the FIR switch (mode > 0) and the mode's FIR length together. The delay and the latency to
  // report come from GetFilterModeInfo.
  void SetFilterMode(int mode) {
    const FilterModeInfo info = GetFilterModeInfo(mode);
    SetFirSwitch(info.firLength > 0);
    SetFirLength(info.firLength);
  }
  void SetSoloIndex(int index) { soloIndex_ = index; listChanged_ = true; }  // 1-based; -1 none
  void MarkListChanged() { listChanged_ = true; }
  // "Transition time" and "Transition hold" in ms; a crossfade under way keeps its pace.
  void SetTransitionTime(double ms);
  void SetTransitionHold(double ms);
  // Offline processing (a bounce, faster than real time): a FIR build the change detection asks for is finished
  // before the next frame runs (on the calling thread, or by waiting for the worker's build under way), so the
  // output depends on the input and the settings alone, never on how fast the worker is. Real time never waits.
  // Audio thread, under the framework lock, between blocks.
  void SetOffline(bool offline) { offline_ = offline; }

  double SampleRate() const { return sampleRate_; }
  bool Bypass() const { return bypass_; }
  bool MidSide() const { return midSide_; }
  bool FirSwitch() const { return firSwitch_; }
  int FirLength() const { return firLength_; }
  int SoloIndex() const { return soloIndex_; }
  double TransitionTime() const { return transitionMs_; }
  double TransitionHold() const { return holdMs_; }

  // In place on buffers[0] and, with two or more channels, buffers[1]. True when a bank switch happened.
  // Audio thread, under the framework lock: never allocates; never blocks in real time (offline it may wait for
  // a FIR build, see SetOffline).
  bool ProcessBlock(int frames, int channels, double** buffers);

  // Starts the worker; StopWorkerThread sets stop, wakes it and joins it (a rebuild under way finishes first).
  void RunWorkerThread();
  void StopWorkerThread();

  // The drawing side reads the bank the crossfade favours (A while the position is at least one half). Acquire
  // marks it in use so that no copy starts into it; release with ReleaseDrawingBank.
  FilterBank& AcquireDrawingBank();
  void ReleaseDrawingBank(FilterBank& bank) { bank.ClearInUse(); }

  // Weight of bank A: 1 bank A alone, 0 bank B alone.
  double FadePosition() const { return position_.load(); }
  // The bank switched to last: 1 A, 2 B, 0 before the first switch.
  int ActiveBank() const { return activeBank_.load(); }
  // 0 idle, 1 rebuild requested, 2 rebuilding, 3 rebuilt.
  int WorkerState() const { return workerState_.load(); }
  const FilterBank& BankA() const { return bankA_; }
  const FilterBank& BankB() const { return bankB_; }

private:
  void worker();
  void UpdateTiming();
  bool PrepareChange();
  // Audio thread, offline only: brings a requested or running worker build to its end (state 3); it builds on this
  // thread or waits for the worker, which real-time processing must never do.
  void CompletePendingBuild();
  void Switch();
  // Weights of the frames ahead that lie inside the crossfade, at most limit of them; the position moves past them.
  int FadeWeights(int limit);
  // out = (1 - weight) x b + weight x a per frame, a being bank A's output and b bank B's.
  void Mix(int frames, const double* a, const double* b, double* out) const;
  // Both banks over frames whose weights FadeWeights gave.
  void Crossfade(int frames, double* left, double* right);
  // Right after a switch: the outgoing bank over run frames and the fade frames after them in one pass, the incoming
  // bank over the fade frames, then the mix.
  void FadeOut(int run, int fade, double* left, double* right);
  FilterBank& Active() { return pos_ >= 1.0 ? bankA_ : bankB_; }
  FilterBank& Inactive() { return pos_ >= 1.0 ? bankB_ : bankA_; }

  std::thread workerThread_;
  // Posted by the audio thread for every request, and by the stop: sem_post neither blocks nor takes a lock, and
  // a post made before the worker waits is kept, so no wake-up is lost and the worker never polls.
  sem_t wake_;
  // An offline block waiting for the worker's build under way waits here; the real-time path never takes them.
  std::mutex doneMutex_;
  std::condition_variable done_;
  std::atomic<int> workerState_{0};
  std::atomic<bool> stop_{false};
  FilterBank* rebuildTarget_ = nullptr;
  const FilterBank* rebuildDonor_ = nullptr;

  std::vector<std::unique_ptr<Filter>> filters_;
  // kMaxFilters filters between them: the list and the spares it takes from and gives back to.
  std::vector<std::unique_ptr<Filter>> spares_;
  // Identifiers for added filters, seeded at construction (seeding allocates, drawing does not).
  std::mt19937_64 idSource_;
  bool bypass_ = false;
  bool midSide_ = false;
  bool firSwitch_ = false;
  bool offline_ = false;
  int32_t soloIndex_ = -1;
  int32_t firLength_ = 32768;
  FilterBank bankA_, bankB_;
  double transitionMs_ = 50.0;
  double holdMs_ = 5.0;
  bool listChanged_ = true;
  double fadeStep_ = 0.0;
  int32_t holdSamples_ = 0;
  int32_t holdCountdown_ = 0;
  double sampleRate_ = 44100.0;  // until the host tells the rate
  double pos_ = 1.0;  // the audio thread's own copy of the position
  std::atomic<double> position_{1.0};
  double increment_ = 0.0;
  std::atomic<int> activeBank_{0};

  // Scratch for the crossfade's second bank and the per-frame weights.
  static constexpr int kScratch = 512;
  // Written here once, so that their pages are mapped before the audio thread first writes them.
  double scratchL_[kScratch] = {};
  double scratchR_[kScratch] = {};
  double weights_[kScratch] = {};
};

// Holds the bank the drawing side reads for as long as it lives.
class DrawingBank {
public:
  explicit DrawingBank(AudioProcessor& engine) : engine_(engine), bank_(engine.AcquireDrawingBank()) {}
  ~DrawingBank() { engine_.ReleaseDrawingBank(bank_); }
  DrawingBank(const DrawingBank&) = delete;
  DrawingBank& operator=(const DrawingBank&) = delete;
  FilterBank& operator*() const { return bank_; }
  FilterBank* operator->() const { return &bank_; }

private:
  AudioProcessor& engine_;
  FilterBank& bank_;
};
