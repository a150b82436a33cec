#pragma once
// The convolution's multiply-accumulate over partitions, one build per instruction set; exposed for the benchmark.
namespace fir_internal {

// acc[i] = sum over j < count of x[j][i] * k[j][i] for the 1024 slots of split spectra (real parts in slots
// 0 .. 1023, imaginary parts 1024 slots further; slot 0 is multiplied as if it were a complex bin). All arrays
// 32-byte aligned.
using MacFn = void (*)(double* acc, const double* const* x, const double* const* k, int count);

MacFn BaselineMac();  // SSE2
MacFn WideMac();      // AVX2 + FMA; null when the CPU has not both

}  // namespace fir_internal
