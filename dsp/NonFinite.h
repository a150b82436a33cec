#pragma once
// Keeping infinities and NaNs out of the audio. A response of thousands of dB is a setting a user can ask for, and
// a huge sample is what it gives; but a sample beyond what a 32-bit float holds (about +770 dBFS) turns infinite in
// every host that carries audio as floats, in the analyser's and the meter's squares and on a send channel, so the
// audio path treats it as it treats an infinity or a NaN. Audio thread: no allocation.
#include <cmath>
#include <limits>

inline constexpr double kLargestCarriedSample = std::numeric_limits<float>::max();

// False when any of the n values is infinite or not a number: x - x is 0 exactly for every finite x.
inline bool AllFinite(const double* x, int n) {
  double probe = 0.0;
  for (int i = 0; i < n; ++i) probe += x[i] - x[i];
  return probe == 0.0;
}

// False when any of the n samples is infinite, not a number, or beyond kLargestCarriedSample.
inline bool AllCarried(const double* x, int n) {
  bool out = false;
  for (int i = 0; i < n; ++i) out |= !(std::fabs(x[i]) <= kLargestCarriedSample);
  return !out;
}

// Samples that cannot be carried become silence; true when there was one.
inline bool SilenceUncarried(double* x, int n) {
  if (AllCarried(x, n)) return false;
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(x[i]) <= kLargestCarriedSample)) x[i] = 0.0;
  return true;
}
