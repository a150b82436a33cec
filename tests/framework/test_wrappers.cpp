/*
 * Drives the VST3, VST2 and AAX wrappers, and the factory that creates them, the way a host would:
 * through the C function table and through the wrapper's own interface. A Fixture ties together a
 * HostLog, the callbacks that write to it and a wrapper around a TestPlug, which records the calls
 * it receives. A typical test clears that record after creation, performs host actions, then
 * compares the recorded order, values and lock state. What the plug-in sends to the host is read
 * back from the HostLog.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestPlug.h"
#include "framework/IPlugAAX.h"
#include "framework/IPlugVST.h"
#include "framework/IPlugVST3.h"
#include "framework/PluginFactory.h"

namespace {

// Receives what the callbacks report and supplies the time they answer with. While transport is
// false the host claims to have no time information.
struct HostLog {
  std::vector<int> changed;
  std::vector<int> latencies;
  VmdTimeInfo time{};
  bool transport = false;
};

// The lambdas capture nothing, so they convert to plain C function pointers and reach the log only
// through context. The log must therefore stay at its address for as long as the callbacks are in
// use.
VmdHostCallbacks Callbacks(HostLog* log) {
  VmdHostCallbacks callbacks{};
  callbacks.structSize = sizeof callbacks;
  callbacks.context = log;
  callbacks.hostName = "test host";
  callbacks.paramChanged = [](void* context, int32_t index, double) {
    static_cast<HostLog*>(context)->changed.push_back(index);
  };
  callbacks.latencyChanged = [](void* context, int32_t samples) {
    static_cast<HostLog*>(context)->latencies.push_back(samples);
  };
  callbacks.getTimeInfo = [](void* context, VmdTimeInfo* info) -> int32_t {
    auto* log = static_cast<HostLog*>(context);
    if (!log->transport) return 0;
    *info = log->time;
    return 1;
  };
  return callbacks;
}

using WrapperPtr = std::unique_ptr<IPlugWrapper>;

// Member order matters: the log exists before the callbacks that point to it, and both before the
// wrapper that is made from them. Destruction runs in reverse, so the wrapper goes while its host
// side is still alive.
struct Fixture {
  HostLog log;
  VmdHostCallbacks callbacks = Callbacks(&log);
  WrapperPtr wrapper;
  Fixture(WrapperMakeProc make, PlugCreateProc create = TestPlug::Create) : wrapper(make(&callbacks, create)) {}
  // The unchecked cast holds only if the create procedure produced a TestPlug, as the ones used
  // with this fixture do.
  TestPlug* plug() { return static_cast<TestPlug*>(wrapper->Plug()); }
  const VmdPluginOps* ops() { return wrapper->AsPlugin()->ops; }
  VmdPlugin* c() { return wrapper->AsPlugin(); }
};

std::string BusName(IPlugWrapper& wrapper, int direction, int index, VmdBusInfo* info) {
  return wrapper.GetBusInfo(direction, index, info) ? info->name : "<none>";
}

// TestPlug has six parameters, so six recorded calls mean one for each. The restore flag on them
// shows that they came from loading a preset and not from an edit.
TEST(WrapperTest, CreationPushesEveryParameterOnceThroughPresetZero) {
  for (WrapperMakeProc make : {IPlugVST3::Make, IPlugVST::Make, IPlugAAX::Make}) {
    Fixture f(make);
    ASSERT_TRUE(f.wrapper);
    EXPECT_EQ(f.plug()->Count("param"), 6);
    for (const auto& call : f.plug()->calls) {
      if (call.what == "param") {
        EXPECT_TRUE(call.fromRestore);
      }
    }
  }
}

// The same four inputs appear in two shapes: VST3 groups them into a stereo main bus and a stereo
// side bus, while VST2 lists four single-channel buses and marks the last two as auxiliary.
TEST(WrapperTest, BusesAndChannelsPerInterface) {
  VmdBusInfo info;
  Fixture vst3(IPlugVST3::Make);
  EXPECT_EQ(vst3.wrapper->NBuses(VMD_BUS_INPUT), 2);
  EXPECT_EQ(BusName(*vst3.wrapper, VMD_BUS_INPUT, 0, &info), "Main in");
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.kind, VMD_BUS_MAIN);
  EXPECT_EQ(BusName(*vst3.wrapper, VMD_BUS_INPUT, 1, &info), "Side in");
  EXPECT_EQ(info.channels, 2);
  EXPECT_EQ(info.kind, VMD_BUS_AUX);
  EXPECT_EQ(BusName(*vst3.wrapper, VMD_BUS_OUTPUT, 0, &info), "Out");
  EXPECT_EQ(BusName(*vst3.wrapper, VMD_BUS_EVENT_INPUT, 0, &info), "MIDI Input");
  EXPECT_EQ(BusName(*vst3.wrapper, VMD_BUS_INPUT, 2, &info), "<none>");

  Fixture vst2(IPlugVST::Make);
  EXPECT_EQ(vst2.wrapper->NBuses(VMD_BUS_INPUT), 4);
  EXPECT_EQ(vst2.wrapper->NBuses(VMD_BUS_OUTPUT), 2);
  EXPECT_EQ(vst2.wrapper->NBuses(VMD_BUS_EVENT_INPUT), 0);
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(BusName(*vst2.wrapper, VMD_BUS_INPUT, ch, &info), "in " + std::to_string(ch));
    EXPECT_EQ(info.channels, 1);
    EXPECT_EQ(info.kind, ch < 2 ? VMD_BUS_MAIN : VMD_BUS_AUX);
  }
  EXPECT_EQ(BusName(*vst2.wrapper, VMD_BUS_OUTPUT, 1, &info), "out 1");
  VmdPluginInfo pluginInfo;
  vst2.wrapper->GetInfo(&pluginInfo);
  EXPECT_EQ(pluginInfo.busesArePerChannel, 1);

  // This variant has a mono side chain. The maximum of 3 inputs is the larger input count in its
  // configurations "2-1 3-2".
  Fixture aax(IPlugAAX::Make, TestPlug::CreateAax);
  EXPECT_EQ(BusName(*aax.wrapper, VMD_BUS_INPUT, 1, &info), "Side in");
  EXPECT_EQ(info.channels, 1);
  aax.wrapper->GetInfo(&pluginInfo);
  EXPECT_EQ(pluginInfo.chunkId, 0x74657374u);
  EXPECT_STREQ(pluginInfo.channelConfigs, "2-1 3-2");
  EXPECT_EQ(pluginInfo.maxInputs, 3);
}

TEST(WrapperTest, ParameterSetsPerInterface) {
  Fixture vst3(IPlugVST3::Make), vst2(IPlugVST::Make), aax(IPlugAAX::Make, TestPlug::CreateAax);
  // VST3 numbering puts the plug-in's parameters at 0 to 5, the preset at 6, bypass at 7, then 130
  // controllers for each of 16 channels from 8 on. That makes 2088 in total, so 2087 is the last
  // valid index.
  EXPECT_EQ(vst3.wrapper->NHostParams(), 6 + 2 + 16 * 130);
  EXPECT_EQ(vst2.wrapper->NHostParams(), 4);
  EXPECT_EQ(aax.wrapper->NHostParams(), 4);
  VmdParamInfo info;
  // VST2 exposes only indices 0 to 3, so 4 is the first one hidden from the host although the
  // plug-in has it.
  EXPECT_FALSE(vst2.wrapper->GetParamInfo(4, &info));
  const struct {
    int index;
    const char* name;
    int flags;
    int automatable;
  } vst3Rows[] = {
      {0, "Gain", 0, 1},
      {5, "Extra", 0, 0},
      {6, "Preset", VMD_PARAM_FLAG_PROGRAM_CHANGE, 0},
      {7, "Bypass", VMD_PARAM_FLAG_BYPASS, 1},
      {8, "MIDI CH1 CC0", VMD_PARAM_FLAG_MIDI_CONTROLLER, 0},
      {8 + 128, "MIDI CH1 Aftertouch", VMD_PARAM_FLAG_MIDI_CONTROLLER, 0},
      {8 + 129, "MIDI CH1 Pitch bend", VMD_PARAM_FLAG_MIDI_CONTROLLER, 0},
      {8 + 130 * 15 + 127, "MIDI CH16 CC127", VMD_PARAM_FLAG_MIDI_CONTROLLER, 0},
  };
  // Controller rows follow 8 + 130 * channel + controller, with the channel counted from zero.
  // Channel 16, controller 127 is thus 8 + 1950 + 127 = 2085.
  for (const auto& row : vst3Rows) {
    ASSERT_TRUE(vst3.wrapper->GetParamInfo(row.index, &info)) << row.index;
    EXPECT_STREQ(info.name, row.name);
    EXPECT_EQ(info.flags, row.flags) << row.name;
    EXPECT_EQ(info.automatable, row.automatable) << row.name;
  }
  EXPECT_FALSE(vst3.wrapper->GetParamInfo(vst3.wrapper->NHostParams(), &info));
  // The host hears only of parameters it can see.
  vst2.plug()->SetParamFromEditor(4, 0.5);
  // Parameter 3 is visible to VST2, so it must be the only entry in that log; the edit of 4 just
  // before must leave no trace there, while VST3 reports it.
  vst2.plug()->SetParamFromEditor(3, 0.5);
  vst3.plug()->SetParamFromEditor(4, 0.5);
  EXPECT_EQ(vst2.log.changed, (std::vector<int>{3}));
  EXPECT_EQ(vst3.log.changed, (std::vector<int>{4}));
  // Host changes of hidden parameters are ignored.
  vst2.plug()->calls.clear();
  vst2.wrapper->SetParamNormalized(4, 1.0);
  EXPECT_TRUE(vst2.plug()->calls.empty());
}

TEST(WrapperTest, MidiControllerParametersBecomeMidiMessagesBeforeTheBlock) {
  Fixture f(IPlugVST3::Make);
  // Skips the preset and bypass entries that sit between the plug-in's own parameters and the
  // controllers: 6 + 2 = 8.
  const int first = f.plug()->NParams() + 2;
  const struct {
    int channel, controller;
    double value;
    uint8_t status, data1, data2;
  } cases[] = {
      {0, 7, 1.0, 0xB0, 7, 127},     {2, 74, 0.5, 0xB2, 74, 64},   {15, 0, 0.0, 0xBF, 0, 0},
      {0, 128, 0.5, 0xD0, 64, 0},    {0, 129, 0.5, 0xE0, 0, 64},   {3, 129, 1.0, 0xE3, 127, 127},
      {1, 129, 0.0, 0xE1, 0, 0},
  };
  std::vector<VmdEvent> events;
  // Values are scaled and rounded to the MIDI range: 0.5 of 127 is 63.5 and becomes 64. Controller
  // 128 turns into channel pressure, with one data byte, and 129 into pitch bend, with 14 bits
  // sent low byte first. A bend of 0.5 gives 8192, that is 0 and 64, and 1.0 gives 16383, that is
  // 127 and 127.
  for (const auto& c : cases) {
    VmdEvent event{};
    event.type = VMD_EVENT_PARAM;
    event.index = first + c.channel * 130 + c.controller;
    event.value = c.value;
    events.push_back(event);
  }
  f.plug()->calls.clear();
  double buffer[2][8] = {};
  const double* in[2] = {buffer[0], buffer[1]};
  double* out[2] = {buffer[0], buffer[1]};
  f.ops()->process(f.c(), events.data(), static_cast<int>(events.size()), in, out, 8);
  // One MIDI call per event plus the block itself. This has to be fatal, since the loop below
  // indexes calls by case number.
  ASSERT_EQ(f.plug()->calls.size(), std::size(cases) + 1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& call = f.plug()->calls[i];
    ASSERT_EQ(call.what, "midi");
    EXPECT_TRUE(call.locked);
    EXPECT_EQ(call.midi.mStatus, cases[i].status) << i;
    EXPECT_EQ(call.midi.mData1, cases[i].data1) << i;
    EXPECT_EQ(call.midi.mData2, cases[i].data2) << i;
  }
  EXPECT_EQ(f.plug()->calls.back().what, "process");
  // The controller parameter also keeps the value it last received, so the host can read it back:
  // index 8 + 260 + 74 = 342.
  EXPECT_DOUBLE_EQ(f.wrapper->GetParamNormalized(first + 2 * 130 + 74), 0.5);
}

// Mixes a raw MIDI event and a parameter event in one block to show that they are delivered in
// list order, ahead of the audio, with the lock held throughout.
TEST(WrapperTest, EventsReachThePlugInBeforeTheAudioUnderTheLock) {
  Fixture f(IPlugVST::Make);
  f.plug()->calls.clear();
  VmdEvent events[2] = {};
  events[0].type = VMD_EVENT_MIDI;
  events[0].midi[0] = 0xB1;
  events[0].midi[1] = 10;
  events[0].midi[2] = 20;
  events[1].type = VMD_EVENT_PARAM;
  events[1].index = 1;
  events[1].value = 1.0;
  double buffer[2][4] = {};
  const double* in[2] = {buffer[0], buffer[1]};
  double* out[2] = {buffer[0], buffer[1]};
  f.ops()->process(f.c(), events, 2, in, out, 4);
  const auto& calls = f.plug()->calls;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].what, "midi");
  EXPECT_EQ(calls[1].what, "param");
  EXPECT_TRUE(calls[1].fromHost);
  // The host sent the normalised value 1.0, while the plug-in sees 2.0, the value in the
  // parameter's own units.
  EXPECT_EQ(calls[1].value, 2.0);
  EXPECT_EQ(calls[2].what, "process");
  for (const auto& call : calls) EXPECT_TRUE(call.locked);
}

// Main and side channels are added up and matched against the plug-in's configurations: for AAX,
// 1+1 fits the two inputs of "2-1" and 2+1 the three of "3-2". The refused rows expect the main
// pair connected and the side chain open, so a refusal must not leave half of the request applied.
TEST(WrapperTest, ArrangementsFollowTheChannelConfigurations) {
  const struct {
    WrapperMakeProc make;
    PlugCreateProc create;
    int main, side;
    bool accepted;
    std::vector<bool> inputs;  // connected inputs afterwards
  } cases[] = {
      {IPlugVST3::Make, TestPlug::Create, 1, 0, true, {true, false, false, false}},
      {IPlugVST3::Make, TestPlug::Create, 2, 0, true, {true, true, false, false}},
      {IPlugVST3::Make, TestPlug::Create, 2, 2, true, {true, true, true, true}},
      {IPlugVST3::Make, TestPlug::Create, 1, 2, false, {true, true, false, false}},
      {IPlugVST3::Make, TestPlug::Create, 3, 0, false, {true, true, false, false}},
      {IPlugAAX::Make, TestPlug::CreateAax, 1, 1, true, {true, true, false}},
      {IPlugAAX::Make, TestPlug::CreateAax, 2, 1, true, {true, true, true}},
      {IPlugAAX::Make, TestPlug::CreateAax, 2, 2, false, {true, true, false}},
  };
  for (const auto& c : cases) {
    Fixture f(c.make, c.create);
    EXPECT_EQ(f.wrapper->SetBusArrangement(c.main, c.side), c.accepted) << c.main << "+" << c.side;
    // The expected list sets how many inputs are checked: four for VST3 and three for AAX.
    for (size_t ch = 0; ch < c.inputs.size(); ++ch) {
      EXPECT_EQ(f.plug()->IsInChannelConnected(static_cast<int>(ch)), c.inputs[ch]) << c.main << "+" << c.side << " in " << ch;
    }
  }
}

// With a maximum of 64, a block of 200 has to arrive as 64, 64, 64 and 8. Each sample holds its
// own index, so a slice taken at the wrong offset, skipped or processed twice shows up in the
// result: left[64], the first sample of the second slice, must end as 65.
TEST(WrapperTest, LongBlocksAreSlicedAndBuffersMayBeShared) {
  Fixture f(IPlugVST3::Make);
  ASSERT_TRUE(f.wrapper->SetBusArrangement(2, 2));
  f.ops()->setMaxBlockSize(f.c(), 64);
  f.plug()->calls.clear();
  // The added constant tells processed samples from untouched ones, which matters because input
  // and output share memory.
  f.plug()->addToOutput = 1.0;
  std::vector<double> left(200), right(200), sideL(200, 9.0), sideR(200, 9.0);
  for (int i = 0; i < 200; ++i) {
    left[i] = i;
    right[i] = -i;
  }
  const double* in[4] = {left.data(), right.data(), sideL.data(), sideR.data()};
  double* out[2] = {left.data(), right.data()};  // processed in place
  f.ops()->process(f.c(), nullptr, 0, in, out, 200);
  std::vector<int> slices;
  for (const auto& call : f.plug()->calls) {
    if (call.what == "process") slices.push_back(call.index);
  }
  EXPECT_EQ(slices, (std::vector<int>{64, 64, 64, 8}));
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(left[i], i + 1.0) << i;
    ASSERT_EQ(right[i], -i + 1.0) << i;
  }
  EXPECT_EQ(f.plug()->lastInputs[2][0], 9.0);  // the side chain arrived
}

TEST(WrapperTest, Vst3BypassPassesAudioWithoutThePlugIn) {
  Fixture f(IPlugVST3::Make);
  f.plug()->addToOutput = 5.0;
  // Bypass is the second entry after the plug-in's parameters, hence NParams() + 1. It is set
  // before the record is cleared, so that only the block itself can add calls.
  f.wrapper->SetParamNormalized(f.plug()->NParams() + 1, 1.0);
  f.plug()->calls.clear();
  double left[3] = {1, 2, 3}, right[3] = {4, 5, 6}, outL[3] = {}, outR[3] = {};
  const double* in[2] = {left, right};
  double* out[2] = {outL, outR};
  f.ops()->process(f.c(), nullptr, 0, in, out, 3);
  EXPECT_EQ(f.plug()->Count("process"), 0);
  EXPECT_EQ(outL[2], 3.0);
  EXPECT_EQ(outR[0], 4.0);
  EXPECT_DOUBLE_EQ(f.wrapper->GetParamNormalized(f.plug()->NParams() + 1), 1.0);
}

// The reference is the chunk that the plug-in writes by itself. VST3 must return exactly these
// bytes, AAX the same number of them, and VST2 the chunk behind an eight-byte header.
TEST(WrapperTest, StateFormsPerInterface) {
  Fixture vst3(IPlugVST3::Make), vst2(IPlugVST::Make), aax(IPlugAAX::Make, TestPlug::CreateAax);
  for (Fixture* f : {&vst3, &vst2, &aax}) f->plug()->GetParam(0)->Set(-7.5);
  ChunkBuffer bare;
  vst3.plug()->WriteState(&bare);

  int64_t size = 0;
  const uint8_t* data = vst3.ops()->getState(vst3.c(), VMD_STATE_PROGRAM, &size);
  // Equal sizes are required before the comparison, since memcmp reads bare.Size() bytes from both
  // buffers.
  ASSERT_EQ(size, bare.Size());
  EXPECT_EQ(std::memcmp(data, bare.Data(), bare.Size()), 0);
  data = aax.ops()->getState(aax.c(), VMD_STATE_PROGRAM, &size);
  EXPECT_EQ(size, bare.Size());
  data = vst2.ops()->getState(vst2.c(), VMD_STATE_PROGRAM, &size);
  ASSERT_EQ(size, bare.Size() + 8);
  const uint8_t header[8] = {'p', 'f', 'f', 't', 0x00, 0x00, 0x01, 0x00};
  EXPECT_EQ(std::memcmp(data, header, 8), 0);
  EXPECT_EQ(std::memcmp(data + 8, bare.Data(), bare.Size()), 0);
  // Copied out so that the setState calls below read from memory independent of the buffer
  // getState returned.
  const std::vector<uint8_t> wrapped(data, data + size);

  // VST2 reads its own form and the bare chunk; a cut chunk is reported.
  for (const auto& bytes : {wrapped, std::vector<uint8_t>(bare.Data(), bare.Data() + bare.Size())}) {
    // Moves the parameter away first, so that -7.5 can only come back from the restored bytes.
    vst2.plug()->GetParam(0)->Set(0.0);
    EXPECT_EQ(vst2.ops()->setState(vst2.c(), VMD_STATE_PROGRAM, bytes.data(), static_cast<int64_t>(bytes.size())), 1);
    EXPECT_EQ(vst2.plug()->GetParam(0)->Value(), -7.5);
  }
  // Twenty bytes leave twelve after the header, which is one and a half values of eight bytes
  // each.
  EXPECT_EQ(vst2.ops()->setState(vst2.c(), VMD_STATE_PROGRAM, wrapped.data(), 20), 0);
  // An empty state is reported as a failure too, not taken as a successful restore of nothing.
  EXPECT_EQ(vst3.ops()->setState(vst3.c(), VMD_STATE_PROGRAM, bare.Data(), 0), 0);
}

// The bank is 46 bytes long: 8 of header, a 4-byte name length at offset 8, the name at 12, the
// initialised byte at 13 and the chunk from 14 on. The offsets used below rely on the name having
// a single character.
TEST(WrapperTest, Vst2BankRoundTrip) {
  Fixture f(IPlugVST::Make);
  f.plug()->GetParam(3)->Set(4.0);
  int64_t size = 0;
  const uint8_t* data = f.ops()->getState(f.c(), VMD_STATE_BANK, &size);
  ASSERT_NE(data, nullptr);
  const std::vector<uint8_t> bank(data, data + size);
  // magic, version, name "-" (length 1), initialised byte, the preset's chunk (4 values)
  ASSERT_EQ(bank.size(), 8u + 4 + 1 + 1 + 32);
  EXPECT_EQ(bank[12], '-');
  EXPECT_EQ(bank[13], 1);
  // The value differs from the saved one, so the 4.0 expected after the restore must come from the
  // bank.
  f.plug()->GetParam(3)->Set(-2.0);
  EXPECT_EQ(f.ops()->setState(f.c(), VMD_STATE_BANK, bank.data(), static_cast<int64_t>(bank.size())), 1);
  EXPECT_EQ(f.plug()->GetParam(3)->Value(), 4.0);
  // Hostile banks: a name length past the end, a cut chunk.
  std::vector<uint8_t> bad = bank;
  // Byte 8 belongs to the four-byte name length, so the length now points far beyond the 46 bytes.
  bad[8] = 0xFF;
  EXPECT_EQ(f.ops()->setState(f.c(), VMD_STATE_BANK, bad.data(), static_cast<int64_t>(bad.size())), 0);
  // Only six bytes follow the initialised byte here, less than one eight-byte value.
  EXPECT_EQ(f.ops()->setState(f.c(), VMD_STATE_BANK, bank.data(), 20), 0);
}

// Offers 4096 bytes more than the limit and checks how much the plug-in was given to read. The
// second call shows that a state below the limit keeps its exact size. Success is not checked, as
// zero bytes need not form a valid state.
TEST(WrapperTest, Vst3ReadsAtMostTenMillionBytes) {
  Fixture f(IPlugVST3::Make);
  std::vector<uint8_t> huge(IPlugVST3::kMaxStateBytes + 4096, 0);
  f.ops()->setState(f.c(), VMD_STATE_PROGRAM, huge.data(), static_cast<int64_t>(huge.size()));
  EXPECT_EQ(f.plug()->lastReadStateSize, IPlugVST3::kMaxStateBytes);
  f.ops()->setState(f.c(), VMD_STATE_PROGRAM, huge.data(), 1500);
  EXPECT_EQ(f.plug()->lastReadStateSize, 1500);
}

// Five calls must produce three resets: one for the valid rate, one for the block size and one for
// switching off. The negative rate and switching back on add none.
TEST(WrapperTest, RateBlockSizeAndSwitchingOffReset) {
  Fixture f(IPlugAAX::Make, TestPlug::CreateAax);
  f.plug()->calls.clear();
  f.ops()->setSampleRate(f.c(), 96000.0);
  f.ops()->setSampleRate(f.c(), -1.0);  // ignored
  f.ops()->setMaxBlockSize(f.c(), 128);
  f.ops()->setProcessing(f.c(), 0);
  f.ops()->setProcessing(f.c(), 1);
  std::vector<bool> switchingOff;
  for (const auto& call : f.plug()->calls) {
    ASSERT_EQ(call.what, "reset");
    EXPECT_TRUE(call.locked);
    // For a reset the record's changed field carries the switching-off flag, which is true only
    // for setProcessing with 0.
    switchingOff.push_back(call.changed);
  }
  EXPECT_EQ(switchingOff, (std::vector<bool>{false, false, true}));
  EXPECT_EQ(f.plug()->GetSampleRate(), 96000.0);
}

TEST(WrapperTest, TheProcessLevelReachesThePlugInThroughEveryInterface) {
  for (const WrapperMakeProc make : {IPlugVST3::Make, IPlugVST::Make, IPlugAAX::Make}) {
    Fixture f(make);
    // The table grows over time and structSize tells how much of it exists. The whole
    // setProcessLevel entry has to lie inside that size before it may be called.
    ASSERT_GE(f.ops()->structSize, offsetof(VmdPluginOps, setProcessLevel) + sizeof f.ops()->setProcessLevel);
    EXPECT_FALSE(f.plug()->IsRenderingOffline());
    f.ops()->setProcessLevel(f.c(), VMD_PROCESS_OFFLINE);
    EXPECT_TRUE(f.plug()->IsRenderingOffline());
    f.ops()->setProcessLevel(f.c(), VMD_PROCESS_REALTIME);
    EXPECT_FALSE(f.plug()->IsRenderingOffline());
    // A plug-in without a filter list places none.
    VmdFilterSettings filter{};
    EXPECT_EQ(f.ops()->addFilter(f.c(), &filter), 0);
  }
}

// Covers both directions of the callback table: a latency change is pushed to the host once and
// stays readable through getLatency, while time is pulled from the host on request.
TEST(WrapperTest, HostCallbacksCarryLatencyAndTime) {
  Fixture f(IPlugVST3::Make);
  f.plug()->ChangeLatency(3072);
  EXPECT_EQ(f.log.latencies, (std::vector<int>{3072}));
  EXPECT_EQ(f.ops()->getLatency(f.c()), 3072);
  HostTimeInfo time;
  // transport is still false, so the callback returns 0 and the query has to fail rather than pass
  // off default values as host time.
  EXPECT_FALSE(f.plug()->QueryHostTimeInfo(&time));
  f.log.transport = true;
  f.log.time.tempo = 133.0;
  f.log.time.numerator = 7;
  f.log.time.denominator = 8;
  f.log.time.transportRunning = 1;
  EXPECT_TRUE(f.plug()->QueryHostTimeInfo(&time));
  EXPECT_EQ(time.mTempo, 133.0);
  EXPECT_EQ(time.mNumerator, 7);
  EXPECT_EQ(time.mDenominator, 8);
  EXPECT_TRUE(time.mTransportIsRunning);
  // The name "test host" matches no host the framework knows.
  EXPECT_EQ(f.plug()->QueryHostId(), kHostUnknown);
}

// Make has to turn both failures into a null result: an exception from the create procedure must
// not travel on to the host, and a null plug-in must not be wrapped. The second call also passes
// no callbacks at all.
TEST(WrapperTest, AFailedCreationGivesNoInstance) {
  VmdHostCallbacks callbacks{};
  auto throwing = [](const PlugInstanceInfo&) -> IPlugBase* { throw std::runtime_error("no"); };
  auto null = [](const PlugInstanceInfo&) -> IPlugBase* { return nullptr; };
  EXPECT_EQ(IPlugVST3::Make(&callbacks, throwing), nullptr);
  EXPECT_EQ(IPlugVST::Make(nullptr, null), nullptr);
}

TEST(PluginFactoryTest, ClassIdLayoutAndReferenceCounting) {
  // The first word is stored low byte first, the second as two 16-bit halves each low byte first,
  // and the last two high byte first. So 0x05060708 becomes 06 05 08 07, while 0x090A0B0C keeps
  // its order. This is the byte layout of a Windows GUID.
  const auto cid = MakeClassId(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
  const std::array<uint8_t, 16> expected = {0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08, 0x07,
                                            0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
  EXPECT_EQ(cid, expected);

  std::mutex lock;
  PluginFactory* slot = nullptr;
  VmdFactoryInfo info{};
  std::strcpy(info.vendor, "Maker");
  // The registry gives the factory the address of the pointer that refers to it, and the lock that
  // goes with it, so that the last release can clear the pointer. The new factory starts with one
  // reference, which is why addRef returns 2.
  slot = new PluginFactory(info, PluginFactory::Registry{&lock, &slot});
  VmdClassInfo2 classInfo{};
  std::memcpy(classInfo.cid, cid.data(), 16);
  slot->RegisterClass(classInfo, TestPlug::Create, IPlugVST3::Make);
  VmdFactory* factory = slot->AsFactory();
  EXPECT_EQ(factory->ops->countClasses(factory), 1);
  EXPECT_EQ(factory->ops->addRef(factory), 2u);

  uint8_t wrong[16] = {};
  // An id that was never registered yields null. The valid request below also passes no host
  // callbacks, which creation must accept.
  EXPECT_EQ(factory->ops->createInstance(factory, wrong, nullptr), nullptr);
  VmdPlugin* plugin = factory->ops->createInstance(factory, cid.data(), nullptr);
  ASSERT_NE(plugin, nullptr);
  VmdPluginInfo pluginInfo;
  plugin->ops->getInfo(plugin, &pluginInfo);
  EXPECT_EQ(pluginInfo.api, VMD_API_VST3);
  // The instance is ended through its own table; the reference counts checked next belong to the
  // factory alone.
  plugin->ops->destroy(plugin);

  EXPECT_EQ(factory->ops->release(factory), 1u);
  EXPECT_EQ(slot, factory == nullptr ? nullptr : PluginFactory::FromFactory(factory));
  // This drops the final reference, so factory must not be used afterwards; only slot, a local
  // variable, is still read.
  EXPECT_EQ(factory->ops->release(factory), 0u);
  EXPECT_EQ(slot, nullptr);  // the last release cleared the process-wide pointer
}

}  // namespace
