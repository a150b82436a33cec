// The transforms compiled for AVX2 + FMA (two complex values per register), used only after a run-time
// check of the CPU.

#include <cstddef>
#include <cstdint>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC target("avx2,fma")
#endif
#define VAROMINDEL_FFT_AVX2 1
#include "dsp/FftKernels.h"

namespace fft_internal {

const FftImpl* Avx2Impl() {
  static constexpr FftImpl impl = {"avx2", ComplexFftImpl<Avx2Ops>, RealFftCoreImpl<Avx2Ops>, RealFftImpl<Avx2Ops>};
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("fma")) return nullptr;
  return &impl;
}

}  // namespace fft_internal

#if defined(__clang__)
#pragma clang attribute pop
#endif
