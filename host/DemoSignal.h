#pragma once
// The host's test signal: left a 440 Hz sine, right a logarithmic sweep from 20 Hz to 20 kHz.
#include "host/AudioFile.h"

AudioData MakeDemoSignal(int sampleRate, double seconds, double amplitude);
