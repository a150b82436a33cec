#include "dsp/AudioPostProcessor.h"

#include <cmath>

void AudioPostProcessor::SetSampleRate(double sampleRate) {
  sampleRate_ = sampleRate;
  UpdateTiming();
  changed_ = true;
}

void AudioPostProcessor::PrepareSlave(AudioPostSlaveProcessor&, AudioPostSlaveProcessor& incoming) {
  params_.sampleRate = static_cast<int32_t>(sampleRate_);
  incoming.sampleRate = params_.sampleRate;
  incoming.bypass = params_.bypass;
  incoming.mute = params_.mute;
  incoming.mono = params_.mono;
  incoming.phase = params_.phase;
  incoming.swap = params_.swap;
  incoming.pan = params_.pan;
  incoming.gain = params_.gain;
  incoming.linearGain = std::exp(params_.gain * 0.1151292546497);
  // One-sided linear pan: the centre leaves both channels at unity.
  incoming.leftGain = params_.pan > 0.0 ? 1.0 - params_.pan / 100.0 : 1.0;
  incoming.rightGain = params_.pan < 0.0 ? 1.0 + params_.pan / 100.0 : 1.0;
}
