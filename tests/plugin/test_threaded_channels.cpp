// Channels under real threads: an owner's audio thread sends and takes requests while receivers read and write
// on their own threads, the owner switches channels, and the owner is destroyed while a receiver reads. Run
// under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <thread>
#include <vector>

#include "ChannelSupport.h"
#include "ProcessRig.h"

namespace {

// What a receiver's editor and analyser do to a channel, over and over until told to stop: every read and every
// request the receiving side has. Counts the frames in which the channel showed a list.
void Receive(SendChannel& channel, const std::atomic<bool>& stop, std::atomic<int>& listsSeen) {
  auto list = std::make_unique<ChannelFilterList>();
  std::vector<double> left(4096), right(4096);
  ChannelListVersion seen = kNeverRead;
  for (int frame = 0; !stop.load(); ++frame) {
    ChannelSettings settings;
    channel.ReadSettings(settings);
    if (channel.ReadFiltersIfChanged(seen, *list)) ++listsSeen;
    if (channel.ReadFilters(*list)) {
      for (int i = 0; i < list->count; ++i) ASSERT_LE(list->filters[static_cast<size_t>(i)].stageCount, kMaxStages);
    }
    channel.ReadAudio(channel.WriteIndex(), 4096, left.data(), right.data());
    // Single values peeked at without the lock, as a frame may.
    (void)(channel.InUse() + channel.FilterCount() + channel.WriteIndex());
    switch (frame % 6) {
      case 0: channel.RequestSetting(ChannelSetting::kGain, -(frame % 20)); break;
      case 1: channel.RequestSetting(ChannelSetting::kMute, 0.0); break;
      case 2: channel.RequestAddFilter(100.0 + frame % 5000, 2.0); break;
      case 3: RequestDelete(channel, frame % 8); break;
      case 4:
        channel.EditPublishedFilter(frame % 8, [frame](ChannelFilter& f) {
          f.frequency = 50.0 + frame % 10000;
          return !f.locked;
        });
        break;
      default: channel.SetName(frame % 2 ? "Left" : "Right"); break;
    }
  }
}

TEST(ThreadedChannelsTest, ReceiversReadWhileTheOwnerSendsSwitchesChannelsAndIsDestroyed) {
  auto owner = std::make_unique<ProcessRig>(48000.0);
  ProcessRig receiverA(48000.0), receiverB(48000.0);
  for (int ch = 0; ch < 2; ++ch)
    for (int i = 0; i < 4096; ++i) owner->In(ch)[i] = (i % 100) / 50.0 - 1.0;
  owner->AddFilter(kBand, 1000.0, 6.0);
  owner->AddFilter(kLowCut, 30.0, 0.0, 1.0, 4);
  owner->Settle();
  Edit(*owner->plug, kChannelSend, 5);
  for (ProcessRig* r : {&receiverA, &receiverB}) {
    Automate(*r->plug, ReceiveSlotParamIndex(1, kReceiveChannelField), 5);
    Automate(*r->plug, ReceiveSlotParamIndex(2, kReceiveChannelField), 6);
  }

  std::atomic<bool> stopAudio{false}, stopReceivers{false};
  std::atomic<int> blocks{0}, lists{0};
  std::thread audio([&] {
    for (int i = 0; !stopAudio.load(); ++i) {
      owner->Process(256 + (i % 7) * 100);
      // Host automation on the audio thread, mirrored into the channel.
      if (i % 3 == 0) Automate(*owner->plug, kOutputGain, -(i % 30));
      ++blocks;
    }
  });
  std::vector<std::thread> receivers;
  for (ProcessRig* r : {&receiverA, &receiverB}) {
    for (int slot : {1, 2}) {
      receivers.emplace_back([&, r, slot] { Receive(*r->plug->ReceivedChannel(slot), stopReceivers, lists); });
    }
  }
  // The owner's editor moves between channels 5 and 6 while everything runs.
  for (int i = 0; i < 60 || blocks.load() < 200; ++i) {
    Edit(*owner->plug, kChannelSend, i % 2 ? 6 : 5);
    std::this_thread::yield();
  }
  Edit(*owner->plug, kChannelSend, 5);
  // A host stops processing an instance before it destroys it; the receivers go on reading.
  stopAudio = true;
  audio.join();
  owner.reset();
  EXPECT_FALSE(Channel(5).InUse());
  EXPECT_FALSE(Channel(6).InUse());
  for (int i = 0; i < 50; ++i) std::this_thread::yield();
  stopReceivers = true;
  for (std::thread& t : receivers) t.join();
  EXPECT_GT(lists.load(), 0);
  ChannelFilterList after;
  EXPECT_FALSE(Channel(5).ReadFilters(after));
}

TEST(ThreadedChannelsTest, OfInstancesClaimingOneChannelAtOnceExactlyOneGetsIt) {
  constexpr int kInstances = 4;
  std::vector<std::unique_ptr<ProcessRig>> rigs;
  for (int i = 0; i < kInstances; ++i) rigs.push_back(std::make_unique<ProcessRig>());
  for (int round = 0; round < 40; ++round) {
    const int channel = 10 + round;
    std::barrier start(kInstances);
    std::vector<std::thread> claimers;
    for (auto& rig : rigs) {
      claimers.emplace_back([&start, &rig, channel] {
        start.arrive_and_wait();
        Edit(*rig->plug, kChannelSend, channel);
      });
    }
    for (std::thread& t : claimers) t.join();
    int owners = 0;
    for (auto& rig : rigs) {
      const int owned = rig->plug->OwnedSendChannel();
      EXPECT_EQ(rig->plug->GetParam(kChannelSend)->Value(), owned);
      owners += owned == channel;
    }
    ASSERT_EQ(owners, 1) << "channel " << channel;
    EXPECT_TRUE(Channel(channel).InUse());
  }
  rigs.clear();
  for (int channel = 10; channel < 50; ++channel) EXPECT_FALSE(Channel(channel).InUse());
}

}  // namespace
