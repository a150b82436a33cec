// The output stage: settled results of each setting and the timing of its cross-fades.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "dsp/AudioPostProcessor.h"

namespace {

// Runs one frame; returns whether the stage switched settings on it.
bool PostFrame(AudioPostProcessor& post, double& l, double& r, int channels = 2) {
  // The pointers refer to the caller's own variables, so the output replaces the input; a caller
  // that runs several frames has to set l and r again before each one.
  double* bufs[2] = {&l, &r};
  return post.ProcessBlock(1, channels, bufs);
}

// Feeds a constant frame long enough for every pending change to be faded in and held.
void Settle(AudioPostProcessor& post, double l, double r, double& outL, double& outR, int channels = 2) {
  // 9600 frames are 200 ms at 48 kHz and still 100 ms at 96 kHz, longer than one 50 ms fade plus
  // its 5 ms hold.
  const int frames = 48000 / 5;
  std::vector<double> left(frames, l), right(frames, r);
  double* bufs[2] = {left.data(), right.data()};
  post.ProcessBlock(frames, channels, bufs);
  outL = left.back();
  outR = right.back();
}

// The setter runs on a new processor before its first block, so the first fade already leads to
// the settings of the case.
struct SettledCase {
  const char* name;
  std::function<void(AudioPostProcessor&)> set;
  double left, right;  // expected for the input (0.8, -0.3)
};

TEST(PostProcessor, SettledOutputPerSetting) {
  const double l = 0.8, r = -0.3;
  // About 0.499999995, not 0.5: the difference is larger than the 1e-12 tolerance below, so the
  // expected value comes from the same decibel figure.
  const double half = std::pow(10.0, -6.0206 / 20.0);
  // Pan lowers one side linearly and comes before the swap: with pan +50 the left 0.8 becomes 0.4,
  // which the swap then moves to the right, giving (-0.3, 0.4).
  const std::vector<SettledCase> cases = {
      {"defaults", [](AudioPostProcessor&) {}, l, r},
      {"gain -6.0206 dB halves", [](AudioPostProcessor& p) { p.SetGain(-6.0206); }, l * half, r * half},
      {"gain +12 dB", [](AudioPostProcessor& p) { p.SetGain(12); }, l * std::pow(10.0, 0.6), r * std::pow(10.0, 0.6)},
      {"pan +50 lowers the left", [](AudioPostProcessor& p) { p.SetPan(50); }, l * 0.5, r},
      {"pan -100 silences the right", [](AudioPostProcessor& p) { p.SetPan(-100); }, l, 0.0},
      {"phase", [](AudioPostProcessor& p) { p.SetPhase(true); }, -l, -r},
      {"phase with pan +30", [](AudioPostProcessor& p) { p.SetPhase(true); p.SetPan(30); }, -l * 0.7, -r},
      {"swap", [](AudioPostProcessor& p) { p.SetSwap(true); }, r, l},
      {"swap after pan", [](AudioPostProcessor& p) { p.SetSwap(true); p.SetPan(50); }, r, l * 0.5},
      {"mono", [](AudioPostProcessor& p) { p.SetMono(true); }, (l + r) / 2, (l + r) / 2},
      {"mono with swap", [](AudioPostProcessor& p) { p.SetMono(true); p.SetSwap(true); }, (l + r) / 2, (l + r) / 2},
      {"mute", [](AudioPostProcessor& p) { p.SetMute(true); }, 0.0, 0.0},
      {"bypass beats mute", [](AudioPostProcessor& p) { p.SetMute(true); p.SetBypass(true); }, l, r},
      {"bypass ignores gain and pan",
       [](AudioPostProcessor& p) { p.SetGain(-20); p.SetPan(80); p.SetPhase(true); p.SetBypass(true); }, l, r},
  };
  for (const SettledCase& c : cases) {
    SCOPED_TRACE(c.name);
    AudioPostProcessor post;
    post.SetSampleRate(48000);
    c.set(post);
    double outL, outR;
    Settle(post, l, r, outL, outR);
    EXPECT_NEAR(outL, c.left, 1e-12);
    EXPECT_NEAR(outR, c.right, 1e-12);
  }
}

// Pan +100 would silence a left channel, and a swap with or an average over the zero right input
// would also change the result, so -0.4 shows that all three are left out.
TEST(PostProcessor, MonoFrameTakesGainPhaseAndMuteOnly) {
  AudioPostProcessor post;
  post.SetSampleRate(48000);
  post.SetGain(-6.0206);
  post.SetPhase(true);
  post.SetPan(100);
  post.SetSwap(true);
  post.SetMono(true);
  double outL, outR;
  Settle(post, 0.8, 0.0, outL, outR, 1);
  EXPECT_NEAR(outL, -0.4, 1e-4);
  post.SetMute(true);
  Settle(post, 0.8, 0.0, outL, outR, 1);
  EXPECT_EQ(outL, 0.0);
}

TEST(PostProcessor, FirstBlockRisesFromSilence) {
  AudioPostProcessor post;
  post.SetSampleRate(48000);
  std::vector<double> left(4800, 1.0), right(4800, 1.0);
  double* bufs[2] = {left.data(), right.data()};
  EXPECT_TRUE(post.ProcessBlock(4800, 2, bufs));
  EXPECT_EQ(left[0], 0.0);
  // The fade lasts 2400 frames at 48 kHz, so frame 1200 is its midpoint.
  EXPECT_NEAR(left[1200], 0.5, 1e-3);
  for (int i = 1; i < 2400; ++i) ASSERT_LT(left[i - 1], left[i]) << i;
  EXPECT_EQ(left[2401], 1.0);
  EXPECT_EQ(right[4799], 1.0);
}

// From a switch, the new setting is reached after the 50 ms transition; the next change is taken 5 ms later.
TEST(PostProcessor, TransitionAndHoldPerRate) {
  struct Rate {
    double rate;
    // 50 ms and 5 ms in whole frames, rounded down: at 22050 Hz, 1102.5 becomes 1102 and 110.25
    // becomes 110.
    int fadeFrames, holdFrames;
  };
  for (const Rate& c : {Rate{44100, 2205, 220}, Rate{48000, 2400, 240}, Rate{96000, 4800, 480},
                        Rate{22050, 1102, 110}}) {
    SCOPED_TRACE(c.rate);
    AudioPostProcessor post;
    post.SetSampleRate(c.rate);
    double l, r;
    // Gets the initial fade and hold out of the way; otherwise the gain change could not switch on
    // frame 0.
    Settle(post, 1.0, 1.0, l, r);
    ASSERT_EQ(l, 1.0);

    post.SetGain(-90);
    // The loop looks for this value with ==, so it must match the stage's gain to the last bit; a
    // pow(10, -4.5) could differ there.
    const double target = std::exp(-90 * 0.1151292546497);
    long frame = 0, switched = -1, reached = -1, second = -1;
    // The frame limit ends the loop if no second switch comes; second then stays -1 and the hold
    // check fails.
    for (; frame < 20 * c.fadeFrames && second < 0; ++frame) {
      l = r = 1.0;
      const bool sw = PostFrame(post, l, r);
      if (sw && switched < 0) {
        switched = frame;
        post.SetGain(0);  // arrives during the fade: must wait for fade and hold
      } else if (sw) {
        second = frame;
      }
      // The input is 1.0, so the output equals the gain itself.
      if (switched >= 0 && reached < 0 && l == target) reached = frame;
    }
    ASSERT_EQ(switched, 0);
    ASSERT_GE(reached, 0);
    EXPECT_GE(reached - switched, c.fadeFrames);
    EXPECT_LE(reached - switched, c.fadeFrames + 1);
    EXPECT_EQ(second - reached, c.holdFrames);
  }
}

TEST(PostProcessor, ChangesDuringAFadeAreMergedIntoOneSwitch) {
  AudioPostProcessor post;
  post.SetSampleRate(48000);
  double l, r;
  Settle(post, 1.0, 1.0, l, r);
  post.SetGain(-12);
  l = r = 1.0;
  ASSERT_TRUE(PostFrame(post, l, r));
  post.SetPan(50);
  post.SetMute(true);
  post.SetMute(false);
  int switches = 0;
  // The rest of the first fade, the hold, the second fade and its hold take about 5280 frames, so
  // a third switch would still fall inside the 9600 and be counted.
  for (int i = 0; i < 9600; ++i) {
    l = r = 1.0;
    switches += PostFrame(post, l, r);
  }
  EXPECT_EQ(switches, 1);
  const double g = std::pow(10.0, -12.0 / 20.0);
  EXPECT_NEAR(l, g * 0.5, 1e-12);
  EXPECT_NEAR(r, g, 1e-12);
}

}  // namespace
