#pragma once
// The convolution's multiply-accumulate over partitions, one build per instruction set; exposed for the tests and
// the benchmark.
#include "dsp/SimdPath.h"

namespace fir_internal {

// acc[i] = sum over j < count of x[j][i] * k[j][i] for the 1024 slots of split spectra (real parts in slots
// 0 .. 1023, imaginary parts 1024 slots further; slot 0 is multiplied as if it were a complex bin). All arrays
// 64-byte aligned. Audio thread: no allocation, no lock.
using MacFn = void (*)(double* acc, const double* const* x, const double* const* k, int count);

// The build for path (run it only where simd::CanRun allows). Every build gives the same sums to the last bit:
// the same products and additions in the same order, no fused multiply-add.
MacFn Mac(simd::Path path);

}  // namespace fir_internal
