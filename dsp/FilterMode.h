#pragma once
// What each filter mode sets up: the FIR length the engine builds, and the delay it puts on the audio. The
// plug-in's mode dispatch reads these for the engine, the analyser's delay and the latency reported to the host.
#include <algorithm>
#include <cstdint>

#include "vocab/FilterTypes.h"

inline constexpr int32_t kFirBlock = 1024;  // samples per convolution partition

// m is half the kernel (2048, 4096 or 8192 samples in the FIR modes).
struct FilterModeInfo {
  int32_t firLength;   // N = 4m, what AudioProcessor::SetFirLength takes (0 on the recursive path)
  int32_t taps;        // M = N/2 + 1
  int32_t delay;       // m + 1024 samples from input to output in the FIR modes; 0 otherwise
  int32_t latency;     // the delay in the zero-phase modes, reported to the host; 0 otherwise
};

// Out-of-range modes are clamped to the nearest one.
constexpr FilterModeInfo GetFilterModeInfo(int mode) {
  mode = std::clamp(mode, 0, kNumFilterModes - 1);
  if (mode == kZeroLatency) return {0, 0, 0, 0};
  const int32_t m = 2048 << ((mode - 1) % 3);
  const int32_t taps = 2 * m + 1;
  const int32_t delay = m + kFirBlock;
  return {4 * m, taps, delay, mode >= kZeroPhaseLow ? delay : 0};
}
