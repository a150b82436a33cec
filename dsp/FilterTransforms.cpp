/*
 * Moves the poles and zeros of an analog prototype into the z plane and stores them as digital
 * sections for low-pass, high-pass, band-pass and band-stop filters. The first two kinds send each
 * root through one bilinear map; the band kinds split each root into two, which doubles the order.
 * SetBandEdges must run before a band transform, with the flag of the same kind, because both root
 * maps read the coefficients it leaves in TransformParams.
 */
#include "dsp/FilterTransforms.h"

#include <cmath>

#include "dsp/Polynomial.h"

namespace {
bool IsInfinite(Complex s) { return std::isinf(s.real()); }
// The mark of a first-order section is an exactly zero second pole and second zero, the pattern
// TransformBilinear writes for its own first-order output.
bool IsFirstOrder(const PoleZeroSection& section) {
  return section.p2 == Complex(0.0, 0.0) && section.z2 == Complex(0.0, 0.0);
}

// z = sign (1 + a s) / (1 - a s), infinity -> -sign. Real roots stay exactly real.
Complex Bilinear(Complex s, double a, double sign) {
  // A zero at infinity lands on z = -1 (half the sample rate) for the low-pass and on z = 1 (0 Hz)
  // for the high-pass.
  if (IsInfinite(s)) return Complex(-sign, 0.0);
  if (s.imag() == 0.0) return Complex(sign * (1.0 + a * s.real()) / (1.0 - a * s.real()), 0.0);
  return sign * (1.0 + a * s) / (1.0 - a * s);
}

void TransformBilinear(const PoleZeroLayout& analog, PoleZeroLayout& digital, double a, double sign) {
  for (int i = 0; i < analog.sectionCount; ++i) {
    const PoleZeroSection& s = analog.sections[i];
    const Complex P = Bilinear(s.p1, a, sign), Z = Bilinear(s.z1, a, sign);
    if (!IsFirstOrder(s))
      digital.AppendSection(P, std::conj(P), Z, std::conj(Z), 2);
    else
      digital.AppendSection(Complex(P.real(), 0.0), Complex(0.0, 0.0), Complex(Z.real(), 0.0), Complex(0.0, 0.0),
                            1);
  }
}

// The bilinear image with the corner at pi/2.
Complex UnitBilinear(Complex s) {
  if (IsInfinite(s)) return Complex(-1.0, 0.0);
  if (s.imag() == 0.0) return Complex((1.0 + s.real()) / (1.0 - s.real()), 0.0);
  return (1.0 + s) / (1.0 - s);
}

// A conjugate pair yields two second-order sections, a single real root one section made of its
// two images. An order 5 prototype, two pairs and one real root, gives 2 * 2 + 1 = 5 sections,
// order 10.
template <typename Map>
void TransformBand(const PoleZeroLayout& analog, PoleZeroLayout& digital, const TransformParams& t, Map map,
                   bool conjugateEqualZeros) {
  for (int i = 0; i < analog.sectionCount; ++i) {
    const PoleZeroSection& s = analog.sections[i];
    Complex P1, P2, Z1, Z2;
    map(s.p1, t, P1, P2);
    map(s.z1, t, Z1, Z2);
    if (conjugateEqualZeros && Z1 == Z2) Z2 = std::conj(Z1);
    if (!IsFirstOrder(s)) {
      digital.AppendSection(P1, std::conj(P1), Z1, std::conj(Z1), 2);
      digital.AppendSection(P2, std::conj(P2), Z2, std::conj(Z2), 2);
    } else {
      digital.AppendSection(P1, P2, Z1, Z2, 2);
    }
  }
}
}  // namespace

void TransformLowPass(const PoleZeroLayout& analog, PoleZeroLayout& digital, double a) {
  TransformBilinear(analog, digital, a, 1.0);
}

void TransformHighPass(const PoleZeroLayout& analog, PoleZeroLayout& digital, double a) {
  TransformBilinear(analog, digital, a, -1.0);
}

void SetBandEdges(TransformParams& t, bool bandStop) {
  constexpr double kTwoPi = 6.283185307179586;
  // (c + d)(c - d) = 1, so the unclamped edges lie geometrically around f0 and f0 / Q apart: Q = 1
  // gives 1.618 f0 and 0.618 f0. Q must not be zero.
  const double c = std::sqrt(1.0 + 1.0 / (4.0 * t.q * t.q));
  const double d = 1.0 / (2.0 * t.q);
  t.wu = std::fmin((c + d) * kTwoPi * t.f0, 3.141492653589793);
  t.wl = std::fmax((c - d) * kTwoPi * t.f0, 1e-8);
  t.alpha = std::cos((t.wu + t.wl) / 2.0) / std::cos((t.wu - t.wl) / 2.0);
  t.k = bandStop ? std::tan((t.wu - t.wl) / 2.0) : 1.0 / std::tan((t.wu - t.wl) / 2.0);
  t.alpha2 = t.alpha * t.alpha;
  t.k2 = t.k * t.k;
  t.kAlpha = t.k * t.alpha;
  t.twoKAlpha = 2.0 * t.kAlpha;
}

void MapRootBandPass(Complex s, const TransformParams& t, Complex& first, Complex& second) {
  // The general formula agrees: c = -1 gives D = 16, den = 4 and num = 0, hence -1 and 1.
  if (IsInfinite(s)) {
    first = Complex(-1.0, 0.0);
    second = Complex(1.0, 0.0);
    return;
  }
  const Complex c = UnitBilinear(s);
  const double e0 = t.k2 * (t.alpha2 - 1.0);
  const Complex D = 4.0 * (e0 + 1.0) * c * c + 8.0 * (e0 - 1.0) * c + 4.0 * (e0 + 1.0);
  const Complex r = ComplexSqrt(D);
  const Complex den = 2.0 * (t.k - 1.0) * c + 2.0 * (t.k + 1.0);
  const Complex num = t.twoKAlpha * (1.0 + c);
  first = (num - r) / den;
  second = (num + r) / den;
}

void MapRootBandStop(Complex s, const TransformParams& t, Complex& first, Complex& second) {
  // Infinity needs no branch here: c = -1 gives D = 16 (alpha^2 - 1), den = 2 and num = 2 alpha,
  // so the zeros are alpha +- j sqrt(1 - alpha^2), on the unit circle in the middle of the stop
  // band.
  const Complex c = UnitBilinear(s);
  const double f = 4.0 * (t.alpha2 + t.k2 - 1.0);
  const Complex D = f * c * c + 8.0 * (t.k2 - t.alpha2 + 1.0) * c + f;
  const Complex r = ComplexSqrt(D);
  const Complex den = (t.k - 1.0) * c + (t.k + 1.0);
  const Complex num = t.alpha * (1.0 - c);
  first = (num + 0.5 * r) / den;
  second = (num - 0.5 * r) / den;
}

void TransformBandPass(const PoleZeroLayout& analog, PoleZeroLayout& digital, const TransformParams& t) {
  TransformBand(analog, digital, t, MapRootBandPass, false);
}

void TransformBandStop(const PoleZeroLayout& analog, PoleZeroLayout& digital, const TransformParams& t) {
  TransformBand(analog, digital, t, MapRootBandStop, true);
}
