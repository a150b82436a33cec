// The stage chain compiled for AVX-512: four stages of both channels per register. Runs only where
// biquad_chain::CanRun says so; the check lives in BiquadChain.cpp.

#include <immintrin.h>

#include "dsp/BiquadChain.h"

#pragma GCC target("avx512f")

namespace {

struct Avx512Ops {
  using V = __m512d;
  static constexpr int kStages = 4;
  static constexpr int kRegisters = 6;  // 24 stages in flight
  static constexpr int kMinFrames = 24;
  // x (two values) into lane pair 0, last's lane pairs 0 .. 2 into 1 .. 3.
  static V ShiftIn(const double* x, V last) {
    const __m512i order = _mm512_set_epi64(13, 12, 11, 10, 9, 8, 1, 0);
    return _mm512_permutex2var_pd(_mm512_zextpd128_pd512(_mm_load_pd(x)), order, last);
  }
  // Lane pair 3 to p.
  static void StoreLast(double* p, V v) { _mm_store_pd(p, __builtin_shufflevector(v, v, 6, 7)); }
};

}  // namespace

#include "dsp/BiquadChainWide.h"

namespace biquad_chain {

void RunAvx512(const SlotCoefs* c, const SlotOffsets* o, v2d* w1, v2d* w2, v2d* buf, int slots, int n) {
  RunWideChain<Avx512Ops>(c, o, w1, w2, buf, slots, n);
}

}  // namespace biquad_chain
