#include "dsp/Fft.h"

#include <cmath>
#include <vector>

#if !defined(__SSE3__)
#error "dsp/Fft.cpp needs SSE3 (the x86-64-v2 baseline)"
#endif
#include "dsp/FftKernels.h"
#include "dsp/SimdPath.h"

// Method: iterative radix-4 decimation in time on bit-reversed data (a radix-2 step first when log2 n is
// odd), which gives the same values as the textbook radix-2 transform within rounding. Passes small enough
// for the L1 cache run block by block, the rest over the whole array, all with unit-stride access.
// Twiddles come from immutable tables, exact to the last bit, instead of a recurrence. The SSE3 build is
// the baseline; an AVX2 + FMA build (FftAvx2.cpp) takes over when the CPU has both, and an AVX-512 build
// (FftAvx512.cpp) when it has that too.

static_assert((1 << fft_internal::kMaxLog) == kFftMaxSize);

namespace {

struct FftTables {
  alignas(64) double twiddle[fft_internal::kTwiddleDoubles];
  const fft_internal::FftImpl* impl;

  FftTables() {
    // cos and sin of 2 pi k / kFftMaxSize over the first octant in long double, the rest by symmetry:
    // every entry is the correctly rounded value and w^(n/4) is exactly i.
    constexpr int32_t kOctant = kFftMaxSize / 8;
    constexpr int32_t kQuarter = kFftMaxSize / 4;
    std::vector<long double> octantCos(kOctant + 1);
    std::vector<long double> octantSin(kOctant + 1);
    const long double step = 2.0L * 3.141592653589793238462643383279502884L / kFftMaxSize;
    for (int32_t k = 0; k <= kOctant; ++k) {
      octantCos[k] = std::cos(step * k);
      octantSin[k] = std::sin(step * k);
    }
    auto unit = [&](int32_t k, double* out) {
      k &= kFftMaxSize - 1;
      int32_t r = k % kQuarter;
      long double c = r <= kOctant ? octantCos[r] : octantSin[kQuarter - r];
      long double s = r <= kOctant ? octantSin[r] : octantCos[kQuarter - r];
      for (int32_t q = k / kQuarter; q > 0; --q) {  // rotate by a quarter turn per quadrant
        const long double t = c;
        c = -s;
        s = t;
      }
      out[0] = double(c);
      out[1] = double(s);
    };
    for (int m = 0; m <= fft_internal::kMaxLog - 2; ++m) {
      const int32_t s = int32_t{1} << m;
      const int32_t stride = kFftMaxSize / (4 * s);
      double* t = twiddle + 6 * size_t(s - 1);
      for (int32_t j = 0; j < s; ++j) {
        unit(j * stride, t + 2 * j);
        unit(2 * j * stride, t + 2 * s + 2 * j);
        unit(3 * j * stride, t + 4 * s + 2 * j);
      }
    }
    impl = fft_internal::CpuHasAvx512()    ? &fft_internal::kAvx512Impl
           : fft_internal::CpuHasAvx2Fma() ? &fft_internal::kAvx2Impl
                                           : &fft_internal::SseImpl();
  }
};

// Thread-safe first use (a function-local static); the initialiser below makes that first use happen
// when the library loads, so no audio or analyser thread ever builds the tables.
const FftTables& Tables() {
  static const FftTables tables;
  return tables;
}
[[maybe_unused]] const FftTables& gTablesAtLoad = Tables();

}  // namespace

namespace fft_internal {

const double* TwiddleTable() { return Tables().twiddle; }

bool CpuHasAvx2Fma() {
  const simd::CpuFeatures& cpu = simd::DetectCpu();
  return cpu.avx2 && cpu.fma;
}

bool CpuHasAvx512() { return CpuHasAvx2Fma() && simd::DetectCpu().avx512f; }

const FftImpl& SseImpl() {
  static constexpr FftImpl impl = {"sse3", ComplexFftImpl<SseOps>, RealFftCoreImpl<SseOps>, RealFftImpl<SseOps>};
  return impl;
}

}  // namespace fft_internal

void ComplexFft(double* data, int32_t n, bool inverse) { Tables().impl->complexFft(data, n, inverse); }

void RealFftCore(double* data, int32_t n, bool inverse) { Tables().impl->realFftCore(data, n, inverse); }

void RealFft(double* data, int32_t n, bool inverse) { Tables().impl->realFft(data, n, inverse); }
