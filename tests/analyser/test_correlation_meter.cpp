// The correlation meter's reading for the signals a user checks with it, and the bar it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "RecordingCanvas.h"
#include "analyser/CorrelationMeter.h"

namespace {

constexpr int32_t kRate = 44100;

// `seconds` of left and right through a fresh meter (or the given one) in frames of 1000 samples, as the view
// reads them, and its reading after.
double Reading(const std::vector<double>& left, const std::vector<double>& right, LaneMeterState* state = nullptr) {
  LaneMeterState fresh;
  LaneMeterState& s = state ? *state : fresh;
  if (s.fast == 0.0) SetMeterRates(s, kRate);
  for (size_t at = 0; at + 1000 <= left.size(); at += 1000) UpdateCorrelation(s, &left[at], &right[at], 1000);
  return CorrelationOf(s);
}

std::vector<double> SineWave(double frequency, double amplitude, double seconds, double phase = 0.0) {
  std::vector<double> x(static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < x.size(); ++i) x[i] = amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / kRate + phase);
  return x;
}

std::vector<double> Noise(double seconds, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> d(-0.5, 0.5);
  std::vector<double> x(static_cast<size_t>(seconds * kRate));
  for (double& v : x) v = d(rng);
  return x;
}

std::vector<double> Negated(std::vector<double> x) {
  for (double& v : x) v = -v;
  return x;
}

TEST(CorrelationMeterTest, ReadingsOfTypicalSignals) {
  const std::vector<double> sine = SineWave(440.0, 0.5, 1.0), noise = Noise(1.0, 1), other = Noise(1.0, 2);
  EXPECT_GT(Reading(sine, sine), 0.99) << "identical left and right";
  EXPECT_LT(Reading(sine, Negated(sine)), -0.99) << "left = -right";
  EXPECT_GT(Reading(noise, noise), 0.99);
  EXPECT_NEAR(Reading(noise, other), 0.0, 0.15) << "independent noise";
  // A quarter period apart: no correlation on average.
  EXPECT_NEAR(Reading(SineWave(440.0, 0.5, 1.0), SineWave(440.0, 0.5, 1.0, std::numbers::pi / 2)), 0.0, 0.1);
}

TEST(CorrelationMeterTest, SilenceReadsZero) {
  const std::vector<double> silence(static_cast<size_t>(4 * kRate), 0.0);
  // Fresh: exactly 0, with the needle in the centre (offsets added to the sums would settle at about 0.09).
  EXPECT_EQ(Reading(silence, silence), 0.0);
  // After a signal the reading falls back to 0 within seconds, as the 0.2 s averages decay.
  LaneMeterState state;
  const std::vector<double> sine = SineWave(1000.0, 0.9, 1.0);
  ASSERT_GT(Reading(sine, sine, &state), 0.99);
  EXPECT_NEAR(Reading(silence, silence, &state), 0.0, 1e-3);
  // Far below the meter's floor a signal reads near 0 too, however alike its channels are.
  const std::vector<double> faint = SineWave(1000.0, 1e-6, 1.0);
  EXPECT_NEAR(Reading(faint, faint), 0.0, 1e-3);
}

TEST(CorrelationMeterTest, CoefficientsFollowTheRate) {
  LaneMeterState state;
  SetMeterRates(state, 44100);
  EXPECT_NEAR(state.fast * 44100, 12560.0004196167, 1e-9);
  EXPECT_DOUBLE_EQ(state.slow, 1.0 / 8820.0);
  SetMeterRates(state, 96000);
  EXPECT_DOUBLE_EQ(state.slow, 1.0 / 19200.0);
  SetMeterRates(state, 0);  // never a division by zero
  EXPECT_TRUE(std::isfinite(state.fast) && std::isfinite(state.slow));
}

TEST(CorrelationBarTest, SegmentsSpanTheBarAndTheNeedleMarksTheReading) {
  // A control from x = 100 to 500: centre 300, quarter 100, so the bar runs 195 … 405.
  struct Case {
    double r;
    int needleLeft;
  };
  for (const Case& c : {Case{1.0, 395}, Case{-1.0, 195}, Case{0.0, 295}, Case{0.5, 345}}) {
    RecordingCanvas canvas;
    DrawCorrelationBar(canvas, 100, 500, 50, c.r, Rect(0, 0, 600, 100));
    const std::vector<DrawCall> fills = canvas.Of("fill");
    ASSERT_EQ(fills.size(), 41u);
    // Twenty red segments fading from (250, 50, 50) by 8 in red, then twenty blue ones from (50, 50, 90) up by 8.
    EXPECT_EQ(fills[0].colour, Color(255, 250, 50, 50));
    EXPECT_EQ(fills[19].colour, Color(255, 98, 50, 50));
    EXPECT_EQ(fills[20].colour, Color(255, 50, 50, 90));
    EXPECT_EQ(fills[39].colour, Color(255, 50, 50, 242));
    EXPECT_EQ(fills[0].x1, 195);
    EXPECT_EQ(fills[19].x2, 300);
    EXPECT_EQ(fills[20].x1, 300);
    EXPECT_EQ(fills[39].x2, 405);
    for (int i = 0; i < 40; ++i) {
      EXPECT_EQ(fills[i].y1, 44);
      EXPECT_EQ(fills[i].y2, 57);
      EXPECT_EQ(fills[i].blendKind, kBlendAdd);
      EXPECT_FLOAT_EQ(fills[i].weight, 0.8f);
      if (i < 39) {
        EXPECT_EQ(fills[i].x2, fills[i + 1].x1) << "segments meet";
      }
    }
    const DrawCall& needle = fills[40];
    EXPECT_EQ(needle.colour, Color(255, 150, 150, 150));
    EXPECT_EQ(needle.x1, c.needleLeft) << c.r;
    EXPECT_EQ(needle.x2 - needle.x1, 10);
    EXPECT_EQ(needle.y1, 45);
    EXPECT_EQ(needle.y2, 55);
  }
  // What lies outside the lane is cut off; a lane that leaves nothing of the bar draws nothing.
  RecordingCanvas cut;
  DrawCorrelationBar(cut, 100, 500, 50, 0.0, Rect(250, 48, 320, 52));
  EXPECT_FALSE(cut.calls.empty());
  for (const DrawCall& f : cut.Of("fill")) {
    EXPECT_GE(f.x1, 250);
    EXPECT_LE(f.x2, 320);
    EXPECT_GE(f.y1, 48);
    EXPECT_LE(f.y2, 52);
    EXPECT_LT(f.x1, f.x2);
  }
  RecordingCanvas none;
  DrawCorrelationBar(none, 100, 500, 50, 0.0, Rect(0, 60, 600, 90));
  EXPECT_TRUE(none.calls.empty());
}

}  // namespace
