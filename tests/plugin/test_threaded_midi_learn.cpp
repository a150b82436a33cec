// A receiver's controller moving an owner's filter while another thread holds the channel's record: the
// receiver's audio thread does not wait, and the value arrives with its next block. Run under ThreadSanitizer
// in CI.
#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

#include "ChannelSupport.h"
#include "ProcessRig.h"

namespace {

constexpr int kChannel = 212;

MidiMessage Cc(int controller, int value) {
  MidiMessage msg;
  msg.mStatus = 0xB0;
  msg.mData1 = static_cast<uint8_t>(controller);
  msg.mData2 = static_cast<uint8_t>(value);
  return msg;
}

bool EditRequested(int index) {
  ChannelFilterList list;
  return Channel(kChannel).ReadFilters(list) && list.filters[static_cast<size_t>(index)].editRequest;
}

TEST(ThreadedMidiLearnTest, ABusyChannelRecordDefersTheEditToTheNextBlock) {
  ProcessRig owner, receiver;
  owner.AddFilter(kBand, 1000.0, 6.0, 1.0);
  Edit(*owner.plug, kChannelSend, kChannel);
  owner.Settle();
  Varomindel& plug = *receiver.plug;
  Edit(plug, ReceiveSlotParamIndex(1, kReceiveChannelField), kChannel);
  Edit(plug, kMidiOn, 1);
  plug.SetMidiLearnTarget(owner.plug->Engine().GetFilter(0)->identifier, kPropFrequency);
  Edit(plug, kMidiLearnOn, 1);

  // Another thread (an editor frame reading the channel, say) holds the record while the controller arrives.
  std::promise<void> held, release;
  std::thread holder([&] {
    const std::lock_guard<std::mutex> lock(Channel(kChannel).RecordLock());
    held.set_value();
    release.get_future().wait();
  });
  held.get_future().wait();
  std::thread audio([&] { plug.HostMidi(Cc(1, 127)); });
  audio.join();
  release.set_value();
  holder.join();
  EXPECT_EQ(plug.MidiMappings()[0].controller, 1);
  EXPECT_FALSE(EditRequested(0));

  receiver.Process(64);
  EXPECT_TRUE(EditRequested(0));
  owner.Process(64);
  EXPECT_NEAR(owner.plug->Engine().GetFilter(0)->frequency, 18109.028, 1e-3);
  Edit(*owner.plug, kChannelSend, 0);
}

}  // namespace
