/*
 * Holds the formulas behind the analyser: bin limits, windows, tilt weights, the frequency axis
 * and the amplitude-to-level tables. ComputeSpectrumBins comes first, as BuildTiltCurve places its
 * curve by those bins. The builders write into arrays the caller has sized, while the level tables
 * are built once on first use and shared from then on.
 */
#include "analyser/SpectrumMath.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

const char* WindowFunctionName(int32_t window) {
  static constexpr const char* kNames[kNumWindowFunctions] = {"RECTANG", "TRIANG",   "HANNING", "HAMMING",
                                                              "KAISER",  "BLACKMAN", "BLK-HARR"};
  // An unknown number gets the last name, matching the default case of BuildWindow.
  return window >= 0 && window < kNumWindowFunctions ? kNames[window] : kNames[kBlackmanHarris];
}

SpectrumBins ComputeSpectrumBins(int32_t fftSize, int32_t analysisRate, bool nyquist) {
  SpectrumBins bins;
  bins.half = fftSize / 2;
  const int32_t rateHalf = analysisRate / 2;
  if (bins.half <= 0 || rateHalf <= 0) return bins;
  bins.bin10 = static_cast<int32_t>(bins.half * 10.0 / rateHalf);
  bins.bin1k = static_cast<int32_t>(bins.half * 1000.0 / rateHalf);
  const int64_t top = nyquist ? rateHalf : 20000;
  // 64 bits are needed because half · top can pass the 32-bit range: 32768 · 96000 is about 3.1e9.
  // The limit to half matters when the rate is below 40000 and the top would lie past the last
  // bin.
  bins.topBin = static_cast<int32_t>(std::min<int64_t>(int64_t{bins.half} * top / rateHalf, bins.half));
  return bins;
}

int32_t TopFrequency(int32_t analysisRate, bool nyquist) { return nyquist ? analysisRate / 2 : 20000; }

namespace {

// The modified Bessel function of the first kind, order 0, summed until a term no longer counts.
double BesselI0(double z) {
  const double half = z / 2.0;
  double sum = 1.0, term = 1.0;
  for (int k = 1; k < 500; ++k) {
    const double ratio = half / k;
    // Term k of the series is (z/2)^2k / (k!)², so it follows from the term before by multiplying
    // with (z/2/k)².
    term *= ratio * ratio;
    sum += term;
    if (term < 1e-21 * sum) break;
  }
  return sum;
}

}  // namespace

double BuildWindow(int32_t window, int32_t n, double* w) {
  if (n <= 0) return 0.0;
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  // The cosine windows span N - 1 intervals; a one-point window has none and is its centre value.
  const double span = n > 1 ? n - 1 : 1;
  switch (window) {
    case kRectangle:
      std::fill_n(w, n, 1.0);
      break;
    case kTriangle: {
      const int32_t odd = n % 2;
      for (int32_t j = 0; j < (n + 1) / 2; ++j) {
        // Even lengths have two equal middle points below 1, odd ones a single peak of 1: n = 4
        // gives 0.25, 0.75, 0.75, 0.25, and n = 5 gives 1/3, 2/3, 1, 2/3, 1/3.
        w[j] = w[n - 1 - j] = (2.0 * (j + 1) - (1 - odd)) / (n + odd);
      }
      break;
    }
    case kHann:
      // No zero end points: the cosine spans N + 1 intervals.
      for (int32_t j = 0; j < n; ++j) w[j] = 0.5 * (1.0 - std::cos(kTwoPi * (j + 1) / (n + 1)));
      break;
    case kHamming:
      for (int32_t j = 0; j < n; ++j) w[j] = 0.54 - 0.46 * std::cos(kTwoPi * j / span);
      break;
    case kKaiser: {
      constexpr double kBeta = 5.0;
      const double norm = BesselI0(kBeta);
      for (int32_t j = n / 2; j < n; ++j) {
        const double x = (2.0 * j - (n - 1)) / span;
        // The upper half is computed and mirrored, which makes the window exactly symmetric. The
        // max keeps rounding at the ends, where x reaches 1, from putting a negative number under
        // the root.
        w[j] = w[n - 1 - j] = BesselI0(kBeta * std::sqrt(std::max(0.0, 1.0 - x * x))) / norm;
      }
      break;
    }
    case kBlackman:
      for (int32_t j = 0; j < n; ++j) {
        const double a = kTwoPi * j / span;
        w[j] = 0.42 - 0.5 * std::cos(a) + 0.08 * std::cos(2.0 * a);
      }
      break;
    default: {
      // BLK-HARR, in single precision.
      const float step = static_cast<float>(kTwoPi) / static_cast<float>(span);
      for (int32_t j = 0; j < n; ++j) {
        const float a = step * static_cast<float>(j);
        w[j] = 0.35875f - 0.48829f * std::cos(a) + 0.14128f * std::cos(2.0f * a) - 0.01168f * std::cos(3.0f * a);
      }
      break;
    }
  }
  double sum = 0.0;
  for (int32_t j = 0; j < n; ++j) sum += w[j];
  return sum;
}

void BuildTiltCurve(double tilt, const SpectrumBins& bins, double* weights) {
  if (bins.topBin < 0) return;
  // base is the factor per octave, since the weight is base to the log2 of a frequency ratio. A
  // tilt of 3 gives 1.5, a tilt of -3 gives 0.75, and 0 gives 1, a flat curve.
  const double base = tilt >= 0.0 ? tilt / 6.0 + 1.0 : tilt / 12.0 + 1.0;
  std::fill_n(weights, std::min(bins.bin10, bins.topBin + 1), 0.0);
  // 1 kHz to the top: the ratio 1 … 20 whatever the top.
  const int32_t upper = bins.topBin - bins.bin1k;
  for (int32_t i = 0; i <= upper; ++i) {
    const double u = upper > 0 ? static_cast<double>(i) / upper : 0.0;
    // The weight is 1 at bin1k whatever the tilt, as log2(1) is 0. With tilt 3 it rises to
    // 1.5^4.32, about 5.77, at topBin.
    weights[bins.bin1k + i] = std::pow(base, std::log2(1.0 + 19.0 * u));
  }
  // 10 Hz to 1 kHz: the ratio 0.025 … 1.
  const int32_t lower = std::min(bins.bin1k, bins.topBin) - bins.bin10;
  // Measured up to bin1k even if topBin is lower, so a low top cuts the curve short without
  // changing its shape. At bin1k the ratio is 1 again, so the two parts meet.
  const int32_t span = bins.bin1k - bins.bin10;
  for (int32_t i = 0; i <= lower; ++i) {
    const double u = span > 0 ? static_cast<double>(i) / span : 1.0;
    weights[bins.bin10 + i] = std::pow(base, std::log2((25.0 + 975.0 * u) / 1000.0));
  }
}

void FillLogFrequencyTable(int32_t topFrequency, double* table) {
  const double ratio = topFrequency / 10.0;
  for (int32_t i = 0; i <= kLogFrequencySteps; ++i) {
    // Equal steps multiply the frequency by equal factors: with a top of 20000, entry 0 is 10 Hz,
    // entry 5000 about 447 Hz and the last 20000 Hz.
    table[i] = 10.0 * std::pow(ratio, static_cast<double>(i) / kLogFrequencySteps);
  }
}

namespace {

// On the heap: 384 KiB is too much for the stack of whichever thread comes first.
std::unique_ptr<const LevelTables> BuildLevelTables() {
  auto tables = std::make_unique<LevelTables>();
  LevelTables& t = *tables;
  constexpr double kSize = LevelTables::kSize;
  // Maps -90 dB to 0 and 0 dB to 1, so amplitudes above 1 give levels above 1.
  const auto level = [](double amplitude) { return (20.0 * std::log10(amplitude) + 90.0) / 90.0; };
  for (int32_t i = 0; i < LevelTables::kSize; ++i) {
    // The three tables cover 0 … 0.1, 0 … 1 and 1 … 101, finer where levels change fastest. The
    // 1e-7 keeps log10 away from 0: entry 0 would be -140 dB, a negative level, and is held at 0.
    // The high table starts at amplitude 1 and needs no such limit.
    t.low[i] = std::max(0.0, level(i * 0.1 / kSize + 1e-7));
    t.middle[i] = std::max(0.0, level(i / kSize + 1e-7));
    t.high[i] = level((i * 100.0 + kSize) / kSize);
  }
  return tables;
}

}  // namespace

const LevelTables& GetLevelTables() {
  // A local static is initialised once even if several threads arrive together, so the returned
  // reference can be kept while the program runs.
  static const std::unique_ptr<const LevelTables> tables = BuildLevelTables();
  return *tables;
}
