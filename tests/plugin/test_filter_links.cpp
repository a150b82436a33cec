// Link groups: the store's limits, an edit of one filter handed on to the others of its group (by ratio within a
// place, by value across places, inverted gains, locked members left alone), no ping-pong through automation, and a
// deleted member dissolving its group.

#include "FilterRowBench.h"
#include "ProcessRig.h"
#include "analyser/FilterLinkStore.h"

namespace {

// Tests number their identifiers from 1, because n = 0 would give the all-zero identifier, which
// Append ignores.
FilterId Id(uint8_t n) {
  FilterId id;
  id.bytes[0] = n;
  return id;
}

TEST(FilterLinkStore, GroupsHoldTenMembersAndUnlinkingDissolvesTheWholeGroup) {
  FilterLinkStore store;
  FilterLinkGroup& group = store.groups[2];
  // Of eleven appends the first ten are kept, so the full group holds 1 to 10 and looking up 11
  // gives -1.
  for (uint8_t n = 1; n <= 11; ++n) group.Append(Id(n));
  EXPECT_EQ(group.count, 10) << "the eleventh identifier is ignored";
  EXPECT_EQ(store.GroupOf(Id(11)), -1);
  EXPECT_EQ(store.GroupOf(Id(10)), 2);
  group.Append(FilterId{});
  // Group 2 is already full, so only this append to an empty group shows that the identifier
  // itself is turned away. Group 0 therefore still counts as free.
  store.groups[0].Append(FilterId{});
  EXPECT_EQ(store.groups[0].count, 0) << "the all-zero identifier is never linked";
  EXPECT_EQ(store.FirstFreeGroup(), 0);
  // Should a restored state list one identifier twice, the last group holding it answers.
  store.groups[7].Append(Id(3));
  EXPECT_EQ(store.GroupOf(Id(3)), 7);
  // Id(3) is in groups 2 and 7. Unlink clears the one GroupOf answers with, which is 7, and group
  // 2 keeps its ten members.
  store.Unlink(Id(3));
  EXPECT_EQ(store.groups[7].count, 0);
  EXPECT_EQ(store.groups[2].count, 10);
  store.Unlink(Id(5));
  EXPECT_EQ(store.groups[2], FilterLinkGroup{});
  store.Unlink(FilterId{});
  // All groups are empty again here, so a single member in each is enough to leave FirstFreeGroup
  // with nothing to offer.
  for (int32_t g = 0; g < FilterLinkStore::kGroups; ++g) store.groups[static_cast<size_t>(g)].Append(Id(static_cast<uint8_t>(g + 1)));
  EXPECT_EQ(store.FirstFreeGroup(), -1);
}

class FilterLinksTest : public FilterRowBench {
 protected:
  // Each call fills the lowest free group, so two calls give two separate groups. One must be
  // free, because the answer is used directly as an index. The lock lasts until the return and is
  // gone before the test makes its edit.
  void Link(std::initializer_list<const Filter*> members, bool inverted = false) {
    IPlugBase::LockGuard lock(plug->Mutex());
    FilterLinkGroup& group = plug->Links().groups[static_cast<size_t>(plug->Links().FirstFreeGroup())];
    for (const Filter* f : members) group.Append(f->identifier);
    group.inverted = inverted;
  }
};

TEST_F(FilterLinksTest, AnEditMovesTheOtherMembersByRatioWithInvertedGainsAndNotLockedOnes) {
  // Filter a starts at 1000 Hz and 0 dB, b at 250 Hz and 3 dB. Doubling a's frequency doubles b's
  // to 500. Gain is taken over as it stands: 6 dB on a gives b 6 dB, not 3 + 6, or -6 dB when
  // inverted.
  const struct {
    const char* label;
    bool inverted, lockedMember;
    int param;
    double value;
    double frequencyB, gainB;
  } cases[] = {
      {"frequency by ratio", false, false, kCurrentFrequency, 2000.0, 500.0, 3.0},
      {"gain", false, false, kCurrentGain, 6.0, 250.0, 6.0},
      {"gain inverted", true, false, kCurrentGain, 6.0, 250.0, -6.0},
      {"locked member", false, true, kCurrentFrequency, 2000.0, 250.0, 3.0},
  };
  for (const auto& c : cases) {
    Restart();
    Filter& a = AddFilter(kBand, 1000.0, 0.0);
    Filter& b = AddFilter(kBand, 250.0, 3.0);
    // This filter belongs to no group, so its values staying put shows that an edit goes no
    // further than the links.
    Filter& outside = AddFilter(kBand, 100.0, 1.0);
    b.locked = c.lockedMember;
    Link({&a, &b}, c.inverted);
    // Selection counts from 1 in the order of adding, so the edited source is a.
    plug->SelectFilter(1);
    EditRow(c.param, c.value);
    EXPECT_DOUBLE_EQ(b.frequency, c.frequencyB) << c.label;
    EXPECT_DOUBLE_EQ(b.gain, c.gainB) << c.label;
    EXPECT_DOUBLE_EQ(outside.frequency, 100.0) << c.label;
    EXPECT_DOUBLE_EQ(outside.gain, 1.0) << c.label;
  }
}

// A frequency asked beyond the source's range moves the source to its edge, and the members by that same ratio;
// asking it again moves nothing.
TEST_F(FilterLinksTest, MembersFollowTheRatioTheSourceMovedNotTheOneAsked) {
  Filter& a = AddFilter(kBand, 1000.0, 0.0);
  Filter& b = AddFilter(kBand, 250.0, 0.0);
  Link({&a, &b});
  plug->SelectFilter(1);
  // The highest frequency the source takes is 1 Hz below half its sample rate. At 44100 Hz that is
  // 22049, which puts b at 250 * 22.049 = 5512.25. The ratio asked for would have given 8268.375.
  // On the second pass a is already at the edge, so the ratio is 1 and b stays.
  const double top = a.sampleRate * 0.5 - 1.0;
  for (int repeat = 0; repeat < 2; ++repeat) {
    EditRow(kCurrentFrequency, top * 1.5);
    EXPECT_DOUBLE_EQ(a.frequency, top) << repeat;
    EXPECT_DOUBLE_EQ(b.frequency, 250.0 * top / 1000.0) << repeat;
  }
}

TEST_F(FilterLinksTest, MembersOnAutomationChannelsFollowOnceWithoutComingBackThroughTheDispatch) {
  Filter& a = AddFilter(kBand, 1000.0, 0.0);
  Filter& b = AddFilter(kBand, 300.0, 0.0);
  // With both filters on channels, a move also writes the channel's parameters, and such a write
  // could return as a fresh edit. The step from 1000 to 1500 Hz takes b from 300 to 450; applying
  // the ratio twice would leave it at 675.
  a.automationChannel = 1;
  b.automationChannel = 2;
  Link({&a, &b});
  plug->SelectFilter(1);
  EditRow(kCurrentFrequency, 1500.0);
  EXPECT_DOUBLE_EQ(a.frequency, 1500.0);
  EXPECT_DOUBLE_EQ(b.frequency, 450.0);
  EXPECT_NEAR(Value(AutomationParamIndex(2, kPropFrequency)), 450.0, 0.01);
  // A switch has no ratio, so b takes over the value 0 itself, in the filter and in its channel's
  // parameter.
  EditRow(kCurrentEnabled, 0);
  EXPECT_EQ(b.enabled, 0);
  EXPECT_EQ(Value(AutomationParamIndex(2, kPropEnabled)), 0.0);
  // Host automation of a's block moves b as well.
  Automate(*plug, AutomationParamIndex(1, kPropFrequency), 3000.0);
  // The source goes from 1500 to 3000 Hz, a ratio of 2, so b goes from 450 to 900.
  EXPECT_DOUBLE_EQ(b.frequency, 900.0);
}

TEST_F(FilterLinksTest, DeletingOneMemberLeavesAllOfItsGroupUnlinked) {
  Filter& a = AddFilter();
  Filter& b = AddFilter();
  Filter& c = AddFilter();
  Filter& d = AddFilter();
  // The identifiers are copied first, since the references cannot be relied on once a filter has
  // been deleted.
  const FilterId ids[] = {a.identifier, b.identifier, c.identifier};
  Link({&a, &b, &c});
  // A second group with d alone shows that the deletion clears only the group of the deleted
  // filter.
  Link({&d});
  // The delete button acts on the selected filter, here b. Although a and c would still make a
  // pair, they are unlinked too.
  plug->SelectFilter(2);
  plug->HandleControlEvent(kTagDeleteFilter, IControl::kClicked, 0, 0);
  for (const FilterId& id : ids) EXPECT_FALSE(plug->Links().Contains(id));
  EXPECT_TRUE(plug->Links().Contains(d.identifier));
}

// Two instances in one process: a receiver whose own filter is linked with a filter the sender publishes.
TEST(FilterLinksAcrossInstances, AnOwnEditMovesALinkedReceivedFilterByValueThroughItsOwner) {
  ProcessRig sender;
  sender.plug->SetParamFromEditor(kChannelSend, sender.plug->GetParam(kChannelSend)->ToNormalized(41));
  FilterId published;
  {
    IPlugBase::LockGuard lock(sender.plug->Mutex());
    const int i = sender.plug->Engine().AddFilter(true, 2, kButterworth, kLowShelf, kBothChannels, 200.0, 1.0, 2.0,
                                                  0.1, false, 0);
    published = sender.plug->Engine().GetFilter(i)->identifier;
  }
  sender.Settle();
  ProcessRig receiver;
  Varomindel& r = *receiver.plug;
  // The receiver's first slot listens on 41, the channel the sender publishes on.
  r.SetParamFromEditor(ReceiveSlotParamIndex(1, kReceiveChannelField),
                       r.GetParam(ReceiveSlotParamIndex(1, kReceiveChannelField))->ToNormalized(41));
  FilterId own;
  {
    IPlugBase::LockGuard lock(r.Mutex());
    own = r.Engine().GetFilter(r.Engine().AddFilter(true, 2, kButterworth, kBand, kBothChannels, 1000.0, 1.0, 0.0,
                                                    0.1, false, 0))->identifier;
    // The group exists only in the receiver's store and names the sender's filter by its
    // identifier alone.
    r.Links().groups[0].Append(own);
    r.Links().groups[0].Append(published);
    r.Links().groups[0].inverted = true;
  }
  r.SelectFilter(1);
  r.SetParamFromEditor(kCurrentFrequency, r.GetParam(kCurrentFrequency)->ToNormalized(1500.0));
  r.SetParamFromEditor(kCurrentGain, r.GetParam(kCurrentGain)->ToNormalized(4.0));
  // The sender processes a block between the receiver's edits and the reading of its filter, which
  // gives it the chance to apply them.
  sender.Process(64);
  IPlugBase::LockGuard lock(sender.plug->Mutex());
  const Filter& moved = *sender.plug->Engine().GetFilter(0);
  // By ratio the sender's filter would go from 200 to 300 Hz; by value it lands on the receiver's
  // 1500.
  EXPECT_NEAR(moved.frequency, 1500.0, 0.01) << "across places the frequency moves by value";
  EXPECT_NEAR(moved.gain, -4.0, 1e-9) << "inverted";
  // Sending is switched off at the end so that channel 41 is not left in use for other tests in
  // this process.
  sender.plug->SetParamFromEditor(kChannelSend, 0.0);
}

TEST(FilterLinksAcrossInstances, AControllerMovingALinkedFilterMovesTheOthers) {
  ProcessRig rig;
  Varomindel& plug = *rig.plug;
  rig.AddFilter(kBand, 1000.0, 0.0, 1.0);
  rig.AddFilter(kLowShelf, 100.0, 0.0, 1.0);
  {
    IPlugBase::LockGuard lock(plug.Mutex());
    plug.Links().groups[4].Append(plug.Engine().GetFilter(0)->identifier);
    plug.Links().groups[4].Append(plug.Engine().GetFilter(1)->identifier);
    plug.Links().groups[4].inverted = true;
  }
  Edit(plug, kMidiOn, 1);
  // The target is chosen before learning is switched on, so the single message below both binds
  // the controller and moves the gain.
  plug.SetMidiLearnTarget(plug.Engine().GetFilter(0)->identifier, kPropGain);
  Edit(plug, kMidiLearnOn, 1);
  MidiMessage cc;
  // A control change on the first MIDI channel: controller 7 at 127, the highest value. It drives
  // the gain to the top of its range, 36 dB, and the inverted partner to -36.
  cc.mStatus = 0xB0;
  cc.mData1 = 7;
  cc.mData2 = 127;
  plug.HostMidi(cc);
  IPlugBase::LockGuard lock(plug.Mutex());
  EXPECT_DOUBLE_EQ(plug.Engine().GetFilter(0)->gain, 36.0);
  EXPECT_DOUBLE_EQ(plug.Engine().GetFilter(1)->gain, -36.0);
}

}  // namespace
