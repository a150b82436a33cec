/*
 * Creates the plug-in through CreatePluginInstance, the function the format wrappers are also
 * given, and checks its state from outside. Make() serves the tests that talk to the instance
 * directly, with no host or with a QuietHost that records notifications; the last test goes
 * through the VST3, VST2 and AAX wrappers instead. The tests follow an instance from its start
 * values through a sample rate change, an editor resize and audio blocks to its destruction. A new
 * rate is passed with SetSampleRate() and takes effect at the following ResetProcessing(false), so
 * the order of these two calls matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RedirectAppData.h"
#include "framework/IPlugAAX.h"
#include "framework/IPlugVST.h"
#include "framework/IPlugVST3.h"
#include "plugin/PluginIdentity.h"
#include "plugin/Varomindel.h"

namespace {

// Records what the plug-in tells its host.
class QuietHost : public IPlugHostLink {
public:
  // Keeps only the index, because the tests ask whether the host was told at all and not which
  // value it got.
  void InformHostOfParamChange(int idx, double) override { informed.push_back(idx); }
  void InformHostOfLatency(int samples) override { latencies.push_back(samples); }
  std::vector<int> informed, latencies;
};

// The caller owns the instance. A host passed in stays the caller's; the tests declare it before
// the plug-in, so it is destroyed after it.
std::unique_ptr<Varomindel> Make(EAPI api, IPlugHostLink* host = nullptr) {
  return std::unique_ptr<Varomindel>(static_cast<Varomindel*>(CreatePluginInstance(PlugInstanceInfo{api, host})));
}

TEST(VaromindelTest, BusesAreNamedPerInterface) {
  auto vst2 = Make(kAPIVST2);
  const char* vst2In[] = {"Main input left", "Main input right", "Side chain input left", "Side chain input right"};
  ASSERT_EQ(vst2->NInChannels(), 4);
  ASSERT_EQ(vst2->NOutChannels(), 2);
  for (int ch = 0; ch < 4; ++ch) EXPECT_STREQ(vst2->GetInputLabel(ch), vst2In[ch]);
  EXPECT_STREQ(vst2->GetOutputLabel(0), "Output left");
  EXPECT_STREQ(vst2->GetOutputLabel(1), "Output right");
  EXPECT_STREQ(vst2->GetInputBusLabel(0), "");

  for (EAPI api : {kAPIVST3, kAPIAAX}) {
    auto plug = Make(api);
    EXPECT_STREQ(plug->GetInputBusLabel(0), "Main input");
    EXPECT_STREQ(plug->GetInputBusLabel(1), "Side chain input");
    EXPECT_STREQ(plug->GetOutputBusLabel(0), "Output");
    EXPECT_STREQ(plug->GetInputLabel(0), "");
  }
  // AAX gets one input channel fewer than the four of VST2.
  EXPECT_EQ(Make(kAPIAAX)->NInChannels(), 3);
}

TEST(VaromindelTest, ConstructionLeavesStartValuesAndAllParameters) {
  QuietHost host;
  auto plug = Make(kAPIVST3, &host);
  // The counts differ by 39, so a new parameter changes the first number and, if it is stored, the
  // second as well.
  EXPECT_EQ(plug->NParams(), 303);
  EXPECT_EQ(plug->NStoredParams(), 264);
  EXPECT_STREQ(plug->GetParam(kMidiClearAll)->GetNameForHost(), "Midi clear all");
  EXPECT_STREQ(plug->GetParam(kMidiOn)->GetNameForHost(), "Midi on/off");
  // Palette entries the colour parameters take their defaults from.
  EXPECT_EQ(PackColor(plug->Palette()[2]), 4934475);
  // 4934475 is 0x4B4B4B, so the three low bytes are equal and this value cannot reveal a swapped
  // byte order.
  EXPECT_EQ(plug->GetParam(kSendColor)->GetDefault(), 4934475.0);

  const GainProtection& g = plug->GetGainProtection();
  EXPECT_EQ(g.level, 6.0);  // until the first parameter push
  EXPECT_EQ(g.threshold, 0.0);
  EXPECT_EQ(g.enabled, 1.0);
  // 5 ms at 44100 Hz is 220.5 samples, cut to 220; hold and release are half a second, 22050
  // samples.
  EXPECT_EQ(g.attackSamples, 220);
  EXPECT_EQ(g.holdSamples, 22050);
  EXPECT_EQ(g.releaseSamples, 22050);
  EXPECT_EQ(g.state, GainProtection::kIdle);

  EXPECT_EQ(plug->PluginSampleRate(), 44100);
  EXPECT_EQ(plug->Layout().width, 1024);
  EXPECT_EQ(plug->Layout().height, 600);
  EXPECT_EQ(plug->HostTime().mTempo, 120.0);
  EXPECT_EQ(plug->HostTime().mPPQPos, -1.0);
  EXPECT_FALSE(plug->Bypassed());
  EXPECT_FALSE(plug->Frozen());
  EXPECT_TRUE(plug->MeterShown());
  EXPECT_TRUE(plug->MidiOn());
  EXPECT_FALSE(plug->MidiLearnArmed());
  EXPECT_FALSE(plug->LatencyPending());
  for (const MidiMapping& mapping : plug->MidiMappings()) EXPECT_EQ(mapping.inUse, 0);

  // The default preset "-" holds the state as written after construction.
  EXPECT_STREQ(plug->GetPresetName(0), "-");
  ChunkBuffer now;
  plug->WriteState(&now);
  EXPECT_EQ(*plug->GetPresetChunk(0), now);
  // Setting the start values must not reach the host as parameter changes.
  EXPECT_TRUE(host.informed.empty());
}

TEST(VaromindelTest, SampleRateReachesEveryRateDependentPart) {
  // Attack is 5 ms and hold and release are half the rate, with fractions dropped: 22050 Hz gives
  // 110.25, so 110, and 100 Hz gives 0.5, so an attack of 0 samples. The rate itself is cut too,
  // 44100.9 to 44100.
  const struct {
    double rate;
    int applied, attack, hold, release;
  } cases[] = {
      {44100.0, 44100, 220, 22050, 22050}, {48000.0, 48000, 240, 24000, 24000}, {96000.0, 96000, 480, 48000, 48000},
      {22050.0, 22050, 110, 11025, 11025}, {44100.9, 44100, 220, 22050, 22050}, {100.0, 100, 0, 50, 50},
  };
  // One instance runs through all rows, so each row also shows that the values of the row before
  // are replaced.
  auto plug = Make(kAPIVST3);
  for (const auto& c : cases) {
    plug->SetSampleRate(c.rate);
    plug->ResetProcessing(false);
    EXPECT_EQ(plug->PluginSampleRate(), c.applied) << c.rate;
    const GainProtection& g = plug->GetGainProtection();
    EXPECT_EQ(g.attackSamples, c.attack) << c.rate;
    EXPECT_EQ(g.holdSamples, c.hold) << c.rate;
    EXPECT_EQ(g.releaseSamples, c.release) << c.rate;
  }
  // Switching processing off changes nothing.
  plug->SetSampleRate(48000.0);
  plug->ResetProcessing(true);
  // 100 is the rate of the table's last row: the 48000 given above has not been applied.
  // Reordering the table changes this number.
  EXPECT_EQ(plug->PluginSampleRate(), 100);
}

TEST(VaromindelTest, EditorResizeStoresTheSizeWithoutTellingTheHost) {
  QuietHost host;
  auto plug = Make(kAPIVST3, &host);
  plug->EditorResized(800, 500);
  EXPECT_EQ(plug->Layout().width, 800);
  EXPECT_EQ(plug->Layout().height, 500);
  EXPECT_EQ(plug->GetParam(kDisplayWidth)->Value(), 800.0);
  EXPECT_EQ(plug->GetParam(kDisplayHeight)->Value(), 500.0);
  // The same size again only re-applies the layout: the parameters keep what they hold.
  plug->GetParam(kDisplayWidth)->Set(1000.0);
  // The 1000 set by hand survives, which shows that an unchanged size does not write the
  // parameters again.
  plug->EditorResized(800, 500);
  EXPECT_EQ(plug->GetParam(kDisplayWidth)->Value(), 1000.0);
  // Sizes outside the parameters' ranges are clamped there, kept in the layout.
  plug->EditorResized(6000, 100);
  EXPECT_EQ(plug->Layout().width, 6000);
  // The layout keeps 6000 while the width parameter stops at 5120; the height of 100 is raised to
  // 240 in its parameter.
  EXPECT_EQ(plug->GetParam(kDisplayWidth)->Value(), 5120.0);
  EXPECT_EQ(plug->GetParam(kDisplayHeight)->Value(), 240.0);
  EXPECT_TRUE(host.informed.empty());
}

TEST(VaromindelTest, BlockCopiesTheMainInputAndReportsPendingLatency) {
  auto plug = Make(kAPIVST3);
  plug->SetInChannelConnected(0, true);
  plug->SetInChannelConnected(1, true);
  plug->SetInChannelConnected(2, true);  // side chain: no connected output 2
  plug->SetOutChannelConnected(0, true);
  plug->SetOutChannelConnected(1, true);
  // The output stage fades in from silence over its first 50 ms.
  std::vector<double> silence(4096, 0.0), sink(4096);
  double* silentIns[4] = {silence.data(), silence.data(), silence.data(), silence.data()};
  double* sinks[2] = {sink.data(), sink.data()};
  // 4096 samples at the initial 44100 Hz last about 93 ms, longer than the fade, so the next block
  // passes at full level and can be compared exactly.
  plug->HostProcess(silentIns, sinks, 4096);
  // The outputs start at -1.0, so a block that writes nothing cannot pass for a copy.
  std::vector<std::vector<double>> in(4, std::vector<double>(16)), out(2, std::vector<double>(16, -1.0));
  for (int i = 0; i < 16; ++i) {
    in[0][i] = 0.1 * i;
    in[1][i] = -0.05 * i;
    // A side chain signal far from the main input's values would show at once if it leaked into an
    // output.
    in[2][i] = 7.0;
  }
  double* ins[4] = {in[0].data(), in[1].data(), in[2].data(), in[3].data()};
  double* outs[2] = {out[0].data(), out[1].data()};
  plug->HostProcess(ins, outs, 16);
  EXPECT_EQ(out[0], in[0]);
  EXPECT_EQ(out[1], in[1]);

  // No main channel: the outputs stay as they were.
  plug->SetOutChannelConnected(0, false);
  plug->SetOutChannelConnected(1, false);
  std::fill(out[0].begin(), out[0].end(), -1.0);
  plug->HostProcess(ins, outs, 16);
  // A copy would have put 0.3 here, the input's fourth sample.
  EXPECT_EQ(out[0][3], -1.0);
}

TEST(VaromindelTest, ManyInstancesComeAndGo) {
  // Counted relative to the start, so instances alive elsewhere in the process do not matter.
  const int before = IPlugBase::LiveInstances();
  std::vector<std::unique_ptr<IPlugWrapper>> wrappers;
  for (int i = 0; i < 60; ++i) {
    // The three formats take turns, 20 wrappers each, all made without host callbacks.
    IPlugWrapper* (*make)(const VmdHostCallbacks*, PlugCreateProc) = i % 3 == 0 ? IPlugVST3::Make : i % 3 == 1 ? IPlugVST::Make : IPlugAAX::Make;
    wrappers.emplace_back(make(nullptr, CreatePluginInstance));
    ASSERT_TRUE(wrappers.back());
  }
  EXPECT_EQ(IPlugBase::LiveInstances(), before + 60);
  // Destroying a wrapper must destroy the plug-in it created, or the count stays above its start.
  wrappers.clear();
  EXPECT_EQ(IPlugBase::LiveInstances(), before);
}

}  // namespace
