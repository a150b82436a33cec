#pragma once
// The output limiter's settings and running state: a peak above the level ramps the gain down over the
// attack time, holds it, then ramps it back over the release time. One per plug-in object. The audio thread
// processes with it (no lock, no allocation); the parameter dispatch sets it under the framework lock.
#include <cstdint>

struct GainProtection {
  enum State : int32_t { kIdle = 0, kAttack = 1, kHold = 2, kRelease = 3 };

  double level = 6.0;          // dB; the first parameter push replaces it with the parameter's default
  double threshold = 0.0;      // linear amplitude of the level
  double gain = 0.0;           // dB applied now (0 or negative)
  double target = 0.0;         // lowest gain asked for during the attack, dB
  double enabled = 1.0;        // detection runs while not 0
  double attackTime = 5.0;     // ms
  int32_t attackSamples = 220;
  double holdTime = 500.0;     // ms
  int32_t holdSamples = 22050;
  double releaseTime = 500.0;  // ms
  int32_t releaseSamples = 22050;
  int32_t counter = 0;         // samples spent in the current state
  double step = 0.0;           // dB per sample
  int32_t state = kIdle;

  // What it did since the instance was made, for a host's report: the lowest gain it applied (dB) and the frames
  // it lowered. The limiting never reads them.
  double lowest = 0.0;
  int64_t loweredFrames = 0;

  // Limits the frames in place (right null for mono): detection, gain ramp, then the state change, per frame.
  void Process(int frames, double* left, double* right);

  // New rate: the three sample counts follow; the running state is kept.
  void ApplySampleRate(int rate) {
    attackSamples = static_cast<int32_t>(rate * attackTime * 0.001);
    holdSamples = static_cast<int32_t>(rate * holdTime * 0.001);
    releaseSamples = static_cast<int32_t>(rate * releaseTime * 0.001);
  }
};
