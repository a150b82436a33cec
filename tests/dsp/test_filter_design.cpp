// Designed filters against the textbook closed forms and the anchor points of the shelves and bands.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "dsp/Filter.h"
#include "dsp/FilterPrototypes.h"

namespace {

using LDouble = long double;
constexpr double kPi = 3.141592653589793;
constexpr double kRate = 48000.0;

Filter Designed(int type, int model, int order, double frequency, double gain = 0.0, double quality = 2.0,
                double ripple = 0.0, double rate = kRate) {
  Filter f;
  f.SetAll(rate, true, order, model, type, kBothChannels, frequency, quality, gain, ripple, false, 0, nullptr);
  f.Design();
  return f;
}

double Db(const Filter& f, double hz) { return 20.0 * std::log10(std::abs(f.CascadeResponse(hz / f.sampleRate))); }

const char* ModelName(int model) {
  static const char* const names[] = {"BUTTER", "CHEBY I", "CHEBY II", "BESSEL", "LEGEND"};
  return names[model];
}

std::string Describe(int type, int model, int order, double hz) {
  return std::string(FilterTypeShortName(type)) + " " + ModelName(model) + " N" + std::to_string(order) + " at " +
         std::to_string(hz) + " Hz";
}

// Chebyshev polynomial of the first kind for any real argument >= 0.
LDouble Chebyshev(int n, LDouble x) {
  return x <= 1 ? std::cos(n * std::acos(x)) : std::cosh(n * std::acosh(x));
}

// Reverse Bessel polynomial from its explicit coefficients (2N-k)! / (2^(N-k) k! (N-k)!).
LDouble BesselSquaredMagnitude(int N, LDouble w) {
  auto factorial = [](int n) {
    LDouble v = 1;
    for (int i = 2; i <= n; ++i) v *= i;
    return v;
  };
  std::complex<LDouble> sum = 0, s(0, w), power = 1;
  LDouble at0 = 0;
  for (int k = 0; k <= N; ++k) {
    const LDouble a = factorial(2 * N - k) / (std::pow(2.0L, N - k) * factorial(k) * factorial(N - k));
    if (k == 0) at0 = a;
    sum += a * power;
    power *= s;
  }
  return at0 * at0 / std::norm(sum);
}

// The optimum-L polynomial L_N(w^2), built from Legendre polynomials in u and integrated exactly
// (polynomial antiderivative) in long double, independently of the design's integer route.
LDouble LegendreL(int N, LDouble w2) {
  std::vector<std::vector<LDouble>> P(N + 1, std::vector<LDouble>(N + 2, 0));
  P[0][0] = 1;
  if (N >= 1) P[1][1] = 1;
  for (int n = 1; n < N; ++n)
    for (int j = 0; j <= n + 1; ++j)
      P[n + 1][j] = ((2 * n + 1) * (j ? P[n][j - 1] : 0) - n * P[n - 1][j]) / (n + 1);
  const bool odd = N % 2;
  const int m = odd ? (N - 1) / 2 : (N - 2) / 2;
  std::vector<LDouble> S(m + 1, 0);
  for (int i = 0; i <= m; ++i) {
    if (!odd && i % 2 != m % 2) continue;
    const LDouble a = odd ? (2 * i + 1) / ((m + 1) * std::sqrt(2.0L)) : (2 * i + 1) / std::sqrt(LDouble((m + 1) * (m + 2)));
    for (int j = 0; j <= i; ++j) S[j] += a * P[i][j];
  }
  std::vector<LDouble> integrand(2 * m + 2, 0);
  for (int i = 0; i <= m; ++i)
    for (int j = 0; j <= m; ++j) integrand[i + j] += S[i] * S[j];
  if (!odd) {  // times (u + 1)
    std::vector<LDouble> t(2 * m + 2, 0);
    for (int j = 0; j <= 2 * m; ++j) {
      t[j] += integrand[j];
      t[j + 1] += integrand[j];
    }
    integrand = t;
  }
  auto antiderivative = [&](LDouble u) {
    LDouble v = 0;
    for (int j = int(integrand.size()) - 1; j >= 0; --j) v = v * u + integrand[j] / (j + 1);
    return v * u;
  };
  return antiderivative(2 * w2 - 1) - antiderivative(-1);
}

// |H|^2 of the plain HIGH CUT (lowPass) or LOW CUT at hz, from the textbook forms.
double PlainReferenceDb(int type, int model, int N, double f0Hz, double ripple, double hz) {
  double setHz = f0Hz;
  if (model == kLegendre) setHz = type == kHighCut ? f0Hz / 1.66 : f0Hz * 1.66;
  const LDouble f0 = std::min(setHz / kRate, 0.49999);
  const LDouble t0 = std::tan(kPi * f0), t = std::tan(kPi * (hz / kRate));
  const LDouble W = type == kHighCut ? t / t0 : t0 / t;
  LDouble h2 = 0;
  switch (model) {
    case kButterworth: h2 = 1 / (1 + std::pow(W, 2 * N)); break;
    case kChebyshev1: {
      const LDouble e2 = std::pow(10.0L, ripple / 10) - 1, c = Chebyshev(N, W);
      h2 = 1 / (1 + e2 * c * c);
      break;
    }
    case kChebyshev2: {
      const LDouble e2 = std::pow(10.0L, ripple / 10) - 1, c = Chebyshev(N, 1 / W);
      h2 = 1 / (1 + e2 / (c * c));
      break;
    }
    case kBessel: h2 = BesselSquaredMagnitude(N, W); break;
    case kLegendre: {
      const LDouble cw = LegendreCutoffFactor[N] * W;
      h2 = 1 / (1 + LegendreL(N, cw * cw));
      break;
    }
  }
  return double(10 * std::log10(h2));
}

std::vector<double> SweepHz(double f0) {
  std::vector<double> hz;
  for (double f = 1.0; f < 0.4999 * kRate; f *= 1.07) hz.push_back(f);
  for (double r : {0.5, 0.9, 0.99, 1.0, 1.01, 1.1, 2.0})
    if (r * f0 < 0.4999 * kRate) hz.push_back(r * f0);
  return hz;
}

const double kSetFrequencies[] = {10.0, 1000.0, 23000.0};

// Every order of every model, as a cut in both directions, near 10 Hz, mid-band and near half the rate.
TEST(FilterDesign, PlainCutsMatchTextbookForms) {
  for (int model = kButterworth; model <= kLegendre; ++model)
    for (int type : {kHighCut, kLowCut})
      for (int N = 1; N <= kMaxFilterOrder; ++N)
        for (double f0 : kSetFrequencies) {
          const double ripple = model == kChebyshev1 ? (N % 2 ? 0.5 : 3.0) : model == kChebyshev2 ? (N % 2 ? 20.0 : 60.0) : 0.0;
          const Filter f = Designed(type, model, N, f0, 0.0, 2.0, ripple);
          double worst = 0.0, at = 0.0;
          for (double hz : SweepHz(f0)) {
            const double ref = PlainReferenceDb(type, model, N, f0, ripple, hz);
            if (ref < -100.0) continue;
            const double err = std::fabs(Db(f, hz) - ref);
            if (err > worst) worst = err, at = hz;
          }
          EXPECT_LT(worst, 1e-4) << Describe(type, model, N, f0) << " worst at " << at << " Hz";
        }
}

// LOW SHELF / HIGH SHELF / WEIGHTED SHELF (BUTTER) against (W^2N + G) / (W^2N + 1/G).
TEST(FilterDesign, ButterworthShelvesMatchClosedForm) {
  for (int type : {kLowShelf, kHighShelf, kWeightedShelf})
    for (int N : {1, 2, 3, 7, 12, 20})
      for (double f0 : kSetFrequencies)
        for (double gain : {-60.0, -12.0, 0.5, 36.0}) {
          const Filter f = Designed(type, kButterworth, N, f0, gain);
          const LDouble G = std::pow(10.0L, gain / 20.0), t0 = std::tan(kPi * f0 / kRate);
          double worst = 0.0;
          for (double hz : SweepHz(f0)) {
            const LDouble t = std::tan(kPi * hz / kRate);
            const LDouble w2n = std::pow(type == kHighShelf ? t0 / t : t / t0, 2 * N);
            LDouble h2;
            if (type == kWeightedShelf) {
              const LDouble half = (w2n + 1 / G) / (w2n + G);
              h2 = G * G * half * half;
            } else {
              h2 = (w2n + G) / (w2n + 1 / G);
            }
            worst = std::max(worst, std::fabs(Db(f, hz) - double(10 * std::log10(h2))));
          }
          EXPECT_LT(worst, 1e-4) << Describe(type, kButterworth, N, f0) << " gain " << gain;
        }
}

// Band edges and centre of the band transforms, as the design defines them.
struct Band {
  double alpha, halfWidthTan, centreHz;
};
Band BandOf(double f0Hz, double q) {
  const double f0 = f0Hz / kRate;
  const double c = std::sqrt(1 + 1 / (4 * q * q)), d = 1 / (2 * q);
  const double wu = std::min((c + d) * 2 * kPi * f0, kPi - 1e-4), wl = std::max((c - d) * 2 * kPi * f0, 1e-8);
  const double alpha = std::cos((wu + wl) / 2) / std::cos((wu - wl) / 2);
  return {alpha, std::tan((wu - wl) / 2), std::acos(alpha) / (2 * kPi) * kRate};
}

// BAND, BAND PASS and NOTCH (BUTTER) against the shelf and cut forms through the band mapping.
TEST(FilterDesign, ButterworthBandsMatchClosedForm) {
  struct Case {
    double f0, q;
  };
  const Case cases[] = {{10, 0.3}, {10, 1000}, {1000, 0.05}, {1000, 2}, {1000, 30}, {15000, 0.7}, {20000, 5}, {10000, 0.3}};
  for (int type : {kBand, kBandPass, kNotch})
    for (int N : {1, 2, 3, 8, 13, 20})
      for (const Case& c : cases) {
        const double gain = type == kBand ? (N % 2 ? 12.0 : -24.0) : 0.0;
        const Filter f = Designed(type, kButterworth, N, c.f0, gain, c.q);
        const Band b = BandOf(c.f0, c.q);
        const LDouble G = std::pow(10.0L, gain / 20.0);
        double worst = 0.0;
        for (double hz : SweepHz(c.f0)) {
          const LDouble w = 2 * kPi * hz / kRate;
          LDouble W = type == kNotch ? b.halfWidthTan * std::sin(w) / (std::cos(w) - b.alpha)
                                     : (b.alpha - std::cos(w)) / (std::sin(w) * b.halfWidthTan);
          const LDouble w2n = std::pow(std::fabs(W), 2 * N);
          const LDouble h2 = type == kBand ? (w2n + G) / (w2n + 1 / G) : 1 / (1 + w2n);
          const double ref = double(10 * std::log10(h2));
          if (ref < -100.0) continue;
          worst = std::max(worst, std::fabs(Db(f, hz) - ref));
        }
        EXPECT_LT(worst, 1e-4) << Describe(type, kButterworth, N, c.f0) << " Q " << c.q;
      }
}

// BESSEL and LEGEND shelves and BAND: full gain at the shelf end, half of it (dB) at the set frequency, 0 dB at
// the other end. Every order, so odd orders with their real middle root are all covered.
TEST(FilterDesign, BesselAndLegendreShelvesReachTheirAnchors) {
  for (int model : {kBessel, kLegendre})
    for (int N = 1; N <= kMaxFilterOrder; ++N)
      for (double gain : {-60.0, -9.0, 0.0, 6.0, 36.0})
        for (double f0 : {30.0, 1000.0, 12000.0}) {
          // LEGEND's cutoff factors only approximate the unit pole product, which offsets the shelf end a little.
          const double endTolerance = model == kLegendre ? 0.2 : 1e-4;
          // 0 dB is designed as 1e-4 dB; BESSEL limits a cut to -59 dB.
          auto designedGain = [&](double g) {
            if (g == 0.0) g = 1e-4;
            return model == kBessel ? std::max(g, -59.0) : g;
          };
          const double x = designedGain(gain);
          const std::string what = Describe(kLowShelf, model, N, f0) + " gain " + std::to_string(gain);

          const Filter ls = Designed(kLowShelf, model, N, f0, gain);
          EXPECT_NEAR(Db(ls, 0.0), x, endTolerance) << what;
          EXPECT_NEAR(Db(ls, f0), x / 2, 1e-4) << what;
          EXPECT_NEAR(Db(ls, kRate / 2), 0.0, 1e-6) << what;

          const Filter hs = Designed(kHighShelf, model, N, f0, gain);
          EXPECT_NEAR(Db(hs, kRate / 2), x, endTolerance) << what;
          EXPECT_NEAR(Db(hs, f0), x / 2, 1e-4) << what;
          EXPECT_NEAR(Db(hs, 0.0), 0.0, 1e-6) << what;

          // The tilt is built from the shelf for the reversed gain.
          const Filter ws = Designed(kWeightedShelf, model, N, f0, gain);
          const double tilt = -designedGain(-gain);
          EXPECT_NEAR(Db(ws, 0.0), -tilt, endTolerance) << what;
          EXPECT_NEAR(Db(ws, kRate / 2), tilt, endTolerance) << what;
          EXPECT_NEAR(Db(ws, f0), 0.0, endTolerance) << what;
          EXPECT_EQ(ws.stageCount, 2 * ((N + 1) / 2)) << what;

          const Filter band = Designed(kBand, model, N, f0, gain, 1.5);
          const Band b = BandOf(f0, 1.5);
          EXPECT_NEAR(Db(band, b.centreHz), x, endTolerance) << what;
          EXPECT_NEAR(Db(band, 0.0), 0.0, 1e-6) << what;
          EXPECT_NEAR(Db(band, kRate / 2), 0.0, 1e-6) << what;
        }
}

// The band edges lie where the prototype reaches 1 rad/s: half the gain (dB) for BAND.
TEST(FilterDesign, BandHalfGainAtItsEdges) {
  for (int model : {kButterworth, kBessel, kLegendre})
    for (int N : {1, 2, 5, 10, 19})
      for (double q : {0.5, 4.0}) {
        const double f0 = 2000.0, gain = 15.0;
        const Filter f = Designed(kBand, model, N, f0, gain, q);
        const double c = std::sqrt(1 + 1 / (4 * q * q)), d = 1 / (2 * q);
        EXPECT_NEAR(Db(f, (c - d) * f0), gain / 2, 1e-4) << Describe(kBand, model, N, f0);
        EXPECT_NEAR(Db(f, (c + d) * f0), gain / 2, 1e-4) << Describe(kBand, model, N, f0);
      }
}

// WEIGHTED SHELF tilts from -x at zero frequency to +x at half the rate through 0 dB at the set frequency.
TEST(FilterDesign, WeightedShelfTilts) {
  for (int N : {1, 2, 5, 20})
    for (double gain : {6.0, -6.0, 36.0}) {
      const Filter f = Designed(kWeightedShelf, kButterworth, N, 800.0, gain);
      EXPECT_NEAR(Db(f, 0.0), -gain, 1e-9);
      EXPECT_NEAR(Db(f, kRate / 2), gain, 1e-9);
      EXPECT_NEAR(Db(f, 800.0), 0.0, 1e-6);
      EXPECT_EQ(f.stageCount, 2 * ((N + 1) / 2));
    }
}

// CHEBY shelves: beyond the ripple they ripple between x and sign(x)(|x| - R) with the band-edge level at the set
// frequency; within the ripple they stay short of the set gain (kept as designed).
TEST(FilterDesign, ChebyshevShelfLevels) {
  for (int model : {kChebyshev1, kChebyshev2})
    for (int N = 1; N <= 8; ++N)
      for (double gain : {24.0, -30.0}) {
        const double R = 3.0, edge = std::copysign(std::fabs(gain) - R, gain);
        const Filter f = Designed(kLowShelf, model, N, 1500.0, gain, 2.0, R);
        const std::string what = Describe(kLowShelf, model, N, 1500.0) + " gain " + std::to_string(gain);
        EXPECT_NEAR(Db(f, 1500.0), edge, 1e-6) << what;
        EXPECT_NEAR(Db(f, 0.0), N % 2 ? gain : edge, 1e-6) << what;
        EXPECT_NEAR(Db(f, kRate / 2), 0.0, 1e-9) << what;
        double lo = 1e9, hi = -1e9;
        for (double hz = 1.0; hz < 1500.0; hz *= 1.01) lo = std::min(lo, Db(f, hz)), hi = std::max(hi, Db(f, hz));
        EXPECT_NEAR(std::max(std::fabs(lo), std::fabs(hi)), std::fabs(gain), 1e-3) << what;
        EXPECT_GE(std::min(std::fabs(lo), std::fabs(hi)), std::fabs(edge) - 1e-3) << what;
      }
  for (int N : {1, 2, 5})
    for (double gain : {3.0, 12.0, -12.0}) {
      const Filter f = Designed(kLowShelf, kChebyshev1, N, 1500.0, gain, 2.0, 12.5);
      double extreme = 0.0;
      for (double hz = 0.0; hz < 1500.0; hz += 5.0)
        if (std::fabs(Db(f, hz)) > std::fabs(extreme)) extreme = Db(f, hz);
      EXPECT_GT(extreme * gain, 0.0);
      EXPECT_LT(std::fabs(extreme), std::fabs(gain));
      EXPECT_NEAR(Db(f, kRate / 2), 0.0, 1e-9);
    }
}

TEST(FilterDesign, ChebyshevShelvesOfBothModelsAreIdentical) {
  for (int N : {1, 4, 7}) {
    PoleZeroLayout a, b;
    DesignChebyshev1Prototype(a, true, N, 2.0, 9.0);
    DesignChebyshev2Prototype(b, true, N, 2.0, 9.0);
    ASSERT_EQ(a.sectionCount, b.sectionCount);
    for (int i = 0; i < a.sectionCount; ++i) {
      EXPECT_EQ(a.sections[i].p1, b.sections[i].p1);
      EXPECT_EQ(a.sections[i].z1, b.sections[i].z1);
    }
  }
}

// A cut is the inverse of the boost of the same size: poles and zeros exchange places.
TEST(FilterDesign, ShelfCutMirrorsBoost) {
  for (int model : {kButterworth, kBessel, kLegendre})
    for (int N : {2, 5}) {
      PoleZeroLayout boost, cut;
      auto design = [&](PoleZeroLayout& l, double x) {
        if (model == kButterworth) DesignButterworthPrototype(l, true, N, x);
        else if (model == kBessel) DesignBesselPrototype(l, true, N, x);
        else DesignLegendrePrototype(l, true, N, x);
      };
      design(boost, 10.0);
      design(cut, -10.0);
      ASSERT_EQ(boost.sectionCount, cut.sectionCount);
      for (int i = 0; i < boost.sectionCount; ++i) {
        EXPECT_LT(std::abs(boost.sections[i].p1 - cut.sections[i].z1), 1e-12) << ModelName(model) << N;
        EXPECT_LT(std::abs(boost.sections[i].z1 - cut.sections[i].p1), 1e-12) << ModelName(model) << N;
      }
    }
}

// The cascades normalise to the set gain at the chosen end: BAND at half the rate below a quarter of the rate,
// else at zero frequency; NOTCH alike; a LOW CUT positive at half the rate for every order.
TEST(FilterDesign, NormalisationPoints) {
  for (double f0 : {3000.0, 11999.0, 12000.0, 20000.0}) {
    const Filter band = Designed(kBand, kButterworth, 4, f0, 9.0, 0.4);
    const Complex at = band.CascadeResponse(f0 / kRate < 0.25 ? 0.5 : 0.0);
    // A band edge clamped next to half the rate leaves the response there ill-conditioned (about 1e-8).
    EXPECT_NEAR(std::abs(at), 1.0, 1e-7) << f0;
    const Filter notch = Designed(kNotch, kChebyshev1, 4, f0, 0.0, 0.4, 2.0);
    EXPECT_NEAR(std::abs(notch.CascadeResponse(f0 / kRate < 0.25 ? 0.5 : 0.0)), std::pow(10.0, -2.0 / 20), 1e-7);
  }
  for (int N = 1; N <= kMaxFilterOrder; ++N) {
    const Complex nyquist = Designed(kLowCut, kButterworth, N, 500.0).CascadeResponse(0.5);
    EXPECT_NEAR(nyquist.real(), 1.0, 1e-12) << N;
    EXPECT_NEAR(nyquist.imag(), 0.0, 1e-9) << N;
  }
  const Filter hc = Designed(kHighCut, kButterworth, 1, 1000.0);
  const double a = std::tan(kPi * 1000.0 / kRate), p = (1 - a) / (1 + a);
  ASSERT_EQ(hc.stageCount, 1);
  EXPECT_NEAR(hc.stages[0].a1, -p, 1e-15);
  EXPECT_EQ(hc.stages[0].a2, 0.0);
  EXPECT_NEAR(hc.stages[0].b1 / hc.stages[0].b0, 1.0, 1e-15);
  EXPECT_EQ(hc.stages[0].b2, 0.0);
  EXPECT_NEAR(std::abs(hc.CascadeResponse(0.0)), 1.0, 1e-15);
}

// Solo inversion and the model adjustments act on the type actually designed.
TEST(FilterDesign, EffectiveTypeAndAdjustments) {
  struct Case {
    int type;
    double gain;
    int expected;
  };
  const Case cases[] = {{kLowCut, 0, kHighCut},        {kLowShelf, 6, kHighCut},     {kHighCut, 0, kLowCut},
                        {kHighShelf, -6, kLowCut},     {kWeightedShelf, 6, kLowCut}, {kWeightedShelf, -6, kHighCut},
                        {kWeightedShelf, 0, kLowCut},  {kBand, 6, kBandPass},        {kNotch, 0, kBandPass},
                        {kBandPass, 0, kNotch}};
  for (const Case& c : cases) {
    Filter soloed;
    soloed.SetAll(kRate, true, 3, kButterworth, c.type, kBothChannels, 700.0, 3.0, c.gain, 0, false, 0, nullptr);
    soloed.soloInvert = 1;
    soloed.Design();
    EXPECT_EQ(soloed.effectiveType, c.expected) << FilterTypeShortName(c.type);
    const Filter plain = Designed(c.expected, kButterworth, 3, 700.0, 0.0, 3.0);
    for (double hz : {50.0, 700.0, 9000.0})
      EXPECT_NEAR(Db(soloed, hz), Db(plain, hz), 1e-9) << FilterTypeShortName(c.type) << " at " << hz;
  }

  EXPECT_DOUBLE_EQ(Designed(kNotch, kBessel, 2, 1000.0, 0, 2.0).transform.q, 0.2);
  EXPECT_DOUBLE_EQ(Designed(kBandPass, kBessel, 2, 1000.0, 0, 2.0).transform.q, 20.0);
  EXPECT_DOUBLE_EQ(Designed(kBand, kBessel, 2, 1000.0, 3, 2.0).transform.q, 2.0);
  EXPECT_DOUBLE_EQ(Designed(kLowCut, kLegendre, 2, 1000.0).transform.f0, 1660.0 / kRate);
  EXPECT_DOUBLE_EQ(Designed(kHighCut, kLegendre, 2, 1660.0).transform.f0, 1000.0 / kRate);
  EXPECT_DOUBLE_EQ(Designed(kLowShelf, kLegendre, 2, 1000.0, 3).transform.f0, 1000.0 / kRate);
  EXPECT_DOUBLE_EQ(Designed(kLowCut, kLegendre, 2, 20000.0, 0, 2, 0, 44100.0).transform.f0, 0.49999);

  // A soloed LEGEND LOW SHELF is designed as a HIGH CUT and so takes the HIGH CUT adjustment.
  Filter soloShelf;
  soloShelf.SetAll(kRate, true, 2, kLegendre, kLowShelf, kBothChannels, 1660.0, 2, 6, 0, false, 0, nullptr);
  soloShelf.soloInvert = 1;
  soloShelf.Design();
  EXPECT_DOUBLE_EQ(soloShelf.transform.f0, 1000.0 / kRate);
}

TEST(FilterDesign, StageCounts) {
  struct Case {
    int type, order, stages;
  };
  const Case cases[] = {{kHighCut, 1, 1},        {kLowCut, 20, 10},        {kLowShelf, 7, 4},   {kHighShelf, 2, 1},
                        {kWeightedShelf, 2, 2},  {kWeightedShelf, 5, 6},   {kWeightedShelf, 20, 20},
                        {kBand, 3, 3},           {kBandPass, 20, 20},      {kNotch, 1, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(Designed(c.type, kBessel, c.order, 1000.0, 3.0).stageCount, c.stages)
        << FilterTypeShortName(c.type) << c.order;
}

struct DesignCase {
  int type, model, order;
  double frequency, gain, quality, ripple;
};

std::vector<DesignCase> AllDesigns(std::vector<int> orders, std::vector<double> frequencies) {
  std::vector<DesignCase> out;
  for (int type = 0; type < kNumFilterTypes; ++type)
    for (int model = 0; model < kNumFilterModels; ++model)
      for (int N : orders)
        for (double f0 : frequencies)
          for (double gain : {-60.0, 36.0})
            for (double q : {0.01, 1000.0}) {
              if (!IsGainType(type) && gain > 0) continue;
              if (!IsQualityType(type) && q > 1) continue;
              out.push_back({type, model, N, f0, gain, q, model == kChebyshev2 ? 60.0 : 0.1});
            }
  return out;
}

// Every pole of every design lies inside the unit circle: inside the stability triangle of each stage.
TEST(FilterDesign, EveryDesignIsStable) {
  std::vector<int> orders;
  for (int N = 1; N <= kMaxFilterOrder; ++N) orders.push_back(N);
  for (const DesignCase& c : AllDesigns(orders, {10.0, 1000.0, 23999.0})) {
    const Filter f = Designed(c.type, c.model, c.order, c.frequency, c.gain, c.quality, c.ripple);
    ASSERT_GT(f.stageCount, 0);
    for (int i = 0; i < f.stageCount; ++i) {
      const BiquadStage& s = f.stages[i];
      const bool stable = std::fabs(s.a2) < 1.0 && std::fabs(s.a1) < 1.0 + s.a2;
      const bool finite = std::isfinite(s.b0) && std::isfinite(s.b1) && std::isfinite(s.b2);
      EXPECT_TRUE(stable && finite) << Describe(c.type, c.model, c.order, c.frequency) << " gain " << c.gain << " Q "
                                    << c.quality << " stage " << i << " a1 " << s.a1 << " a2 " << s.a2;
    }
  }
}

// Largest pole radius of a designed filter.
double PoleRadius(const Filter& f) {
  double r = 0.0;
  for (int i = 0; i < f.stageCount; ++i) {
    const BiquadStage& s = f.stages[i];
    const double disc = s.a1 * s.a1 - 4 * s.a2;
    r = std::max(r, disc < 0 ? std::sqrt(s.a2) : (std::fabs(s.a1) + std::sqrt(disc)) / 2);
  }
  return r;
}

// After an impulse the stages ring down below 1e-30 within a few time constants of their slowest pole (the
// running path adds its anti-denormal offset separately). Designs whose slowest pole needs more than a few
// million samples (narrow bands at low rates) are left to the stability check.
TEST(FilterDesign, ImpulseDecays) {
  int run = 0;
  for (const DesignCase& c : AllDesigns({1, 2, 7, 20}, {300.0, 18000.0})) {
    const Filter f = Designed(c.type, c.model, c.order, c.frequency, c.gain, c.quality < 1 ? 0.3 : 20.0, c.ripple);
    const double budget = 4.0 * (70.0 + 5.0 * f.stageCount) / -std::log(PoleRadius(f)) + 1000.0;
    if (budget > 3e6) continue;
    ++run;
    double w[kMaxStages][2] = {};
    double x = 1.0, recent = 1.0;
    int n = 0;
    for (; n < budget; ++n) {
      double v = x;
      for (int i = 0; i < f.stageCount; ++i) {
        const BiquadStage& s = f.stages[i];
        const double wn = v - s.a1 * w[i][0] - s.a2 * w[i][1];
        v = s.b0 * wn + s.b1 * w[i][0] + s.b2 * w[i][1];
        w[i][1] = w[i][0];
        w[i][0] = wn;
      }
      x = 0.0;
      recent = n % 64 ? std::max(recent, std::fabs(v)) : std::fabs(v);
      if (n % 64 == 63 && recent < 1e-30) break;
    }
    EXPECT_LT(recent, 1e-30) << Describe(c.type, c.model, c.order, c.frequency) << " after " << n;
  }
  EXPECT_GT(run, 200);
}

// Products over many steep low-frequency stages: the running products are rescaled, so the ratio survives where
// plain products would both underflow to zero.
TEST(FilterDesign, LongCascadesKeepTheirResponse) {
  const double fs = 48000.0;
  std::vector<Filter> cuts(7, Designed(kHighCut, kButterworth, 20, 20.0));
  const double f = 11.7 / fs;
  const Complex zInv1 = std::polar(1.0, -2 * kPi * f), zInv2 = std::polar(1.0, -4 * kPi * f);
  Complex num(1, 0), den(1, 0);
  double expectedDb = 0.0;
  for (const Filter& c : cuts) {
    c.MultiplyResponse(0, zInv1, zInv2, num, den);
    expectedDb += Db(c, 11.7);
  }
  EXPECT_NEAR(20 * std::log10(std::abs(num / den)), expectedDb, 1e-9);
  EXPECT_NEAR(expectedDb, 7 * PlainReferenceDb(kHighCut, kButterworth, 20, 20.0, 0, 11.7), 1e-6);

  const Filter band = Designed(kBand, kButterworth, 20, 10.0, 36.0, 1000.0);
  const double centre = BandOf(10.0, 1000.0).centreHz / fs;
  const Complex b1 = std::polar(1.0, -2 * kPi * centre), b2 = std::polar(1.0, -4 * kPi * centre);
  num = den = Complex(1, 0);
  band.MultiplyResponse(1, b1, b2, num, den);
  band.MultiplyResponse(1, b1, b2, num, den);
  EXPECT_NEAR(20 * std::log10(std::abs(num / den)), 72.0, 1e-3);

  // A thousand pass-band stages near half the rate: each factor is near 4, so plain products would overflow.
  const Filter top = Designed(kHighCut, kButterworth, 20, 23000.0);
  const Complex t1 = std::polar(1.0, -2 * kPi * 100.0 / fs), t2 = t1 * t1;
  num = den = Complex(1, 0);
  for (int i = 0; i < kMaxFilters; ++i) top.MultiplyResponse(0, t1, t2, num, den);
  EXPECT_NEAR(20 * std::log10(std::abs(num / den)), kMaxFilters * Db(top, 100.0), 1e-9);

  // A filter on the other channel or a disabled one leaves the products alone.
  Filter left = Designed(kBand, kButterworth, 2, 1000.0, 6.0);
  left.channel = kLeftMid;
  num = den = Complex(1, 0);
  left.MultiplyResponse(1, b1, b2, num, den);
  EXPECT_EQ(num, Complex(1, 0));
  left.enabled = 0;
  left.MultiplyResponse(0, b1, b2, num, den);
  EXPECT_EQ(num / den, Complex(1, 0));
  EXPECT_EQ(left.CascadeResponse(0.1), Complex(1, 0));
}

// A partial cascade is the matching factor of the whole one.
TEST(FilterDesign, CascadeRanges) {
  const Filter f = Designed(kBandPass, kChebyshev1, 9, 2500.0, 0, 4.0, 1.0);
  const double at = 2600.0 / kRate;
  const Complex whole = f.CascadeResponse(at), head = f.CascadeResponse(at, 0, 4), tail = f.CascadeResponse(at, 4);
  EXPECT_LT(std::abs(head * tail - whole), 1e-12 * std::abs(whole));
  EXPECT_EQ(f.CascadeResponse(at, 0, 0), Complex(1, 0));
}

TEST(FilterDesign, DesignReuse) {
  Filter a = Designed(kLowShelf, kLegendre, 20, 250.0, 9.0);
  Filter b;
  b.SetAll(kRate, true, 20, kLegendre, kLowShelf, kBothChannels, 250.0, 2.0, 9.0, 0, false, 0, nullptr);
  EXPECT_TRUE(b.HasSameDesign(a));
  b.state[1][3][0] = 0.5;
  b.TakeDesign(a);
  EXPECT_EQ(b.state[1][3][0], 0.0);
  EXPECT_EQ(std::memcmp(a.stages, b.stages, sizeof(a.stages)), 0);
  b.SetGain(9.5);
  EXPECT_FALSE(b.HasSameDesign(a));
  b.SetGain(9.0);
  b.soloInvert = 1;
  EXPECT_FALSE(b.HasSameDesign(a));
  EXPECT_FALSE(b.HasSameDesign(Filter()));  // never designed
  // A setting that the design does not read (the channel) does not force a new design.
  b.soloInvert = 0;
  b.channel = kRightSide;
  EXPECT_TRUE(b.HasSameDesign(a));
}

}  // namespace
