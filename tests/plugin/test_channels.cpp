// Send/receive channels between instances of one plug-in file in one process: claiming, refusing and releasing
// a channel, the mirrored output settings, what a receiving instance reads, and the requests it leaves for the
// owner. The channel table is shared by every test here, so each test leaves every channel free again.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ChannelSupport.h"
#include "ProcessRig.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "vocab/FreezeAllFlag.h"
#include "vocab/StateChunk.h"

namespace {

double Value(const Varomindel& plug, int index) { return plug.GetParam(index)->Value(); }

std::string NameOf(SendChannel& channel) {
  char name[kChannelNameSize];
  channel.ReadName(name);
  return name;
}

// Records what the plug-in tells its host.
struct ChangeRecordingHost : IPlugHostLink {
  std::vector<std::pair<int, double>> changes;
  void InformHostOfParamChange(int index, double normalized) override { changes.emplace_back(index, normalized); }
  int ChangesOf(int index) const {
    int n = 0;
    for (const auto& change : changes) n += change.first == index;
    return n;
  }
};

// A state chunk as a project would bring it: `plug`'s parameter values with "Channel send" = channel, and a
// send channel name.
ChunkBuffer ProjectState(const Varomindel& plug, int channel, const char* sendName) {
  StateChunk state;
  std::strncpy(state.channelNames[0].data(), sendName, kStateChannelNameSize - 1);
  std::vector<uint8_t> bytes;
  WriteStateChunk(state, bytes);
  ChunkBuffer chunk(bytes.data(), static_cast<int>(bytes.size()));
  for (int i = 0; i < kNumStoredParams; ++i) chunk.Put(i == kChannelSend ? double(channel) : Value(plug, i));
  return chunk;
}

// A receiver on its own thread holding a channel's record, as while it copies the list for drawing.
class BusyRecord {
public:
  explicit BusyRecord(SendChannel& channel)
      : thread_([this, &channel] {
          std::unique_lock<std::mutex> record(channel.RecordLock());
          std::unique_lock<std::mutex> lock(mutex_);
          held_ = true;
          changed_.notify_all();
          changed_.wait(lock, [this] { return done_; });
        }) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
  }
  ~BusyRecord() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool done_ = false;
  std::thread thread_;
};

// Restores such a state through the host; false when it was refused.
bool Restore(Varomindel& plug, int channel, const char* sendName) {
  const ChunkBuffer chunk = ProjectState(plug, channel, sendName);
  return plug.HostReadState(&chunk, 0) > 0;
}

class ChannelsTest : public ::testing::Test {
protected:
  void TearDown() override {
    rigs_.clear();
    ExpectEveryChannelFree();
  }

  Varomindel& Make(IPlugHostLink* host = nullptr, double rate = 44100.0) {
    rigs_.push_back(std::make_unique<ProcessRig>(rate, kAPIVST3, host));
    return *rigs_.back()->plug;
  }
  ProcessRig& Rig(size_t i) { return *rigs_[i]; }
  void Destroy(size_t i) { rigs_[i].reset(); }

  std::vector<std::unique_ptr<ProcessRig>> rigs_;
};

TEST_F(ChannelsTest, ClaimTakesTheChannelWithTheOwnersSettings) {
  Varomindel& a = Make();
  Automate(a, kOutputGain, -3.0);
  Automate(a, kMixPan, 20.0);
  Automate(a, kPhaseOn, 1.0);
  Automate(a, kAudioMuteOn, 1.0);
  Automate(a, kMixShift, 2.5);
  Automate(a, kSendColor, 0x123456);
  ASSERT_FALSE(Channel(5).InUse());

  Edit(a, kChannelSend, 5);
  EXPECT_EQ(a.OwnedSendChannel(), 5);
  EXPECT_EQ(a.Capture().SendChannel(), 5);
  ChannelSettings settings;
  ASSERT_TRUE(Channel(5).ReadSettings(settings));
  EXPECT_STREQ(settings.name, "-");
  EXPECT_EQ(settings.mirrors.colour, 0x123456);
  EXPECT_DOUBLE_EQ(settings.mirrors.gain, -3.0);
  EXPECT_DOUBLE_EQ(settings.mirrors.pan, 20.0);
  EXPECT_DOUBLE_EQ(settings.mirrors.shift, 2.5);
  EXPECT_TRUE(settings.mirrors.phase);
  EXPECT_TRUE(settings.mirrors.mute);
  EXPECT_FALSE(settings.mirrors.mono);
  EXPECT_FALSE(settings.mirrors.swap);
  EXPECT_FALSE(settings.mirrors.audioSolo);
  EXPECT_EQ(settings.filterCount, 0);
  EXPECT_EQ(settings.changeCounter, 0);
  EXPECT_EQ(Channel(5).Audio().Size(), kSendRingSize);

  Edit(a, kChannelSend, 0);
}

TEST_F(ChannelsTest, ASecondClaimantIsRefusedAndItsChoiceSnapsBackUntold) {
  for (const int before : {0, 7}) {
    SCOPED_TRACE(before);
    ChangeRecordingHost host;
    Varomindel& a = Make();
    Varomindel& b = Make(&host);
    Automate(a, kSendColor, 0xABCDEF);
    Edit(a, kChannelSend, 5);
    if (before) Edit(b, kChannelSend, before);
    host.changes.clear();

    Edit(b, kChannelSend, 5);
    EXPECT_EQ(Value(b, kChannelSend), before);
    EXPECT_EQ(b.OwnedSendChannel(), before);
    EXPECT_EQ(b.Capture().SendChannel(), before);
    EXPECT_EQ(a.OwnedSendChannel(), 5);
    ChannelSettings settings;
    ASSERT_TRUE(Channel(5).ReadSettings(settings));
    EXPECT_EQ(settings.mirrors.colour, 0xABCDEF);
    if (before) {
      EXPECT_TRUE(Channel(before).InUse());
    }
    // The host heard the user's choice and nothing after it.
    ASSERT_EQ(host.ChangesOf(kChannelSend), 1);
    EXPECT_DOUBLE_EQ(host.changes.back().second, b.GetParam(kChannelSend)->ToNormalized(5));

    // The host cannot choose a channel: the value is stored and nothing else happens.
    Automate(b, kChannelSend, 9);
    EXPECT_EQ(Value(b, kChannelSend), 9);
    EXPECT_EQ(b.OwnedSendChannel(), before);
    EXPECT_FALSE(Channel(9).InUse());
    rigs_.clear();
  }
}

TEST_F(ChannelsTest, SwitchingReleasesTheOldChannelBeforeClaimingTheNew) {
  Varomindel& a = Make();
  Automate(a, kSendColor, 0x00FF00);
  Automate(a, kOutputGain, -6.0);
  Automate(a, kMixShift, 4.0);
  Edit(a, kChannelSend, 5);
  ASSERT_TRUE(Channel(5).RequestSetting(ChannelSetting::kGain, -12.0));
  ASSERT_TRUE(Channel(5).RequestAddFilter(1000.0, 3.0));

  Edit(a, kChannelSend, 6);
  EXPECT_EQ(a.OwnedSendChannel(), 6);
  EXPECT_TRUE(Channel(6).InUse());
  ChannelSettings released;
  EXPECT_FALSE(Channel(5).ReadSettings(released));
  EXPECT_STREQ(released.name, "");
  EXPECT_EQ(released.mirrors.colour, 0);
  EXPECT_EQ(released.mirrors.gain, 0.0);
  EXPECT_EQ(released.mirrors.shift, 1.0);
  EXPECT_EQ(released.filterCount, 0);
  EXPECT_EQ(Channel(5).Audio().Size(), 0);
  ChannelFilterList list;
  EXPECT_FALSE(Channel(5).ReadFilters(list));
  EXPECT_FALSE(Channel(5).RequestSetting(ChannelSetting::kGain, -12.0));

  // The next owner of 5 finds none of the old owner's requests.
  Varomindel& b = Make();
  Edit(b, kChannelSend, 5);
  Rig(1).Process(512);
  EXPECT_EQ(Value(b, kOutputGain), 0.0);
  EXPECT_EQ(b.Engine().FilterCount(), 0);

  Edit(a, kChannelSend, 0);
  EXPECT_EQ(a.OwnedSendChannel(), 0);
  EXPECT_EQ(a.Capture().SendChannel(), 0);
  EXPECT_FALSE(Channel(6).InUse());
  EXPECT_EQ(NameOf(Channel(6)), "");

  // The last channel is one like any other.
  Edit(a, kChannelSend, kLastSendChannel);
  EXPECT_EQ(a.OwnedSendChannel(), kLastSendChannel);
  EXPECT_TRUE(Channel(kLastSendChannel).InUse());
}

TEST_F(ChannelsTest, DestructionReleasesTheOwnedChannelNotTheOneTheParameterNames) {
  Varomindel& a = Make();
  Varomindel& b = Make();
  Rig(0).AddFilter(kBand, 500.0, 6.0);
  Rig(1).AddFilter(kLowCut, 80.0);
  Rig(1).AddFilter(kHighCut, 9000.0);
  Rig(0).Settle();
  Rig(1).Settle();
  Edit(a, kChannelSend, 5);
  Edit(b, kChannelSend, 6);
  // A host writes b's "Channel send": it now names a's channel.
  Automate(b, kChannelSend, 5);

  Destroy(1);
  EXPECT_TRUE(Channel(5).InUse());
  EXPECT_EQ(Channel(5).Audio().Size(), kSendRingSize);
  ChannelFilterList list;
  ASSERT_TRUE(Channel(5).ReadFilters(list));
  EXPECT_EQ(list.count, 1);
  EXPECT_FALSE(Channel(6).InUse());
  EXPECT_EQ(Channel(6).Audio().Size(), 0);
  // The count outlives the list; a reader goes by the in-use flag and the list, taken under the lock.
  EXPECT_EQ(Channel(6).FilterCount(), 2);
  EXPECT_FALSE(Channel(6).ReadFilters(list));
  EXPECT_FALSE(RequestDelete(Channel(6), 0));
  EXPECT_FALSE(Channel(6).EditPublishedFilter(0, [](ChannelFilter&) { return true; }));

  // a keeps sending into a whole ring.
  std::fill(Rig(0).In(0), Rig(0).In(0) + 512, 0.5);
  Rig(0).Process(512);
  EXPECT_TRUE(Channel(5).InUse());
}

TEST_F(ChannelsTest, OutputSettingsAreMirroredWhileSending) {
  struct Mirror {
    int index;
    double value;
    double (*read)(const ChannelSettings&);
  };
  const Mirror kMirrors[] = {
      {kOutputGain, -7.5, [](const ChannelSettings& s) { return s.mirrors.gain; }},
      {kMixPan, -40.0, [](const ChannelSettings& s) { return s.mirrors.pan; }},
      {kMixShift, -3.0, [](const ChannelSettings& s) { return s.mirrors.shift; }},
      {kPhaseOn, 1.0, [](const ChannelSettings& s) { return double(s.mirrors.phase); }},
      {kMonoOn, 1.0, [](const ChannelSettings& s) { return double(s.mirrors.mono); }},
      {kSwapLROn, 1.0, [](const ChannelSettings& s) { return double(s.mirrors.swap); }},
      {kAudioSoloOn, 1.0, [](const ChannelSettings& s) { return double(s.mirrors.audioSolo); }},
      {kAudioMuteOn, 1.0, [](const ChannelSettings& s) { return double(s.mirrors.mute); }},
  };
  Varomindel& a = Make();
  Varomindel& b = Make();
  Edit(a, kChannelSend, 5);
  for (const Mirror& m : kMirrors) {
    SCOPED_TRACE(a.GetParam(m.index)->GetNameForHost());
    ChannelSettings settings;
    Edit(a, m.index, m.value);
    ASSERT_TRUE(Channel(5).ReadSettings(settings));
    EXPECT_EQ(m.read(settings), m.value);
    // Host automation arrives on the audio thread and is mirrored the same way.
    Automate(a, m.index, 0.0);
    Channel(5).ReadSettings(settings);
    EXPECT_EQ(m.read(settings), 0.0);
    // Only the owner's changes reach the channel.
    Edit(b, m.index, m.value);
    Channel(5).ReadSettings(settings);
    EXPECT_EQ(m.read(settings), 0.0);
  }
  // Without a channel nothing is mirrored anywhere.
  Edit(a, kChannelSend, 0);
  Edit(a, kOutputGain, -20.0);
  ChannelSettings settings;
  Channel(5).ReadSettings(settings);
  EXPECT_EQ(settings.mirrors.gain, 0.0);
}

TEST_F(ChannelsTest, ARestoredChannelIsClaimedWhenFreeAndKeptWhenNot) {
  Varomindel& a = Make();
  Varomindel& b = Make();
  ASSERT_TRUE(Restore(b, 5, "Drums"));
  EXPECT_EQ(b.OwnedSendChannel(), 5);
  EXPECT_EQ(NameOf(Channel(5)), "Drums");

  // a is sending on 9 and loads a project that sends on 5, which b owns: a keeps 9.
  Edit(a, kChannelSend, 9);
  ASSERT_TRUE(Restore(a, 5, "Bass"));
  EXPECT_EQ(a.OwnedSendChannel(), 9);
  EXPECT_EQ(Value(a, kChannelSend), 9);
  EXPECT_EQ(NameOf(Channel(5)), "Drums");
  EXPECT_EQ(NameOf(Channel(9)), "-");

  // A project without a channel releases the one owned.
  ASSERT_TRUE(Restore(b, 0, "Drums"));
  EXPECT_EQ(b.OwnedSendChannel(), 0);
  EXPECT_FALSE(Channel(5).InUse());
}

TEST_F(ChannelsTest, AReceiveSlotReadsItsChannelsSettingsFiltersAndAudio) {
  Varomindel& a = Make();
  Varomindel& b = Make();
  Rig(0).AddFilter(kBand, 1000.0, 6.0, 3.0, 4);
  Rig(0).AddFilter(kHighShelf, 5000.0, -4.0);
  Rig(0).AddFilter(kLowCut, 40.0, 0.0, 1.0, 3, kChebyshev1);
  Rig(0).Settle();
  Automate(b, ReceiveSlotParamIndex(3, kReceiveChannelField), 5);
  EXPECT_EQ(b.ReceivedChannel(3), &Channel(5));
  EXPECT_EQ(b.ReceivedChannel(1), nullptr);
  EXPECT_EQ(b.ReceivedChannel(0), nullptr);
  EXPECT_EQ(b.ReceivedChannel(9), nullptr);

  SendChannel& received = *b.ReceivedChannel(3);
  ChannelFilterList list;
  EXPECT_FALSE(received.ReadFilters(list));
  Edit(a, kChannelSend, 5);
  ASSERT_TRUE(received.ReadFilters(list));
  ASSERT_EQ(list.count, 3);
  const FilterBank& bank = a.Engine().ActiveBank() == 2 ? a.Engine().BankB() : a.Engine().BankA();
  for (int i = 0; i < 3; ++i) {
    const Filter& own = *a.Engine().Filters()[static_cast<size_t>(i)];
    const ChannelFilter& published = list.filters[static_cast<size_t>(i)];
    EXPECT_EQ(published.identifier, own.identifier);
    EXPECT_EQ(published.type, own.type);
    EXPECT_EQ(published.frequency, own.frequency);
    EXPECT_EQ(published.gain, IsGainType(own.type) ? own.gain : 0.0);
    EXPECT_EQ(published.quality, IsQualityType(own.type) ? own.quality : 0.0);
    const Filter& running = bank.Filters()[static_cast<size_t>(i)];
    ASSERT_EQ(published.stageCount, running.stageCount);
    ASSERT_GT(published.stageCount, 0);
    const BiquadStage& last = running.stages[running.stageCount - 1];
    const double* stage = published.stages[running.stageCount - 1];
    EXPECT_EQ(stage[0], last.a1);
    EXPECT_EQ(stage[1], last.a2);
    EXPECT_EQ(stage[2], last.b0);
    EXPECT_EQ(stage[3], last.b1);
    EXPECT_EQ(stage[4], last.b2);
  }
  ChannelListVersion seen = list.version;
  EXPECT_FALSE(received.ReadFiltersIfChanged(seen, list));

  // "Sync to receives" lines every slot up again on either value.
  for (const double sync : {1.0, 0.0}) {
    b.Receives().SetOffset(3, 1234);
    Automate(b, kSyncToReceives, sync);
    EXPECT_EQ(b.Receives().Offset(3), ReceiveSlots::kUnmeasured);
  }
  Edit(a, kChannelSend, 0);
}

// A claim starts the change counter again at 0, the value a receiver may have seen of the owner before: the
// receiver must still notice that the list is another instance's now.
TEST_F(ChannelsTest, AReceiverNoticesTheListOfANewOwnerWhoseCounterEqualsTheOldOnes) {
  Varomindel& first = Make();
  Varomindel& second = Make();
  Varomindel& receiver = Make();
  Rig(0).AddFilter(kBand, 1000.0, 6.0);
  Rig(0).AddFilter(kLowCut, 40.0);
  Rig(1).AddFilter(kNotch, 300.0);
  for (size_t i : {0u, 1u}) Rig(i).Settle();
  Automate(receiver, ReceiveSlotParamIndex(1, kReceiveChannelField), 5);
  SendChannel& received = *receiver.ReceivedChannel(1);
  auto list = std::make_unique<ChannelFilterList>();
  ChannelListVersion seen = kNeverRead;

  Edit(first, kChannelSend, 5);
  ASSERT_TRUE(received.ReadFiltersIfChanged(seen, *list));
  EXPECT_EQ(list->count, 2);
  EXPECT_FALSE(received.ReadFiltersIfChanged(seen, *list));
  const int32_t counterOfFirst = list->changeCounter;

  Edit(first, kChannelSend, 0);
  Edit(second, kChannelSend, 5);
  ASSERT_EQ(received.ChangeCounter(), counterOfFirst);
  ASSERT_TRUE(received.ReadFiltersIfChanged(seen, *list));
  EXPECT_EQ(list->count, 1);
  EXPECT_EQ(list->filters[0].type, kNotch);
  // The first owner claiming it again is news as well.
  Edit(second, kChannelSend, 0);
  Edit(first, kChannelSend, 5);
  ASSERT_TRUE(received.ReadFiltersIfChanged(seen, *list));
  EXPECT_EQ(list->count, 2);
  Edit(first, kChannelSend, 0);
}

TEST_F(ChannelsTest, SettingRequestsReachTheOwnerAtItsNextBlockWithoutTheHost) {
  struct Case {
    ChannelSetting setting;
    int param;
    double requested;
    double expected;  // the parameter afterwards, held to its range
    double (*stage)(const AudioPostParams&);
  };
  const Case kCases[] = {
      {ChannelSetting::kGain, kOutputGain, -4.5, -4.5, [](const AudioPostParams& p) { return p.gain; }},
      {ChannelSetting::kGain, kOutputGain, -200.0, -90.0, [](const AudioPostParams& p) { return p.gain; }},
      {ChannelSetting::kPan, kMixPan, 150.0, 100.0, [](const AudioPostParams& p) { return p.pan; }},
      {ChannelSetting::kMute, kAudioMuteOn, 1.0, 1.0, [](const AudioPostParams& p) { return double(p.mute); }},
      {ChannelSetting::kPhase, kPhaseOn, 1.0, 1.0, [](const AudioPostParams& p) { return double(p.phase); }},
      {ChannelSetting::kMono, kMonoOn, 1.0, 1.0, [](const AudioPostParams& p) { return double(p.mono); }},
      {ChannelSetting::kSwap, kSwapLROn, 1.0, 1.0, [](const AudioPostParams& p) { return double(p.swap); }},
      {ChannelSetting::kAudioSolo, kAudioSoloOn, 1.0, 1.0, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.param) + " " + std::to_string(c.requested));
    ChangeRecordingHost host;
    Varomindel& owner = Make(&host);
    ProcessRig& rig = Rig(rigs_.size() - 1);
    Edit(owner, kChannelSend, 5);
    host.changes.clear();
    ASSERT_TRUE(Channel(5).RequestSetting(c.setting, c.requested));
    EXPECT_EQ(Value(owner, c.param), 0.0) << "before the owner's block";
    rig.Process(64);
    EXPECT_EQ(Value(owner, c.param), c.expected);
    if (c.stage) {
      EXPECT_EQ(c.stage(owner.PostProcessor().Params()), c.expected);
    }
    ChannelSettings settings;
    Channel(5).ReadSettings(settings);
    const double mirrored = c.setting == ChannelSetting::kGain  ? settings.mirrors.gain
                            : c.setting == ChannelSetting::kPan ? settings.mirrors.pan
                                                                : 1.0;
    EXPECT_EQ(mirrored, c.expected);
    EXPECT_TRUE(host.changes.empty());
    // Taken once: the owner's own change afterwards stays.
    Edit(owner, c.param, 0.0);
    rig.Process(64);
    EXPECT_EQ(Value(owner, c.param), 0.0);
    rigs_.clear();
  }
}

// A control that shows one parameter and draws nothing.
class ValueControl : public IControl {
public:
  ValueControl(IPlugBase* plug, int param) : IControl(plug, Rect(0, 0, 10, 10), param) {}
  bool Draw(IGraphics*) override { return true; }
};

// Set without telling the host, on the audio thread or as a refusal: the editor's controls still follow.
TEST_F(ChannelsTest, TheOwnersControlsShowRequestsAndARefusedClaimOnTheEditorsNextFrame) {
  Varomindel& owner = Make();
  Varomindel& other = Make();
  IGraphics* graphics = owner.GetGUI();
  auto* gain = new ValueControl(&owner, kOutputGain);
  auto* mute = new ValueControl(&owner, kAudioMuteOn);
  auto* send = new ValueControl(&owner, kChannelSend);
  for (IControl* c : {static_cast<IControl*>(gain), static_cast<IControl*>(mute), static_cast<IControl*>(send)}) {
    graphics->AttachControl(c);
  }
  HeadlessEditor editor([graphics](const VmdEditorHost* h) { return graphics->OpenEditor(h); });
  ASSERT_TRUE(editor.IsOpen());
  Edit(owner, kChannelSend, 5);
  editor.Tick();

  ASSERT_TRUE(Channel(5).RequestSetting(ChannelSetting::kGain, -12.0));
  ASSERT_TRUE(Channel(5).RequestSetting(ChannelSetting::kMute, 1.0));
  // The owner's audio thread takes them.
  std::thread([&] { Rig(0).Process(64); }).join();
  ASSERT_EQ(Value(owner, kOutputGain), -12.0);
  editor.Tick();
  EXPECT_DOUBLE_EQ(gain->GetValue(), owner.GetParam(kOutputGain)->ToNormalized(-12.0));
  EXPECT_DOUBLE_EQ(mute->GetValue(), 1.0);

  // The user picks a channel that another instance owns: the selector goes back to the one still owned.
  Edit(other, kChannelSend, 6);
  send->SetValueFromUser(owner.GetParam(kChannelSend)->ToNormalized(6));
  ASSERT_EQ(Value(owner, kChannelSend), 5);
  editor.Tick();
  EXPECT_DOUBLE_EQ(send->GetValue(), owner.GetParam(kChannelSend)->ToNormalized(5));
  editor.Close();
}

// An owner with five published filters, the third on automation channel 3 and selected.
class FilterRequestsTest : public ChannelsTest {
protected:
  void SetUp() override {
    owner = &Make(&host);
    rig = &Rig(0);
    receiver = &Make();
    rig->AddFilter(kLowCut, 40.0);
    rig->AddFilter(kLowShelf, 200.0, 3.0);
    rig->AddFilter(kBand, 1000.0, -6.0, 4.0, 2);
    rig->AddFilter(kHighShelf, 8000.0, 2.0);
    rig->AddFilter(kHighCut, 15000.0);
    {
      IPlugBase::LockGuard lock(owner->Mutex());
      owner->Engine().GetFilter(2)->automationChannel = 3;
    }
    Edit(*owner, kFilterNr, 3);
    rig->Settle();
    Edit(*owner, kChannelSend, 5);
    Automate(*receiver, ReceiveSlotParamIndex(1, kReceiveChannelField), 5);
    host.changes.clear();
  }

  SendChannel& Received() { return *receiver->ReceivedChannel(1); }
  Filter& OwnFilter(int i) { return *owner->Engine().GetFilter(i); }
  ChannelFilterList Published() {
    ChannelFilterList list;
    EXPECT_TRUE(Received().ReadFilters(list));
    return list;
  }

  ChangeRecordingHost host;
  Varomindel* owner = nullptr;
  Varomindel* receiver = nullptr;
  ProcessRig* rig = nullptr;
};

TEST_F(FilterRequestsTest, AnEditIsTakenAndClampedByTheOwner) {
  struct Case {
    const char* what;
    void (*edit)(ChannelFilter&);
    void (*check)(const Filter&);
  };
  const Case kCases[] = {
      {"frequency above Nyquist", [](ChannelFilter& f) { f.frequency = 30000.0; },
       [](const Filter& f) { EXPECT_EQ(f.frequency, 22049.0); }},
      {"frequency below 10 Hz", [](ChannelFilter& f) { f.frequency = 2.0; },
       [](const Filter& f) { EXPECT_EQ(f.frequency, 10.0); }},
      {"order 40, quality 5000", [](ChannelFilter& f) { f.order = 40; f.quality = 5000.0; },
       [](const Filter& f) { EXPECT_EQ(f.order, 20); EXPECT_EQ(f.quality, 1000.0); }},
      {"type, model and channel", [](ChannelFilter& f) { f.type = kNotch; f.model = kBessel; f.channel = kLeftMid; },
       [](const Filter& f) { EXPECT_EQ(f.type, kNotch); EXPECT_EQ(f.model, kBessel); EXPECT_EQ(f.channel, kLeftMid); }},
      {"enumerations past their ends", [](ChannelFilter& f) { f.type = 99; f.model = -3; f.channel = 7; },
       [](const Filter& f) { EXPECT_EQ(f.type, kNotch); EXPECT_EQ(f.model, kButterworth); EXPECT_EQ(f.channel, kBothChannels); }},
      {"disabled and locked", [](ChannelFilter& f) { f.enabled = 0; f.locked = 1; },
       [](const Filter& f) { EXPECT_EQ(f.enabled, 0); EXPECT_EQ(f.locked, 1); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_TRUE(Received().EditPublishedFilter(2, [&](ChannelFilter& f) {
      c.edit(f);
      return true;
    }));
    rig->Process(64);
    c.check(OwnFilter(2));
    // Filter 3 is the selected one: the editor's row is shown again on its next frame.
    EXPECT_TRUE(owner->FilterRowRefreshPending());
  }
}

// The gain and quality setters keep a value only for a type that uses it: an edit that changes the type together with
// them must give the filter the values that suit its new type, whatever the order the fields are applied in.
TEST_F(FilterRequestsTest, ATypeChangeTakesTheGainAndQualityOfTheNewType) {
  const struct {
    const char* what;
    int index;
    int32_t type;
    double gain, quality;          // requested with the type
    double wantGain, wantQuality;  // what the filter holds afterwards
  } kCases[] = {
      {"LOW CUT to BAND", 0, kBand, 6.0, 3.0, 6.0, 3.0},
      {"HIGH SHELF to BAND PASS", 3, kBandPass, 2.0, 5.0, 0.0, 5.0},
      {"BAND to NOTCH", 2, kNotch, -6.0, 8.0, 0.0, 8.0},
      {"BAND to LOW CUT", 2, kLowCut, -6.0, 4.0, 0.0, kMinQuality},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    ASSERT_TRUE(Received().EditPublishedFilter(c.index, [&](ChannelFilter& f) {
      f.type = c.type;
      f.gain = c.gain;
      f.quality = c.quality;
      return true;
    }));
    rig->Process(64);
    // Filter 3 is automated: its new settings come back through the automation parameters' normalised values.
    const Filter& f = OwnFilter(c.index);
    EXPECT_EQ(f.type, c.type);
    EXPECT_DOUBLE_EQ(f.gain, c.wantGain);
    EXPECT_DOUBLE_EQ(f.quality, c.wantQuality);
    // The next publication shows the same.
    rig->Process(8192);
    auto list = std::make_unique<ChannelFilterList>();
    ASSERT_TRUE(Received().ReadFilters(*list));
    const ChannelFilter& shown = list->filters[static_cast<size_t>(c.index)];
    const double shownQuality = IsQualityType(c.type) ? c.wantQuality : 0.0;
    EXPECT_DOUBLE_EQ(shown.gain, c.wantGain);
    EXPECT_DOUBLE_EQ(shown.quality, shownQuality);
  }
}

TEST_F(FilterRequestsTest, AnEditOfAnAutomatedFilterWritesItsAutomationParameter) {
  ASSERT_TRUE(Received().EditPublishedFilter(2, [](ChannelFilter& f) {
    f.frequency = 2500.0;
    return true;
  }));
  rig->Process(64);
  const int frequencyOfBlock3 = AutomationParamIndex(3, kPropFrequency);
  EXPECT_EQ(frequencyOfBlock3, 25);
  EXPECT_NEAR(Value(*owner, frequencyOfBlock3), 2500.0, 0.01);
  EXPECT_NEAR(OwnFilter(2).frequency, 2500.0, 0.01);
  EXPECT_EQ(host.ChangesOf(frequencyOfBlock3), 1);
  EXPECT_EQ(host.changes.size(), 1u);
  // A filter without an automation channel writes nothing.
  ASSERT_TRUE(Received().EditPublishedFilter(0, [](ChannelFilter& f) {
    f.frequency = 60.0;
    return true;
  }));
  rig->Process(64);
  EXPECT_EQ(OwnFilter(0).frequency, 60.0);
  EXPECT_EQ(host.changes.size(), 1u);
}

TEST_F(FilterRequestsTest, ADeleteRemovesExactlyThatFilterAndTheListIsRepublished) {
  const FilterId third = OwnFilter(2).identifier;
  const FilterId fourth = OwnFilter(3).identifier;
  const int32_t counter = Published().changeCounter;
  ASSERT_TRUE(RequestDelete(Received(), 2));
  rig->Process(64);
  ASSERT_EQ(owner->Engine().FilterCount(), 4);
  EXPECT_EQ(OwnFilter(2).identifier, fourth);
  rig->Process(8192);
  const ChannelFilterList list = Published();
  EXPECT_EQ(list.count, 4);
  EXPECT_GT(list.changeCounter, counter);
  for (int i = 0; i < list.count; ++i) EXPECT_FALSE(list.filters[static_cast<size_t>(i)].identifier == third);
  EXPECT_FALSE(RequestDelete(Received(), 4));
}

TEST_F(FilterRequestsTest, AnAddCreatesABandFilterAndSelectsItWithoutTheHost) {
  ASSERT_TRUE(Received().RequestAddFilter(3000.0, 4.5));
  rig->Process(64);
  ASSERT_EQ(owner->Engine().FilterCount(), 6);
  const Filter& added = OwnFilter(5);
  EXPECT_EQ(added.type, kBand);
  EXPECT_EQ(added.model, kButterworth);
  EXPECT_EQ(added.order, 1);
  EXPECT_EQ(added.quality, 2.0);
  EXPECT_EQ(added.gain, 4.5);
  EXPECT_EQ(added.frequency, 3000.0);
  EXPECT_EQ(added.channel, kBothChannels);
  EXPECT_EQ(added.enabled, 1);
  EXPECT_EQ(added.locked, 0);
  EXPECT_EQ(added.automationChannel, 0);
  EXPECT_FALSE(added.identifier.IsZero());
  EXPECT_EQ(added.selected, 1);
  EXPECT_EQ(OwnFilter(2).selected, 0);
  EXPECT_EQ(Value(*owner, kFilterNr), 6);
  EXPECT_TRUE(owner->FilterRowRefreshPending());
  EXPECT_TRUE(host.changes.empty());
  rig->Process(8192);
  EXPECT_EQ(Published().count, 6);
}

TEST_F(FilterRequestsTest, RequestsAgainstAChangedListAreDropped) {
  // The owner's editor adds a filter: its list no longer matches what the receiver saw.
  rig->AddFilter(kNotch, 50.0);
  ASSERT_TRUE(Received().EditPublishedFilter(1, [](ChannelFilter& f) {
    f.frequency = 999.0;
    return true;
  }));
  ASSERT_TRUE(RequestDelete(Received(), 0));
  rig->Process(64);
  EXPECT_EQ(owner->Engine().FilterCount(), 6);
  EXPECT_EQ(OwnFilter(1).frequency, 200.0);
  // The next publication shows the new list and withdraws the stale requests.
  rig->Process(8192);
  const ChannelFilterList list = Published();
  EXPECT_EQ(list.count, 6);
  rig->Process(64);
  EXPECT_EQ(owner->Engine().FilterCount(), 6);
  EXPECT_EQ(OwnFilter(1).frequency, 200.0);
  for (int i = 0; i < list.count; ++i) EXPECT_EQ(list.filters[static_cast<size_t>(i)].deleteRequest, 0);
}

TEST_F(FilterRequestsTest, RequestsAgainstAListOfTheSameLengthButOtherFiltersAreDropped) {
  // The owner's editor deletes the first filter and adds another: five filters again, but not the five the
  // receiver saw, and no block has published the new list yet.
  const FilterId band = OwnFilter(2).identifier;
  {
    IPlugBase::LockGuard lock(owner->Mutex());
    ASSERT_TRUE(owner->Engine().RemoveFilter(0));
  }
  rig->AddFilter(kNotch, 50.0);
  ASSERT_TRUE(RequestDelete(Received(), 1));  // the low shelf, now at index 0
  ASSERT_TRUE(Received().EditPublishedFilter(3, [](ChannelFilter& f) {  // the high shelf, now at index 2
    f.frequency = 999.0;
    return true;
  }));
  rig->Process(64);
  ASSERT_EQ(owner->Engine().FilterCount(), 5);
  EXPECT_EQ(OwnFilter(0).type, kLowShelf);
  EXPECT_TRUE(OwnFilter(1).identifier == band);
  EXPECT_EQ(OwnFilter(2).frequency, 8000.0);
  EXPECT_EQ(OwnFilter(3).frequency, 15000.0);
}

TEST_F(FilterRequestsTest, ABusyRecordDelaysRequestsAndThePublicationButLosesNeither) {
  ASSERT_TRUE(Received().RequestAddFilter(700.0, 0.0));
  const int32_t counter = Published().changeCounter;
  rig->AddFilter(kNotch, 50.0);  // the owner's editor: a bank switch is due
  {
    const BusyRecord busy(Received());
    rig->Process(64);
    EXPECT_TRUE(owner->PublicationPending());
    EXPECT_EQ(Received().FilterCount(), 5);
  }
  EXPECT_EQ(owner->Engine().FilterCount(), 6);
  rig->Process(64);
  EXPECT_FALSE(owner->PublicationPending());
  EXPECT_EQ(Published().count, 6);
  EXPECT_GT(Published().changeCounter, counter);
  // The add waited for a list that matches what the receiver sees.
  rig->Process(64);
  EXPECT_EQ(owner->Engine().FilterCount(), 7);
  EXPECT_EQ(OwnFilter(6).frequency, 700.0);
  rig->Process(8192);
  EXPECT_EQ(Published().count, 7);
}

TEST_F(FilterRequestsTest, BypassHoldsRequestsBack) {
  Automate(*owner, kBypass, 1.0);
  ASSERT_TRUE(Received().RequestAddFilter(700.0, 0.0));
  ASSERT_TRUE(Received().RequestSetting(ChannelSetting::kGain, -10.0));
  rig->Process(512);
  EXPECT_EQ(owner->Engine().FilterCount(), 5);
  EXPECT_EQ(Value(*owner, kOutputGain), 0.0);
  Automate(*owner, kBypass, 0.0);
  rig->Process(512);
  EXPECT_EQ(owner->Engine().FilterCount(), 6);
  EXPECT_EQ(Value(*owner, kOutputGain), -10.0);
}

TEST_F(ChannelsTest, TheOwnersOutputArrivesClampedInTheRingUnlessFrozenOrBypassed) {
  Varomindel& a = Make();
  Varomindel& b = Make();
  ProcessRig& rig = Rig(0);
  Automate(a, kGainProtectionOn, 0.0);
  rig.Settle();
  Edit(a, kChannelSend, 5);
  Automate(b, ReceiveSlotParamIndex(1, kReceiveChannelField), 5);
  SendChannel& received = *b.ReceivedChannel(1);
  // A channel's write index outlives its owners.
  const int32_t start = received.WriteIndex();
  ASSERT_LT(start, kSendRingSize - 1000);
  constexpr int kFrames = 1000;
  for (int i = 0; i < kFrames; ++i) {
    rig.In(0)[i] = i % 2 ? 1.5 : 0.25;
    rig.In(1)[i] = i % 2 ? -3.0 : -0.5;
  }
  rig.Process(kFrames);
  std::vector<double> left(4096), right(4096);
  const int32_t end = received.WriteIndex();
  EXPECT_EQ(end, start + kFrames);
  ASSERT_TRUE(received.ReadAudio(end, kFrames, left.data(), right.data()));
  for (int i = 0; i < kFrames; ++i) {
    ASSERT_EQ(left[static_cast<size_t>(i)], std::clamp(rig.Out(0)[i], -1.0, 1.0)) << i;
    ASSERT_EQ(right[static_cast<size_t>(i)], std::clamp(rig.Out(1)[i], -1.0, 1.0)) << i;
  }
  EXPECT_EQ(left[1], 1.0);
  EXPECT_EQ(right[1], -1.0);
  EXPECT_EQ(rig.Out(0)[1], 1.5) << "the output itself is not clamped";

  for (const int param : {kFreeze, kBypass}) {
    Automate(a, param, 1.0);
    rig.Process(256);
    EXPECT_EQ(received.WriteIndex(), start + kFrames) << a.GetParam(param)->GetNameForHost();
    Automate(a, param, 0.0);
  }
  // The ring wraps at its end.
  int last = 0;
  for (int rest = kSendRingSize - received.WriteIndex() + 300; rest > 0; rest -= last) {
    last = std::min(rest, 4096);
    rig.Process(last);
  }
  ASSERT_EQ(received.WriteIndex(), 300);
  ASSERT_GT(last, 300);
  // The last block, read back across the end of the ring.
  ASSERT_TRUE(received.ReadAudio(300, last, left.data(), right.data()));
  for (int i = 0; i < last; ++i) ASSERT_EQ(left[static_cast<size_t>(i)], std::clamp(rig.Out(0)[i], -1.0, 1.0)) << i;
  EXPECT_FALSE(received.ReadAudio(300, kSendRingSize + 1, left.data(), right.data()));
  Edit(a, kChannelSend, 0);
  EXPECT_FALSE(received.ReadAudio(received.WriteIndex(), 16, left.data(), right.data()));
}

TEST_F(ChannelsTest, FreezeAllIsSharedByEveryInstanceAndFlippedOnlyFromAnEditor) {
  Varomindel& a = Make();
  Varomindel& b = Make();
  ASSERT_FALSE(FreezeAllFlag::IsSet());
  Edit(a, kFreezeAllToggle, 1.0);
  EXPECT_TRUE(FreezeAllFlag::IsSet());
  // b's switch-on flips the same flag back; host and restore changes leave it alone.
  Edit(b, kFreezeAllToggle, 1.0);
  EXPECT_FALSE(FreezeAllFlag::IsSet());
  Edit(b, kFreezeAllToggle, 0.0);
  Automate(b, kFreezeAllToggle, 1.0);
  EXPECT_FALSE(FreezeAllFlag::IsSet());
  ASSERT_TRUE(Restore(a, 0, "-"));
  EXPECT_FALSE(FreezeAllFlag::IsSet());
}

}  // namespace
