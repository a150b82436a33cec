/*
 * Clamps each block of input, side chain and output into ring buffers and copies stretches of them
 * back out for the analysis. Input and side chain are written together at one shared position, so
 * the same index means the same moment in both; the output ring has its own position. A stored
 * position may equal the ring's size and is folded to 0 only when the next run starts.
 */
#include "analyser/AnalyserCapture.h"

#include <algorithm>

AnalyserCapture::AnalyserCapture() { ResizeRings(); }

void AnalyserCapture::SetFftSize(int32_t n) {
  // Stored first, because ResizeRings reads the size back through FftSize().
  fftSize_.store(n, std::memory_order_relaxed);
  ResizeRings();
}

void AnalyserCapture::ResizeRings() {
  const int32_t n = FftSize();
  preCapture_.Resize(n + kDelayRoom);
  sideChainCapture_.Resize(n + kDelayRoom);
  postCapture_.Resize(n);
}

LockedStereoBuffer& AnalyserCapture::Buffer(Ring ring) {
  switch (ring) {
    case Ring::kPre: return preCapture_;
    case Ring::kSideChain: return sideChainCapture_;
    case Ring::kPost: break;
  }
  return postCapture_;
}

namespace {
// Into -1 .. 1; NaN (from an unchecked side chain) is stored as silence, not as a value the analysis can't use.
inline double Clamp1(double x) { return x >= -1.0 ? (x <= 1.0 ? x : 1.0) : (x < -1.0 ? -1.0 : 0.0); }
}  // namespace

bool AnalyserCapture::CaptureInput(int frames, const double* left, const double* right, const double* sideLeft,
                                   const double* sideRight) {
  // Both locks are taken before anything is written, so a failure of either leaves both rings and
  // the position untouched.
  StereoBufferLock pre(preCapture_);
  StereoBufferLock side(sideChainCapture_);
  if (!pre || !side) return false;
  // ResizeRings changes the rings one after the other, so the shorter one bounds the shared
  // position.
  const int32_t wrap = pre.size < side.size ? pre.size : side.size;
  int32_t pos = captureWritePos_.load(std::memory_order_relaxed);
  // In runs up to the ring's end; readers see the position once per run (they read the ring only under its
  // lock, which this block holds throughout).
  for (int i = 0; i < frames;) {
    // Also catches a position left over from a larger ring.
    if (pos >= wrap || pos < 0) pos = 0;
    // With wrap 25600, pos 25500 and 256 frames, the runs are 100 and 156 samples, and the
    // position ends at 156.
    const int run = std::min(frames - i, wrap - pos);
    for (int k = 0; k < run; ++k) {
      pre.left[pos + k] = Clamp1(left[i + k]);
      pre.right[pos + k] = Clamp1(right[i + k]);
      side.left[pos + k] = sideLeft ? Clamp1(sideLeft[i + k]) : 0.0;
      side.right[pos + k] = sideRight ? Clamp1(sideRight[i + k]) : 0.0;
    }
    i += run;
    pos += run;
    captureWritePos_.store(pos, std::memory_order_relaxed);
    lastCaptureWritePos_.store(pos, std::memory_order_relaxed);
  }
  return true;
}

bool AnalyserCapture::CaptureOutput(int frames, const double* left, const double* right) {
  StereoBufferLock post(postCapture_);
  if (!post) return false;
  int32_t pos = postWritePos_.load(std::memory_order_relaxed);
  for (int i = 0; i < frames;) {
    if (pos >= post.size || pos < 0) pos = 0;
    const int run = std::min(frames - i, post.size - pos);
    for (int k = 0; k < run; ++k) {
      post.left[pos + k] = Clamp1(left[i + k]);
      post.right[pos + k] = Clamp1(right[i + k]);
    }
    i += run;
    pos += run;
    postWritePos_.store(pos, std::memory_order_relaxed);
  }
  return true;
}

bool AnalyserCapture::ReadRing(Ring ring, int32_t end, int32_t n, double* left, double* right) {
  StereoBufferLock lock(Buffer(ring));
  if (!lock || n < 0 || lock.size < n) return false;
  CopyRingTail(lock, end, n, left, right);
  return true;
}
