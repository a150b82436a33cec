#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ProcessRig.h"

namespace {

using Ring = AnalyserCapture::Ring;

// The last n frames written into a capture ring.
struct RingTail {
  std::vector<double> left, right;
};
RingTail Tail(Varomindel& plug, Ring ring, int n) {
  RingTail t{std::vector<double>(n), std::vector<double>(n)};
  AnalyserCapture& capture = plug.Capture();
  const int end = ring == Ring::kPost ? capture.PostWritePos() : capture.CaptureWritePos();
  EXPECT_TRUE(capture.ReadRing(ring, end, n, t.left.data(), t.right.data()));
  return t;
}

bool AllEqual(const std::vector<double>& v, double x) {
  return std::all_of(v.begin(), v.end(), [x](double s) { return s == x; });
}

TEST(ProcessTest, ChannelsAreMappedByConnection) {
  // Input ch carries the constant kLevel[ch]; -1 in an expectation means "not captured / not written".
  const double kLevel[4] = {0.1, 0.2, 0.3, 0.4};
  const struct {
    const char* name;
    EAPI api;
    std::initializer_list<int> ins, outs;
    int preL, preR, sideL, sideR;  // source input channel, -2 for silence
    bool out0, out1;               // outputs the block writes
  } cases[] = {
      {"stereo", kAPIVST3, {0, 1}, {0, 1}, 0, 1, -2, -2, true, true},
      {"stereo with side chain", kAPIVST3, {0, 1, 2, 3}, {0, 1}, 0, 1, 2, 3, true, true},
      {"mono with one side-chain channel", kAPIVST3, {0, 2}, {0}, 0, 0, 2, 2, true, false},
      {"two inputs, one output", kAPIVST3, {0, 1}, {0}, 0, 0, 1, 1, true, false},
      {"main on the second channel", kAPIVST3, {1, 2}, {1}, 1, 1, 2, 2, false, true},
      {"AAX one-channel side chain", kAPIAAX, {0, 1, 2}, {0, 1}, 0, 1, 2, 2, true, true},
      {"no main: input without output", kAPIVST3, {0}, {1}, -1, -1, -1, -1, false, false},
      {"no main: only side-chain inputs", kAPIVST3, {2, 3}, {0, 1}, -1, -1, -1, -1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessRig rig(44100.0, c.api);
    rig.Connect(c.ins, c.outs);
    for (int ch = 0; ch < 4; ++ch) std::fill(rig.In(ch), rig.In(ch) + 64, kLevel[ch]);
    for (int ch = 0; ch < 2; ++ch) std::fill(rig.Out(ch), rig.Out(ch) + 64, -9.0);
    rig.Process(64);
    AnalyserCapture& capture = rig.plug->Capture();
    if (c.preL == -1) {
      EXPECT_EQ(capture.CaptureWritePos(), 0);
      EXPECT_EQ(capture.LastCaptureWritePos(), -1);
      EXPECT_EQ(capture.PostWritePos(), 0);
    } else {
      auto level = [&](int src) { return src >= 0 ? kLevel[src] : 0.0; };
      const RingTail pre = Tail(*rig.plug, Ring::kPre, 64), side = Tail(*rig.plug, Ring::kSideChain, 64);
      EXPECT_TRUE(AllEqual(pre.left, level(c.preL)));
      EXPECT_TRUE(AllEqual(pre.right, level(c.preR)));
      EXPECT_TRUE(AllEqual(side.left, level(c.sideL)));
      EXPECT_TRUE(AllEqual(side.right, level(c.sideR)));
      EXPECT_EQ(capture.LastCaptureWritePos(), 64);
      // A mono instance stores its one output channel in both halves of the post ring.
      const RingTail post = Tail(*rig.plug, Ring::kPost, 64);
      if (c.preL == c.preR) {
        EXPECT_EQ(post.left, post.right);
      }
    }
    EXPECT_EQ(rig.Out(0)[10] != -9.0, c.out0);
    EXPECT_EQ(rig.Out(1)[10] != -9.0, c.out1);
  }
}

TEST(ProcessTest, OnlyTheCapturedCopiesAreClamped) {
  ProcessRig rig;
  rig.Set(kGainProtectionOn, 0.0);
  rig.Settle();
  const double in[4] = {1.5, -3.0, 0.25, -0.5};
  for (int i = 0; i < 64; ++i) {
    rig.In(0)[i] = in[i % 4];
    rig.In(1)[i] = -in[i % 4];
  }
  rig.Process(64);
  const RingTail pre = Tail(*rig.plug, Ring::kPre, 64), post = Tail(*rig.plug, Ring::kPost, 64);
  for (int i = 0; i < 64; ++i) {
    const double clamped = std::clamp(in[i % 4], -1.0, 1.0);
    ASSERT_EQ(rig.Out(0)[i], in[i % 4]) << i;
    ASSERT_EQ(rig.Out(1)[i], -in[i % 4]) << i;
    ASSERT_EQ(pre.left[i], clamped) << i;
    ASSERT_EQ(pre.right[i], -clamped) << i;
    ASSERT_EQ(post.left[i], clamped) << i;
    ASSERT_EQ(post.right[i], -clamped) << i;
  }
}

TEST(ProcessTest, BypassAndFreezeSkipTheirSteps) {
  ProcessRig rig;
  rig.Settle();
  AnalyserCapture& capture = rig.plug->Capture();
  const GainProtection& protection = rig.plug->GetGainProtection();

  // Bypassed: the engine and the output stage fade over to the dry signal; no capture, no protection.
  rig.Set(kBypass, 1.0);
  const int pre = capture.CaptureWritePos(), post = capture.PostWritePos();
  std::fill(rig.In(0), rig.In(0) + 8192, 4.0);
  std::fill(rig.In(1), rig.In(1) + 8192, -4.0);
  rig.Process(8192);
  EXPECT_EQ(capture.CaptureWritePos(), pre);
  EXPECT_EQ(capture.PostWritePos(), post);
  EXPECT_EQ(protection.state, GainProtection::kIdle);
  EXPECT_EQ(rig.Out(0)[8191], 4.0);
  EXPECT_EQ(rig.Out(1)[8191], -4.0);

  // Frozen: still no capture, but the protection brings the +12 dB signal down to the 0 dB level.
  rig.Set(kBypass, 0.0);
  rig.Set(kFreeze, 1.0);
  rig.Process(8192);
  EXPECT_EQ(capture.CaptureWritePos(), pre);
  EXPECT_EQ(capture.PostWritePos(), post);
  EXPECT_NE(protection.state, GainProtection::kIdle);
  EXPECT_NEAR(rig.Out(0)[8191], 1.0, 1e-9);

  // Neither: both captures move by the block.
  rig.Set(kFreeze, 0.0);
  rig.Process(100);
  EXPECT_EQ(capture.CaptureWritePos(), pre + 100);
  EXPECT_EQ(capture.PostWritePos(), (post + 100) % capture.FftSize());
}

// Records what the plug-in tells its host and plays a running transport.
class TransportHost : public IPlugHostLink {
public:
  void InformHostOfLatency(int samples) override { latencies.push_back(samples); }
  bool GetHostTimeInfo(HostTimeInfo* info) override {
    info->mSamplePos = samplePos;
    info->mTempo = 97.0;
    info->mTransportIsRunning = true;
    return true;
  }
  std::vector<int> latencies;
  double samplePos = 0.0;
};

TEST(ProcessTest, LatencyIsReportedAtTheStartOfTheNextBlock) {
  TransportHost host;
  ProcessRig rig(48000.0, kAPIVST3, &host);
  const struct {
    int mode, latency;
  } modes[] = {{kZeroPhaseLow, 3072}, {kZeroPhaseMedium, 5120}, {kZeroPhaseHigh, 9216}, {kLinearPhaseHigh, 0},
               {kZeroPhaseLow, 3072}, {kZeroLatency, 0}};
  for (const auto& m : modes) {
    host.latencies.clear();
    rig.Set(kFilterMode, m.mode);
    EXPECT_TRUE(host.latencies.empty()) << m.mode;
    // Even a block without frames carries the report, and only once.
    rig.Process(0);
    rig.Process(32);
    EXPECT_EQ(host.latencies, std::vector<int>{m.latency}) << m.mode;
    EXPECT_EQ(rig.plug->GetLatency(), m.latency);
  }
}

TEST(ProcessTest, HostTimeIsRefreshedEveryBlockEvenWithoutMainChannel) {
  TransportHost host;
  ProcessRig rig(44100.0, kAPIVST3, &host);
  host.samplePos = 1234.0;
  rig.Process(16);
  EXPECT_EQ(rig.plug->HostTime().mSamplePos, 1234.0);
  EXPECT_EQ(rig.plug->HostTime().mTempo, 97.0);
  rig.Connect({2, 3}, {});
  host.samplePos = 5678.0;
  rig.Process(16);
  EXPECT_EQ(rig.plug->HostTime().mSamplePos, 5678.0);
}

TEST(ProcessTest, TheEngineFiltersTheMainChannels) {
  ProcessRig rig;
  rig.Settle();
  rig.AddFilter(kLowCut, 1000.0, 0.0, 1.0, 4);
  // DC through a low cut settles to nothing; the side chain capture still shows the input.
  std::fill(rig.In(0), rig.In(0) + 20000, 0.5);
  std::fill(rig.In(1), rig.In(1) + 20000, 0.5);
  rig.Process(20000);
  EXPECT_NEAR(rig.Out(0)[19999], 0.0, 1e-6);
  EXPECT_NEAR(rig.Out(1)[19999], 0.0, 1e-6);
  EXPECT_EQ(Tail(*rig.plug, Ring::kPre, 1).left[0], 0.5);
}

TEST(ProcessTest, ASampleRateChangeReachesTheEngineAndTheOutputStage) {
  ProcessRig rig;
  rig.AddFilter(kHighCut, 20000.0);
  rig.AddFilter(kBand, 300.0, 6.0);
  AudioProcessor& engine = rig.plug->Engine();
  for (int i = 0; i < 2; ++i) engine.GetFilter(i)->dirty = 0;
  rig.plug->SetSampleRate(8000.0);
  rig.plug->HostReset(false);
  EXPECT_EQ(engine.SampleRate(), 8000.0);
  EXPECT_EQ(engine.GetFilter(0)->frequency, 3999.0);
  EXPECT_EQ(engine.GetFilter(1)->frequency, 300.0);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(engine.GetFilter(i)->sampleRate, 8000.0);
    EXPECT_EQ(engine.GetFilter(i)->dirty, 1);
  }

  // The output stage fades in from silence over 50 ms at whatever rate it runs.
  for (double rate : {44100.0, 96000.0}) {
    ProcessRig fresh(rate);
    std::fill(fresh.In(0), fresh.In(0) + 8192, 0.5);
    fresh.Process(8192);
    const int full = static_cast<int>(std::find(fresh.Out(0), fresh.Out(0) + 8192, 0.5) - fresh.Out(0));
    EXPECT_NEAR(full, rate * 0.05, 2) << rate;
  }
}

TEST(ProcessTest, GainProtectionBringsASixDbOverSineDownToTheDefaultLevel) {
  ProcessRig rig;  // the parameters' defaults: protection on at 0 dB
  rig.Settle();
  const double reduction = -20.0 * std::log10(2.0);
  for (int i = 0; i < 2000; ++i) rig.In(0)[i] = rig.In(1)[i] = 2.0 * std::cos(M_PI * 0.5 * i);
  rig.Process(2000);
  // Linear in dB over the 220 frames of the attack, then held at the level.
  for (int i = 0; i < 220; i += 2) {
    const double gain = reduction * (i + 1) / 220.0;
    ASSERT_NEAR(std::fabs(rig.Out(0)[i]), 2.0 * std::pow(10.0, gain / 20.0), 1e-9) << i;
  }
  for (int i = 220; i < 2000; i += 2) ASSERT_NEAR(std::fabs(rig.Out(1)[i]), 1.0, 1e-9) << i;
  EXPECT_EQ(rig.plug->GetGainProtection().state, GainProtection::kHold);
}

}  // namespace
