#pragma once
// Analog prototypes normalised to 1 rad/s, in plain (low-pass) and shelf (low shelf with gain x dB) form.
// Each design empties the layout, appends floor(N/2) pair sections and, for odd N, one first-order section.
#include "dsp/Filter.h"

void DesignButterworthPrototype(PoleZeroLayout& layout, bool shelf, int N, double x);
void DesignChebyshev1Prototype(PoleZeroLayout& layout, bool shelf, int N, double R, double x);
void DesignChebyshev2Prototype(PoleZeroLayout& layout, bool shelf, int N, double R, double x);
void DesignBesselPrototype(PoleZeroLayout& layout, bool shelf, int N, double x);
void DesignLegendrePrototype(PoleZeroLayout& layout, bool shelf, int N, double x);

// Roots of theta_N (unit group delay), sorted by decreasing imaginary part. Computed once per order.
const Complex* BesselRoots(int N);
// The same roots divided by theta_N(0)^(1/N): their product has magnitude 1.
const Complex* NormalisedBesselRoots(int N);
// The left-half-plane roots of 1 + L_N(-s^2), divided by the order's cutoff factor.
const Complex* LegendreRoots(int N);
extern const double LegendreCutoffFactor[kMaxFilterOrder + 1];

// Low shelf with linear gain G from the all-pole low-pass K / prod(s - p): half the dB gain at 1 rad/s
// (with B = 1). Writes N poles and N zeros, each sorted, the real one of odd N in the middle.
void DesignShelfFromLowPass(const Complex* lowPassPoles, int N, double K, double G, double B, Complex* poles,
                            Complex* zeros);
