#pragma once
// Polynomial tools of the filter design: roots, products, Bessel and Legendre polynomials.
// Coefficients are in ascending powers: c[0] + c[1] s + ... + c[n] s^n. Nothing here allocates.
#include <complex>
#include <cstdint>

using Complex = std::complex<double>;

constexpr int kMaxPolynomialDegree = 40;

// One root by Laguerre's method from start; converged (when given) tells whether |P| reached rounding level.
Complex LaguerreRoot(const Complex* c, int degree, Complex start, bool* converged = nullptr);
// All roots, deflating then polishing on the full polynomial, sorted by decreasing imaginary part (stable).
// Each root is sought from 0; when that does not converge (it cycles on forms like s^n - c) the search restarts
// from points on the circle of the roots' geometric mean magnitude.
// polish false skips the polishing pass, for callers that refine the roots better themselves.
void FindPolynomialRoots(const Complex* c, int degree, Complex* roots, bool polish = true);
// Monic product of (s - r) over the roots: n + 1 coefficients.
void PolynomialFromRoots(const Complex* roots, int n, Complex* c);
// out (degree na + nb) = a * b. out must not alias a or b.
void MultiplyPolynomials(const Complex* a, int na, const Complex* b, int nb, Complex* out);
// P(s) -> P(-s) in place.
void MirrorPolynomial(Complex* c, int degree);
// Principal square root, scaled against overflow and underflow.
Complex ComplexSqrt(Complex z);
// The w > 0 where |K / product over the roots of (jw - r)| equals g, for a response that falls with frequency (bisection).
double FindMagnitudeFrequency(const Complex* roots, int n, double K, double g);

// Newton steps in extended precision on exact real coefficients, for roots that are computed once and kept.
Complex PolishRootExtended(const long double* c, int degree, Complex root);

// theta_N(s), the reverse Bessel polynomial (theta_2 = s^2 + 3s + 3): N + 1 coefficients, N <= 20.
void BesselPolynomial(int N, Complex* c);
void BesselPolynomial(int N, long double* c);
// The optimum-L polynomial L_N(x), x = w^2, exactly: N + 1 integer coefficients of x^0 .. x^N, N <= 20.
void LegendrePolynomial(int N, int64_t* coefficients);
