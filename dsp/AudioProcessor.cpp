#include "dsp/AudioProcessor.h"

#include <algorithm>

#include "dsp/FlushDenormals.h"

namespace {

const Filter kFreshFilter{};

}  // namespace

AudioProcessor::AudioProcessor() {
  sem_init(&wake_, 0, 0);
  filters_.reserve(kMaxFilters);
  spares_.reserve(kMaxFilters);
  for (int i = 0; i < kMaxFilters; ++i) spares_.push_back(std::make_unique<Filter>());
  const FilterId seed = NewFilterId();
  std::seed_seq sequence(seed.bytes, seed.bytes + sizeof seed.bytes);
  idSource_.seed(sequence);
  UpdateTiming();
}

AudioProcessor::~AudioProcessor() {
  StopWorkerThread();
  sem_destroy(&wake_);
}

int AudioProcessor::AddFilter(bool enabled, int order, int model, int type, int channel, double frequency,
                              double quality, double gain, double ripple, bool locked, int automationChannel,
                              const FilterId* identifier) {
  if (FilterCount() >= kMaxFilters || spares_.empty()) return -1;
  std::unique_ptr<Filter> filter = std::move(spares_.back());
  spares_.pop_back();
  // A spare may carry a removed filter's settings and state.
  *filter = kFreshFilter;
  const FilterId id = identifier ? *identifier : NewFilterId(idSource_);
  filter->SetAll(sampleRate_, enabled, order, model, type, channel, frequency, quality, gain, ripple, locked,
                 automationChannel, &id);
  filters_.push_back(std::move(filter));
  listChanged_ = true;
  return FilterCount() - 1;
}

bool AudioProcessor::RemoveFilter(int index) {
  listChanged_ = true;
  if (index < 0 || index >= FilterCount()) return false;
  spares_.push_back(std::move(filters_[index]));
  filters_.erase(filters_.begin() + index);
  return true;
}

void AudioProcessor::SetSampleRate(double sampleRate) {
  sampleRate_ = sampleRate;
  for (auto& f : filters_) {
    f->sampleRate = sampleRate;
    f->frequency = std::min(std::max(f->frequency, kMinFilterFrequency), sampleRate * 0.5 - 1.0);
    f->dirty = 1;
  }
  listChanged_ = true;
  UpdateTiming();
}

void AudioProcessor::SetTransitionTime(double ms) {
  transitionMs_ = ms;
  UpdateTiming();
}

void AudioProcessor::SetTransitionHold(double ms) {
  holdMs_ = ms;
  UpdateTiming();
}

void AudioProcessor::UpdateTiming() {
  fadeStep_ = 1.0 / (sampleRate_ * transitionMs_ * 0.001);
  holdSamples_ = static_cast<int32_t>(sampleRate_ * holdMs_ * 0.001);
}

bool AudioProcessor::ProcessBlock(int frames, int channels, double** buffers) {
  if (frames <= 0 || channels <= 0) return false;
  const FlushDenormals flush;
  double* left = buffers[0];
  double* right = channels >= 2 ? buffers[1] : nullptr;
  bool switched = false;
  int i = 0;
  while (i < frames) {
    // Frames that fall inside the crossfade, up to the scratch size.
    const int n = FadeWeights(std::min(frames - i, kScratch));
    if (n > 0) {
      Crossfade(n, left + i, right ? right + i : nullptr);
      i += n;
      continue;
    }

    // Out of the crossfade the position stays clamped, and one bank runs until the next switch.
    pos_ = pos_ + increment_ <= 0.0 ? 0.0 : 1.0;
    position_.store(pos_);
    FilterBank& active = Active();
    const int rest = frames - i;
    int run;
    bool check;
    if (holdCountdown_ >= rest) {
      run = rest;
      holdCountdown_ -= rest;
      check = false;
    } else {
      run = holdCountdown_ + 1;
      holdCountdown_ = 0;
      check = true;
    }
    // The detection on the run's last frame reads only settings and the worker, never that frame's audio, so it
    // may go first; the switch itself follows the frame. Within the block no edit can arrive (the framework
    // lock is held around it), so after a detection without a switch the rest of the block runs as well.
    const bool change = check && PrepareChange();
    if (check && !change) run = rest;
    if (change && !Inactive().FirMode()) {
      // No convolution history to hand over at the switch, so the outgoing bank runs this run and the first
      // frames of the fade in one pass: each pass through a long chain pays once for filling its pipeline.
      Switch();
      switched = true;
      const int n = FadeWeights(std::min(frames - i - run, kScratch));
      FadeOut(run, n, left + i, right ? right + i : nullptr);
      i += run + n;
      continue;
    }
    active.ProcessBlock(run, left + i, right ? right + i : nullptr);
    i += run;
    if (change) {
      Switch();
      switched = true;
    }
  }
  return switched;
}

int AudioProcessor::FadeWeights(int limit) {
  int n = 0;
  double p = pos_;
  while (n < limit) {
    const double q = p + increment_;
    if (!(q > 0.0 && q < 1.0)) break;
    p = q;
    weights_[n++] = q;
  }
  pos_ = p;
  position_.store(p);
  return n;
}

void AudioProcessor::Mix(int frames, const double* a, const double* b, double* out) const {
  for (int k = 0; k < frames; ++k) out[k] = (1.0 - weights_[k]) * b[k] + weights_[k] * a[k];
}

void AudioProcessor::Crossfade(int frames, double* left, double* right) {
  std::copy(left, left + frames, scratchL_);
  if (right) std::copy(right, right + frames, scratchR_);
  bankA_.ProcessBlock(frames, scratchL_, right ? scratchR_ : nullptr);
  bankB_.ProcessBlock(frames, left, right);
  Mix(frames, scratchL_, left, left);
  if (right) Mix(frames, scratchR_, right, right);
}

void AudioProcessor::FadeOut(int run, int fade, double* left, double* right) {
  // The position has moved into the fade, but the bank that ran before the switch is the one that fades out.
  FilterBank& outgoing = increment_ < 0.0 ? bankA_ : bankB_;
  FilterBank& incoming = increment_ < 0.0 ? bankB_ : bankA_;
  double* fadeL = left + run;
  double* fadeR = right ? right + run : nullptr;
  std::copy(fadeL, fadeL + fade, scratchL_);
  if (right) std::copy(fadeR, fadeR + fade, scratchR_);
  outgoing.ProcessBlock(run + fade, left, right);
  incoming.ProcessBlock(fade, scratchL_, right ? scratchR_ : nullptr);
  // Bank A's output and bank B's, whichever buffer holds which.
  const bool aInPlace = &outgoing == &bankA_;
  Mix(fade, aInPlace ? fadeL : scratchL_, aInPlace ? scratchL_ : fadeL, fadeL);
  if (right) Mix(fade, aInPlace ? fadeR : scratchR_, aInPlace ? scratchR_ : fadeR, fadeR);
}

// True when a bank is ready to switch to. Touches only the inactive bank.
bool AudioProcessor::PrepareChange() {
  int state = workerState_.load();
  if (state == 1 || state == 2) {
    if (!offline_) return false;
    CompletePendingBuild();
    state = workerState_.load();
  }
  if (state == 3) {
    workerState_.store(0);
    return true;
  }
  bool changed = listChanged_;
  for (const auto& f : filters_) changed = changed || f->dirty;
  if (!changed) return false;
  FilterBank& target = Inactive();
  // A reader still holds the bank: keep the change flags and try again on a later frame.
  if (target.InUse()) return false;
  listChanged_ = false;
  for (const auto& f : filters_) f->dirty = 0;
  target.SetBypass(bypass_);
  target.SetMidSide(midSide_);
  target.SetFirMode(firSwitch_);
  target.SetFirLength(firLength_);
  target.SetSoloIndex(soloIndex_);
  target.CopyFilters(filters_);
  if (firSwitch_ && !offline_) {
    rebuildTarget_ = &target;
    rebuildDonor_ = &Active();
    workerState_.store(1);
    sem_post(&wake_);
    return false;
  }
  // The recursive design fits into a frame; offline, the FIR kernel is built here as well, so the switch falls on
  // this frame whatever the host's block size and however busy the machine is.
  target.Rebuild(&Active());
  return true;
}

void AudioProcessor::CompletePendingBuild() {
  int requested = 1;
  if (workerState_.compare_exchange_strong(requested, 2)) {
    // Not taken yet: the worker may be asleep or gone, so build here.
    rebuildTarget_->Rebuild(rebuildDonor_);
    workerState_.store(3);
    return;
  }
  std::unique_lock<std::mutex> lock(doneMutex_);
  done_.wait(lock, [this] { return workerState_.load() != 2; });
}

void AudioProcessor::Switch() {
  Inactive().CopyConvolutionState(Active());
  const bool aComesIn = pos_ == 0.0;
  activeBank_.store(aComesIn ? 1 : 2);
  increment_ = aComesIn ? fadeStep_ : -fadeStep_;
  holdCountdown_ = holdSamples_;
}

void AudioProcessor::RunWorkerThread() {
  if (workerThread_.joinable()) return;
  stop_.store(false);
  workerThread_ = std::thread([this] { worker(); });
}

void AudioProcessor::StopWorkerThread() {
  if (!workerThread_.joinable()) return;
  stop_.store(true);
  sem_post(&wake_);
  workerThread_.join();
}

void AudioProcessor::worker() {
  for (;;) {
    // Every post is one wake-up; posts left over from requests the audio thread completed itself find state 0.
    while (sem_wait(&wake_) != 0) {
    }
    if (stop_.load()) return;
    int requested = 1;
    if (workerState_.compare_exchange_strong(requested, 2)) {
      rebuildTarget_->Rebuild(rebuildDonor_);
      {
        const std::lock_guard<std::mutex> lock(doneMutex_);
        workerState_.store(3);
      }
      done_.notify_all();
    }
  }
}

FilterBank& AudioProcessor::AcquireDrawingBank() {
  for (;;) {
    const bool a = position_.load() >= 0.5;
    FilterBank& bank = a ? bankA_ : bankB_;
    bank.MarkInUse();
    if ((position_.load() >= 0.5) == a) return bank;
    bank.ClearInUse();
  }
}
