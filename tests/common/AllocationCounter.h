#pragma once
// Counts heap allocations while a test asks for it, by replacing the global operator new and delete.
// The replacements are defined here, not inline (the language allows no inline replacement): include this
// header from exactly one .cpp of a test executable.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// The replacements pair malloc with free; the warning cannot see that operator new is replaced too.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace allocation_counter {
inline std::atomic<long> gCount{0};
inline std::atomic<long> gFrees{0};
inline std::atomic<int> gEveryThread{0};  // open scopes that count on every thread
inline thread_local int tThisThread = 0;   // open scopes that count on this thread only

inline void* Allocate(std::size_t n, std::size_t alignment) {
  if (tThisThread > 0 || gEveryThread.load() > 0) ++gCount;
  const std::size_t size = (n + alignment - 1) / alignment * alignment;
  if (void* p = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, size ? size : alignment)
                                                      : std::malloc(n ? n : 1))
    return p;
  throw std::bad_alloc();
}

inline bool Counting() { return tThisThread > 0 || gEveryThread.load() > 0; }

inline void Free(void* p) {
  if (p && Counting()) ++gFrees;
  std::free(p);
}
}  // namespace allocation_counter

// Allocations counted so far; a test compares it before and after what it checks.
inline long AllocationCount() { return allocation_counter::gCount.load(); }
// Frees counted so far, under the same rule (a pool that is handed back must not free either).
inline long FreeCount() { return allocation_counter::gFrees.load(); }

// While one lives, allocations count: those of the thread that made it, or with kEveryThread those of any thread.
class CountAllocations {
public:
  enum Threads { kThisThread, kEveryThread };
  explicit CountAllocations(Threads threads = kThisThread) : mThreads(threads) {
    if (mThreads == kEveryThread) {
      ++allocation_counter::gEveryThread;
    } else {
      ++allocation_counter::tThisThread;
    }
  }
  ~CountAllocations() {
    if (mThreads == kEveryThread) {
      --allocation_counter::gEveryThread;
    } else {
      --allocation_counter::tThisThread;
    }
  }
  CountAllocations(const CountAllocations&) = delete;
  CountAllocations& operator=(const CountAllocations&) = delete;

private:
  Threads mThreads;
};

void* operator new(std::size_t n) { return allocation_counter::Allocate(n, alignof(std::max_align_t)); }
void* operator new[](std::size_t n) { return allocation_counter::Allocate(n, alignof(std::max_align_t)); }
void* operator new(std::size_t n, std::align_val_t a) {
  return allocation_counter::Allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return allocation_counter::Allocate(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return allocation_counter::Allocate(n, alignof(std::max_align_t));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { allocation_counter::Free(p); }
void operator delete[](void* p) noexcept { allocation_counter::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { allocation_counter::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { allocation_counter::Free(p); }
void operator delete(void* p, std::size_t) noexcept { allocation_counter::Free(p); }
void operator delete[](void* p, std::size_t) noexcept { allocation_counter::Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { allocation_counter::Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { allocation_counter::Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { allocation_counter::Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { allocation_counter::Free(p); }
