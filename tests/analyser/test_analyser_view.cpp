// The analyser view inside the plug-in: lanes and their visibility, spectra of what the audio path captured, the
// settings the parameter dispatch posts, and the received lanes. Channels are shared by every test here, so each
// test frees the channels it claims.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "PictureRig.h"
#include "analyser/OscControl.h"
#include "tests/plugin/ChannelSupport.h"
#include "tests/plugin/ProcessRig.h"
#include "vocab/FreezeAllFlag.h"

namespace {

constexpr int kWidth = 1000;      // 1001 columns
constexpr int kSineColumn = 606;  // 1000.98 Hz, where bin 371 of 16384 lands

// The frame a view `kWidth` wide computes now, copied.
struct Frame {
  AnalyserSettings settings;
  double zoomStart = 0, zoomEnd = 0;
  std::vector<double> frequencies;
  std::vector<LaneSpectrum> spectra;
  std::vector<std::vector<double>> levels;  // smoothed, per spectrum
  int laneCount = 0, visibleLanes = 0;
  std::vector<LaneSlot> slots;
  bool viewChanged = false;
  int64_t frames = 0;

  // The spectrum of `lane` (band, output), or null.
  const std::vector<double>* Levels(int32_t lane, bool output = false, int32_t band = 2) const {
    for (size_t i = 0; i < spectra.size(); ++i) {
      const LaneSpectrum& s = spectra[i];
      if (s.lane == lane && s.output == output && s.band == band) return &levels[i];
    }
    return nullptr;
  }
};

Frame Analyse(Varomindel& plug, bool restart = false, int width = kWidth) {
  Frame out;
  plug.Analyser().AnalyseFrame(width, restart, [&](const AnalyserFrame& f) {
    out.settings = f.settings;
    out.zoomStart = f.zoomStart;
    out.zoomEnd = f.zoomEnd;
    out.frequencies.assign(f.frequencies, f.frequencies + f.columns);
    for (int32_t i = 0; i < f.spectrumCount; ++i) {
      out.spectra.push_back(f.spectra[i]);
      out.levels.emplace_back(f.spectra[i].smoothed, f.spectra[i].smoothed + f.columns);
    }
    out.laneCount = f.laneCount;
    out.visibleLanes = f.visibleLanes;
    out.slots.assign(f.laneSlots.begin(), f.laneSlots.begin() + std::max(f.laneCount, 1));
    out.viewChanged = f.viewChanged;
    out.frames = f.frames;
  });
  return out;
}

// Columns whose level passes -80 dB.
std::vector<int> LitColumns(const std::vector<double>& levels) {
  std::vector<int> lit;
  for (size_t j = 0; j < levels.size(); ++j) {
    if (levels[j] > 10.0 / 90.0) lit.push_back(static_cast<int>(j));
  }
  return lit;
}

// A rig with an exact, unsmoothed, unaveraged analysis.
class AnalyserViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    Edit(*rig.plug, kAnalyserWindow, kRectangle);
    Edit(*rig.plug, kSmoothWidth, 0);
    Edit(*rig.plug, kFftAverage, 1);
    rig.Settle();
  }
  // `frames` of a sine into both main inputs (and the side chain when asked), in blocks of 512.
  void Feed(ProcessRig& r, double frequency, double amplitude, int frames = 20000, bool sideChain = false) {
    for (int done = 0; done < frames; done += 512) {
      for (int i = 0; i < 512; ++i) {
        const double x = amplitude * std::sin(2.0 * std::numbers::pi * frequency * (phase_ + i) / 44100.0);
        r.In(0)[i] = r.In(1)[i] = x;
        r.In(2)[i] = r.In(3)[i] = sideChain ? x : 0.0;
      }
      phase_ += 512;
      r.Process(512);
    }
  }
  void Feed(double frequency, double amplitude, int frames = 20000) { Feed(rig, frequency, amplitude, frames); }

  ProcessRig rig;
  long phase_ = 0;
};

TEST(AnalyserLanesTest, VisibilityOfTheTenLanes) {
  // Lanes: main, side chain, receive 1 … 8. "avail" marks receive slots whose channel is in use.
  struct Case {
    const char* what;
    std::vector<int> solo, hide, available;
    std::vector<int> visible;
  };
  const Case cases[] = {
      {"defaults, no receives", {}, {}, {}, {0, 1}},
      {"side chain soloed", {1}, {}, {}, {1}},
      {"main and side chain hidden", {}, {0, 1}, {}, {0}},
      {"a receive in use", {}, {}, {3}, {0, 1, 3}},
      {"its hide", {}, {3}, {3}, {0, 1}},
      {"a solo on a slot without a channel hides all but main", {4}, {}, {3}, {0}},
      {"two solos", {0, 5}, {}, {5, 6}, {0, 5}},
      {"a soloed slot overrides its hide", {6}, {6}, {6}, {6}},
  };
  for (const Case& c : cases) {
    std::array<LaneSwitches, kNumAnalyserLanes> lanes;
    for (int i = kFirstReceiveLane; i < kNumAnalyserLanes; ++i) lanes[i].available = false;
    for (int i : c.solo) lanes[i].solo = true;
    for (int i : c.hide) lanes[i].hide = true;
    for (int i : c.available) lanes[i].available = true;
    const auto visible = VisibleLanes(lanes);
    std::vector<int> shown;
    for (int i = 0; i < kNumAnalyserLanes; ++i) {
      if (visible[i]) shown.push_back(i);
    }
    EXPECT_EQ(shown, c.visible) << c.what;
  }
}

TEST_F(AnalyserViewTest, AFullScaleSineLightsOneColumnOfTheInputAndTheOutput) {
  Edit(*rig.plug, kSideChainHideOn, 0);
  Feed(kSineFrequency, 1.0);
  const Frame frame = Analyse(*rig.plug);
  ASSERT_EQ(frame.frequencies.size(), 1001u);
  // The view starts at the default left end, 10 % of the axis.
  EXPECT_NEAR(frame.frequencies.front(), 21.3847, 1e-4);
  EXPECT_NEAR(frame.frequencies.back(), 20000.0, 1e-6);
  for (const bool output : {false, true}) {
    const std::vector<double>* levels = frame.Levels(kMainLane, output);
    ASSERT_NE(levels, nullptr) << output;
    // The 1000.98 Hz column of a 0 … 100 % axis is column 606; here the axis starts at 10 %.
    const std::vector<int> lit = LitColumns(*levels);
    ASSERT_EQ(lit.size(), 1u) << output;
    EXPECT_NEAR(frame.frequencies[lit[0]], kSineFrequency, kSineFrequency * 0.01);
    EXPECT_NEAR((*levels)[lit[0]], 0.933104, 1e-3) << output;
  }
  // No side chain connected: its lane shows silence.
  const std::vector<double>* side = frame.Levels(kSideChainLane);
  ASSERT_NE(side, nullptr);
  EXPECT_TRUE(LitColumns(*side).empty());
  EXPECT_EQ(frame.visibleLanes, 2);
  EXPECT_EQ(frame.laneCount, 1);

  // The whole axis: the sine's column is 606.
  Edit(*rig.plug, kSpectrumLeft, 0);
  const Frame whole = Analyse(*rig.plug);
  EXPECT_NEAR(whole.frequencies.front(), 10.0, 1e-9);
  EXPECT_EQ(LitColumns(*whole.Levels(kMainLane)), std::vector<int>{kSineColumn});
}

TEST_F(AnalyserViewTest, ShiftsAndTheSideChain) {
  Edit(*rig.plug, kSideChainHideOn, 0);
  Edit(*rig.plug, kMixShift, 6);
  Edit(*rig.plug, kExternShift, -12);
  rig.Connect({0, 1, 2, 3}, {0, 1});
  for (int done = 0; done < 20000; done += 512) {
    for (int i = 0; i < 512; ++i) {
      const double x = std::sin(2.0 * std::numbers::pi * kSineFrequency * (done + i) / 44100.0);
      rig.In(0)[i] = rig.In(1)[i] = 0.5 * x;
      rig.In(2)[i] = rig.In(3)[i] = x;
    }
    rig.Process(512);
  }
  const Frame frame = Analyse(*rig.plug);
  const auto peak = [](const std::vector<double>* levels) { return *std::max_element(levels->begin(), levels->end()); };
  // Main: a sine of 0.5 (reading 0.25) with +6 dB of shift; side chain: a full-scale sine (0.5) with -12 dB.
  EXPECT_NEAR(peak(frame.Levels(kMainLane)), AmplitudeToLevel(0.25 * std::pow(10.0, 6.0 / 20.0)), 2e-3);
  EXPECT_NEAR(peak(frame.Levels(kSideChainLane)), AmplitudeToLevel(0.5 * std::pow(10.0, -12.0 / 20.0)), 2e-3);
}

TEST_F(AnalyserViewTest, PostedSettingsReachTheNextFrame) {
  Analyse(*rig.plug);
  // Host automation, as from the audio thread: posted, not applied.
  rig.Set(kAnalyserWindow, kKaiser);
  rig.Set(kAnalyserTilt, -2.5);
  EXPECT_EQ(rig.plug->Analyser().Analyser().Settings().window, kRectangle);
  Frame frame = Analyse(*rig.plug);
  EXPECT_EQ(frame.settings.window, kKaiser);
  EXPECT_NEAR(frame.settings.tilt, -2.5, 1e-12);

  // "FFT Size" from the host changes the parameter but not the analyser; from the editor the rings change at once
  // and the analysis at the next frame.
  rig.Set(kFftSize, 9);
  EXPECT_EQ(rig.plug->Capture().FftSize(), 16384);
  EXPECT_EQ(Analyse(*rig.plug).settings.fftSize, 16384);
  Edit(*rig.plug, kFftSize, 9);
  EXPECT_EQ(rig.plug->Capture().Buffer(AnalyserCapture::Ring::kPre).Size(), 65536 + 9216);
  EXPECT_EQ(rig.plug->Analyser().Analyser().FftSize(), 16384);
  EXPECT_EQ(Analyse(*rig.plug).settings.fftSize, 65536);

  // "Nyquist mode" moves the top of the axis to half the rate; the view-changed flag is latched by one frame.
  EXPECT_FALSE(Analyse(*rig.plug).viewChanged);
  Edit(*rig.plug, kSpectrumLeft, 0);
  rig.Set(kNyquistMode, 1);
  frame = Analyse(*rig.plug);
  EXPECT_TRUE(frame.viewChanged);
  EXPECT_TRUE(frame.settings.nyquist);
  EXPECT_NEAR(frame.frequencies.back(), 22050.0, 1e-6);
  EXPECT_FALSE(Analyse(*rig.plug).viewChanged);
}

TEST_F(AnalyserViewTest, ZoomFollowsItsParametersValidated) {
  const struct {
    double left, right, start, end;
  } cases[] = {{0, 100, 0, 100}, {60, 40, 60, 65}, {98, 99, 95, 100}, {20, 30, 20, 30}};
  const auto axis = [](double percent) { return 10.0 * std::pow(2000.0, percent / 100.0); };
  for (const auto& c : cases) {
    rig.Set(kSpectrumLeft, c.left);
    rig.Set(kSpectrumRight, c.right);
    const Frame frame = Analyse(*rig.plug);
    EXPECT_NEAR(frame.zoomStart, c.start, 1e-9) << c.left << " " << c.right;
    EXPECT_NEAR(frame.zoomEnd, c.end, 1e-9) << c.left << " " << c.right;
    // Within one step of the 10001-point axis.
    EXPECT_NEAR(frame.frequencies.front(), axis(c.start), axis(c.start) * 1e-3);
    EXPECT_NEAR(frame.frequencies.back(), axis(c.end), axis(c.end) * 1e-3);
  }
}

TEST_F(AnalyserViewTest, RingsShrunkUnderTheWritePositionStillAnalyse) {
  Edit(*rig.plug, kFftSize, 9);  // rings of 74752 and 65536
  Feed(kSineFrequency, 1.0, 66048);  // after the 8192 of settling: 74240 of 74752
  ASSERT_GT(rig.plug->Capture().CaptureWritePos(), 65536);
  Analyse(*rig.plug);
  // Down to 128: both positions now lie far past their rings' ends until the next block.
  Edit(*rig.plug, kFftSize, 0);
  // The FIR delay reaches behind the ring's start as well.
  Edit(*rig.plug, kFilterMode, 6);
  const Frame frame = Analyse(*rig.plug);
  EXPECT_EQ(frame.settings.fftSize, 128);
  // The rings were zeroed by the resize: silence.
  for (const bool output : {false, true}) {
    ASSERT_NE(frame.Levels(kMainLane, output), nullptr);
    EXPECT_TRUE(LitColumns(*frame.Levels(kMainLane, output)).empty());
  }
  // The input, read 9216 behind its newest sample in a ring of 9344, shows the sine once the ring is full again.
  // (Not the output: the FIR path comes in when the engine's worker has built it.)
  Feed(kSineFrequency, 1.0, 10240);
  EXPECT_LT(rig.plug->Capture().CaptureWritePos(), 128 + 9216);
  EXPECT_FALSE(LitColumns(*Analyse(*rig.plug).Levels(kMainLane, false)).empty());
}

TEST_F(AnalyserViewTest, WhatStopsTheSpectra) {
  Feed(kSineFrequency, 1.0);
  EXPECT_EQ(Analyse(*rig.plug).spectra.size(), 2u);
  // Bypassed: no spectra. Another function than the spectrum: none either, but the columns stand.
  Edit(*rig.plug, kBypass, 1);
  EXPECT_TRUE(Analyse(*rig.plug).spectra.empty());
  Edit(*rig.plug, kBypass, 0);
  Edit(*rig.plug, kFunction, 1);
  Frame frame = Analyse(*rig.plug);
  EXPECT_TRUE(frame.spectra.empty());
  EXPECT_EQ(frame.frequencies.size(), 1001u);
  Edit(*rig.plug, kFunction, 0);
  // "Show post" off: the main lane's input is not analysed, its output is.
  Edit(*rig.plug, kShowPost, 0);
  frame = Analyse(*rig.plug);
  EXPECT_EQ(frame.Levels(kMainLane, false), nullptr);
  EXPECT_NE(frame.Levels(kMainLane, true), nullptr);
}

TEST_F(AnalyserViewTest, FreezingKeepsTheAverages) {
  Edit(*rig.plug, kFftAverage, 4.5);
  Feed(kSineFrequency, 1.0);
  for (int i = 0; i < 40; ++i) Analyse(*rig.plug);
  const std::vector<double> before = *Analyse(*rig.plug).Levels(kMainLane);
  for (const bool all : {false, true}) {
    if (all) {
      FreezeAllFlag::Toggle();
    } else {
      Edit(*rig.plug, kFreeze, 1);
    }
    // Silence in the ring: an average that still moved would fall.
    rig.plug->Capture().Buffer(AnalyserCapture::Ring::kPre).Resize(100);
    rig.plug->Capture().ResizeRings();
    EXPECT_EQ(*Analyse(*rig.plug).Levels(kMainLane), before) << all;
    if (all) {
      FreezeAllFlag::Toggle();
    } else {
      Edit(*rig.plug, kFreeze, 0);
    }
  }
  EXPECT_NE(*Analyse(*rig.plug).Levels(kMainLane), before);
}

TEST_F(AnalyserViewTest, TwoChannelsGiveTwoBandsPerSpectrum) {
  Edit(*rig.plug, kTwoChannelsOn, 1);
  Edit(*rig.plug, kMidSideOn, 1);
  Feed(kSineFrequency, 1.0);
  const Frame frame = Analyse(*rig.plug);
  ASSERT_EQ(frame.spectra.size(), 4u);
  // Left equals right: all of it is mid, nothing side.
  for (const bool output : {false, true}) {
    EXPECT_NEAR(*std::max_element(frame.Levels(kMainLane, output, 0)->begin(), frame.Levels(kMainLane, output, 0)->end()),
                0.933104, 1e-3);
    EXPECT_TRUE(LitColumns(*frame.Levels(kMainLane, output, 1)).empty());
  }
}

TEST_F(AnalyserViewTest, TheHostFrameStepReportsTheShownLanes) {
  Edit(*rig.plug, kSideChainHideOn, 0);
  Feed(kSineFrequency, 1.0);
  VmdAnalyserFrame frame{};
  ASSERT_TRUE(rig.plug->RunAnalyserFrame(kWidth, VMD_ANALYSER_RESTART, &frame));
  EXPECT_EQ(frame.columns, 1001);
  EXPECT_EQ(frame.fftSize, 16384);
  EXPECT_EQ(frame.analysisRate, 44100);
  EXPECT_STREQ(frame.window, "RECTANG");
  EXPECT_EQ(frame.frames, 1);
  ASSERT_EQ(frame.numSpectra, 3);
  EXPECT_STREQ(frame.spectra[0].lane, "side chain");
  EXPECT_STREQ(frame.spectra[1].lane, "main");
  EXPECT_EQ(frame.spectra[1].output, 0);
  EXPECT_EQ(frame.spectra[2].output, 1);
  // The main lane hidden (and nothing else shown but the side chain): it is analysed but not reported.
  Edit(*rig.plug, kSendHideOn, 1);
  ASSERT_TRUE(rig.plug->RunAnalyserFrame(99999, 0, &frame));
  EXPECT_EQ(frame.columns, 5121);
  EXPECT_EQ(frame.frames, 2);
  ASSERT_EQ(frame.numSpectra, 1);
  EXPECT_STREQ(frame.spectra[0].lane, "side chain");
}

// ---- Received lanes ----------------------------------------------------------------------------------------

class ReceivedLaneTest : public AnalyserViewTest {
protected:
  void TearDown() override {
    for (ProcessRig* r : {&sender, &other}) Edit(*r->plug, kChannelSend, 0);
  }
  static void Receive(Varomindel& plug, int slot, int channel) {
    Edit(plug, ReceiveSlotParamIndex(slot, kReceiveChannelField), channel);
  }
  const std::vector<double>* ReceiveLevels(const Frame& frame, int slot) { return frame.Levels(kFirstReceiveLane + slot - 1); }

  ProcessRig sender, other;
};

TEST_F(ReceivedLaneTest, AReceiveSlotShowsTheSendersOutputWithItsShift) {
  sender.Settle();
  Edit(*sender.plug, kChannelSend, 7);
  Edit(*sender.plug, kMixShift, -6);
  Receive(*rig.plug, 2, 7);
  Receive(*rig.plug, 3, 9);  // nobody sends on 9: no lane
  Feed(sender, kSineFrequency, 1.0);
  const Frame frame = Analyse(*rig.plug);
  EXPECT_EQ(frame.visibleLanes, 2);
  const std::vector<double>* levels = ReceiveLevels(frame, 2);
  ASSERT_NE(levels, nullptr);
  EXPECT_EQ(ReceiveLevels(frame, 3), nullptr);
  EXPECT_EQ(frame.spectra[0].channel, 7);
  EXPECT_NEAR(*std::max_element(levels->begin(), levels->end()), 0.933104 - 6.0 / 90.0, 2e-3);

  // With "Parallel on/off" the lanes stack from the top: side chain, receive slot 2 on channel 7, main.
  Edit(*rig.plug, kSideChainHideOn, 0);
  Edit(*rig.plug, kParallelOn, 1);
  const Frame stacked = Analyse(*rig.plug);
  ASSERT_EQ(stacked.laneCount, 3);
  EXPECT_EQ(stacked.slots[0].channel, -1);
  EXPECT_EQ(stacked.slots[1].channel, 7);
  EXPECT_EQ(stacked.slots[1].slot, 1);
  EXPECT_EQ(stacked.slots[2].channel, 0);
  EXPECT_EQ(stacked.slots[2].slot, -1);
}

TEST_F(ReceivedLaneTest, ANewChannelOrOwnerStartsTheAverageAfresh) {
  Edit(*rig.plug, kFftAverage, 4.5);
  sender.Settle();
  other.Settle();
  Edit(*sender.plug, kChannelSend, 7);
  Edit(*other.plug, kChannelSend, 8);
  Receive(*rig.plug, 1, 7);
  Feed(sender, kSineFrequency, 1.0);
  for (int i = 0; i < 30; ++i) Analyse(*rig.plug);
  ASSERT_FALSE(LitColumns(*ReceiveLevels(Analyse(*rig.plug), 1)).empty());

  // The slot moves to channel 8, which sends silence: nothing of channel 7's sine may linger.
  Feed(other, kSineFrequency, 0.0);
  Receive(*rig.plug, 1, 8);
  EXPECT_TRUE(LitColumns(*ReceiveLevels(Analyse(*rig.plug), 1)).empty());

  // Back on 7, averaged up again; then another instance takes channel 7 over and sends silence.
  Receive(*rig.plug, 1, 7);
  for (int i = 0; i < 30; ++i) Analyse(*rig.plug);
  ASSERT_FALSE(LitColumns(*ReceiveLevels(Analyse(*rig.plug), 1)).empty());
  Edit(*sender.plug, kChannelSend, 0);
  Edit(*other.plug, kChannelSend, 7);
  Feed(other, kSineFrequency, 0.0);
  EXPECT_TRUE(LitColumns(*ReceiveLevels(Analyse(*rig.plug), 1)).empty());
}

TEST_F(ReceivedLaneTest, OneChannelInTwoSlotsIsAnalysedForBoth) {
  sender.Settle();
  other.Settle();
  Edit(*sender.plug, kChannelSend, 7);
  Edit(*other.plug, kChannelSend, 8);
  Receive(*rig.plug, 1, 7);
  Receive(*rig.plug, 2, 8);
  Receive(*rig.plug, 3, 7);
  Feed(sender, kSineFrequency, 1.0);
  Feed(other, kSineFrequency * 2, 0.5);
  const Frame frame = Analyse(*rig.plug);
  std::vector<int32_t> lanes;
  for (const LaneSpectrum& s : frame.spectra) lanes.push_back(s.lane);
  EXPECT_EQ(lanes, (std::vector<int32_t>{kFirstReceiveLane, kFirstReceiveLane + 1, kFirstReceiveLane + 2, kMainLane,
                                         kMainLane}));
  EXPECT_EQ(*ReceiveLevels(frame, 1), *ReceiveLevels(frame, 3));
  EXPECT_NE(*ReceiveLevels(frame, 1), *ReceiveLevels(frame, 2));
  EXPECT_NEAR(*std::max_element(ReceiveLevels(frame, 3)->begin(), ReceiveLevels(frame, 3)->end()), 0.933104, 2e-3);
}

}  // namespace
