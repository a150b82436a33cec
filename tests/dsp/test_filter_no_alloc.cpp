// Design runs on the audio thread in ZERO LATENCY mode: it must never allocate.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "dsp/Filter.h"

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t n, std::size_t alignment) {
  if (gCounting) ++gAllocations;
  const std::size_t size = (n + alignment - 1) / alignment * alignment;
  if (void* p = alignment > alignof(std::max_align_t) ? std::aligned_alloc(alignment, size ? size : alignment)
                                                      : std::malloc(n ? n : 1))
    return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n, alignof(std::max_align_t)); }
void* operator new[](std::size_t n) { return Allocate(n, alignof(std::max_align_t)); }
void* operator new(std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Allocate(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

TEST(FilterNoAlloc, DesignAndResponsesNeverAllocate) {
  Filter f;
  long designs = 0;
  gAllocations = 0;
  gCounting = true;
  for (int type = 0; type < kNumFilterTypes; ++type)
    for (int model = 0; model < kNumFilterModels; ++model)
      for (int order = 1; order <= kMaxFilterOrder; ++order)
        for (double gain : {-60.0, 0.0, 36.0}) {
          f.SetAll(48000, true, order, model, type, kBothChannels, 700, 3, gain, 6, false, 0, nullptr);
          f.soloInvert = order % 3 == 0;
          f.Design();
          Complex num(1, 0), den(1, 0);
          f.MultiplyResponse(0, Complex(0.6, -0.8), Complex(-0.28, -0.96), num, den);
          (void)f.CascadeResponse(0.01);
          ++designs;
        }
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0) << "over " << designs << " designs";
}

}  // namespace
