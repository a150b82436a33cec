// The transforms compiled for AVX2 + FMA (two complex values per register), used only after a run-time
// check of the CPU.

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC target("avx2,fma")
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

#else
#include "dsp/FftKernels.h"

const fft_internal::FftImpl* fft_internal::Avx2Impl() { return nullptr; }
#endif
