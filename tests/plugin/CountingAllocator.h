#pragma once
// Replaces the global allocation functions of a test program and counts the allocations and frees of the thread
// that plays the audio thread while it is marked (Counted); other threads, such as the engine's worker, may
// allocate. Include it in exactly one source file of a test program.
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
thread_local bool tCounting = false;
std::atomic<long> gAllocations{0};
std::atomic<long> gFrees{0};

void* Allocate(std::size_t n, std::size_t alignment) {
  if (tCounting) ++gAllocations;
  const std::size_t size = (n + alignment - 1) / alignment * alignment;
  if (void* p = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, size ? size : alignment)
                                                      : std::malloc(n ? n : 1))
    return p;
  throw std::bad_alloc();
}

void Free(void* p) {
  if (p && tCounting) ++gFrees;
  std::free(p);
}

// Marks the calling thread as the audio thread for one scope.
class Counted {
public:
  Counted() { tCounting = true; }
  ~Counted() { tCounting = false; }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
};
}  // namespace

void* operator new(std::size_t n) { return Allocate(n, alignof(std::max_align_t)); }
void* operator new[](std::size_t n) { return Allocate(n, alignof(std::max_align_t)); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n, alignof(std::max_align_t));
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
