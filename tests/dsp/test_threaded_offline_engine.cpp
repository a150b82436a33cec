// Offline processing (a bounce): a FIR build the change detection asks for is finished before the next frame runs,
// so the output is the same whatever the block size and however fast the worker is.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FilterList.h"
#include "dsp/AudioProcessor.h"

namespace {

constexpr int kFrames = 12000;
constexpr int kEditAt = 5000;

struct Output {
  std::vector<double> left, right;
  std::vector<int> switches;  // first frame of each block that switched banks
};

void SetUpEngine(AudioProcessor& engine, int mode) {
  engine.SetSampleRate(48000);
  engine.SetTransitionTime(5);
  engine.SetTransitionHold(0);
  engine.SetFilterMode(mode);
  engine.AddFilter(true, 4, kButterworth, kLowCut, kBothChannels, 200.0, 1.0, 0.0, 1.0, false, 0);
  engine.AddFilter(true, 2, kChebyshev1, kBand, kLeftMid, 3000.0, 2.0, 9.0, 1.0, false, 0);
}

// Noise through an offline engine in blocks of `block`, with an edit between blocks at kEditAt. `worker` runs the
// engine's worker thread, which an offline engine may use or not.
Output Bounce(int mode, int block, bool worker) {
  AudioProcessor engine;
  SetUpEngine(engine, mode);
  engine.SetOffline(true);
  if (worker) engine.RunWorkerThread();
  Output out{Noise(kFrames, 11), Noise(kFrames, 12), {}};
  const auto run = [&](int from, int to) {
    for (int pos = from; pos < to; pos += block) {
      const int n = std::min(block, to - pos);
      double* buffers[2] = {out.left.data() + pos, out.right.data() + pos};
      if (engine.ProcessBlock(n, 2, buffers)) out.switches.push_back(pos);
    }
  };
  run(0, kEditAt);
  engine.GetFilter(0)->frequency = 500.0;
  engine.GetFilter(0)->dirty = 1;
  run(kEditAt, kFrames);
  engine.StopWorkerThread();
  return out;
}

TEST(OfflineEngine, AFirChangeSwitchesOnTheFrameThatDetectsItAtAnyBlockSize) {
  for (const int mode : {kLinearPhaseLow, kZeroPhaseMedium}) {
    SCOPED_TRACE(mode);
    // Built on the calling thread alone, in one block per stretch.
    const Output reference = Bounce(mode, kFrames, false);
    ASSERT_EQ(reference.switches.size(), 2u);
    EXPECT_EQ(reference.switches[0], 0);
    EXPECT_EQ(reference.switches[1], kEditAt);
    for (const int block : {1, 64, 511, 4096}) {
      SCOPED_TRACE(block);
      const Output out = Bounce(mode, block, true);
      EXPECT_EQ(out.left, reference.left);
      EXPECT_EQ(out.right, reference.right);
      ASSERT_EQ(out.switches.size(), 2u);
      // The first block switched, and the block that starts at the edit.
      EXPECT_EQ(out.switches[0], 0);
      EXPECT_EQ(out.switches[1], kEditAt);
    }
  }
}

TEST(OfflineEngine, GoingOfflineWhileTheWorkerBuildsWaitsForThatBuild) {
  AudioProcessor engine;
  SetUpEngine(engine, kZeroPhaseHigh);
  for (int i = 0; i < 30; ++i) engine.AddFilter(true, 12, kBessel, kBand, kBothChannels, 100.0 + 97 * i, 2.0, 3.0, 1.0, false, 0);
  engine.RunWorkerThread();
  double l = 0.5, r = -0.5;
  double* buffers[2] = {&l, &r};
  // Real time: the request goes to the worker and the frame runs on the old bank.
  EXPECT_FALSE(engine.ProcessBlock(1, 2, buffers));
  ASSERT_NE(engine.WorkerState(), 0);
  engine.SetOffline(true);
  EXPECT_TRUE(engine.ProcessBlock(1, 2, buffers));
  EXPECT_EQ(engine.WorkerState(), 0);
  EXPECT_EQ(engine.ActiveBank(), 2);
  engine.StopWorkerThread();
}

}  // namespace
