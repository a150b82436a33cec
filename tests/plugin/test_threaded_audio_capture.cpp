// The audio thread fills the capture rings while the editor side reads them, changes the FFT size, edits
// filters and reads the engine's drawing bank.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ProcessRig.h"

namespace {

using Ring = AnalyserCapture::Ring;

TEST(ThreadedAudioCaptureTest, ReadersAndEditsRunBesideTheAudioThread) {
  ProcessRig rig(48000.0);
  rig.Connect({0, 1, 2}, {0, 1});
  // Constant channels: any sample a reader sees is either the written value or the zero of a fresh ring.
  std::fill(rig.In(0), rig.In(0) + 4096, 0.5);
  std::fill(rig.In(1), rig.In(1) + 4096, -0.5);
  std::fill(rig.In(2), rig.In(2) + 4096, 0.25);
  rig.Set(kGainProtectionOn, 0.0);
  rig.AddFilter(kBand, 1000.0, 6.0, 2.0);

  // The audio thread runs until the editor side has done its share (or a generous cap), however the two
  // threads are scheduled.
  std::atomic<bool> stop{false}, done{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    for (int i = 0; i < 1000000 && !stop.load(); ++i) {
      rig.Process(1 + i % 700);
      blocks.store(i + 1);
    }
    done.store(true);
  });

  AnalyserCapture& capture = rig.plug->Capture();
  std::vector<double> left(65536), right(65536);
  int reads = 0, sizeChanges = 0, strays = 0;
  const double expected[3][2] = {{0.5, -0.5}, {0.25, 0.25}, {0.0, 0.0}};
  while (!done.load()) {
    for (Ring ring : {Ring::kPre, Ring::kSideChain}) {
      const int n = 2048;
      if (capture.ReadRing(ring, capture.CaptureWritePos(), n, left.data(), right.data())) {
        const double* want = expected[ring == Ring::kPre ? 0 : 1];
        for (int i = 0; i < n; ++i) {
          if (!(left[i] == want[0] || left[i] == 0.0) || !(right[i] == want[1] || right[i] == 0.0)) ++strays;
        }
        ++reads;
      }
    }
    capture.ReadRing(Ring::kPost, capture.PostWritePos(), 1024, left.data(), right.data());
    {
      DrawingBank bank(rig.plug->Engine());
      (void)bank->ResponseMagnitude(0, 0.01);
    }
    // The editor changes the FFT size and edits a filter, each through the framework lock, every 50 blocks.
    if (blocks.load() >= 50 * (sizeChanges + 1)) {
      ++sizeChanges;
      rig.plug->SetParamFromEditor(kFftSize, rig.plug->GetParam(kFftSize)->ToNormalized(sizeChanges % 10));
      IPlugBase::LockGuard lock(rig.plug->Mutex());
      Filter* f = rig.plug->Engine().GetFilter(0);
      f->frequency = 200.0 + 50.0 * sizeChanges;
      f->dirty = 1;
    }
    if (sizeChanges >= 20 && reads >= 20) stop.store(true);
  }
  audio.join();
  EXPECT_EQ(strays, 0);
  EXPECT_GE(reads, 20);
  EXPECT_GE(sizeChanges, 20);
}

}  // namespace
