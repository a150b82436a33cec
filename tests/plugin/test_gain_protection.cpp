#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "plugin/GainProtection.h"

namespace {

// Level 0 dB at 44.1 kHz: the threshold the dispatch would set for it.
GainProtection AtZeroDb(int rate = 44100) {
  GainProtection g;
  g.ApplySampleRate(rate);
  g.level = 0.0;
  g.threshold = 1.0;
  return g;
}

struct Trace {
  std::vector<double> gain;
  std::vector<int32_t> state;
};

// Runs `frames` frames of a mono signal one frame at a time and records the gain and state after each.
template <class Signal>
Trace RunFrames(GainProtection& g, int frames, Signal signal) {
  Trace t;
  for (int i = 0; i < frames; ++i) {
    double x = signal(i);
    g.Process(1, &x, nullptr);
    t.gain.push_back(g.gain);
    t.state.push_back(g.state);
  }
  return t;
}

TEST(GainProtectionTest, SteadySineAtSixDbOverTheLevel) {
  GainProtection g = AtZeroDb();
  // A quarter-rate cosine of amplitude 2 peaks at 2.0 on every other frame: +6.02 dBFS from the first frame.
  const double reduction = -20.0 * std::log10(2.0);
  const int sineFrames = 30000;
  auto sine = [&](int i) { return i < sineFrames ? 2.0 * std::cos(M_PI * 0.5 * i) : 0.0; };
  const Trace t = RunFrames(g, sineFrames + 50000, sine);

  // Attack: a straight line to the reduction over 220 frames.
  for (int i = 0; i < 220; ++i) EXPECT_NEAR(t.gain[i], reduction * (i + 1) / 220.0, 1e-9) << i;
  EXPECT_EQ(t.state[218], GainProtection::kAttack);
  // The sine keeps it down while it lasts: once the hold runs out, the first release step is met by a peak that
  // starts a new attack at once.
  const double releaseStep = -reduction / 22050.0;
  for (int i = 220; i < sineFrames; ++i) ASSERT_NEAR(t.gain[i], reduction, 2 * releaseStep) << i;
  EXPECT_EQ(t.state[220 + 22050], GainProtection::kRelease);
  EXPECT_EQ(t.state[220 + 22052], GainProtection::kAttack);

  // After the sine: the hold runs 22050 frames from the end of the last attack, then a linear release of
  // 22050 frames brings the gain back to 0 dB.
  int holdStart = -1;
  for (int i = 1; i < sineFrames + 220; ++i) {
    if (t.state[i - 1] == GainProtection::kAttack && t.state[i] == GainProtection::kHold) holdStart = i;
  }
  const int releaseStart = holdStart + 22050;
  ASSERT_GT(releaseStart, sineFrames);
  for (int i = holdStart; i < releaseStart; ++i) ASSERT_EQ(t.state[i], GainProtection::kHold) << i;
  ASSERT_EQ(t.state[releaseStart], GainProtection::kRelease);
  const double held = t.gain[releaseStart];
  EXPECT_NEAR(held, reduction, 1e-9);
  for (int k = 1; k < 22050; ++k) ASSERT_NEAR(t.gain[releaseStart + k], held * (1.0 - k / 22050.0), 1e-9) << k;
  EXPECT_EQ(t.state[releaseStart + 22049], GainProtection::kRelease);
  EXPECT_EQ(t.state[releaseStart + 22050], GainProtection::kIdle);
  EXPECT_EQ(t.gain[releaseStart + 22050], 0.0);
}

TEST(GainProtectionTest, OutputOfTheLimitedSineSitsAtTheLevel) {
  GainProtection g = AtZeroDb();
  std::vector<double> left(4096), right(4096);
  for (int i = 0; i < 4096; ++i) {
    left[i] = 2.0 * std::cos(M_PI * 0.5 * i);
    right[i] = -left[i] * 0.5;
  }
  g.Process(4096, left.data(), right.data());
  double peakLeft = 0.0, peakRight = 0.0;
  for (int i = 1000; i < 4096; ++i) {
    peakLeft = std::max(peakLeft, std::fabs(left[i]));
    peakRight = std::max(peakRight, std::fabs(right[i]));
  }
  EXPECT_NEAR(peakLeft, 1.0, 1e-9);
  // Both channels take the same gain, from the louder one.
  EXPECT_NEAR(peakRight, 0.5, 1e-9);
}

TEST(GainProtectionTest, LouderPeakDuringAttackReachesTheNewTargetWithinTheAttack) {
  GainProtection g = AtZeroDb();
  auto signal = [](int i) { return i < 100 ? 2.0 : 4.0; };
  const Trace t = RunFrames(g, 400, signal);
  // Until frame 100 the ramp heads for -6.02 dB over 220 frames; then for -12.04 dB by the end of the attack.
  EXPECT_NEAR(t.gain[99], -20.0 * std::log10(2.0) * 100 / 220.0, 1e-9);
  EXPECT_NEAR(t.gain[219], -20.0 * std::log10(4.0), 1e-9);
  EXPECT_EQ(t.state[219], GainProtection::kHold);
  EXPECT_NEAR(t.gain[399], -20.0 * std::log10(4.0), 1e-9);
}

TEST(GainProtectionTest, SwitchedOffItStillFinishesAReductionUnderWay) {
  GainProtection g = AtZeroDb(1000);  // attack 5, hold 500, release 500 frames
  double x = 2.0;
  g.Process(1, &x, nullptr);
  g.enabled = 0.0;
  // No further detection, even of louder peaks, but the ramp, hold and release run out.
  const Trace t = RunFrames(g, 1100, [](int) { return 8.0; });
  EXPECT_NEAR(t.gain[3], -20.0 * std::log10(2.0), 1e-9);
  EXPECT_EQ(t.state[4], GainProtection::kHold);
  EXPECT_EQ(t.state[1099], GainProtection::kIdle);
  EXPECT_EQ(t.gain[1099], 0.0);
}

TEST(GainProtectionTest, DegenerateRatesAndSamplesNeverGiveANonFiniteGain) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Rates at which some or all of the sample counts are 0, and the usual rate for the hostile samples.
  for (int rate : {0, 1, 100, 199, 44100}) {
    GainProtection g = AtZeroDb(rate);
    const double pattern[] = {2.0, inf, -inf, nan, 1e300, 3.0, 0.0, -5.0};
    for (int block = 0; block < 100; ++block) {
      double left[8], right[8];
      for (int i = 0; i < 8; ++i) {
        left[i] = pattern[(i + block) % 8];
        right[i] = pattern[(i + 3 * block) % 8];
      }
      g.Process(8, left, right);
      ASSERT_TRUE(std::isfinite(g.gain)) << rate << " block " << block;
      ASSERT_TRUE(std::isfinite(g.step)) << rate << " block " << block;
      ASSERT_LE(g.gain, 0.0);
    }
    // Silence afterwards brings the gain back to 0 dB within hold and release.
    double silence[64] = {};
    for (int k = 0; k < rate + 64 && g.state != GainProtection::kIdle; k += 64) g.Process(64, silence, nullptr);
    EXPECT_EQ(g.state, GainProtection::kIdle) << rate;
    EXPECT_EQ(g.gain, 0.0) << rate;
  }
}

TEST(GainProtectionTest, InfinityAloneLeavesTheSignalUntouched) {
  GainProtection g = AtZeroDb();
  double frame[2] = {std::numeric_limits<double>::infinity(), 0.5};
  g.Process(1, frame, frame + 1);
  EXPECT_EQ(g.state, GainProtection::kIdle);
  EXPECT_EQ(frame[1], 0.5);
}

}  // namespace
