// The transforms compiled for AVX-512 (four complex values per register; passes over groups of two run
// the AVX2 build compiled here as well). Nothing in this file runs before Fft.cpp has checked the CPU,
// so the check itself lives there.

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx2,fma"))), apply_to = function)
#else
#pragma GCC target("avx512f,avx2,fma")
#endif
#define VAROMINDEL_FFT_AVX2 1
#define VAROMINDEL_FFT_AVX512 1
#include "dsp/FftKernels.h"

namespace fft_internal {

constinit const FftImpl kAvx512Impl = {"avx512", ComplexFftImpl<Avx512Ops>, RealFftCoreImpl<Avx512Ops>,
                                        RealFftImpl<Avx512Ops>};

}  // namespace fft_internal

#if defined(__clang__)
#pragma clang attribute pop
#endif
