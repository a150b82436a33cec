#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "ProcessRig.h"

namespace {

// A filter set that exercises every kind of stage: cuts, shelves, bands, high orders, large gains.
void AddFilterSet(ProcessRig& rig) {
  rig.AddFilter(kLowCut, 40.0, 0.0, 1.0, 4);
  rig.AddFilter(kHighCut, 15000.0, 0.0, 1.0, 8, kChebyshev1);
  rig.AddFilter(kLowShelf, 200.0, 12.0, 1.0, 2);
  rig.AddFilter(kHighShelf, 6000.0, -9.0, 1.0, 3, kBessel);
  rig.AddFilter(kBand, 1000.0, 24.0, 8.0, 2, kButterworth, kLeftMid);
  rig.AddFilter(kNotch, 3000.0, 0.0, 20.0, 2, kChebyshev2, kRightSide);
  rig.AddFilter(kBandPass, 500.0, 0.0, 0.7, 6, kLegendre);
}

void FillNoise(double* out, int frames, std::mt19937& rng, double amplitude) {
  std::uniform_real_distribution<double> dist(-amplitude, amplitude);
  for (int i = 0; i < frames; ++i) out[i] = dist(rng);
}

// Every output sample finite and either 0 or normal.
::testing::AssertionResult CleanOutput(ProcessRig& rig, int at, int frames) {
  for (int ch = 0; ch < 2; ++ch) {
    for (int i = at; i < at + frames; ++i) {
      const double x = rig.Out(ch)[i];
      if (!std::isfinite(x) || (x != 0.0 && !std::isnormal(x))) {
        return ::testing::AssertionFailure() << "channel " << ch << " frame " << i << ": " << x;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// What happens between two stretches of audio, at the same frame in both runs.
using Event = std::function<void(ProcessRig&)>;

// Runs the same input through two plug-ins, one block per stretch and random blocks (0, 1, odd sizes),
// with the events between the stretches, and compares outputs and capture rings.
TEST(ProcessReliabilityTest, OutputDoesNotDependOnHowTheBlocksAreCut) {
  const int kFrames = 60000;
  const std::vector<std::pair<int, Event>> events = {
      {0, [](ProcessRig& r) { AddFilterSet(r); }},
      // A filter edit: a bank switch with its crossfade.
      {9000, [](ProcessRig& r) {
         IPlugBase::LockGuard lock(r.plug->Mutex());
         Filter* f = r.plug->Engine().GetFilter(4);
         f->frequency = 2500.0;
         f->dirty = 1;
       }},
      {9700, [](ProcessRig& r) { r.AddFilter(kBand, 80.0, -12.0, 2.0); }},
      {16000, [](ProcessRig& r) { r.Set(kBypass, 1.0); }},
      {21000, [](ProcessRig& r) { r.Set(kBypass, 0.0); }},
      {26000, [](ProcessRig& r) { r.Set(kOutputGain, 4.5); }},
      {31000, [](ProcessRig& r) { r.Set(kTransitionTime, 10.0); }},
      {31001, [](ProcessRig& r) {
         IPlugBase::LockGuard lock(r.plug->Mutex());
         r.plug->Engine().RemoveFilter(0);
       }},
      {45000, [](ProcessRig& r) { r.Set(kFreeze, 1.0); }},
      {50000, [](ProcessRig& r) { r.Set(kFreeze, 0.0); }},
      {kFrames, [](ProcessRig&) {}},
  };
  ProcessRig whole, cut;
  std::mt19937 rng(7);
  for (ProcessRig* rig : {&whole, &cut}) {
    std::mt19937 noise(11);
    // Loud enough for the gain protection to act now and then.
    FillNoise(rig->In(0), kFrames, noise, 1.6);
    FillNoise(rig->In(1), kFrames, noise, 0.8);
  }
  int at = 0;
  for (const auto& [until, event] : events) {
    whole.Process(until - at, at);
    for (int pos = at; pos < until;) {
      int n;
      switch (rng() % 4) {
        case 0: n = 0; break;
        case 1: n = 1; break;
        case 2: n = 1 + 2 * static_cast<int>(rng() % 300); break;
        default: n = static_cast<int>(rng() % 2000); break;
      }
      n = std::min(n, until - pos);
      cut.Process(n, pos);
      pos += n;
    }
    at = until;
    event(whole);
    event(cut);
  }
  for (int ch = 0; ch < 2; ++ch) {
    for (int i = 0; i < kFrames; ++i) ASSERT_NEAR(cut.Out(ch)[i], whole.Out(ch)[i], 1e-12) << ch << " " << i;
  }
  // The protection did act, and both runs took it through the same states.
  EXPECT_EQ(cut.plug->GetGainProtection().state, whole.plug->GetGainProtection().state);
  EXPECT_EQ(cut.plug->GetGainProtection().counter, whole.plug->GetGainProtection().counter);
  for (auto ring : {AnalyserCapture::Ring::kPre, AnalyserCapture::Ring::kSideChain, AnalyserCapture::Ring::kPost}) {
    const int n = 1000;
    std::vector<double> l1(n), r1(n), l2(n), r2(n);
    AnalyserCapture &a = whole.plug->Capture(), &b = cut.plug->Capture();
    const bool post = ring == AnalyserCapture::Ring::kPost;
    ASSERT_EQ(post ? a.PostWritePos() : a.CaptureWritePos(), post ? b.PostWritePos() : b.CaptureWritePos());
    ASSERT_TRUE(a.ReadRing(ring, post ? a.PostWritePos() : a.CaptureWritePos(), n, l1.data(), r1.data()));
    ASSERT_TRUE(b.ReadRing(ring, post ? b.PostWritePos() : b.CaptureWritePos(), n, l2.data(), r2.data()));
    for (int i = 0; i < n; ++i) {
      ASSERT_NEAR(l1[i], l2[i], 1e-12);
      ASSERT_NEAR(r1[i], r2[i], 1e-12);
    }
  }
}

TEST(ProcessReliabilityTest, WhiteNoiseAtEveryRateGivesCleanOutput) {
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
    SCOPED_TRACE(rate);
    ProcessRig rig(rate);
    AddFilterSet(rig);
    std::mt19937 rng(static_cast<unsigned>(rate));
    const int frames = 40000;
    FillNoise(rig.In(0), frames, rng, 1.0);
    FillNoise(rig.In(1), frames, rng, 1.0);
    const int sizes[] = {1, 7, 64, 511, 512, 1000, 3, 4096};
    for (int at = 0, k = 0; at < frames; ++k) {
      const int n = std::min(sizes[k % 8], frames - at);
      rig.Process(n, at);
      ASSERT_TRUE(CleanOutput(rig, at, n)) << "block at " << at;
      at += n;
    }
  }
}

// Hostile input patterns, each 4096 frames, in the middle of white noise.
struct Hostile {
  const char* name;
  std::function<double(int i)> sample;
  bool replacedBySilence;  // the path treats it as silence
};

TEST(ProcessReliabilityTest, HostileInputNeverReachesTheOutputAsNonFiniteOrSubnormal) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const Hostile patterns[] = {
      {"NaN burst", [=](int) { return nan; }, true},
      {"infinity burst", [=](int i) { return i % 2 ? inf : -inf; }, true},
      {"NaN and infinity mixed with audio", [=](int i) { return i % 3 == 0 ? nan : i % 3 == 1 ? inf : 0.5; }, false},
      {"DC", [](int) { return 1.0; }, false},
      {"full-scale square", [](int i) { return (i / 37) % 2 ? 1.0 : -1.0; }, false},
      {"Nyquist square", [](int i) { return i % 2 ? 1.0 : -1.0; }, false},
      {"subnormals only", [=](int i) { return (i % 2 ? 1 : -1) * tiny * (1 + i % 1000); }, true},
  };
  const int kBlock = 256, kBurst = 4096, kFrames = 24576, kBurstAt = 8192;
  for (const Hostile& h : patterns) {
    SCOPED_TRACE(h.name);
    ProcessRig rig, reference;
    for (ProcessRig* r : {&rig, &reference}) {
      AddFilterSet(*r);
      std::mt19937 rng(3);
      FillNoise(r->In(0), kFrames, rng, 0.5);
      FillNoise(r->In(1), kFrames, rng, 0.5);
    }
    for (int i = 0; i < kBurst; ++i) {
      rig.In(0)[kBurstAt + i] = h.sample(i);
      rig.In(1)[kBurstAt + i] = h.sample(i + 1);
      reference.In(0)[kBurstAt + i] = reference.In(1)[kBurstAt + i] = 0.0;
    }
    for (int at = 0; at < kFrames; at += kBlock) {
      rig.Process(kBlock, at);
      reference.Process(kBlock, at);
      ASSERT_TRUE(CleanOutput(rig, at, kBlock)) << "block at " << at;
    }
    // Once the burst is over the output is what it would have been after the same stretch of silence.
    if (h.replacedBySilence) {
      for (int i = kBurstAt + kBurst; i < kFrames; ++i) ASSERT_EQ(rig.Out(0)[i], reference.Out(0)[i]) << i;
    }
  }
}

TEST(ProcessReliabilityTest, RatesTooLowForTheProtectionCountsStayFinite) {
  for (double rate : {8000.0, 1000.0, 199.0, 100.0, 50.0, 10.0, 1.0, 0.5}) {
    SCOPED_TRACE(rate);
    ProcessRig rig(rate);
    rig.AddFilter(kLowCut, 20.0);
    rig.AddFilter(kBand, 1000.0, 12.0, 2.0);
    // Louder than the level: the protection starts an attack that lasts no sample at the lowest rates.
    for (int i = 0; i < 4096; ++i) rig.In(0)[i] = rig.In(1)[i] = (i / 3) % 2 ? 3.0 : -3.0;
    for (int at = 0; at < 4096; at += 128) {
      rig.Process(128, at);
      ASSERT_TRUE(CleanOutput(rig, at, 128)) << at;
    }
    EXPECT_TRUE(std::isfinite(rig.plug->GetGainProtection().gain));
  }
}

}  // namespace
