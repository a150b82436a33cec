// The owner's audio thread never allocates or frees for its channel: requests that add, edit and delete
// filters, setting requests, publications and the sent audio all run on memory made in advance.
#include <gtest/gtest.h>

#include <random>

#include "tests/common/AllocationCounter.h"
#include "ChannelSupport.h"
#include "ProcessRig.h"

namespace {

TEST(ChannelsNoAllocTest, RequestsPublicationsAndSendingNeverAllocateOnTheAudioThread) {
  ProcessRig owner(48000.0);
  ProcessRig receiver(48000.0);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> noise(-1.5, 1.5);
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < ProcessRig::kMaxFrames; ++i) owner.In(ch)[i] = noise(rng);
  // Every filter added from here on comes out of the engine's spares, and the one on automation channel 1
  // writes its automation parameter through the host on every edit.
  owner.AddFilter(kBand, 1000.0, 3.0);
  {
    IPlugBase::LockGuard lock(owner.plug->Mutex());
    owner.plug->Engine().GetFilter(0)->automationChannel = 1;
  }
  owner.Settle();
  Edit(*owner.plug, kChannelSend, 7);
  Automate(*receiver.plug, ReceiveSlotParamIndex(1, kReceiveChannelField), 7);
  SendChannel& channel = *receiver.plug->ReceivedChannel(1);
  ASSERT_TRUE(channel.InUse());

  const long allocationsBefore = AllocationCount();
  const long freesBefore = FreeCount();
  int maxCount = 0;
  for (int round = 0; round < 600; ++round) {
    // The receiving side, between the owner's blocks: some requests each round.
    const int count = channel.FilterCount();
    // The first rounds fill the list to its end, and past it.
    switch (round < 250 ? 0 : rng() % 5) {
      case 0: channel.RequestAddFilter(50.0 + rng() % 15000, -12.0 + rng() % 24); break;
      case 1:
        if (count > 1) RequestDelete(channel, 1 + static_cast<int>(rng() % (count - 1)));
        break;
      case 2:
        channel.EditPublishedFilter(static_cast<int>(rng() % std::max(count, 1)), [&](ChannelFilter& f) {
          f.frequency = 20.0 + rng() % 30000;
          f.order = 1 + rng() % 20;
          f.type = static_cast<int32_t>(rng() % kNumFilterTypes);
          return true;
        });
        break;
      case 3: channel.RequestSetting(static_cast<ChannelSetting>(rng() % 7), -20.0 + rng() % 30); break;
      default: break;
    }
    const int frames = 64 + static_cast<int>(rng() % 2000);
    {
      const CountAllocations counting;
      owner.Process(frames, static_cast<int>(rng() % (ProcessRig::kMaxFrames - 2100)));
    }
    ASSERT_EQ(AllocationCount() - allocationsBefore, 0) << "round " << round;
    ASSERT_EQ(FreeCount() - freesBefore, 0) << "round " << round;
    maxCount = std::max(maxCount, owner.plug->Engine().FilterCount());
  }
  // The rounds did reach the cases that matter.
  EXPECT_EQ(maxCount, kMaxFilters);
  EXPECT_GT(channel.ChangeCounter(), 10);
  Edit(*owner.plug, kChannelSend, 0);
}

}  // namespace
