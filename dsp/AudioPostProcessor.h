#pragma once
// The output stage: gain, phase, pan, swap, mono and mute, every change cross-faded between two setting sets.
#include <cstdint>

// Cross-fades between two setting sets ("slaves"): a change is prepared into the idle set and faded in over the
// transition, then held for the hold time before the next change is taken. Changes that arrive meanwhile are
// merged into the next one.
template <class Slave>
class KQAudioProcessor {
public:
  KQAudioProcessor() { UpdateTiming(); }
  virtual ~KQAudioProcessor() = default;
  KQAudioProcessor(const KQAudioProcessor&) = delete;
  KQAudioProcessor& operator=(const KQAudioProcessor&) = delete;

  // Returns the changed flag and clears it.
  virtual bool TakeChanged() {
    const bool was = changed_;
    changed_ = false;
    return was;
  }
  // Fills the incoming set from the current settings.
  virtual void PrepareSlave(Slave& incoming) { (void)incoming; }

  // In place on buffers[0] and, with two or more channels, buffers[1]. True when a switch happened.
  bool ProcessBlock(int frames, int channels, double** buffers);

protected:
  void UpdateTiming() {
    fadeStep_ = 1.0 / (sampleRate_ * transitionMs_ * 0.001);
    holdSamples_ = static_cast<int32_t>(sampleRate_ * holdMs_ * 0.001);
  }

  Slave slaveA_{};
  Slave slaveB_{};
  double transitionMs_ = 50.0;
  double holdMs_ = 5.0;
  bool changed_ = true;
  double fadeStep_ = 0.0;
  int32_t holdSamples_ = 0;
  int32_t holdCountdown_ = 0;
  double sampleRate_ = 44100.0;  // until the host tells the rate
  double position_ = 1.0;        // weight of slave A
  double increment_ = 0.0;
};

// The settings as the plug-in last wrote them.
struct AudioPostParams {
  uint8_t bypass = 0;
  uint8_t mute = 0;
  uint8_t mono = 0;
  uint8_t phase = 0;
  uint8_t swap = 0;
  double pan = 0.0;   // -100 .. +100
  double gain = 0.0;  // dB
};

// One setting set of the output stage, as run per frame: the settings and the gains derived from them.
struct AudioPostSlaveProcessor : AudioPostParams {
  double leftGain = 0.0;
  double rightGain = 0.0;
  double linearGain = 0.0;

  // One frame in place; right is null for a mono frame (gain, phase and mute only).
  void ProcessSample(double& left, double* right) const {
    if (bypass) return;
    left *= linearGain;
    if (right) *right *= linearGain;
    if (phase) {
      left = -left;
      if (right) *right = -*right;
    }
    if (right) {
      left *= leftGain;
      *right *= rightGain;
      if (swap) {
        const double t = left;
        left = *right;
        *right = t;
      }
      if (mono) left = *right = (left + *right) * 0.5;
    }
    if (mute) {
      left = 0.0;
      if (right) *right = 0.0;
    }
  }
};

class AudioPostProcessor final : public KQAudioProcessor<AudioPostSlaveProcessor> {
public:
  AudioPostProcessor() = default;

  // Transition and hold stay 50 ms and 5 ms at every rate.
  void SetSampleRate(double sampleRate);

  // Each setter writes the parameter block and marks it changed; the next switch fades it in.
  void SetBypass(bool on) { params_.bypass = on; changed_ = true; }
  void SetMute(bool on) { params_.mute = on; changed_ = true; }
  void SetMono(bool on) { params_.mono = on; changed_ = true; }
  void SetPhase(bool on) { params_.phase = on; changed_ = true; }
  void SetSwap(bool on) { params_.swap = on; changed_ = true; }
  void SetPan(double pan) { params_.pan = pan; changed_ = true; }
  void SetGain(double gainDb) { params_.gain = gainDb; changed_ = true; }

  const AudioPostParams& Params() const { return params_; }

  void PrepareSlave(AudioPostSlaveProcessor& incoming) override;

private:
  AudioPostParams params_;
};

template <class Slave>
bool KQAudioProcessor<Slave>::ProcessBlock(int frames, int channels, double** buffers) {
  double* left = buffers[0];
  double* right = channels >= 2 ? buffers[1] : nullptr;
  bool switched = false;
  for (int i = 0; i < frames; ++i) {
    double* r = right ? right + i : nullptr;
    position_ += increment_;
    if (position_ > 0.0 && position_ < 1.0) {
      double la = left[i], lb = left[i];
      double ra = r ? *r : 0.0, rb = ra;
      slaveA_.ProcessSample(la, r ? &ra : nullptr);
      slaveB_.ProcessSample(lb, r ? &rb : nullptr);
      left[i] = (1.0 - position_) * lb + position_ * la;
      if (r) *r = (1.0 - position_) * rb + position_ * ra;
    } else {
      position_ = position_ >= 1.0 ? 1.0 : 0.0;
      increment_ = 0.0;
      const bool aActive = position_ == 1.0;
      (aActive ? slaveA_ : slaveB_).ProcessSample(left[i], r);
      if (holdCountdown_ > 0) {
        --holdCountdown_;
      } else if (TakeChanged()) {
        PrepareSlave(aActive ? slaveB_ : slaveA_);
        increment_ = aActive ? -fadeStep_ : fadeStep_;
        holdCountdown_ = holdSamples_;
        switched = true;
      }
    }
  }
  return switched;
}
