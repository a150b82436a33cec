// The audio thread never allocates: every block, and the host automation that arrives with it, runs on
// memory sized in advance, while the editor side adds, edits and removes filters between blocks.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "ProcessRig.h"
#include "tests/common/AllocationCounter.h"

// Only allocations on the thread that plays the audio thread count (CountAllocations' default); the engine's
// worker may allocate.

namespace {

// Automatable parameters whose consumers run on the audio thread, with a value to set them to.
struct Automation {
  int index;
  double low, high;
};
const Automation kAutomation[] = {
    {kBypass, 0, 1},          {kPhaseOn, 0, 1},         {kMonoOn, 0, 1},
    {kGainProtectionOn, 0, 1}, {kGainProtectionAt, -6, 6}, {kOutputGain, -20, 6},
    {kSwapLROn, 0, 1},        {kMidSideOn, 0, 1},       {kTransitionTime, 1, 200},
    {kTransitionHold, 0, 50}, {kAudioMuteOn, 0, 1},     {kMixPan, -100, 100},
    {kFirstAutomationParam + 1, 100, 8000},  // block 1 frequency
    {kFirstAutomationParam + 2, -12, 12},    // block 1 gain
    {kFirstAutomationParam + 11, 50, 500},   // block 2 frequency
    {kFirstAutomationParam + 14, 0.5, 10},   // block 2 quality
};

struct Editor {
  ProcessRig& rig;
  std::mt19937 rng{5};

  // One edit from the editor side, under the framework lock like every edit of the filter list.
  void Edit() {
    AudioProcessor& engine = rig.plug->Engine();
    IPlugBase::LockGuard lock(rig.plug->Mutex());
    const int count = engine.FilterCount();
    switch (rng() % 4) {
      case 0:
        if (count < kMaxFilters) {
          engine.AddFilter(true, 1 + rng() % 8, rng() % kNumFilterModels, rng() % kNumFilterTypes, rng() % 3,
                           30.0 + rng() % 15000, 0.5 + rng() % 10, -12.0 + rng() % 24, 1.0, false, 1 + rng() % 2);
        }
        break;
      case 1:
        if (count > 0) engine.RemoveFilter(static_cast<int>(rng() % count));
        break;
      default:
        if (count > 0) {
          Filter* f = engine.GetFilter(static_cast<int>(rng() % count));
          f->frequency = 30.0 + rng() % 15000;
          f->order = 1 + rng() % kMaxFilterOrder;
          f->dirty = 1;
        }
        break;
    }
  }
};

TEST(NoAllocProcessTest, BlocksAndAutomationNeverAllocateWhileFiltersAreEdited) {
  ProcessRig rig(48000.0);
  Editor editor{rig};
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  for (int ch = 0; ch < 4; ++ch)
    for (int i = 0; i < ProcessRig::kMaxFrames; ++i) rig.In(ch)[i] = noise(rng);
  rig.Connect({0, 1, 2, 3}, {0, 1});
  for (int i = 0; i < 30; ++i) editor.Edit();
  rig.Process(4096);  // the first switch, outside the count

  const long before = AllocationCount();
  for (int round = 0; round < 600; ++round) {
    if (round % 3 == 0) editor.Edit();
    // Later rounds fill the list to its maximum.
    if (round == 400) {
      IPlugBase::LockGuard lock(rig.plug->Mutex());
      while (rig.plug->Engine().FilterCount() < kMaxFilters) {
        rig.plug->Engine().AddFilter(true, 20, kChebyshev1, kBand, kBothChannels, 100.0 + round, 2.0, 6.0, 1.0,
                                     false, 1);
      }
      ASSERT_EQ(rig.plug->Engine().FilterCount(), kMaxFilters);
    }
    const int frames = static_cast<int>(rng() % 1500);
    {
      const CountAllocations counting;
      const Automation& a = kAutomation[rng() % std::size(kAutomation)];
      rig.Set(a.index, a.low + (a.high - a.low) * (rng() % 1000) / 1000.0);
      rig.Process(frames, static_cast<int>(rng() % (ProcessRig::kMaxFrames - 1500)));
    }
    ASSERT_EQ(AllocationCount() - before, 0) << "round " << round;
  }
}

TEST(NoAllocProcessTest, FirModesNeverAllocateOnTheAudioThread) {
  ProcessRig rig(44100.0);
  Editor editor{rig};
  for (int i = 0; i < 40; ++i) editor.Edit();
  std::fill(rig.In(0), rig.In(0) + 4096, 0.25);
  rig.Process(4096);
  const long before = AllocationCount();
  for (int mode : {kLinearPhaseLow, kZeroPhaseHigh, kLinearPhaseMedium, kZeroLatency}) {
    {
      const CountAllocations counting;
      rig.Set(kFilterMode, mode);
    }
    const int switches = rig.plug->Engine().ActiveBank();
    // Blocks until the worker has built the new bank and the audio thread has switched to it.
    for (int k = 0; k < 2000 && rig.plug->Engine().ActiveBank() == switches; ++k) {
      {
        const CountAllocations counting;
        rig.Process(512);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NE(rig.plug->Engine().ActiveBank(), switches) << "mode " << mode;
    for (int k = 0; k < 20; ++k) {
      if (k % 5 == 0) editor.Edit();
      const CountAllocations counting;
      rig.Process(512);
    }
    EXPECT_EQ(AllocationCount() - before, 0) << "mode " << mode;
  }
}

}  // namespace
