#include "dsp/FirMac.h"

#include <cstdint>

#include <immintrin.h>

#include "dsp/FirConvolver.h"

namespace fir_internal {
namespace {

constexpr int32_t kB = FirConvolver::kBlock;

// One partition at a time over all bins: five sequential streams, which the prefetcher follows; the sums (16 KiB)
// stay in the L1 cache. Running the bins in chunks over all partitions instead needs 4P streams and is slower
// once P is large. The loop is bound by loads, so fused multiply-adds would gain nothing and would change the
// rounding from one build to the next. V is the register of a build; each build inlines this into a function
// compiled for its instruction set.
template <class V>
inline __attribute__((always_inline)) void MacOver(double* acc, const double* const* x, const double* const* k,
                                                   int count) {
  constexpr int32_t kLanes = sizeof(V) / sizeof(double);
  for (int j = 0; j < count; ++j) {
    const double* xp = x[j];
    const double* kp = k[j];
    const bool first = j == 0;
    for (int32_t i = 0; i < kB; i += kLanes) {
      const V xr = *reinterpret_cast<const V*>(xp + i), xi = *reinterpret_cast<const V*>(xp + kB + i);
      const V kr = *reinterpret_cast<const V*>(kp + i), ki = *reinterpret_cast<const V*>(kp + kB + i);
      V re = xr * kr - xi * ki;
      V im = xr * ki + xi * kr;
      if (!first) {
        re = re + *reinterpret_cast<const V*>(acc + i);
        im = im + *reinterpret_cast<const V*>(acc + kB + i);
      }
      *reinterpret_cast<V*>(acc + i) = re;
      *reinterpret_cast<V*>(acc + kB + i) = im;
    }
  }
}

void MacSse2(double* acc, const double* const* x, const double* const* k, int count) {
  MacOver<__m128d>(acc, x, k, count);
}

__attribute__((target("avx2"))) void MacAvx2(double* acc, const double* const* x, const double* const* k, int count) {
  MacOver<__m256d>(acc, x, k, count);
}

__attribute__((target("avx512f"))) void MacAvx512(double* acc, const double* const* x, const double* const* k,
                                                  int count) {
  MacOver<__m512d>(acc, x, k, count);
}

}  // namespace

MacFn Mac(simd::Path path) {
  switch (path) {
    case simd::Path::kAvx512: return MacAvx512;
    case simd::Path::kAvx2: return MacAvx2;
    case simd::Path::kPortable: return MacSse2;
  }
  return MacSse2;
}

}  // namespace fir_internal
