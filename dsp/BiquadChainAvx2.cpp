// The stage chain compiled for AVX2: two stages of both channels per register. Runs only where
// biquad_chain::CanRun says so; the check lives in BiquadChain.cpp.

#include <immintrin.h>

#include "dsp/BiquadChain.h"

#pragma GCC target("avx2")

namespace {

struct Avx2Ops {
  using V = __m256d;
  static constexpr int kStages = 2;
  static constexpr int kRegisters = 5;  // 10 stages in flight
  static constexpr int kMinFrames = 24;
  // x (two values) into lane pair 0, last's lane pair 0 into 1.
  static V ShiftIn(const double* x, V last) {
    return _mm256_permute2f128_pd(_mm256_zextpd128_pd256(_mm_load_pd(x)), last, 0x20);
  }
  // Lane pair 1 to p.
  static void StoreLast(double* p, V v) { _mm_store_pd(p, _mm256_extractf128_pd(v, 1)); }
};

}  // namespace

#include "dsp/BiquadChainWide.h"

namespace biquad_chain {

void RunAvx2(const SlotCoefs* c, const SlotOffsets* o, v2d* w1, v2d* w2, v2d* buf, int slots, int n) {
  RunWideChain<Avx2Ops>(c, o, w1, w2, buf, slots, n);
}

}  // namespace biquad_chain
