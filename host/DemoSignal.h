#pragma once
// The host's test signal: left a 440 Hz sine, right a logarithmic sweep from 20 Hz to 20 kHz.
#include "host/AudioFile.h"

inline constexpr double kDemoSweepFrom = 20.0, kDemoSweepTo = 20000.0;

AudioData MakeDemoSignal(int sampleRate, double seconds, double amplitude);

// When the sweep of a signal `seconds` long passes `frequency`, in seconds from its start.
double DemoSweepTime(double frequency, double seconds);
