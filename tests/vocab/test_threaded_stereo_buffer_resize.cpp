// A ring's resize keeps its lock free while it allocates: the audio thread takes that lock for every block.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include "vocab/LockedStereoBuffer.h"

namespace {

LockedStereoBuffer gBuffer;  // outlives every helper thread
std::atomic<bool> gWatching{false};
std::atomic<int> gAllocations{0};
std::atomic<int> gBlocked{0};  // allocations during which another thread could not take the lock
thread_local bool tInHook = false;

// From inside an allocation: does another thread get the buffer's lock? The bound is generous: a loaded machine
// starts threads slowly.
void CheckLockFree() {
  auto taken = std::make_shared<std::atomic<bool>>(false);
  std::thread([taken] {
    StereoBufferLock lock(gBuffer);
    taken->store(true);
  }).detach();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!taken->load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  ++gAllocations;
  if (!taken->load()) ++gBlocked;
}

void* Allocate(std::size_t n) noexcept {
  if (gWatching.load() && !tInHook) {
    tInHook = true;
    CheckLockFree();
    tInHook = false;
  }
  return std::malloc(n ? n : 1);
}

void* AllocateOrThrow(std::size_t n) {
  if (void* p = Allocate(n)) return p;
  throw std::bad_alloc();
}

}  // namespace

// The replacements pair malloc with free; the warning cannot see that operator new is replaced too.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t n) { return AllocateOrThrow(n); }
void* operator new[](std::size_t n) { return AllocateOrThrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

TEST(LockedStereoBufferResizeTest, AllocatesWithTheLockFree) {
  for (const int32_t size : {1000, 75000, 128}) {
    gAllocations = gBlocked = 0;
    gWatching = true;
    gBuffer.Resize(size);
    gWatching = false;
    EXPECT_EQ(gBuffer.Size(), size);
    EXPECT_GT(gAllocations.load(), 0) << size;
    EXPECT_EQ(gBlocked.load(), 0) << size;
    // The new arrays are zeroed and in place.
    StereoBufferLock lock(gBuffer);
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock.left[size - 1], 0.0);
    EXPECT_EQ(lock.right[0], 0.0);
  }
}
