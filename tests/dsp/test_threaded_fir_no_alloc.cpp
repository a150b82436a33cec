// In the FIR modes the audio thread allocates nothing: not while it convolves, not at a switch, not when the mode,
// bypass, mid/side or the channel count change, whatever the host's block sizes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "dsp/AudioProcessor.h"
#include "tests/common/AllocationCounter.h"

namespace {

// The main thread turns the knobs while a second thread plays audio, and both take the same lock,
// so a setting never changes in the middle of a block.
TEST(ThreadedFirNoAlloc, AudioThreadNeverAllocates) {
  const long before = AllocationCount();
  AudioProcessor engine;
  std::recursive_mutex frameworkLock;
  engine.SetSampleRate(48000);
  engine.SetTransitionTime(5);
  engine.SetTransitionHold(0);
  engine.SetFilterMode(kZeroPhaseLow);
  for (int i = 0; i < 12; ++i)
    engine.AddFilter(true, 6, i % 3 ? kButterworth : kChebyshev1, i % 2 ? kBand : kHighShelf,
                     i % 5 == 0 ? kLeftMid : kBothChannels, 100.0 + 700 * i, 2, 3, 1, false, 0);
  engine.RunWorkerThread();

  std::atomic<bool> running{true};
  std::atomic<long> switches{0};
  std::thread audio([&] {
    std::vector<double> l(4096), r(4096);
    double* bufs[2] = {l.data(), r.data()};
    // The largest block fills the 4096-sample buffers made above, so no entry may exceed that.
    // Those buffers exist before counting starts, which keeps their own allocation out of the
    // total.
    const int sizes[] = {512, 1, 7, 1024, 333, 64, 4096, 1023, 3};
    long t = 0;
    const CountAllocations counting;  // the audio thread's allocations only
    for (int b = 0; running.load(); ++b) {
      const int n = sizes[b % std::size(sizes)];
      for (int i = 0; i < n; ++i, ++t) {
        l[i] = std::sin(0.01 * t);
        r[i] = std::cos(0.013 * t);
      }
      // Blocks 0 to 149 are stereo and 150 to 199 mono, and the pattern repeats every 200 blocks.
      const int channels = (b / 50) % 4 == 3 ? 1 : 2;
      const std::lock_guard<std::recursive_mutex> lock(frameworkLock);
      switches += engine.ProcessBlock(n, channels, bufs);
    }
  });

  const int modes[] = {kZeroPhaseHigh, kLinearPhaseMedium, kZeroLatency, kLinearPhaseLow, kZeroPhaseHigh};
  for (int round = 0; round < 20; ++round) {
    {
      const std::lock_guard<std::recursive_mutex> lock(frameworkLock);
      // Twenty rounds give five passes through the four cases, so each entry of modes is set once
      // and the filter edits land on indices 3, 7, 11, 3 and 7.
      switch (round % 4) {
        case 0: engine.SetFilterMode(modes[(round / 4) % std::size(modes)]); break;
        case 1: engine.SetMidSide(!engine.MidSide()); break;
        case 2: engine.SetBypass(!engine.Bypass()); break;
        default: {
          Filter& f = *engine.GetFilter(round % engine.FilterCount());
          f.SetGain(f.gain + 1);
          f.channel = (f.channel + 1) % 3;
          // The channel is written straight to its field, so dirty is raised by hand to mark the
          // filter as changed.
          f.dirty = 1;
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  running.store(false);
  audio.join();
  engine.StopWorkerThread();
  // Without a number of bank switches, a count of zero would say nothing about the switching path.
  EXPECT_GT(switches.load(), 5);
  EXPECT_EQ(AllocationCount() - before, 0);
}

}  // namespace
