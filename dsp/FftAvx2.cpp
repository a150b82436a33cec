// The transforms compiled for AVX2 + FMA (two complex values per register). Nothing in this file runs
// before Fft.cpp has checked the CPU, so the check itself lives there.

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC target("avx2,fma")
#endif
#define VAROMINDEL_FFT_AVX2 1
#include "dsp/FftKernels.h"

namespace fft_internal {

constinit const FftImpl kAvx2Impl = {"avx2", ComplexFftImpl<Avx2Ops>, RealFftCoreImpl<Avx2Ops>,
                                      RealFftImpl<Avx2Ops>};

}  // namespace fft_internal

#if defined(__clang__)
#pragma clang attribute pop
#endif
