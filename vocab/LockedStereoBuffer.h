#pragma once
// A stereo sample buffer and the mutex that guards it: every writer and reader holds the lock while it touches
// the samples or the size.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class LockedStereoBuffer {
public:
  LockedStereoBuffer() = default;
  ~LockedStereoBuffer();
  LockedStereoBuffer(const LockedStereoBuffer&) = delete;
  LockedStereoBuffer& operator=(const LockedStereoBuffer&) = delete;

  // Locks and hands out the arrays when the buffer holds at least one sample. An empty buffer locks nothing and
  // returns false with null arrays and size 0; unlock only after true.
  bool Lock(double*& left, double*& right, int32_t& size);
  void Unlock() { mutex_.unlock(); }

  // A new size gets new zero-filled arrays (none for n <= 0); the same size keeps the samples. Not on the audio
  // thread (it allocates); the lock is held for the swap of the arrays only.
  void Resize(int32_t n);

  // Unlocked peek, for display and tests; the samples themselves are read only under the lock.
  int32_t Size() const { return size_.load(std::memory_order_relaxed); }

private:
  std::mutex mutex_;
  std::atomic<int32_t> size_{0};
  std::unique_ptr<double[]> left_;
  std::unique_ptr<double[]> right_;
};

// Holds a LockedStereoBuffer for one scope when it is not empty.
class StereoBufferLock {
public:
  explicit StereoBufferLock(LockedStereoBuffer& buffer) : buffer_(buffer) {
    locked_ = buffer_.Lock(left, right, size);
  }
  ~StereoBufferLock() {
    if (locked_) buffer_.Unlock();
  }
  StereoBufferLock(const StereoBufferLock&) = delete;
  StereoBufferLock& operator=(const StereoBufferLock&) = delete;
  explicit operator bool() const { return locked_; }

  double* left = nullptr;
  double* right = nullptr;
  int32_t size = 0;

private:
  LockedStereoBuffer& buffer_;
  bool locked_ = false;
};

// Copies the n samples per side that end just before index `end` of a locked ring (wrapping; `end` may lie
// outside the ring, past its end after a resize or before its start by a delay). n must fit the ring.
void CopyRingTail(const StereoBufferLock& ring, int32_t end, int32_t n, double* left, double* right);
