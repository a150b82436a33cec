/*
 * Drives an IPlugBase through a TestPlug and checks both what reaches the plug-in and what a
 * RecordingHost hears. An editor change passes through the lock to HandleParamChange and to the
 * host, a host change is not echoed back, and a restore dispatches all six parameters whatever the
 * chunk holds. Each test gets a fresh plug-in and host, but within a test the logs accumulate, so
 * steps that compare counts either clear them or allow for earlier entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TestPlug.h"
#include "framework/IPlugBase.h"

namespace {

class IPlugBaseTest : public ::testing::Test {
protected:
  // Declared before plug because the plug-in takes its address. Members are destroyed in reverse
  // order, so the host also outlives the plug-in.
  RecordingHost host;
  TestPlug plug{PlugInstanceInfo{kAPIVST3, &host}};
};

// Inputs and outputs are sized separately by their largest count: "2-1 3-2" gives three inputs and
// two outputs. An empty text gives no channels at all, and asking about channel 0 must still work.
TEST(IPlugBaseConfigTest, ChannelRecordsAreSizedByTheLargestCounts) {
  const struct {
    const char* text;
    int pairs, nIn, nOut;
  } cases[] = {
      {"1-1 2-2 4-2", 3, 4, 2},
      {"2-1 3-2", 2, 3, 2},
      {"  2-2   junk 1-1 ", 2, 2, 2},  // unreadable words are skipped
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    IPlugConfig config = TestPlug::Config(c.text);
    IPlugBase base(config, PlugInstanceInfo{});
    EXPECT_EQ(base.NChannelIO(), c.pairs) << c.text;
    EXPECT_EQ(base.NInChannels(), c.nIn) << c.text;
    EXPECT_EQ(base.NOutChannels(), c.nOut) << c.text;
    EXPECT_FALSE(base.IsInChannelConnected(0));
    EXPECT_FALSE(base.OutChannelExists(c.nOut));
  }
}

TEST_F(IPlugBaseTest, AppendedParametersAreNotStored) {
  EXPECT_EQ(plug.NParams(), 6);
  EXPECT_EQ(plug.NStoredParams(), 4);
  ChunkBuffer chunk;
  plug.SerializeParams(&chunk);
  // Four stored parameters of eight bytes each; the two appended ones add nothing.
  EXPECT_EQ(chunk.Size(), 4 * 8);
}

TEST_F(IPlugBaseTest, EditorChangeSetsUnderTheLockTellsTheHostThenDispatches) {
  plug.SetParamFromEditor(0, 0.5);
  ASSERT_EQ(plug.calls.size(), 1u);
  const TestPlug::Call& call = plug.calls[0];
  EXPECT_EQ(call.index, 0);
  EXPECT_FALSE(call.fromHost);
  EXPECT_FALSE(call.fromRestore);
  EXPECT_TRUE(call.changed);
  EXPECT_TRUE(call.locked);
  // Half of the range -90 to 6 is -90 + 96 * 0.5 = -42.
  EXPECT_DOUBLE_EQ(call.value, -42.0);
  ASSERT_EQ(host.informed.size(), 1u);
  EXPECT_EQ(host.informed[0], 0);
  // The same value again: dispatched, but not as a change.
  plug.SetParamFromEditor(0, 0.5);
  EXPECT_FALSE(plug.calls.back().changed);
  // The host hears the rounded value of a stepped parameter.
  plug.SetParamFromEditor(3, 0.52);
  // 0.52 maps to -5 + 10 * 0.52 = 0.2, which rounds to 0, and 0 is 0.5 when normalised again.
  EXPECT_DOUBLE_EQ(host.informedValues.back(), 0.5);
  // Out-of-range indices do nothing.
  plug.SetParamFromEditor(6, 1.0);
  plug.SetParamFromEditor(-1, 1.0);
  // Two calls for parameter 0 and one for parameter 3. The indices 6 and -1 added none.
  EXPECT_EQ(plug.calls.size(), 3u);
}

TEST_F(IPlugBaseTest, HostChangesArriveMarkedFromHost) {
  plug.HostSetParam(2, 1.0);
  ASSERT_EQ(plug.calls.size(), 1u);
  EXPECT_TRUE(plug.calls[0].fromHost);
  EXPECT_TRUE(plug.calls[0].changed);
  EXPECT_TRUE(plug.calls[0].locked);
  EXPECT_TRUE(host.informed.empty());  // the host made the change; it is not told back
}

TEST_F(IPlugBaseTest, RestoreAppliesStoredValuesThenDispatchesEveryParameter) {
  ChunkBuffer chunk;
  for (double v : {-6.0, 2.0, 1.0, 99.0}) chunk.Put(v);
  // The refused parameter's eight bytes are still consumed, otherwise the values after it would
  // shift; the returned position is 32 all the same.
  plug.refuseRestoreOf = 1;
  EXPECT_EQ(plug.UnserializeParams(&chunk, 0), 32);
  EXPECT_EQ(plug.GetParam(0)->Value(), -6.0);
  EXPECT_EQ(plug.GetParam(1)->Value(), 1.0);  // refused: keeps its value
  EXPECT_EQ(plug.GetParam(2)->Value(), 1.0);
  EXPECT_EQ(plug.GetParam(3)->Value(), 5.0);  // clamped to the range
  ASSERT_EQ(plug.calls.size(), 6u);           // all parameters, the appended ones too
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(plug.calls[i].index, i);
    EXPECT_TRUE(plug.calls[i].fromRestore);
    EXPECT_FALSE(plug.calls[i].fromHost);
    EXPECT_TRUE(plug.calls[i].locked);
  }
}

// The chunk has 11 bytes: the first value is read, the second needs eight and finds three. Later
// parameters keep their values, yet all six are dispatched so that the plug-in can bring itself in
// line with what was restored.
TEST_F(IPlugBaseTest, TruncatedRestoreStopsAtTheCutButStillDispatches) {
  ChunkBuffer chunk;
  chunk.Put(-12.0);
  chunk.PutBytes("\x01\x02\x03", 3);
  EXPECT_EQ(plug.UnserializeParams(&chunk, 0), -1);
  EXPECT_EQ(plug.GetParam(0)->Value(), -12.0);
  EXPECT_EQ(plug.GetParam(1)->Value(), 1.0);
  EXPECT_EQ(plug.Count("param"), 6);
  plug.calls.clear();
  EXPECT_EQ(plug.UnserializeParams(&chunk, -1), -1);  // a failed earlier read reads nothing more
  EXPECT_EQ(plug.GetParam(0)->Value(), -12.0);
  EXPECT_EQ(plug.Count("param"), 6);
}

TEST_F(IPlugBaseTest, DefaultPresetHoldsTheStateAndRestoresIt) {
  EXPECT_EQ(plug.NPresets(), 1);
  EXPECT_TRUE(plug.IsPresetInitialized(0));
  EXPECT_STREQ(plug.GetPresetName(0), "-");
  // The constructor of TestPlug has already used the single preset slot.
  EXPECT_FALSE(plug.MakeDefaultPreset("again"));  // no uninitialised preset left
  plug.GetParam(0)->Set(-30.0);
  EXPECT_TRUE(plug.RestorePreset(0));
  EXPECT_EQ(plug.GetParam(0)->Value(), 0.0);
  EXPECT_EQ(plug.Count("param"), 6);
  EXPECT_FALSE(plug.RestorePreset(1));

  // The plain base class never makes its default preset here, so the slot is uninitialised: it
  // reports the name "empty" and cannot be restored.
  IPlugBase bare(TestPlug::Config(), PlugInstanceInfo{});
  EXPECT_STREQ(bare.GetPresetName(0), "empty");
  EXPECT_FALSE(bare.RestorePreset(0));
}

TEST_F(IPlugBaseTest, ReportsOnlyParametersItIsAskedTo) {
  plug.ReportParamsToHost();
  // Index 2 is missing because TestPlug answers false for it in IsParamReportedToHost.
  EXPECT_EQ(host.informed, (std::vector<int>{0, 1, 3, 4, 5}));
}

TEST_F(IPlugBaseTest, LatencyEditsAndResizeReachTheHost) {
  plug.ChangeLatency(5120);
  EXPECT_EQ(plug.GetLatency(), 5120);
  EXPECT_EQ(host.latencies, (std::vector<int>{5120}));
  plug.BeginHostParamEdit(4);
  plug.EndHostParamEdit(4);
  // Index 9 is outside the six parameters and must not reach the host, so begun holds 4 alone.
  plug.BeginHostParamEdit(9);
  EXPECT_EQ(host.begun, (std::vector<int>{4}));
  EXPECT_EQ(host.ended, (std::vector<int>{4}));
  // A resize request ends in the plug-in's own layout, whether or not the host frame follows.
  host.acceptResize = false;
  // The return value is the host's refusal, but EditorResized has still run once with the
  // requested size.
  EXPECT_FALSE(plug.RequestEditorResize(800, 500));
  ASSERT_EQ(plug.Count("resized"), 1);
  EXPECT_EQ(plug.calls.back().index, 800);
  EXPECT_EQ(plug.calls.back().value, 500.0);
  EXPECT_EQ(host.resizes.size(), 1u);
}

TEST_F(IPlugBaseTest, TimeInfoComesFromTheHostOrStaysAsItWas) {
  HostTimeInfo info;
  // The host has no transport, so the call fails and the structure keeps its defaults. The tempo
  // query falls back to 120.
  EXPECT_FALSE(plug.QueryHostTimeInfo(&info));
  EXPECT_EQ(info.mTempo, 120.0);
  EXPECT_EQ(info.mSamplePos, -1.0);
  EXPECT_EQ(info.mNumerator, 4);
  EXPECT_EQ(plug.QueryHostTempo(), 120.0);
  host.hasTransport = true;
  host.time.mTempo = 97.5;
  host.time.mSamplePos = 4410;
  EXPECT_TRUE(plug.QueryHostTimeInfo(&info));
  EXPECT_EQ(info.mSamplePos, 4410.0);
  EXPECT_EQ(plug.QueryHostTempo(), 97.5);
}

TEST_F(IPlugBaseTest, HostIdAndInterfaceNames) {
  // Upper case in "FRUITY loops" and the number after "Digital Performer" do not prevent a match,
  // but "Bitwig" without "Studio" is not enough.
  const struct {
    const char* name;
    EHost id;
  } hosts[] = {{"", kHostUnknown},
               {"Cakewalk SONAR", kHostCakewalk},
               {"FRUITY loops", kHostFruity},
               {"Digital Performer 11", kHostDigitalPerformer},
               {"Bitwig Studio", kHostBitwig},
               {"Bitwig", kHostUnknown}};
  for (const auto& h : hosts) {
    host.name = h.name;
    EXPECT_EQ(plug.QueryHostId(), h.id) << h.name;
  }
  const struct {
    EAPI api;
    const char* name;
  } apis[] = {{kAPIVST2, "VS2"}, {kAPIVST3, "VS3"}, {kAPIAAX, "AAX"}, {kAPISA, "APP"}};
  for (const auto& a : apis) {
    // The null host link shows that these two queries depend only on the API given at creation.
    IPlugBase base(TestPlug::Config(), PlugInstanceInfo{a.api, nullptr});
    EXPECT_EQ(base.QueryPluginApi(), a.api);
    EXPECT_STREQ(base.ApiShortName(), a.name);
  }
  EXPECT_STREQ(IPlugBase::ArchName(), "x86-64");
}

TEST_F(IPlugBaseTest, EditorThreadAndPostedLayout) {
  EXPECT_TRUE(plug.IsEditorThread());  // the creating thread until the editor marks its own
  bool otherIsEditor = true;
  // The join ends the other thread before its result is read, so the plain bool needs no
  // synchronisation of its own.
  std::thread([&] {
    otherIsEditor = plug.IsEditorThread();
    plug.PostEditorLayout();
  }).join();
  EXPECT_FALSE(otherIsEditor);
  EXPECT_TRUE(plug.TakePostedEditorLayout());
  EXPECT_FALSE(plug.TakePostedEditorLayout());  // one request, one layout
  // The role moves to the thread that marks itself, so the creating thread loses it.
  std::thread([&] { plug.MarkEditorThread(); }).join();
  EXPECT_FALSE(plug.IsEditorThread());
}

TEST_F(IPlugBaseTest, HostCallsReachThePlugInInsideTheLock) {
  plug.calls.clear();
  plug.stateCallsLocked.clear();
  plug.HostSetParam(0, 1.0);
  MidiMessage msg;
  msg.mStatus = 0xB0;
  plug.HostMidi(msg);
  plug.HostReset(true);
  ChunkBuffer chunk;
  plug.HostWriteState(&chunk);
  plug.HostReadState(&chunk, 0);
  // The buffers match the call below: four samples each, four input pointers for the "4-2" layout,
  // and two outputs. TestPlug copies as many input pointers as it has input channels, so fewer
  // would be read past the end.
  double in[4] = {}, out[4] = {};
  double* ins[4] = {in, in, in, in};
  double* outs[2] = {out, out};
  plug.HostProcess(ins, outs, 4);
  std::vector<std::string> seen;
  for (const TestPlug::Call& call : plug.calls) {
    EXPECT_TRUE(call.locked) << call.what;
    // HostReadState dispatches the six parameters as well. Leaving them out keeps the expected
    // list to one entry per direct host call, though their lock flag is still checked above.
    if (!call.fromRestore) seen.push_back(call.what);  // the restore pushes every parameter
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"param", "midi", "reset", "process"}));
  // One entry for the write and one for the read.
  EXPECT_EQ(plug.stateCallsLocked, (std::vector<bool>{true, true}));
  EXPECT_FALSE(plug.Mutex().HeldByThisThread());
}

}  // namespace
