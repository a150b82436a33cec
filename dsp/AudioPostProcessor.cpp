/*
 * Derives each incoming setting set's channel gains from the stored parameters, ready for the base
 * class's cross-fade.
 */
#include "dsp/AudioPostProcessor.h"

#include <cmath>

void AudioPostProcessor::SetSampleRate(double sampleRate) {
  sampleRate_ = sampleRate;
  UpdateTiming();
  changed_ = true;
}

void AudioPostProcessor::PrepareSlave(AudioPostSlaveProcessor& incoming) {
  static_cast<AudioPostParams&>(incoming) = params_;
  // Decibels to a factor: 0 gives 1, +20 about 10.
  incoming.linearGain = std::exp(params_.gain * 0.1151292546497);
  // One-sided linear pan: the centre leaves both channels at unity.
  incoming.leftGain = params_.pan > 0.0 ? 1.0 - params_.pan / 100.0 : 1.0;
  // Pan -50 halves the right channel; -100 silences it.
  incoming.rightGain = params_.pan < 0.0 ? 1.0 + params_.pan / 100.0 : 1.0;
}
