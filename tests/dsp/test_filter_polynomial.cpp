// Polynomial tools and the analog prototypes they build.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/FilterPrototypes.h"
#include "dsp/Polynomial.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Horner's rule, with c[j] the coefficient of s^j. For {3, 3, 1} at s = 1 the running value goes
// 1, 4, 7.
Complex Evaluate(const std::vector<Complex>& c, Complex s) {
  Complex v = 0;
  for (int j = int(c.size()) - 1; j >= 0; --j) v = v * s + c[j];
  return v;
}

TEST(FilterPolynomial, BesselPolynomials) {
  Complex c[kMaxPolynomialDegree + 1];
  BesselPolynomial(2, c);
  EXPECT_EQ(c[0], 3.0);
  EXPECT_EQ(c[1], 3.0);
  EXPECT_EQ(c[2], 1.0);
  BesselPolynomial(3, c);
  EXPECT_EQ(c[0], 15.0);
  EXPECT_EQ(c[1], 15.0);
  EXPECT_EQ(c[2], 6.0);
  EXPECT_EQ(c[3], 1.0);
  // theta_N(0) = (2N - 1)!!, rounded once.
  long double doubleFactorial = 1;
  for (int N = 1; N <= 20; ++N) {
    // The running product gives 1, 3, 15, 105, so N = 3 expects 15, matching the constant term
    // checked by hand above.
    doubleFactorial *= 2 * N - 1;
    BesselPolynomial(N, c);
    EXPECT_EQ(c[0].real(), static_cast<double>(doubleFactorial)) << N;
    EXPECT_EQ(c[N].real(), 1.0);
  }
}

TEST(FilterPolynomial, LegendrePolynomialsAreExactIntegers) {
  // Row i holds the polynomial of order i + 1, constant term first: {0, 1, -3, 3} is x - 3x^2 +
  // 3x^3.
  const std::vector<std::vector<int64_t>> known = {
      {0, 1}, {0, 0, 1}, {0, 1, -3, 3}, {0, 0, 3, -8, 6}, {0, 1, -8, 28, -40, 20}};
  for (size_t i = 0; i < known.size(); ++i) {
    int64_t l[kMaxFilterOrder + 1];
    LegendrePolynomial(int(i) + 1, l);
    for (size_t j = 0; j < known[i].size(); ++j) EXPECT_EQ(l[j], known[i][j]) << "N " << i + 1 << " x^" << j;
  }
  const int64_t leading[] = {1, 1, 3, 6, 20, 50, 175, 490, 1764, 5292};
  for (int N = 1; N <= 10; ++N) {
    int64_t l[kMaxFilterOrder + 1];
    LegendrePolynomial(N, l);
    EXPECT_EQ(l[N], leading[N - 1]) << N;
  }
  for (int N = 1; N <= 20; ++N) {
    int64_t l[kMaxFilterOrder + 1];
    LegendrePolynomial(N, l);
    // Adding the coefficients evaluates the polynomial at x = 1. Integer arithmetic keeps this
    // exact, so the check needs no tolerance.
    int64_t sum = 0;
    for (int j = 0; j <= N; ++j) sum += l[j];
    EXPECT_EQ(l[0], 0) << N;
    EXPECT_EQ(sum, 1) << "L_N(1) = 1 at N " << N;
    // Monotonic pass band: L_N rises from 0 to 1 on [0, 1].
    double previous = 0;
    for (double x = 0.01; x <= 1.0; x += 0.01) {
      long double v = 0;
      for (int j = N; j >= 0; --j) v = v * x + l[j];
      // The coefficients alternate in sign and grow large, so the sum cancels heavily. The 1e-9
      // slack admits rounding noise but not a real dip.
      EXPECT_GE(double(v), previous - 1e-9) << N << " at " << x;
      previous = double(v);
    }
    if (N == 20) {
      EXPECT_EQ(l[20], 1551580888);
    }
  }
}

TEST(FilterPolynomial, RootsAreFoundAndSorted) {
  const std::vector<Complex> roots = {{2, 3}, {2, -3}, {-1, 0}, {0.5, 0}, {-4, 0.5}, {-4, -0.5}, {0, 7}, {0, -7}};
  std::vector<Complex> c(roots.size() + 1);
  PolynomialFromRoots(roots.data(), int(roots.size()), c.data());
  std::vector<Complex> found(roots.size());
  FindPolynomialRoots(c.data(), int(roots.size()), found.data());
  // Sorted by falling imaginary part: 7, 3, 0.5, 0, 0, -0.5, -3, -7. The two real roots tie, which
  // is why equality is accepted.
  for (size_t i = 1; i < found.size(); ++i) EXPECT_GE(found[i - 1].imag(), found[i].imag());
  for (const Complex& r : roots) {
    double nearest = 1e9;
    // Each expected root is matched to its closest result, so the test does not depend on how the
    // tied real roots are ordered.
    for (const Complex& f : found) nearest = std::min(nearest, std::abs(f - r));
    EXPECT_LT(nearest, 1e-12) << r;
  }
}

// s^n = c is the form that makes Laguerre's method cycle from 0; every root must still be found, once each.
TEST(FilterPolynomial, RootsOfPowerMinusConstant) {
  for (int n : {7, 13, 20, 40}) {
    std::vector<Complex> c(n + 1, 0.0);
    // The polynomial is 1845.8 - s^n. Its roots are evenly spaced on a circle of radius
    // 1845.8^(1/n), about 2.93 for n = 7.
    c[0] = 1845.8;
    c[n] = -1.0;
    std::vector<Complex> found(n);
    FindPolynomialRoots(c.data(), n, found.data());
    const double radius = std::pow(1845.8, 1.0 / n);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(std::abs(found[i]), radius, 1e-12 * radius) << n;
      // Neighbouring roots lie 2 sin(pi/n) radii apart, about 0.157 at n = 40. A gap of 0.1
      // therefore passes for true neighbours but fails if one root is returned twice.
      for (int j = 0; j < i; ++j) EXPECT_GT(std::abs(found[i] - found[j]), 0.1 * radius) << n;
    }
  }
}

TEST(FilterPolynomial, PolynomialHelpers) {
  const Complex a[] = {-2, 1};  // s - 2
  const Complex b[] = {1, 1};   // s + 1
  Complex p[3];
  // (s - 2)(s + 1) = s^2 - s - 2. Degrees 1 and 1 give degree 2, so the output needs three slots.
  MultiplyPolynomials(a, 1, b, 1, p);
  EXPECT_EQ(p[0], Complex(-2));
  EXPECT_EQ(p[1], Complex(-1));
  EXPECT_EQ(p[2], Complex(1));
  MirrorPolynomial(p, 2);  // (-s - 2)(-s + 1) = s^2 + s - 2
  EXPECT_EQ(p[1], Complex(1));
}

TEST(FilterPolynomial, ComplexSqrtIsPrincipal) {
  // The sign of a zero imaginary part picks the side of the branch cut: -4 + 0i gives 2i, while -4
  // - 0i gives -2i. The 1e300 entries would overflow if squared naively.
  const Complex cases[] = {{4, 0},     {-4, 0},     {-4, -0.0},  {0, 2},     {3, -4},   {-3, 4},
                           {1e300, 1e300}, {1e-300, -1e-310}, {-1e308, 1e-300}, {0, 0}};
  for (const Complex& z : cases) {
    const Complex s = ComplexSqrt(z);
    EXPECT_TRUE(std::isfinite(s.real()) && std::isfinite(s.imag())) << z;
    EXPECT_GE(s.real(), 0.0) << z;
    const Complex expected = std::sqrt(z);
    // The tiny absolute term is needed for the zero input: there the relative bound is 0, and a
    // strict less-than could not pass even for an exact result.
    EXPECT_LT(std::abs(s - expected), 1e-15 * std::abs(expected) + 1e-320) << z;
  }
}

TEST(FilterPolynomial, MagnitudeFrequencyOfAButterworth) {
  PoleZeroLayout l;
  DesignButterworthPrototype(l, false, 4, 0);
  const Complex poles[] = {l.sections[0].p1, l.sections[0].p2, l.sections[1].p1, l.sections[1].p2};
  for (double g : {0.999, 0.5, 0.01, 1e-6}) {
    // An order 4 Butterworth has magnitude g = 1 / sqrt(1 + w^8), which inverts to w = (1/g^2 -
    // 1)^(1/8). For g = 0.5 that is 3^(1/8), about 1.147.
    const double w = FindMagnitudeFrequency(poles, 4, 1.0, g);
    // The bisection stops on an absolute magnitude tolerance of 2^-51, coarse in relative terms at 1e-6.
    EXPECT_NEAR(w, std::pow(1 / (g * g) - 1, 1.0 / 8), 1e-9 * w) << g;
  }
}

TEST(FilterPolynomial, PrototypeEdgeCases) {
  PoleZeroLayout l;
  DesignButterworthPrototype(l, false, 1, 0);
  ASSERT_EQ(l.sectionCount, 1);
  EXPECT_EQ(l.sections[0].p1, Complex(-1, 0));
  // An infinite z1 stands for no finite zero, and the unused second pole is stored as 0. Code
  // walking the sections must not take that 0 for a pole at the origin.
  EXPECT_EQ(l.sections[0].z1.real(), kInf);
  EXPECT_EQ(l.sections[0].p2, Complex(0, 0));

  DesignButterworthPrototype(l, false, 2, 0);
  EXPECT_NEAR(l.sections[0].p1.real(), -std::sqrt(0.5), 1e-15);
  EXPECT_NEAR(std::fabs(l.sections[0].p1.imag()), std::sqrt(0.5), 1e-15);
  EXPECT_EQ(l.sections[0].p2, std::conj(l.sections[0].p1));
  EXPECT_EQ(l.normFrequency, 0.0);

  DesignButterworthPrototype(l, true, 1, 12);
  // 10^(12/40), about 1.995. The pole sits at -1/rootG and the zero at -rootG, so their ratio is
  // 10^0.6, which is the full 12 dB.
  const double rootG = std::pow(10.0, 0.3);
  EXPECT_NEAR(l.sections[0].p1.real(), -1 / rootG, 1e-15);
  EXPECT_NEAR(l.sections[0].z1.real(), -rootG, 1e-15);
  EXPECT_NEAR(l.normFrequency, 3.141592653589793, 0);

  DesignChebyshev1Prototype(l, false, 4, 1.5, 0);
  // An even-order Chebyshev response starts at the bottom of its ripple, here 10^(-0.075) or about
  // 0.841. An odd order starts at the top, hence exactly 1 below.
  EXPECT_NEAR(l.normGain, std::pow(10.0, -1.5 / 20), 1e-15);
  DesignChebyshev1Prototype(l, false, 3, 1.5, 0);
  EXPECT_EQ(l.normGain, 1.0);

  PoleZeroLayout a, b;
  // Gains of -60 and -59 must give identical poles and zeros. The comparison is exact, so any
  // remaining dependence on gain between the two would show.
  DesignBesselPrototype(a, true, 5, -60);
  DesignBesselPrototype(b, true, 5, -59);
  for (int i = 0; i < a.sectionCount; ++i) {
    EXPECT_EQ(a.sections[i].p1, b.sections[i].p1);
    EXPECT_EQ(a.sections[i].z1, b.sections[i].z1);
  }

  // LEGEND order 2: the roots of 1 + s^4 in the left half plane, undivided.
  const Complex* r2 = LegendreRoots(2);
  EXPECT_NEAR(std::abs(r2[0] - std::polar(1.0, 0.75 * 3.141592653589793)), 0, 1e-15);
  // Order 20: divided by 0.5891, so 0.5891 r is a root of 1 + L_20(-s^2).
  int64_t l20[kMaxFilterOrder + 1];
  LegendrePolynomial(20, l20);
  std::vector<Complex> p(41, 0.0);
  // Putting -s^2 in place of x moves coefficient j to s^(2j) and flips its sign when j is odd.
  // Degree 20 in x becomes degree 40 in s, hence 41 slots.
  for (int j = 0; j <= 20; ++j) p[2 * j] = (j % 2 ? -1.0 : 1.0) * double(l20[j]);
  p[0] += 1.0;
  for (int i = 0; i < 20; ++i) {
    const Complex root = LegendreRoots(20)[i] * 0.5891;
    EXPECT_LT(root.real(), 0.0);
    double scale = 0;
    // Sums the sizes of the terms that cancel at a root. The residual is judged against this
    // because large terms leave rounding error even at an accurate root.
    for (int j = 0; j <= 40; ++j) scale += std::abs(p[j]) * std::pow(std::abs(root), j);
    EXPECT_LT(std::abs(Evaluate(p, root)), 1e-13 * scale) << i;
  }
}

// Odd orders end in one first-order section with a real pole (and zero): never read as a conjugate pair.
TEST(FilterPolynomial, OddOrdersEndInARealSection) {
  for (int N = 1; N <= kMaxFilterOrder; N += 2)
    for (bool shelf : {false, true})
      for (int model : {kBessel, kLegendre}) {
        PoleZeroLayout l;
        if (model == kBessel) DesignBesselPrototype(l, shelf, N, 7.0);
        else DesignLegendrePrototype(l, shelf, N, -7.0);
        // N = 5 gives three sections: two conjugate pairs and the single real one. N = 1 gives
        // only the real one, and the loop over pairs below is then empty.
        ASSERT_EQ(l.sectionCount, N / 2 + 1);
        EXPECT_EQ(l.orderCount, N);
        const PoleZeroSection& last = l.sections[N / 2];
        EXPECT_EQ(last.p1.imag(), 0.0) << N;
        EXPECT_EQ(last.z1.imag(), 0.0) << N;
        EXPECT_EQ(last.p2, Complex(0, 0));
        EXPECT_EQ(last.z2, Complex(0, 0));
        for (int i = 0; i < N / 2; ++i) EXPECT_GT(l.sections[i].p1.imag(), 0.0) << N;
      }
}

}  // namespace
