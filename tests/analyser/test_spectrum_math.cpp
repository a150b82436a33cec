// The analysis's fixed arithmetic: windows, bins, tilt, the frequency axis and the level tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analyser/SpectrumMath.h"

namespace {

// Pins the numbers behind the spectrum display with tables of inputs and expected results. The
// tests share no state: buffers are local, sized by the test and filled by the function under
// test. ComputeSpectrumBins supplies the bin limits that BuildTiltCurve works between, so a
// changed limit also shows in the tilt tests. The last test checks the step from a bin's amplitude
// to its height on the display.
TEST(SpectrumMathTest, FftSizeIndexOutsideTheTableGives2048) {
  // Sizes double from 128 over the indices 0 … 9, as in 128 · 2^7 = 16384. The indices 10 and -1
  // lie just outside and get the size of index 4.
  const struct {
    int index;
    int32_t size;
  } cases[] = {{0, 128}, {4, 2048}, {7, 16384}, {9, 65536}, {10, 2048}, {-1, 2048}};
  for (const auto& c : cases) EXPECT_EQ(FftSizeForIndex(c.index), c.size) << c.index;
}

// The hann values are sin²(π(j + 1) / 9), so the first is sin²(20°) = 0.116978: its zeros lie one
// step outside the window. Hamming and blackman reach their lowest value on the first and last
// point instead.
TEST(SpectrumMathTest, WindowValuesOfEightPoints) {
  const struct {
    int32_t window;
    double first[4];  // the second half mirrors the first
  } cases[] = {
      {kRectangle, {1, 1, 1, 1}},
      {kTriangle, {0.125, 0.375, 0.625, 0.875}},
      {kHann, {0.116978, 0.413176, 0.75, 0.969846}},
      {kHamming, {0.08, 0.253195, 0.64236, 0.954446}},
      {kKaiser, {0.036711, 0.270694, 0.651738, 0.955247}},
      {kBlackman, {0.0, 0.090453, 0.459183, 0.920364}},
      {kBlackmanHarris, {0.00006, 0.033392, 0.332834, 0.889370}},
  };
  for (const auto& c : cases) {
    double w[8];
    BuildWindow(c.window, 8, w);
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(w[j], c.first[j], 2e-6) << WindowFunctionName(c.window) << " " << j;
      EXPECT_NEAR(w[7 - j], c.first[j], 2e-6) << WindowFunctionName(c.window) << " " << 7 - j;
    }
  }
}

// BuildWindow returns the sum of the values it wrote. The constants follow from where a window
// ends: hann's zeros outside the window give (N + 1) / 2, while cosines over N - 1 steps count one
// peak twice, which leaves hamming 0.54 N - 0.46.
TEST(SpectrumMathTest, WindowSumsAndOddSizes) {
  for (const int32_t n : {1024, 16384}) {
    const double N = n;
    const struct {
      int32_t window;
      double sum;
      double tolerance;
    } cases[] = {
        {kRectangle, N, 0},
        {kTriangle, N / 2, 1e-9},
        {kHann, (N + 1) / 2, 1e-8},
        {kHamming, 0.54 * N - 0.46, 1e-8},
        {kBlackman, 0.42 * N - 0.42, 1e-8},
        {kBlackmanHarris, 0.35875 * N - 0.35869, 1e-6 * N},  // single precision
    };
    std::vector<double> w(static_cast<size_t>(n));
    for (const auto& c : cases) {
      EXPECT_NEAR(BuildWindow(c.window, n, w.data()), c.sum, c.tolerance) << WindowFunctionName(c.window) << " " << n;
    }
  }
  // Odd sizes: a triangle peaks at 1 in its middle point, every window stays finite at one point.
  double w[7];
  // Seven points are 0.25, 0.5, 0.75, 1 and back down, which sum to 4, not N / 2 = 3.5.
  EXPECT_DOUBLE_EQ(BuildWindow(kTriangle, 7, w), 4.0);
  EXPECT_DOUBLE_EQ(w[3], 1.0);
  for (int32_t window = 0; window < kNumWindowFunctions; ++window) {
    double one = -1;
    // One point leaves N - 1 = 0 steps, where a division by the step count would give NaN or
    // infinity.
    BuildWindow(window, 1, &one);
    EXPECT_TRUE(std::isfinite(one)) << WindowFunctionName(window);
  }
  EXPECT_EQ(BuildWindow(kHann, 0, w), 0.0);
}

// Bins are rounded down: 1000 · 16384 / 44100 = 371.5 gives 371, and 20000 Hz gives 7430. In
// Nyquist mode the top bin is half the size instead.
TEST(SpectrumMathTest, BinsOfSizeAndRateIn64Bits) {
  const struct {
    int32_t n, rate;
    bool nyquist;
    SpectrumBins bins;
  } cases[] = {
      {16384, 44100, false, {8192, 3, 371, 7430}},   {16384, 44100, true, {8192, 3, 371, 8192}},
      {65536, 44100, false, {32768, 14, 1486, 29721}}, {16384, 48000, false, {8192, 3, 341, 6826}},
      {128, 44100, false, {64, 0, 2, 58}},
      // half × rate/2 passes 2^31 here.
      {65536, 176400, true, {32768, 3, 371, 32768}},   {65536, 192000, true, {32768, 3, 341, 32768}},
      {65536, 192000, false, {32768, 3, 341, 6826}},   {128, 192000, true, {64, 0, 0, 64}},
  };
  for (const auto& c : cases) {
    const SpectrumBins b = ComputeSpectrumBins(c.n, c.rate, c.nyquist);
    EXPECT_EQ(b.half, c.bins.half) << c.n << " " << c.rate;
    EXPECT_EQ(b.bin10, c.bins.bin10) << c.n << " " << c.rate;
    EXPECT_EQ(b.bin1k, c.bins.bin1k) << c.n << " " << c.rate;
    EXPECT_EQ(b.topBin, c.bins.topBin) << c.n << " " << c.rate << " " << c.nyquist;
  }
}

// Tilt 3 multiplies the weight by 1.5 per doubling of the ratio, so the top at ratio 20 gets
// 1.5^log2(20) = 5.7684. Towards 10 Hz the ratio falls to 1/40, which gives 0.11557, and a
// negative tilt inverts both ends.
TEST(SpectrumMathTest, TiltWeightsAtTheBandEdges) {
  const SpectrumBins bins = ComputeSpectrumBins(16384, 44100, false);
  const struct {
    double tilt, top, at10;
  } cases[] = {{3, 5.7684, 0.11557}, {6, 20, 0.025}, {-6, 0.05, 40}, {0, 1, 1}};
  std::vector<double> w(static_cast<size_t>(bins.topBin) + 1, -1.0);
  for (const auto& c : cases) {
    BuildTiltCurve(c.tilt, bins, w.data());
    EXPECT_NEAR(w[bins.topBin], c.top, 1e-4) << c.tilt;
    EXPECT_NEAR(w[bins.bin10], c.at10, 1e-5) << c.tilt;
    EXPECT_EQ(w[bins.bin1k], 1.0) << c.tilt;
    for (int k = 0; k < bins.bin10; ++k) EXPECT_EQ(w[k], 0.0) << c.tilt << " bin " << k;
  }
  // Tilt 6 doubles the weight per doubling of the ratio, which runs 1 … 20 over bin1k … topBin.
  BuildTiltCurve(6, bins, w.data());
  const int m = bins.topBin - bins.bin1k;
  // The ratio grows linearly with the bin: m / 19 = 371 bins above bin1k it is 1 + 19 · 371 / 7059
  // ≈ 2. The tolerance covers the integer division.
  EXPECT_NEAR(w[bins.bin1k + m / 19], 2.0, 0.01);
  EXPECT_NEAR(w[bins.bin1k + 3 * m / 19], 4.0, 0.01);
}

TEST(SpectrumMathTest, TiltOverDegenerateBandsStaysFinite) {
  // 192 kHz with N = 128: 10 Hz and 1 kHz fall in one bin.
  for (const bool nyquist : {false, true}) {
    const SpectrumBins bins = ComputeSpectrumBins(128, 192000, nyquist);
    ASSERT_EQ(bins.bin10, bins.bin1k);
    // No weight is negative, so an entry the curve leaves unwritten keeps -1 and fails the check
    // below.
    std::vector<double> w(static_cast<size_t>(bins.topBin) + 1, -1.0);
    BuildTiltCurve(3, bins, w.data());
    EXPECT_EQ(w[bins.bin1k], 1.0);
    for (double x : w) EXPECT_TRUE(std::isfinite(x) && x >= 0.0);
  }
  // A top bin on the 1 kHz bin.
  SpectrumBins flat{64, 2, 5, 5};
  // Six entries, because the curve is written up to and including topBin = 5.
  double w[6];
  BuildTiltCurve(3, flat, w);
  EXPECT_EQ(w[5], 1.0);
  EXPECT_EQ(w[1], 0.0);
}

// The axis is geometric: entry i is 10 · (top / 10)^(i / 10000), so the middle one is 10 · √2000 =
// 447.2136.
TEST(SpectrumMathTest, LogFrequencyAxis) {
  std::vector<double> table(kLogFrequencySteps + 1);
  FillLogFrequencyTable(20000, table.data());
  EXPECT_DOUBLE_EQ(table[0], 10.0);
  EXPECT_NEAR(table[5000], 447.2136, 1e-4);
  EXPECT_NEAR(table[1000], 21.3847, 1e-4);  // the default left end of the view, 10 %
  EXPECT_NEAR(table[10000], 20000.0, 1e-9);
  FillLogFrequencyTable(TopFrequency(96000, true), table.data());
  EXPECT_NEAR(table[10000], 48000.0, 1e-9);
}

// Level is about 1 + dB / 90: amplitude 0.5 is -6.02 dB and gives 0.9331, and -90 dB or less gives
// 0. The tables stop a little above 40 dB, so 200, 1e300 and infinity share one level. Negative
// input and NaN give 0.
TEST(SpectrumMathTest, AmplitudeToLevelThroughTheTables) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double amplitude, level;
  } cases[] = {
      {1, 1.0},       {0.5, 0.933104},     {0.1, 0.777754},    {0.01, 0.555060}, {0.001, 0.332847},
      {3.16e-5, 0.0}, {0.0, 0.0},          {-0.5, 0.0},        {100, 1.444444},  {200, 1.445399},
      {1e300, 1.445399}, {inf, 1.445399},  {std::pow(10.0, 24.0 / 20.0), 1.266635},
      {std::numeric_limits<double>::quiet_NaN(), 0.0},
  };
  for (const auto& c : cases) EXPECT_NEAR(AmplitudeToLevel(c.amplitude), c.level, 1e-6) << c.amplitude;
}

}  // namespace
