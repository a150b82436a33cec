// MIDI learn: controllers bound to a filter's frequency, gain or quality, learning and clearing as one-shot
// switches, and the settings a controller moves on this instance's filters and on the filters it receives.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ChannelSupport.h"
#include "ProcessRig.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQSwitchControls.h"
#include "tests/common/AllocationCounter.h"

namespace {

// Keeps the index of each notification in order, repeats included, and drops nothing by itself. A
// test that must prove which action told the host clears the list just before that action;
// otherwise an earlier notification of the same parameter would satisfy the check.
class RecordingHost : public IPlugHostLink {
public:
  void InformHostOfParamChange(int idx, double) override { informed.push_back(idx); }
  bool Informed(int idx) const { return std::find(informed.begin(), informed.end(), idx) != informed.end(); }
  std::vector<int> informed;
};

// Takes the three raw bytes as ints and narrows them. The status byte holds the message kind in
// its high nibble and the MIDI channel, counted from 0, in its low one.
MidiMessage Message(int status, int data1, int data2) {
  MidiMessage msg;
  msg.mStatus = static_cast<uint8_t>(status);
  msg.mData1 = static_cast<uint8_t>(data1);
  msg.mData2 = static_cast<uint8_t>(data2);
  return msg;
}

// 0xB0 is a control change on the first MIDI channel.
MidiMessage Cc(int controller, int value) { return Message(0xB0, controller, value); }

// Makes distinct identifiers for filters that need not exist in the engine. The 0x80 set in the
// last byte keeps the identifier from being null even for n = 0; n = 100 gives 100 in byte 0 and
// 0x80 in byte 15.
FilterId MakeId(int n) {
  FilterId id;
  id.bytes[0] = static_cast<uint8_t>(n);
  id.bytes[15] = static_cast<uint8_t>(n >> 8 | 0x80);
  return id;
}

FilterId IdOf(Varomindel& plug, int index) { return plug.Engine().GetFilter(index)->identifier; }

// Arms learning for the setting and moves the controller once (which also applies its value).
void Learn(Varomindel& plug, const FilterId& id, int property, int controller, int value = 0) {
  // The target must be in place before the controller message, since a message without one binds
  // nothing and leaves learning armed. With MIDI on, the default value of 0 also drives the
  // setting to the bottom of its range, so tests read their reference values after this call.
  plug.SetMidiLearnTarget(id, property);
  Edit(plug, kMidiLearnOn, 1);
  plug.HostMidi(Cc(controller, value));
}

// Copies the entries in use in table order. Clearing leaves gaps in the table, so a position in
// this result is not a slot number; tests about a particular slot index MidiMappings() directly.
std::vector<MidiMapping> Bindings(const Varomindel& plug) {
  std::vector<MidiMapping> used;
  for (const MidiMapping& m : plug.MidiMappings()) {
    if (m.inUse) used.push_back(m);
  }
  return used;
}

// Mappings and the learn target hold the identifier as a Guid while a filter holds it as a
// FilterId; the bytes are copied unchanged so that the two can be compared.
Guid GuidOf(const FilterId& id) {
  Guid guid;
  std::copy(std::begin(id.bytes), std::end(id.bytes), guid.begin());
  return guid;
}

// A one-shot switch that ended itself: disarmed and off, the host told, and the bindings to be shown again.
void ExpectEnded(Varomindel& plug, const RecordingHost& host, int switchParam) {
  EXPECT_FALSE(switchParam == kMidiLearnOn ? plug.MidiLearnArmed() : plug.MidiClearArmed());
  EXPECT_EQ(plug.GetParam(switchParam)->Value(), 0.0);
  EXPECT_TRUE(host.Informed(switchParam));
  // Taking the flag also resets it, so this helper can succeed only once for each switch that
  // ends.
  EXPECT_TRUE(plug.TakeMidiBindingsChanged());
}

// Compares the filter, the setting and the controller number, which together make up a binding.
bool Binds(const MidiMapping& m, const FilterId& id, int property, int controller) {
  return m.inUse && m.filterId == GuidOf(id) && m.property == property && m.controller == controller;
}

// The default branch serves the order, which the case table binds to show that a controller does
// not move it.
double Setting(const Filter& f, int property) {
  switch (property) {
    case kPropFrequency: return f.frequency;
    case kPropGain: return f.gain;
    case kPropQuality: return f.quality;
    default: return f.order;
  }
}

struct ApplyCase {
  std::string name;
  double rate;
  int type;
  bool locked;
  int property;
  int value;         // controller value 0..127
  std::optional<double> expected;  // the setting afterwards; none: as it was
};

// Each row binds one setting and compares it with the value the controller should give. The
// quality row shows the curve: 64 / 127 is about 0.504, its fourth power about 0.0645, so the
// middle of the controller gives a Q near 64.5 and not 500. In the 32 kHz row the limit is 1 Hz
// below half the rate, 16000 - 1.
TEST(MidiApplyTest, ControllerValuesMoveOwnSettingsThroughTheEditorsRanges) {
  // Filters start at 1000 Hz, +6 dB, Q 1.
  const std::vector<ApplyCase> cases = {
      {"frequency at CC 127 stops at 85 % of the range", 44100, kBand, false, kPropFrequency, 127, 18109.028},
      {"frequency at CC 0", 44100, kBand, false, kPropFrequency, 0, 10.0},
      {"frequency held below half the rate", 32000, kLowCut, false, kPropFrequency, 127, 15999.0},
      {"gain at CC 127 reaches the top", 44100, kBand, false, kPropGain, 127, 36.0},
      {"gain at CC 0", 44100, kHighShelf, false, kPropGain, 0, -60.0},
      {"gain does nothing on LOW CUT", 44100, kLowCut, false, kPropGain, 127, std::nullopt},
      {"quality at CC 127", 44100, kNotch, false, kPropQuality, 127, 1000.0},
      {"quality at CC 64 through its shape", 44100, kBandPass, false, kPropQuality, 64,
       0.01 + 999.99 * std::pow(64.0 / 127.0, 4.0)},
      {"quality does nothing on LOW SHELF", 44100, kLowShelf, false, kPropQuality, 127, std::nullopt},
      {"locked filter keeps its frequency", 44100, kBand, true, kPropFrequency, 127, std::nullopt},
      // A state chunk may bind any property; those no controller moves are left alone.
      {"a binding of the order moves nothing", 44100, kBand, false, kPropOrder, 127, std::nullopt},
  };
  for (const ApplyCase& c : cases) {
    // A new instance for each row keeps bindings and filter values from carrying over to the next.
    ProcessRig rig(c.rate);
    Varomindel& plug = *rig.plug;
    Edit(plug, kMidiOn, 1);
    rig.AddFilter(c.type, 1000.0, 6.0, 1.0);
    Filter& f = *plug.Engine().GetFilter(0);
    f.locked = c.locked ? 1 : 0;
    // Read before any message is sent, because the learning message already applies its value; for
    // rows without an expected number this is the starting value that must survive.
    const double expected = c.expected.value_or(Setting(f, c.property));
    // The message that learns the binding applies its value at once.
    plug.SetMidiLearnTarget(f.identifier, c.property);
    Edit(plug, kMidiLearnOn, 1);
    // 0xB3 is a control change on the fourth MIDI channel. The later messages use the first and
    // the sixteenth, so they reach the setting only if the binding disregards the channel.
    plug.HostMidi(Message(0xB3, 20, c.value));
    // The binding is stored even where the filter's type, its lock or the property keeps the value
    // from moving; refusal happens when a value is applied, not when it is learned.
    ASSERT_EQ(Bindings(plug).size(), 1u) << c.name;
    EXPECT_NEAR(Setting(f, c.property), expected, 1e-3) << c.name;
    // Moved elsewhere and back, on another MIDI channel, it gives the same setting.
    plug.HostMidi(Message(0xB0, 20, 64));
    // The step to 64 just before matters: without it the setting would already hold the expected
    // value, and this message could do nothing and still pass.
    plug.HostMidi(Message(0xBF, 20, c.value));
    EXPECT_NEAR(Setting(f, c.property), expected, 1e-3) << c.name;
  }
}

// One instance at 44.1 kHz with "Midi on/off" on and one filter, a BAND at 1 kHz, +6 dB, Q 1.
class MidiLearnTest : public ::testing::Test {
protected:
  // Runs as the initialiser of the band member, so it may use only members declared above that
  // one.
  Filter& SetUpBand() {
    Edit(plug, kMidiOn, 1);
    return *plug.Engine().GetFilter(rig.AddFilter(kBand, 1000.0, 6.0, 1.0));
  }

  // The declaration order of these four members is needed: rig is given the address of host, plug
  // refers into rig, and band is made through both. Destruction runs in reverse, so the host
  // outlives the plug-in that reports to it.
  RecordingHost host;
  ProcessRig rig{44100.0, kAPIVST3, &host};
  Varomindel& plug = *rig.plug;
  Filter& band = SetUpBand();
};

TEST_F(MidiLearnTest, AMovedSettingIsWrittenToItsAutomationParameterAndShownInTheFilterRow) {
  // Ties the filter to automation channel 3, which gives its gain a parameter to be written to;
  // AutomationParamIndex below finds that parameter from the same pair.
  band.automationChannel = 3;
  Learn(plug, band.identifier, kPropGain, 9, 127);
  const int gainParam = AutomationParamIndex(3, kPropGain);
  EXPECT_DOUBLE_EQ(plug.GetParam(gainParam)->Value(), 36.0);
  EXPECT_TRUE(host.Informed(gainParam));
  EXPECT_DOUBLE_EQ(band.gain, 36.0);
  EXPECT_TRUE(plug.FilterRowRefreshPending());
}

TEST_F(MidiLearnTest, LearningBindsTheTargetOnceAndEndsAfterOneController) {
  const FilterId a = IdOf(plug, 0);

  // No target yet: nothing is stored and learning stays armed.
  Edit(plug, kMidiLearnOn, 1);
  plug.HostMidi(Cc(10, 64));
  EXPECT_TRUE(Bindings(plug).empty());
  EXPECT_TRUE(plug.MidiLearnArmed());
  EXPECT_FALSE(plug.TakeMidiBindingsChanged());

  plug.SetMidiLearnTarget(a, kPropFrequency);
  // Emptied so that the check for the switch's notification can be met only by the message that
  // follows.
  host.informed.clear();
  plug.HostMidi(Cc(10, 64));
  ASSERT_EQ(Bindings(plug).size(), 1u);
  EXPECT_TRUE(Binds(Bindings(plug)[0], a, kPropFrequency, 10));
  ExpectEnded(plug, host, kMidiLearnOn);

  // Learning has ended: the next controller binds nothing.
  plug.HostMidi(Cc(11, 64));
  EXPECT_EQ(Bindings(plug).size(), 1u);

  // The same setting learned again moves its one entry to the new controller; another setting takes a new one.
  Learn(plug, a, kPropFrequency, 12);
  ASSERT_EQ(Bindings(plug).size(), 1u);
  EXPECT_TRUE(Binds(Bindings(plug)[0], a, kPropFrequency, 12));
  // Controller 12 is already bound to the frequency. An entry is found again by filter and
  // setting, not by controller, so this adds a second one.
  Learn(plug, a, kPropGain, 12);
  ASSERT_EQ(Bindings(plug).size(), 2u);
  EXPECT_TRUE(Binds(Bindings(plug)[1], a, kPropGain, 12));
}

TEST_F(MidiLearnTest, OnScreenTheLearnAndClearButtonsReleaseEachOther) {
  HeadlessEditor editor{[this](const VmdEditorHost* h) { return plug.GetGUI()->OpenEditor(h); }};
  ASSERT_TRUE(editor.IsOpen());
  IControl* learn = plug.Editor().midiLearn;
  IControl* clear = plug.Editor().midiClear;
  const struct {
    IControl* clicked;
    double learnShown, clearShown;
  } clicks[] = {{learn, 1.0, 0.0}, {clear, 0.0, 1.0}, {learn, 1.0, 0.0}};
  // The clicks go LEARN, CLEAR, LEARN, so each button is released once by the other. Control and
  // parameter are both checked, since either could be left behind.
  for (const auto& c : clicks) {
    c.clicked->SetValueFromUser(1.0);
    EXPECT_EQ(learn->GetValue(), c.learnShown) << (c.clicked == learn ? "LEARN" : "CLEAR");
    EXPECT_EQ(clear->GetValue(), c.clearShown) << (c.clicked == learn ? "LEARN" : "CLEAR");
    EXPECT_EQ(plug.GetParam(kMidiLearnOn)->Value(), c.learnShown);
    EXPECT_EQ(plug.GetParam(kMidiClearOn)->Value(), c.clearShown);
  }
  // The last click left LEARN on, so it is the switch that clearing all has to release here.
  plug.Editor().midiClearAll->SetValueFromUser(1.0);
  EXPECT_EQ(learn->GetValue(), 0.0) << "CLALL";
  EXPECT_EQ(clear->GetValue(), 0.0) << "CLALL";
}

TEST_F(MidiLearnTest, AFullTableStoresNothingNewButStillEndsLearning) {
  // Fills the slots with identifiers 1 to 50 and controllers 0 to 49. None of these identifiers
  // was given to a filter, so learning does not depend on finding one.
  for (int i = 0; i < kNumMidiMappings; ++i) Learn(plug, MakeId(i + 1), kPropFrequency, i);
  ASSERT_EQ(Bindings(plug).size(), 50u);
  for (int i = 0; i < kNumMidiMappings; ++i) {
    EXPECT_TRUE(Binds(plug.MidiMappings()[static_cast<size_t>(i)], MakeId(i + 1), kPropFrequency, i)) << i;
  }

  // Controller 99 lies outside the 0 to 49 used above, so finding it anywhere in the table would
  // mean that an existing entry had been overwritten.
  Learn(plug, MakeId(100), kPropFrequency, 99);
  EXPECT_FALSE(plug.MidiLearnArmed());
  for (const MidiMapping& m : plug.MidiMappings()) EXPECT_NE(m.controller, 99);

  // A setting already bound is still re-bound in place.
  Learn(plug, MakeId(30), kPropFrequency, 120);
  // Identifier 30 was learned in the pass with i = 29, hence slot 29.
  EXPECT_TRUE(Binds(plug.MidiMappings()[29], MakeId(30), kPropFrequency, 120));
}

TEST_F(MidiLearnTest, OneControllerMovesEverySettingBoundToIt) {
  rig.AddFilter(kHighShelf, 5000.0, 3.0, 1.0);
  rig.AddFilter(kBand, 200.0, 0.0, 1.0);
  Filter& a = *plug.Engine().GetFilter(0);
  Filter& b = *plug.Engine().GetFilter(1);
  Filter& c = *plug.Engine().GetFilter(2);
  Learn(plug, a.identifier, kPropFrequency, 7, 0);
  Learn(plug, b.identifier, kPropGain, 7, 0);
  Learn(plug, c.identifier, kPropGain, 8, 64);
  // Learning with value 64 has already moved this gain, so it is read afterwards; controller 7
  // must then leave it alone.
  const double cGain = c.gain;

  plug.HostMidi(Cc(7, 127));
  EXPECT_NEAR(a.frequency, 18109.028, 1e-3);
  EXPECT_DOUBLE_EQ(b.gain, 36.0);
  EXPECT_EQ(c.gain, cGain);
}

TEST_F(MidiLearnTest, ClearingUnbindsTheNextBoundControllerOnly) {
  Learn(plug, band.identifier, kPropFrequency, 5, 0);
  Learn(plug, band.identifier, kPropGain, 5, 0);
  Learn(plug, band.identifier, kPropQuality, 6, 0);
  // Learning raised the flag three times over; taking it here makes the later check speak only for
  // the unbound controller.
  plug.TakeMidiBindingsChanged();

  Edit(plug, kMidiClearOn, 1);
  // An unbound controller clears nothing, and clearing stays armed.
  plug.HostMidi(Cc(9, 100));
  EXPECT_EQ(Bindings(plug).size(), 3u);
  EXPECT_TRUE(plug.MidiClearArmed());
  EXPECT_FALSE(plug.TakeMidiBindingsChanged());

  host.informed.clear();
  // Learning with value 0 took the frequency to the bottom of its range. Had the clearing message
  // with 127 been applied as well, the frequency would have jumped to the top.
  const double frequency = band.frequency;
  plug.HostMidi(Cc(5, 127));
  // Both entries of controller 5, frequency and gain, go with the one message; the entry of
  // controller 6 remains.
  ASSERT_EQ(Bindings(plug).size(), 1u);
  EXPECT_TRUE(Binds(Bindings(plug)[0], band.identifier, kPropQuality, 6));
  // Emptied entries hold nothing at all (the state chunk stores them).
  EXPECT_EQ(plug.MidiMappings()[0].controller, 0);
  EXPECT_EQ(plug.MidiMappings()[0].property, 0);
  EXPECT_TRUE(IsNullGuid(plug.MidiMappings()[0].filterId));
  // The message that cleared them moves nothing.
  EXPECT_EQ(band.frequency, frequency);
  ExpectEnded(plug, host, kMidiClearOn);

  // Clearing has ended: the next bound controller keeps its binding.
  plug.HostMidi(Cc(6, 127));
  EXPECT_EQ(Bindings(plug).size(), 1u);

  // Clearing all acts on the edit itself and waits for no controller.
  Edit(plug, kMidiClearAll, 1);
  EXPECT_TRUE(Bindings(plug).empty());
  EXPECT_TRUE(plug.TakeMidiBindingsChanged());
}

TEST_F(MidiLearnTest, WithMidiOffLearningAndClearingStillWorkButNothingMoves) {
  Edit(plug, kMidiOn, 0);
  // The message stores the binding, but its value of 127 is not applied while MIDI is off; the
  // frequency checked below is still the initial 1000 Hz.
  Learn(plug, band.identifier, kPropFrequency, 3, 127);
  EXPECT_EQ(Bindings(plug).size(), 1u);
  plug.HostMidi(Cc(3, 127));
  EXPECT_EQ(band.frequency, 1000.0);

  Edit(plug, kMidiOn, 1);
  plug.HostMidi(Cc(3, 127));
  EXPECT_NEAR(band.frequency, 18109.028, 1e-3);

  Edit(plug, kMidiOn, 0);
  Edit(plug, kMidiClearOn, 1);
  // The binding is removed although MIDI is off: the switch governs moving settings, not editing
  // the table.
  plug.HostMidi(Cc(3, 0));
  EXPECT_TRUE(Bindings(plug).empty());
}

TEST_F(MidiLearnTest, EveryMessageButControlChangeIsIgnored) {
  Learn(plug, band.identifier, kPropFrequency, 60, 0);
  const double frequency = band.frequency;
  // Learning is armed for a second setting so that the loop can catch both mistakes: a message
  // taken as a move of the bound frequency, or one taken as something to learn.
  plug.SetMidiLearnTarget(band.identifier, kPropGain);
  Edit(plug, kMidiLearnOn, 1);
  // Note off, note on, poly pressure, program change, channel pressure, pitch bend, system.
  for (int status : {0x80, 0x90, 0xA0, 0xC0, 0xD0, 0xE0, 0xF0, 0xFF}) {
    // The first data byte equals the bound controller number, so a note 60 read as controller 60
    // would move the frequency.
    plug.HostMidi(Message(status, 60, 127));
    EXPECT_EQ(band.frequency, frequency) << status;
    EXPECT_TRUE(plug.MidiLearnArmed()) << status;
    EXPECT_EQ(Bindings(plug).size(), 1u) << status;
  }
}

TEST_F(MidiLearnTest, EditingTheSelectedFiltersRowSetsTheLearnTarget) {
  rig.AddFilter(kBand, 2000.0, 6.0, 1.0);
  // Filter numbers count from 1 and engine indices from 0, so number 2 selects the filter at index
  // 1.
  Edit(plug, kFilterNr, 2);
  const Guid second = GuidOf(IdOf(plug, 1));
  const struct {
    int param;
    int property;
  } rows[] = {{kCurrentFrequency, kPropFrequency}, {kCurrentGain, kPropGain}, {kCurrentQuality, kPropQuality}};
  for (const auto& row : rows) {
    // The target is wiped before each edit, so a match can come only from the row just edited and
    // not from the one before.
    plug.SetMidiLearnTarget(FilterId{}, 0);
    Edit(plug, row.param, 3.0);
    EXPECT_EQ(plug.LearnTargetId(), second) << row.param;
    EXPECT_EQ(plug.LearnTargetProperty(), row.property) << row.param;
  }
  // Other settings of the row, and the host, leave the target alone.
  Edit(plug, kCurrentRipple, 2.0);
  Automate(plug, kCurrentFrequency, 100.0);
  // The quality was the last row of the loop. If the host's change of the frequency had set the
  // target, the property would now be the frequency.
  EXPECT_EQ(plug.LearnTargetProperty(), kPropQuality);
}

// ---- Received filters: an owner sends on a channel, a receiver binds its controllers to the owner's filters ----

class ReceivedMidiTest : public ::testing::Test {
protected:
  static constexpr int kChannel = 211;

  void SetUp() override {
    owner.AddFilter(kBand, 1000.0, 6.0, 1.0);
    owner.AddFilter(kLowCut, 100.0);
    owner.AddFilter(kBand, 3000.0, 6.0, 1.0);
    // Locked before sending starts, so the list is published with the lock in it.
    owner.plug->Engine().GetFilter(2)->locked = 1;
    Edit(*owner.plug, kChannelSend, kChannel);
    owner.Settle();  // the first bank switch publishes the list
    // The receiver listens on slot 3; filters sent on the channel are then within reach of its
    // controllers.
    Edit(*receiver.plug, ReceiveSlotParamIndex(3, kReceiveChannelField), kChannel);
    Edit(*receiver.plug, kMidiOn, 1);
  }
  // The channel is looked up by number and not owned by either rig, so the owner stops sending
  // before it is destroyed.
  void TearDown() override { Edit(*owner.plug, kChannelSend, 0); }

  // Reads the channel's current list and returns a copy of one entry, in the owner's filter order.
  // The copy does not follow later edits, so tests call this again after each step they check.
  ChannelFilter Published(int index) {
    ChannelFilterList list;
    EXPECT_TRUE(Channel(kChannel).ReadFilters(list));
    return list.filters[static_cast<size_t>(index)];
  }

  ProcessRig owner;
  ProcessRig receiver;
};

TEST_F(ReceivedMidiTest, AControllerLeavesAnEditRequestThatTheOwnerApplies) {
  Varomindel& plug = *receiver.plug;
  const FilterId band = IdOf(*owner.plug, 0);
  Learn(plug, band, kPropFrequency, 1, 0);
  Learn(plug, band, kPropQuality, 1, 0);
  // One message moves two settings of the same received filter, and the published entry has to
  // carry both in a single request.
  plug.HostMidi(Cc(1, 127));
  const ChannelFilter r = Published(0);
  EXPECT_TRUE(r.editRequest);
  EXPECT_NEAR(r.frequency, 18109.028, 1e-3);
  EXPECT_DOUBLE_EQ(r.quality, 1000.0);
  // The owner picks up the request while processing a block; the receiver writes only to the
  // channel and not into the owner's engine.
  owner.Process(64);
  const Filter& f = *owner.plug->Engine().GetFilter(0);
  EXPECT_NEAR(f.frequency, 18109.028, 1e-3);
  EXPECT_DOUBLE_EQ(f.quality, 1000.0);
}

TEST_F(ReceivedMidiTest, SettingsTheTypeOrTheLockRefuseLeaveNoRequest) {
  Varomindel& plug = *receiver.plug;
  Learn(plug, IdOf(*owner.plug, 1), kPropGain, 2, 0);       // LOW CUT has no gain
  Learn(plug, IdOf(*owner.plug, 1), kPropQuality, 2, 0);    // nor a quality
  Learn(plug, IdOf(*owner.plug, 2), kPropFrequency, 2, 0);  // locked
  // The learning messages also went through the same refusal with value 0, so a request left by
  // any of the four messages would show up below.
  plug.HostMidi(Cc(2, 127));
  EXPECT_FALSE(Published(1).editRequest);
  EXPECT_FALSE(Published(2).editRequest);
  EXPECT_EQ(Published(2).frequency, 3000.0);
}

TEST_F(ReceivedMidiTest, AnOwnFilterWithTheIdentifierGoesBeforeAReceivedOne) {
  Varomindel& plug = *receiver.plug;
  const FilterId band = IdOf(*owner.plug, 0);
  {
    IPlugBase::LockGuard lock(plug.Mutex());
    // The owner's identifier is passed in, so the receiver now has an own filter and a received
    // one under the same identifier.
    plug.Engine().AddFilter(true, 2, kButterworth, kBand, kBothChannels, 500.0, 1.0, 0.0, 1.0, false, 0, &band);
  }
  Learn(plug, band, kPropFrequency, 4, 127);
  EXPECT_NEAR(plug.Engine().GetFilter(0)->frequency, 18109.028, 1e-3);
  EXPECT_FALSE(Published(0).editRequest);
}

TEST_F(ReceivedMidiTest, LearningApplyingAndClearingAllocateNothing) {
  Varomindel& plug = *receiver.plug;
  receiver.AddFilter(kBand, 800.0, 6.0, 1.0);
  const FilterId own = IdOf(plug, 0);
  const FilterId received = IdOf(*owner.plug, 0);
  plug.SetMidiLearnTarget(own, kPropGain);
  Edit(plug, kMidiLearnOn, 1);
  // With an automation channel set, moving the gain also writes its parameter, which brings that
  // path into the counted section.
  plug.Engine().GetFilter(0)->automationChannel = 2;
  const long before = AllocationCount();
  {
    const CountAllocations counting;
    // Learning was armed before counting began; this message binds the own gain and applies it.
    plug.HostMidi(Cc(30, 10));
    plug.SetMidiLearnTarget(received, kPropFrequency);
    plug.GetParam(kMidiLearnOn)->Set(1.0);
    // Arms through the parameter and its change handler directly, so no allocation made by a test
    // helper can enter the count.
    plug.HandleParamChange(kMidiLearnOn, false, false, true);
    plug.HostMidi(Cc(30, 100));
    // Controller 30 now holds both bindings, so this message moves the own gain and the received
    // frequency together.
    plug.HostMidi(Cc(30, 120));
    plug.GetParam(kMidiClearOn)->Set(1.0);
    plug.HandleParamChange(kMidiClearOn, false, false, true);
    // Removes both bindings at once, completing the learn, apply and clear sequence within the
    // counted scope.
    plug.HostMidi(Cc(30, 0));
  }
  EXPECT_EQ(AllocationCount(), before);
  EXPECT_TRUE(Bindings(plug).empty());
  // The owner has processed no block since, so the request is still there; it shows that the
  // received filter was really edited and that the count did not cover an idle path.
  EXPECT_TRUE(Published(0).editRequest);
}

}  // namespace
