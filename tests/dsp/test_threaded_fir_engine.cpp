// The engine's FIR route with its worker: every change is copied, built on the worker, switched and cross-faded,
// and each incoming bank continues the convolution where the outgoing one was.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "dsp/AudioProcessor.h"

namespace {

// Runs the engine frame by frame on a fixed noise input and records the output and the fade position. While the
// worker builds, no audio is processed, so a switch always falls on the first frame after the build.
struct Recording {
  static constexpr int kFrames = 60000;
  AudioProcessor engine;
  std::vector<double> inL, inR, outL, outR, posA;
  std::vector<long> switches;  // frames on which a bank switch happened
  std::vector<std::unique_ptr<FilterBank>> epochs;  // the settings each switch brought in, as a bank of its own
  long t = 0;

  Recording() : inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames), posA(kFrames) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    for (int i = 0; i < kFrames; ++i) {
      inL[i] = d(gen);
      inR[i] = 0.5 * inL[i] + 0.5 * d(gen);
    }
    engine.SetSampleRate(48000);
    engine.SetTransitionTime(5);  // 240 frames
    engine.SetTransitionHold(0);
  }
  ~Recording() { engine.StopWorkerThread(); }

  void Frame() {
    ASSERT_LT(t, kFrames);
    double l = inL[t], r = inR[t];
    double* bufs[2] = {&l, &r};
    if (engine.ProcessBlock(1, 2, bufs)) switches.push_back(t);
    outL[t] = l;
    outR[t] = r;
    posA[t] = engine.FadePosition();
    ++t;
  }
  void Frames(int n) {
    for (int i = 0; i < n && t < kFrames; ++i) Frame();
  }

  // The engine's settings as a bank that runs on its own.
  std::unique_ptr<FilterBank> Snapshot() {
    auto bank = std::make_unique<FilterBank>();
    bank->SetBypass(engine.Bypass());
    bank->SetMidSide(engine.MidSide());
    bank->SetFirMode(engine.FirSwitch());
    bank->SetFirLength(engine.FirLength());
    bank->SetSoloIndex(engine.SoloIndex());
    bank->CopyFilters(engine.Filters());
    bank->Rebuild();
    return bank;
  }

  // Takes the change made just before, until its switch. duringBuild runs once after the request, before the switch.
  void UntilSwitch(const std::function<void()>& duringBuild = nullptr) {
    epochs.push_back(Snapshot());
    const size_t before = switches.size();
    bool called = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (switches.size() == before) {
      ASSERT_LT(std::chrono::steady_clock::now(), end);
      ASSERT_LT(t, kFrames);
      const int state = engine.WorkerState();
      // Between the request (the copy is made) and the switch, however fast the worker is.
      if (state != 0 && duringBuild && !called) {
        duringBuild();
        called = true;
      }
      if (state == 1 || state == 2) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        continue;
      }
      Frame();
    }
  }

  // Each epoch's bank as if it had run all along, both channels. "All along" starts at the first switch, or at the
  // epoch's own switch when the epoch before it had no FIR history of the same length to hand over.
  void References(std::vector<std::vector<double>> refs[2]) {
    long start = switches[0] + 1;
    for (size_t k = 0; k < epochs.size(); ++k) {
      FilterBank& bank = *epochs[k];
      if (k > 0 && !(epochs[k - 1]->FirMode() && bank.FirMode() && epochs[k - 1]->FirLength() == bank.FirLength()))
        start = switches[k] + 1;
      std::vector<double> l = inL, r = inR;
      bank.ProcessBlock(static_cast<int>(t - start), l.data() + start, r.data() + start);
      refs[0].push_back(l);
      refs[1].push_back(r);
    }
  }

  // After the first switch every frame is the crossfade of the two latest epochs' references: the bank that
  // came in at switch k holds epoch k, bank B at even k, bank A at odd k.
  void ExpectCrossfadeOfReferences() {
    ASSERT_EQ(switches.size(), epochs.size());
    std::vector<std::vector<double>> channelRefs[2];
    References(channelRefs);
    for (bool right : {false, true}) {
      SCOPED_TRACE(right ? "right" : "left");
      const std::vector<std::vector<double>>& refs = channelRefs[right];
      const std::vector<double>& out = right ? outR : outL;
      const std::vector<double>& in = right ? inR : inL;
      size_t k = 0;
      for (long f = switches[0] + 1; f < t; ++f) {
        while (k + 1 < switches.size() && switches[k + 1] < f) ++k;
        const double incoming = refs[k][f];
        const double outgoing = k == 0 ? in[f] : refs[k - 1][f];
        const double wIncoming = k % 2 == 0 ? 1.0 - posA[f] : posA[f];
        ASSERT_NEAR(out[f], wIncoming * incoming + (1.0 - wIncoming) * outgoing, 1e-9)
            << "frame " << f << " after switch " << k << " at " << switches[k];
      }
    }
  }
};

void AddFilters(AudioProcessor& engine) {
  engine.AddFilter(true, 4, kButterworth, kBand, kBothChannels, 800, 1.5, 8, 1, false, 0);
  engine.AddFilter(true, 3, kBessel, kLowShelf, kBothChannels, 250, 1, -6, 1, false, 0);
}

// Filter edits, mid/side and bypass toggles in a FIR mode: from each switch on, the incoming bank sounds exactly
// as if it had been running all along (no gap, no history played twice, none from the wrong domain or from
// before a bypass). An edit made while the worker builds waits for the next switch.
TEST(ThreadedFirEngine, EveryIncomingBankContinuesTheConvolution) {
  Recording run;
  AudioProcessor& e = run.engine;
  e.SetFilterMode(kLinearPhaseLow);
  AddFilters(e);
  e.RunWorkerThread();
  run.UntilSwitch();
  run.Frames(2000);

  auto edit = [&](double gain) {
    Filter& f = *e.GetFilter(0);
    f.SetGain(gain);
  };
  const std::vector<std::function<void()>> steps = {
      [&] { edit(-9); },
      [&] { e.SetMidSide(true); },
      [&] { e.SetBypass(true); },
      [&] { e.SetBypass(false); },
      [&] { e.SetMidSide(false); e.AddFilter(true, 2, kButterworth, kHighShelf, kRightSide, 6000, 1, 5, 1, false, 0); },
  };
  for (const auto& step : steps) {
    step();
    run.UntilSwitch();
    run.Frames(5000);  // longer than the kernel's delay: anything stale would show
  }
  bool editedDuringBuild = false;
  edit(3);
  run.UntilSwitch([&] {
    edit(12);
    editedDuringBuild = true;
  });
  ASSERT_TRUE(editedDuringBuild);
  run.UntilSwitch();  // the edit made during the build, taken after the fade
  run.Frames(3000);
  run.ExpectCrossfadeOfReferences();
}

// From ZERO LATENCY into a FIR mode the incoming bank starts from a cleared state: its first 1024 samples are 0,
// so after the 240-frame fade the output is silent up to then; the delayed signal follows.
TEST(ThreadedFirEngine, FirstPartitionAfterLeavingZeroLatencyIsSilent) {
  Recording run;
  AudioProcessor& e = run.engine;
  AddFilters(e);
  e.RunWorkerThread();
  run.UntilSwitch();
  run.Frames(3000);
  e.SetFilterMode(kZeroPhaseLow);
  run.UntilSwitch();
  const long s = run.switches.back();
  run.Frames(5000);
  run.ExpectCrossfadeOfReferences();
  for (long f = s + 1; f <= s + 1024; ++f) {
    if (run.posA[f] == 1.0) {
      ASSERT_EQ(run.outL[f], 0.0) << f;
      ASSERT_EQ(run.outR[f], 0.0) << f;
    }
  }
  double energy = 0.0;
  for (long f = s + 3072; f < s + 4096; ++f) energy += run.outL[f] * run.outL[f];
  EXPECT_GT(energy / 1024, 0.01);
}

}  // namespace
