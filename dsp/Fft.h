#pragma once

#include <cstdint>

// In-place Fourier transforms on f64 arrays. Complex arrays are interleaved (re, im, re, im, ...).
// Forward transforms use the positive exponent: X_k = sum_j x_j e^(+2 pi i j k / n); inverse
// transforms use the negative one. Nothing is allocated, locked or kept between calls, so every
// function is safe on the audio thread and from several threads at once.
//
// Sizes are powers of two from 1 to kFftMaxSize; any other size leaves the array untouched.

inline constexpr int32_t kFftMaxSize = 65536;

// n complex values. Forward: unscaled. Inverse: only the real parts are divided by n (callers use only
// the real parts of an inverse result).
void ComplexFft(double* data, int32_t n, bool inverse);

// n complex values. Forward: unscaled. Inverse: real and imaginary parts divided by n.
void RealFftCore(double* data, int32_t n, bool inverse);

// Forward: n real samples in, packed spectrum out, unscaled. Packed layout: [0] = bin 0, [1] = bin n/2
// (both real), [2k], [2k + 1] = real and imaginary part of bin k for k = 1 .. n/2 - 1.
// Inverse: packed spectrum in, n real samples out, scaled so that inverse(forward(x)) == x.
void RealFft(double* data, int32_t n, bool inverse);
