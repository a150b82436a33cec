/*
 * Fills a stereo test signal sample by sample, and inverts its sweep to find when a frequency
 * sounds.
 */
#include "host/DemoSignal.h"

#include <cmath>
#include <numbers>

AudioData MakeDemoSignal(int sampleRate, double seconds, double amplitude) {
  const int frames = static_cast<int>(sampleRate * seconds);
  AudioData in;
  in.sampleRate = sampleRate;
  in.channels.assign(2, std::vector<double>(frames));
  const double sweepRatio = std::log(kDemoSweepTo / kDemoSweepFrom);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / sampleRate;
    in.channels[0][i] = amplitude * std::sin(2.0 * std::numbers::pi * 440.0 * t);
    // The integral of the rising frequency; multiplying that frequency by t instead would sweep
    // too far.
    const double phase =
        2.0 * std::numbers::pi * kDemoSweepFrom * seconds / sweepRatio * (std::exp(t / seconds * sweepRatio) - 1.0);
    in.channels[1][i] = amplitude * std::sin(phase);
  }
  return in;
}

double DemoSweepTime(double frequency, double seconds) {
  return seconds * std::log(frequency / kDemoSweepFrom) / std::log(kDemoSweepTo / kDemoSweepFrom);
}
