#include "dsp/FilterPrototypes.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "dsp/Polynomial.h"

namespace {
constexpr double kPrototypePi = std::numbers::pi;
const Complex kInfinity(std::numeric_limits<double>::infinity(), 0.0);

// The middle root of an odd order is real; the root finder leaves a residue of about 1e-16 in its imaginary
// part that would later read as a conjugate pair, so it is stored as exactly real.
void MakeMiddleRootReal(Complex* roots, int N) {
  if (N % 2) roots[N / 2] = Complex(roots[N / 2].real(), 0.0);
}

// Pair sections from the first floor(N/2) roots, then the middle root for odd N; zeros at infinity or given.
void AppendRootSections(PoleZeroLayout& layout, const Complex* poles, const Complex* zeros, int N) {
  for (int i = 0; i < N / 2; ++i) layout.AppendPair(poles[i], zeros ? zeros[i] : kInfinity);
  if (N % 2) layout.AppendFirstOrder(poles[N / 2].real(), zeros ? zeros[N / 2].real() : kInfinity.real());
}

struct RootTables {
  Complex bessel[kMaxFilterOrder + 1][kMaxFilterOrder];
  Complex besselNormalised[kMaxFilterOrder + 1][kMaxFilterOrder];
  Complex legendre[kMaxFilterOrder + 1][kMaxFilterOrder];

  // The double-precision roots are polished in extended precision on the exact integer polynomials: at order 20
  // the roots of these wide-ranging coefficients are otherwise only good to about 1e-6.
  RootTables() {
    for (int N = 1; N <= kMaxFilterOrder; ++N) {
      Complex c[kMaxPolynomialDegree + 1];
      long double exact[kMaxPolynomialDegree + 1];
      BesselPolynomial(N, c);
      BesselPolynomial(N, exact);
      FindPolynomialRoots(c, N, bessel[N]);
      for (int i = 0; i < N; ++i) bessel[N][i] = PolishRootExtended(exact, N, bessel[N][i]);
      MakeMiddleRootReal(bessel[N], N);
      const double scale = std::pow(c[0].real(), 1.0 / N);
      for (int i = 0; i < N; ++i) besselNormalised[N][i] = bessel[N][i] / scale;

      int64_t l[kMaxFilterOrder + 1];
      LegendrePolynomial(N, l);
      Complex p[kMaxPolynomialDegree + 1];
      for (int j = 0; j <= 2 * N; ++j) exact[j] = 0;
      for (int j = 0; j <= N; ++j) exact[2 * j] = (j % 2 ? -1.0L : 1.0L) * static_cast<long double>(l[j]);
      exact[0] += 1;
      for (int j = 0; j <= 2 * N; ++j) p[j] = Complex(static_cast<double>(exact[j]), 0.0);
      Complex roots[kMaxPolynomialDegree];
      FindPolynomialRoots(p, 2 * N, roots);
      int count = 0;
      for (int j = 0; j < 2 * N && count < N; ++j)
        if (roots[j].real() <= 0.0) legendre[N][count++] = PolishRootExtended(exact, 2 * N, roots[j]);
      // Already in decreasing imaginary order: the left-half roots were taken from the sorted list.
      MakeMiddleRootReal(legendre[N], N);
      for (int i = 0; i < N; ++i) legendre[N][i] /= LegendreCutoffFactor[N];
    }
  }
};

const RootTables& RootTablesOnce() {
  static const RootTables tables;
  return tables;
}
// Built when the library loads, so the first design on the audio thread finds them ready.
[[maybe_unused]] const RootTables& gRootTablesAtLoad = RootTablesOnce();

int ClampOrder(int N) { return N < 1 ? 1 : (N > kMaxFilterOrder ? kMaxFilterOrder : N); }

// The CHEBY I and CHEBY II shelves share one design.
void DesignChebyshevShelf(PoleZeroLayout& layout, int N, double R, double x) {
  double d = -x;
  if (d == 0.0) d = 1e-6;
  const double e = std::pow(10.0, d / 20.0);
  const double f = std::copysign(std::fmin(std::fabs(d), R), d);
  const double g = std::pow(10.0, (d - f) / 20.0);
  const double o = g != 1.0 ? std::sqrt((e * e - g * g) / (g * g - 1.0)) : std::fabs(e - 1.0);
  const double t = std::sqrt(1.0 / (o * o) + 1.0);
  const double v = std::log(g * t + e / o) / N;
  const double w = std::log(1.0 / o + t) / N;
  for (int k = 1; k < N; k += 2) {
    const double a = k * kPrototypePi / (2.0 * N);
    layout.AppendPair(Complex(-std::sin(a) * std::sinh(v), std::cos(a) * std::cosh(v)),
                      Complex(-std::sin(a) * std::sinh(w), std::cos(a) * std::cosh(w)));
  }
  if (N % 2) layout.AppendFirstOrder(-std::sinh(v), -std::sinh(w));
  layout.normFrequency = kPrototypePi;
  layout.normGain = 1.0;
}

// Shelf from a cached low-pass: the roots are used as they are, K = 1.
void DesignShelfFromRoots(PoleZeroLayout& layout, const Complex* lowPass, int N, double G) {
  Complex poles[kMaxFilterOrder], zeros[kMaxFilterOrder];
  DesignShelfFromLowPass(lowPass, N, 1.0, G, 1.0, poles, zeros);
  AppendRootSections(layout, poles, zeros, N);
  layout.normFrequency = kPrototypePi;
  layout.normGain = 1.0;
}
}  // namespace

const double LegendreCutoffFactor[kMaxFilterOrder + 1] = {1.0,    1.0,    1.0,    0.838,  0.8,    0.741,  0.722,
                                                          0.692,  0.679,  0.6602, 0.6515, 0.6385, 0.632,  0.6224,
                                                          0.6172, 0.6099, 0.6058, 0.6,    0.5966, 0.5919, 0.5891};

const Complex* BesselRoots(int N) { return RootTablesOnce().bessel[ClampOrder(N)]; }
const Complex* NormalisedBesselRoots(int N) { return RootTablesOnce().besselNormalised[ClampOrder(N)]; }
const Complex* LegendreRoots(int N) { return RootTablesOnce().legendre[ClampOrder(N)]; }

void DesignShelfFromLowPass(const Complex* lowPassPoles, int N, double K, double G, double B, Complex* poles,
                            Complex* zeros) {
  const bool cut = G < 1.0;
  const double g1 = cut ? 1.0 / G : G;
  const double b2 = B * B;
  double g = std::sqrt((g1 - b2) / (g1 * g1 - b2));
  if (g1 * g1 == b2 || g == 0.0 || !std::isfinite(g)) g = 1.0;
  const double w0 = FindMagnitudeFrequency(lowPassPoles, N, K, g);
  for (int i = 0; i < N; ++i) poles[i] = lowPassPoles[i] / w0;
  const double w0n = std::pow(w0, N);
  if (w0n != 0.0) K /= w0n;

  Complex a[kMaxFilterOrder + 1], mirrored[kMaxFilterOrder + 1], m[kMaxPolynomialDegree + 1];
  PolynomialFromRoots(poles, N, a);
  for (int j = 0; j <= N; ++j) mirrored[j] = a[j];
  MirrorPolynomial(mirrored, N);
  MultiplyPolynomials(a, N, mirrored, N, m);
  // |H(jw)|^2 = M / |A|^2 = B^2 + (G^2 - B^2) |L|^2; M is real.
  for (int j = 0; j <= 2 * N; ++j) m[j] = Complex(b2 * m[j].real(), 0.0);
  m[0] += (g1 * g1 - b2) * K * K;

  // M is even in s. Its roots are found as those of M(sqrt(u)), degree N: Laguerre's method from 0 fails on the
  // even form when the constant term dominates (large shelf gains), and the halved degree is four times cheaper.
  // The variable is scaled by a power of two near the roots' geometric mean magnitude, so that Laguerre's method
  // starts from 0 on balanced coefficients.
  const int e = std::ilogb(std::abs(m[0] / m[2 * N])) / N;
  Complex mu[kMaxFilterOrder + 1], u[kMaxFilterOrder];
  for (int j = 0; j <= N; ++j) mu[j] = std::ldexp(1.0, e * j) * m[2 * j];
  FindPolynomialRoots(mu, N, u, false);
  for (int i = 0; i < N; ++i) u[i] *= std::ldexp(1.0, e);
  for (int i = 0; i < N; ++i) zeros[i] = -ComplexSqrt(u[i]);  // the left-half-plane root of each pair
  // Newton steps on M in product form, B^2 A(s) A(-s) + C, which is far better conditioned near the clustered
  // high-Q roots of high orders than the expanded coefficients are.
  const double C = (g1 * g1 - b2) * K * K;
  for (int i = 0; i < N; ++i) {
    Complex z = zeros[i];
    for (int iteration = 0; iteration < 3; ++iteration) {
      // M'/M = sum over the poles of 1/(z - p) - 1/(-z - p) = -2z / ((z - p)(-z - p)).
      Complex product(1.0, 0.0), slope(0.0, 0.0);
      for (int k = 0; k < N; ++k) {
        const Complex q = (z - poles[k]) * (-z - poles[k]);
        product *= q;
        slope += std::conj(q) / std::norm(q);
      }
      slope *= -2.0 * z;
      const Complex value = b2 * product + C, derivative = b2 * product * slope;
      const Complex step = value / derivative;
      if (!std::isfinite(step.real()) || !std::isfinite(step.imag())) break;
      z -= step;
      if (std::norm(step) < 1e-30 * std::norm(z)) break;
    }
    zeros[i] = z;
  }
  for (int j = 1; j < N; ++j) {  // decreasing imaginary part, stable
    const Complex x = zeros[j];
    int i = j - 1;
    for (; i >= 0 && zeros[i].imag() < x.imag(); --i) zeros[i + 1] = zeros[i];
    zeros[i + 1] = x;
  }
  MakeMiddleRootReal(zeros, N);
  if (cut)
    for (int i = 0; i < N; ++i) std::swap(poles[i], zeros[i]);
}

void DesignButterworthPrototype(PoleZeroLayout& layout, bool shelf, int N, double x) {
  layout.Clear();
  N = ClampOrder(N);
  if (!shelf) {
    for (int k = 1; k < N; k += 2) {
      const double theta = k * kPrototypePi / (2.0 * N) + kPrototypePi / 2.0;
      layout.AppendPair(Complex(std::cos(theta), std::sin(theta)), kInfinity);
    }
    if (N % 2) layout.AppendFirstOrder(-1.0, kInfinity.real());
    layout.normFrequency = 0.0;
  } else {
    const double G = std::pow(10.0, x / 20.0);
    const double r = std::pow(G, 1.0 / (2.0 * N));
    for (int k = 1; k < N; k += 2) {
      const double phi = (0.5 - k / (2.0 * N)) * kPrototypePi;
      const Complex root(-std::cos(phi), -std::sin(phi));
      layout.AppendPair(root / r, root * r);
    }
    if (N % 2) layout.AppendFirstOrder(-1.0 / r, -r);
    layout.normFrequency = kPrototypePi;
  }
  layout.normGain = 1.0;
}

void DesignChebyshev1Prototype(PoleZeroLayout& layout, bool shelf, int N, double R, double x) {
  layout.Clear();
  N = ClampOrder(N);
  if (shelf) return DesignChebyshevShelf(layout, N, R, x);
  const double eps = std::sqrt(std::pow(10.0, R / 10.0) - 1.0);
  const double mu = std::asinh(1.0 / eps) / N;
  for (int i = 0; i < N / 2; ++i) {
    const double t = (2.0 * i + 1.0 - N) * kPrototypePi / (2.0 * N);
    layout.AppendPair(Complex(-std::sinh(mu) * std::cos(t), std::cosh(mu) * std::sin(t)), kInfinity);
  }
  if (N % 2) layout.AppendFirstOrder(-std::sinh(mu), kInfinity.real());
  layout.normFrequency = 0.0;
  layout.normGain = (N % 2) ? 1.0 : std::pow(10.0, -R / 20.0);
}

void DesignChebyshev2Prototype(PoleZeroLayout& layout, bool shelf, int N, double R, double x) {
  layout.Clear();
  N = ClampOrder(N);
  if (shelf) return DesignChebyshevShelf(layout, N, R, x);
  const double mu = std::asinh(std::sqrt(std::pow(10.0, R / 10.0) - 1.0)) / N;
  for (int i = 0; i < N / 2; ++i) {
    const int m = 2 * i + 1;
    const double t = (m - N) * kPrototypePi / (2.0 * N);
    const double v = -std::sinh(mu) * std::cos(t);
    const double w = std::cosh(mu) * std::sin(t);
    const double A = v * v + w * w;
    layout.AppendPair(Complex(v / A, w / A), Complex(0.0, 1.0 / std::cos(m * kPrototypePi / (2.0 * N))));
  }
  if (N % 2) layout.AppendFirstOrder(-1.0 / std::sinh(mu), kInfinity.real());
  layout.normFrequency = 0.0;
  layout.normGain = 1.0;
}

void DesignBesselPrototype(PoleZeroLayout& layout, bool shelf, int N, double x) {
  layout.Clear();
  N = ClampOrder(N);
  if (!shelf) {
    AppendRootSections(layout, BesselRoots(N), nullptr, N);
    layout.normFrequency = 0.0;
    layout.normGain = 1.0;
    return;
  }
  if (x == 0.0) x = 1e-4;
  DesignShelfFromRoots(layout, NormalisedBesselRoots(N), N, std::pow(10.0, std::fmax(x, -59.0) / 20.0));
}

void DesignLegendrePrototype(PoleZeroLayout& layout, bool shelf, int N, double x) {
  layout.Clear();
  N = ClampOrder(N);
  if (!shelf) {
    AppendRootSections(layout, LegendreRoots(N), nullptr, N);
    layout.normFrequency = 0.0;
    layout.normGain = 1.0;
    return;
  }
  if (x == 0.0) x = 1e-4;
  DesignShelfFromRoots(layout, LegendreRoots(N), N, std::pow(10.0, x / 20.0));
}
