#include "vocab/LockedStereoBuffer.h"

#include <algorithm>
#include <new>

LockedStereoBuffer::~LockedStereoBuffer() {
  std::lock_guard<std::mutex> lock(mutex_);
  left_.reset();
  right_.reset();
  size_.store(0, std::memory_order_relaxed);
}

bool LockedStereoBuffer::Lock(double*& left, double*& right, int32_t& size) {
  mutex_.lock();
  const int32_t n = size_.load(std::memory_order_relaxed);
  if (n < 1) {
    mutex_.unlock();
    left = right = nullptr;
    size = 0;
    return false;
  }
  left = left_.get();
  right = right_.get();
  size = n;
  return true;
}

void LockedStereoBuffer::Resize(int32_t n) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (n == size_.load(std::memory_order_relaxed)) return;
  }
  // The arrays are made, zeroed and freed with the lock let go: the audio thread waits on it for the swap alone.
  std::unique_ptr<double[]> left, right;
  if (n > 0) {
    // An allocation that fails leaves the buffer empty; every user checks the lock's result.
    left.reset(new (std::nothrow) double[static_cast<size_t>(n)]);
    right.reset(new (std::nothrow) double[static_cast<size_t>(n)]);
    if (left && right) {
      std::fill_n(left.get(), n, 0.0);
      std::fill_n(right.get(), n, 0.0);
    } else {
      left.reset();
      right.reset();
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (n == size_.load(std::memory_order_relaxed)) return;  // another resize got there first
  left_.swap(left);
  right_.swap(right);
  size_.store(left_ ? n : 0, std::memory_order_relaxed);
  // The old arrays go with left and right, after the lock (declared later, it is let go first).
}

void CopyRingTail(const StereoBufferLock& ring, int32_t end, int32_t n, double* left, double* right) {
  int32_t start = (end % ring.size - n) % ring.size;
  if (start < 0) start += ring.size;
  const int32_t first = std::min(n, ring.size - start);
  std::copy_n(ring.left + start, first, left);
  std::copy_n(ring.right + start, first, right);
  std::copy_n(ring.left, n - first, left + first);
  std::copy_n(ring.right, n - first, right + first);
}
