#include "dsp/Polynomial.h"

#include <cmath>

namespace {
// |z| without hypot's care for overflow: the magnitudes here stay far inside the range, and hypot is slow.
inline double Magnitude(Complex z) { return std::sqrt(std::norm(z)); }
}  // namespace

Complex LaguerreRoot(const Complex* c, int degree, Complex x, bool* converged) {
  if (converged) *converged = true;
  // Fractional steps every tenth iteration break limit cycles.
  static constexpr double kFractions[8] = {0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0};
  static constexpr int kMaxIterations = 80;
  const double n = degree;
  for (int iteration = 1; iteration <= kMaxIterations; ++iteration) {
    // Horner for P, P' and P''/2 in real arithmetic (the complex operators check every product for NaN). The
    // rounding bound e accumulates |re| + |im| (at most sqrt 2 above |b|): no square root per coefficient.
    const double xr = x.real(), xi = x.imag();
    double br = c[degree].real(), bi = c[degree].imag(), dr = 0, di = 0, fr = 0, fi = 0;
    double err = std::fabs(br) + std::fabs(bi);
    const double ax = Magnitude(x);
    for (int j = degree - 1; j >= 0; --j) {
      const double fr1 = xr * fr - xi * fi + dr, fi1 = xr * fi + xi * fr + di;
      const double dr1 = xr * dr - xi * di + br, di1 = xr * di + xi * dr + bi;
      const double br1 = xr * br - xi * bi + c[j].real(), bi1 = xr * bi + xi * br + c[j].imag();
      fr = fr1, fi = fi1, dr = dr1, di = di1, br = br1, bi = bi1;
      err = std::fabs(br) + std::fabs(bi) + ax * err;
    }
    const Complex b(br, bi), d(dr, di), f(fr, fi);
    // An overflowed value would pass the test below as inf <= inf: the iterate has run away.
    if (!std::isfinite(err)) break;
    if (Magnitude(b) <= 2.220446049250313e-16 * err) return x;
    const Complex inverse = std::conj(b) / std::norm(b);
    const Complex g = d * inverse;
    const Complex g2 = g * g;
    const Complex h = g2 - 2.0 * f * inverse;
    const Complex s = ComplexSqrt((n - 1.0) * (n * h - g2));
    const Complex gp = g + s, gm = g - s;
    const double abp = Magnitude(gp), abm = Magnitude(gm);
    const Complex den = abp >= abm ? gp : gm;
    const Complex step = std::max(abp, abm) > 0.0
                             ? n * std::conj(den) / std::norm(den)
                             : (1.0 + ax) * Complex(std::cos(double(iteration)), std::sin(double(iteration)));
    const Complex next = x - step;
    if (next == x) return x;
    x = (iteration % 10) ? next : x - kFractions[iteration / 10 - 1] * step;
  }
  if (converged) *converged = false;
  return x;
}

void FindPolynomialRoots(const Complex* c, int degree, Complex* roots, bool polish) {
  Complex work[kMaxPolynomialDegree + 1];
  for (int j = 0; j <= degree; ++j) work[j] = c[j];
  for (int j = degree; j >= 1; --j) {
    bool converged = false;
    Complex x = LaguerreRoot(work, j, Complex(0.0, 0.0), &converged);
    if (!converged && work[j] != Complex(0.0, 0.0) && work[0] != Complex(0.0, 0.0)) {
      const double radius = std::pow(std::abs(work[0] / work[j]), 1.0 / j);
      for (int attempt = 0; attempt < 8 && !converged; ++attempt)
        x = LaguerreRoot(work, j, std::polar(radius, 0.7 + 2.1 * attempt), &converged);
    }
    if (std::fabs(x.imag()) <= 2e-30 * std::fabs(x.real())) x = Complex(x.real(), 0.0);
    roots[j - 1] = x;
    Complex b = work[j];
    for (int jj = j - 1; jj >= 0; --jj) {
      const Complex t = work[jj];
      work[jj] = b;
      b = x * b + t;
    }
  }
  if (polish)
    for (int j = 0; j < degree; ++j) roots[j] = LaguerreRoot(c, degree, roots[j]);
  for (int j = 1; j < degree; ++j) {
    const Complex x = roots[j];
    int i = j - 1;
    for (; i >= 0 && roots[i].imag() < x.imag(); --i) roots[i + 1] = roots[i];
    roots[i + 1] = x;
  }
}

void PolynomialFromRoots(const Complex* roots, int n, Complex* c) {
  c[0] = Complex(1.0, 0.0);
  for (int i = 0; i < n; ++i) {
    // Multiply the degree-i polynomial by (s - r).
    c[i + 1] = c[i];
    for (int j = i; j >= 1; --j) c[j] = c[j - 1] - roots[i] * c[j];
    c[0] = -roots[i] * c[0];
  }
}

void MultiplyPolynomials(const Complex* a, int na, const Complex* b, int nb, Complex* out) {
  for (int k = 0; k <= na + nb; ++k) out[k] = Complex(0.0, 0.0);
  for (int i = 0; i <= na; ++i)
    for (int j = 0; j <= nb; ++j) out[i + j] += a[i] * b[j];
}

void MirrorPolynomial(Complex* c, int degree) {
  for (int j = 1; j <= degree; j += 2) c[j] = -c[j];
}

Complex ComplexSqrt(Complex z) {
  const double x = z.real(), y = z.imag();
  if (x == 0.0 && y == 0.0) return Complex(0.0, 0.0);
  const double ax = std::fabs(x), ay = std::fabs(y);
  double w;
  if (ax >= ay) {
    const double r = ay / ax;
    w = std::sqrt(ax) * std::sqrt(0.5 * (1.0 + std::sqrt(1.0 + r * r)));
  } else {
    const double r = ax / ay;
    w = std::sqrt(ay) * std::sqrt(0.5 * (r + std::sqrt(1.0 + r * r)));
  }
  if (x >= 0.0) return Complex(w, y / (2.0 * w));
  return Complex(ay / (2.0 * w), std::signbit(y) ? -w : w);
}

double FindMagnitudeFrequency(const Complex* roots, int n, double K, double g) {
  auto magnitude = [&](double w) {
    const Complex s(0.0, w);
    Complex product(1.0, 0.0);
    for (int i = 0; i < n; ++i) product *= s - roots[i];
    return std::fabs(K) / Magnitude(product);
  };
  double lo = 1.0;
  while (lo > 0.0 && magnitude(lo) < g) lo *= 0.5;
  double hi = 1.0;
  while (magnitude(hi) > g && hi < 1e300) hi *= 2.0;
  double mid = 0.5 * (lo + hi);
  for (int i = 0; i < 1000; ++i) {
    const double m = magnitude(mid);
    if (!(std::fabs(m - g) > 0x1p-51)) break;
    if (m > g) lo = mid;
    else hi = mid;
    const double next = 0.5 * (lo + hi);
    const bool settled = std::fabs(next - mid) < 0x1p-52 * std::fmin(next, mid);
    mid = next;
    if (settled) break;
  }
  return mid;
}

Complex PolishRootExtended(const long double* c, int degree, Complex root) {
  using LComplex = std::complex<long double>;
  LComplex x(root.real(), root.imag());
  for (int iteration = 0; iteration < 8; ++iteration) {
    LComplex p = c[degree], d = 0;
    for (int j = degree - 1; j >= 0; --j) {
      d = d * x + p;
      p = p * x + c[j];
    }
    if (d == LComplex(0)) break;
    const LComplex next = x - p / d;
    if (next == x) break;
    x = next;
  }
  return Complex(static_cast<double>(x.real()), static_cast<double>(x.imag()));
}

namespace {
void BesselIntegers(int N, __int128* out) {
  // y_n = (2n - 1) x y_(n-1) + y_(n-2), in exact integers (theta_20(0) = 39!! needs 79 bits).
  __int128 prev[kMaxPolynomialDegree + 1] = {}, cur[kMaxPolynomialDegree + 1] = {};
  prev[0] = 1;  // y_0
  cur[0] = 1;   // y_1 = 1 + x
  cur[1] = 1;
  if (N == 0) {
    out[0] = 1;
    return;
  }
  for (int n = 2; n <= N; ++n) {
    __int128 next[kMaxPolynomialDegree + 1] = {};
    for (int j = 0; j < n; ++j) next[j + 1] += (2 * n - 1) * cur[j];
    for (int j = 0; j <= n - 2; ++j) next[j] += prev[j];
    for (int j = 0; j <= n; ++j) {
      prev[j] = cur[j];
      cur[j] = next[j];
    }
  }
  // theta_N(s) = s^N y_N(1/s): reversed order.
  for (int j = 0; j <= N; ++j) out[j] = cur[N - j];
}
}  // namespace

void BesselPolynomial(int N, Complex* c) {
  __int128 v[kMaxPolynomialDegree + 1];
  BesselIntegers(N, v);
  for (int j = 0; j <= N; ++j) c[j] = Complex(static_cast<double>(v[j]), 0.0);
}

void BesselPolynomial(int N, long double* c) {
  __int128 v[kMaxPolynomialDegree + 1];
  BesselIntegers(N, v);
  for (int j = 0; j <= N; ++j) c[j] = static_cast<long double>(v[j]);
}

namespace {
// Shifted Legendre polynomial P_n(2t - 1) = sum over k of (-1)^(n+k) C(n,k) C(n+k,k) t^k; integer coefficients.
void ShiftedLegendre(int n, __int128* out) {
  auto binomial = [](int a, int b) {
    __int128 v = 1;
    for (int i = 1; i <= b; ++i) v = v * (a - b + i) / i;
    return v;
  };
  for (int k = 0; k <= n; ++k) {
    const __int128 v = binomial(n, k) * binomial(n + k, k);
    out[k] = ((n + k) % 2) ? -v : v;
  }
}
}  // namespace

void LegendrePolynomial(int N, int64_t* coefficients) {
  // With u = 2t - 1 the integral over u from -1 to 2x - 1 becomes one over t from 0 to x, and the Legendre
  // polynomials become shifted ones with integer coefficients, so the whole computation stays in integers.
  const bool odd = N % 2 == 1;
  const int m = odd ? (N - 1) / 2 : (N - 2) / 2;
  __int128 q[kMaxPolynomialDegree + 1] = {};
  for (int i = 0; i <= m; ++i) {
    if (!odd && (i % 2) != (m % 2)) continue;
    __int128 p[kMaxPolynomialDegree + 1] = {};
    ShiftedLegendre(i, p);
    for (int k = 0; k <= i; ++k) q[k] += (2 * i + 1) * p[k];
  }
  __int128 q2[2 * kMaxPolynomialDegree + 1] = {};
  for (int i = 0; i <= m; ++i)
    for (int j = 0; j <= m; ++j) q2[i + j] += q[i] * q[j];
  for (int j = 0; j <= N; ++j) coefficients[j] = 0;
  // Odd: (1 / (m + 1)^2) times the integral of q^2; even: 4 / ((m + 1)(m + 2)) times the integral of t q^2.
  const __int128 scale = odd ? __int128(m + 1) * (m + 1) : __int128(m + 1) * (m + 2);
  const int shift = odd ? 1 : 2;
  for (int j = 0; j <= 2 * m; ++j) {
    const __int128 numerator = odd ? q2[j] : 4 * q2[j];
    coefficients[j + shift] = static_cast<int64_t>(numerator / (scale * (j + shift)));
  }
}
