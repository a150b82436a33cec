/*
 * Keeps three stereo rings sized from one FFT length, resized together at construction and on each
 * length change.
 */
#include "plugin/AnalyserCapture.h"

AnalyserCapture::AnalyserCapture() { ResizeRings(); }

void AnalyserCapture::SetFftSize(int32_t n) {
  fftSize_ = n;
  ResizeRings();
}

void AnalyserCapture::ResizeRings() {
  // Both input rings get kDelayRoom beyond the FFT length; the output ring gets none.
  preCapture_.Resize(fftSize_ + kDelayRoom);
  sideChainCapture_.Resize(fftSize_ + kDelayRoom);
  postCapture_.Resize(fftSize_);
}

LockedStereoBuffer& AnalyserCapture::Buffer(Ring ring) {
  switch (ring) {
    case Ring::kPre: return preCapture_;
    case Ring::kSideChain: return sideChainCapture_;
    // Leaves the switch so the final return also covers values outside the enumeration.
    case Ring::kPost: break;
  }
  return postCapture_;
}

bool AnalyserCapture::CaptureInput(int, const double*, const double*, const double*, const double*) {
  return false;
}

bool AnalyserCapture::CaptureOutput(int, const double*, const double*) { return false; }

bool AnalyserCapture::ReadRing(Ring, int32_t, int32_t, double*, double*) { return false; }
