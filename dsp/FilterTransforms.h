#pragma once
// Analog prototype -> digital sections. Each transform appends the sections of the whole analog layout to the
// digital one; normalising frequency and gain are the caller's.
#include "dsp/Filter.h"

// Bilinear transform prewarped so that 1 rad/s lands on f0: s -> z = (1 + a s) / (1 - a s), a = tan(pi f0).
void TransformLowPass(const PoleZeroLayout& analog, PoleZeroLayout& digital, double a);
// Low-pass to high-pass substitution and the same bilinear transform: z = -(1 + a s) / (1 - a s), a = 1/tan.
void TransformHighPass(const PoleZeroLayout& analog, PoleZeroLayout& digital, double a);

// Band edges, alpha and k of the band transforms from f0 and Q (t.f0 and t.q set by the caller).
void SetBandEdges(TransformParams& t, bool bandStop);
// Bilinear image with its corner at pi/2, then the low-pass to band-pass (or band-stop) transform.
void TransformBandPass(const PoleZeroLayout& analog, PoleZeroLayout& digital, const TransformParams& t);
void TransformBandStop(const PoleZeroLayout& analog, PoleZeroLayout& digital, const TransformParams& t);
// The two digital roots of one analog root, in a fixed order.
void MapRootBandPass(Complex s, const TransformParams& t, Complex& first, Complex& second);
void MapRootBandStop(Complex s, const TransformParams& t, Complex& first, Complex& second);
