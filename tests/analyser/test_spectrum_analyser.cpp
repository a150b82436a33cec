// One lane's samples into its averaged, tilted spectrum.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analyser/SpectrumAnalyser.h"

namespace {

constexpr int32_t kN = 16384;
constexpr int32_t kBin1k = 371;  // 998.6 Hz at 44.1 kHz

AnalyserSettings Settings(int32_t window = kHann, double tilt = 0.0, int32_t n = kN) {
  AnalyserSettings s;
  s.fftSize = n;
  s.analysisRate = 44100;
  s.window = window;
  s.tilt = tilt;
  return s;
}

// A sine of `amplitude` that completes `bin` periods in n samples.
void FillSine(double* out, int32_t n, int32_t bin, double amplitude) {
  for (int32_t j = 0; j < n; ++j) out[j] = amplitude * std::sin(2.0 * std::numbers::pi * bin * j / n);
}

class SpectrumAnalyserTest : public ::testing::Test {
protected:
  void Load(int32_t leftBin, double leftAmplitude, int32_t rightBin, double rightAmplitude) {
    left_ = {leftBin, leftAmplitude};
    right_ = {rightBin, rightAmplitude};
  }
  // Band `band` of the loaded sines, analysed as its lane's frame step does (the samples are used up, so they are
  // written afresh each time).
  std::vector<double> Run(SpectrumSource source, int32_t band, const BandOptions& options) {
    FillSine(analyser.Left(), analyser.FftSize(), left_.bin, left_.amplitude);
    FillSine(analyser.Right(), analyser.FftSize(), right_.bin, right_.amplitude);
    std::vector<double> out;
    analyser.AnalyseLane(source, band != 2, options, [&](int32_t b, const double* display) {
      if (b == band) out.assign(display, display + analyser.Bins().half);
    });
    return out;
  }
  SpectrumAnalyser analyser;

private:
  struct Tone {
    int32_t bin = 0;
    double amplitude = 0;
  } left_, right_;
};

TEST_F(SpectrumAnalyserTest, AFullScaleSineReadsHalfInEveryWindow) {
  for (int32_t window = 0; window < kNumWindowFunctions; ++window) {
    analyser.Configure(Settings(window, 3.0));
    Load(kBin1k, 1.0, kBin1k, 1.0);
    BandOptions options;
    options.average = 1.0;
    const std::vector<double> display = Run(kInputSpectrum, 2, options);
    ASSERT_FALSE(display.empty());
    // At 1 kHz the tilt weight is exactly 1, whatever the tilt.
    EXPECT_NEAR(display[kBin1k], 0.5, 1e-3) << WindowFunctionName(window);
    EXPECT_NEAR(AmplitudeToLevel(display[kBin1k]), 0.933104, 1e-3) << WindowFunctionName(window);
    // Far from the sine the window's leakage is below -90 dB (the rectangle: an exact bin leaks nothing).
    EXPECT_LT(display[2 * kBin1k], 3.16e-5) << WindowFunctionName(window);
  }
}

TEST_F(SpectrumAnalyserTest, AveragingTowardsAStep) {
  const struct {
    double average;
    int frames;
    double reached;  // of the step
  } cases[] = {{1.0, 1, 1.0}, {4.5, 10, 0.9190}, {50.0, 50, 0.6358}};
  for (const auto& c : cases) {
    analyser.Configure(Settings(kRectangle));
    analyser.ClearAverages();
    Load(kBin1k, 1.0, kBin1k, 1.0);
    BandOptions options;
    options.average = c.average;
    double value = 0;
    for (int f = 0; f < c.frames; ++f) value = Run(kOutputSpectrum, 2, options)[kBin1k];
    EXPECT_NEAR(value, 0.5 * c.reached, 1e-4) << c.average;
    // Frozen: the average keeps its value exactly, whatever comes in.
    Load(kBin1k, 0.0, kBin1k, 0.0);
    options.frozen = true;
    EXPECT_EQ(Run(kOutputSpectrum, 2, options)[kBin1k], value) << c.average;
  }
}

TEST_F(SpectrumAnalyserTest, BandsFormedFromLeftAndRight) {
  analyser.Configure(Settings(kRectangle));
  const int32_t other = 500;
  const struct {
    int32_t band;
    bool midSide, monoAverage;
    double atLeftBin, atRightBin;
  } cases[] = {
      {0, false, false, 0.5, 0.0},   {1, false, false, 0.0, 0.25},   {2, false, false, 0.5, 0.25},
      {2, false, true, 0.25, 0.125}, {0, true, false, 0.25, 0.125},  {1, true, false, 0.25, 0.125},
      {2, true, false, 0.5, 0.25},  // mid/side splits only the two bands
  };
  for (const auto& c : cases) {
    analyser.ClearAverages();
    Load(kBin1k, 1.0, other, 0.5);
    BandOptions options{c.midSide, c.monoAverage, false, 1.0};
    const std::vector<double> display = Run(kSideChainSpectrum, c.band, options);
    EXPECT_NEAR(display[kBin1k], c.atLeftBin, 1e-9) << c.band << c.midSide << c.monoAverage;
    EXPECT_NEAR(display[other], c.atRightBin, 1e-9) << c.band << c.midSide << c.monoAverage;
  }
  // Band 1 keeps an average of its own; band 2 shares band 0's.
  analyser.ClearAverages();
  Load(kBin1k, 1.0, other, 0.5);
  Run(kSideChainSpectrum, 1, BandOptions{false, false, false, 1.0});
  EXPECT_NEAR(analyser.Average(kSideChainSpectrum, 0)[other], 0.0, 1e-12);
  EXPECT_NEAR(analyser.Average(kSideChainSpectrum, 1)[other], 0.25, 1e-9);
  EXPECT_EQ(analyser.Average(kInputSpectrum, 1)[other], 0.0);
}

TEST_F(SpectrumAnalyserTest, TiltWeighsTheDisplayNotTheAverage) {
  analyser.Configure(Settings(kRectangle, 6.0));
  const int32_t top = analyser.Bins().topBin;
  Load(top, 1.0, top, 1.0);
  std::vector<double> display = Run(kInputSpectrum, 2, BandOptions{false, false, false, 1.0});
  EXPECT_NEAR(display[top], 0.5 * 20.0, 1e-6);
  EXPECT_NEAR(analyser.Average(kInputSpectrum, 0)[top], 0.5, 1e-9);
  // Bins below 10 Hz are weighted out.
  Load(2, 1.0, 2, 1.0);
  display = Run(kInputSpectrum, 2, BandOptions{false, false, false, 1.0});
  EXPECT_EQ(display[2], 0.0);
}

TEST_F(SpectrumAnalyserTest, ConfigureResizesOnlyForSizeRateOrRange) {
  EXPECT_FALSE(analyser.Ready());
  EXPECT_EQ(analyser.Left(), nullptr);
  EXPECT_TRUE(analyser.Configure(Settings()));
  Load(kBin1k, 1.0, kBin1k, 1.0);
  Run(kInputSpectrum, 2, BandOptions{});
  ASSERT_GT(analyser.Average(kInputSpectrum, 0)[kBin1k], 0.0);
  const uint32_t axis = analyser.AxisVersion();

  // A new window or tilt rebuilds its table and keeps the averages.
  EXPECT_FALSE(analyser.Configure(Settings(kBlackman, 2.0)));
  EXPECT_NEAR(analyser.WindowSum(), 0.42 * kN - 0.42, 1e-8);
  EXPECT_GT(analyser.Average(kInputSpectrum, 0)[kBin1k], 0.0);
  EXPECT_EQ(analyser.AxisVersion(), axis);

  // A new range resizes: the averages start from zero, the axis is new.
  AnalyserSettings nyquist = Settings(kBlackman, 2.0);
  nyquist.nyquist = true;
  EXPECT_TRUE(analyser.Configure(nyquist));
  EXPECT_EQ(analyser.Average(kInputSpectrum, 0)[kBin1k], 0.0);
  EXPECT_NE(analyser.AxisVersion(), axis);
  EXPECT_NEAR(analyser.LogFrequencyTable()[kLogFrequencySteps], 22050.0, 1e-9);
  EXPECT_EQ(analyser.Bins().topBin, kN / 2);

  // Sizes the transform cannot take are refused.
  for (const int32_t bad : {0, 1000, 131072, -16384}) {
    EXPECT_FALSE(analyser.Configure(Settings(kHann, 0.0, bad))) << bad;
    EXPECT_EQ(analyser.FftSize(), kN);
  }
  // The smallest size works through to a spectrum.
  EXPECT_TRUE(analyser.Configure(Settings(kHann, 0.0, 128)));
  Load(3, 1.0, 3, 1.0);
  EXPECT_NEAR(Run(kInputSpectrum, 2, BandOptions{false, false, false, 1.0})[3], 0.5, 1e-2);
}

}  // namespace
