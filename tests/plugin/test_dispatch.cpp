// The parameter dispatch: what each source (editor, host automation, state restore) may change, the filter-mode
// latency and FIR table, automation blocks on the filters of their channel, and the switches that act on the
// plug-in itself.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RedirectAppData.h"
#include "ChannelSupport.h"
#include "vocab/FreezeAllFlag.h"
#include "plugin/PluginIdentity.h"
#include "plugin/Varomindel.h"

namespace {

// Changes parameters on a plug-in instance and checks the state behind them: the engine, the post
// processor, the capture, the MIDI switches and the process-wide freeze flag. Each test builds
// fresh instances with MakePlug, sends values through Change, which picks one of three entry
// routes, and reads the result back from the consumer. RecordingHost keeps the order of what the
// host was told. Latency reaches the host only inside HostProcess, so the latency test runs empty
// blocks to trigger it. The freeze flag outlives a plug-in instance, so tests that flip it hold a
// FreezeAllRestorer.
class RecordingHost : public IPlugHostLink {
public:
  // The value is dropped; the tests compare only which indices were reported and in what order.
  void InformHostOfParamChange(int idx, double) override { informed.push_back(idx); }
  void InformHostOfLatency(int samples) override { latencies.push_back(samples); }
  // Both lists grow until a test clears them, which it does to leave out calls from its own setup
  // steps.
  std::vector<int> informed, latencies;
};

// A plug-in as a wrapper leaves it: constructed, then preset 0 restored so every consumer has its value.
std::unique_ptr<Varomindel> MakePlug(IPlugHostLink* host = nullptr) {
  // The host is passed as a raw pointer. Tests declare it before the plug-in so that it is
  // destroyed after it; keep that order.
  std::unique_ptr<Varomindel> plug(static_cast<Varomindel*>(CreatePluginInstance(PlugInstanceInfo{kAPIVST3, host})));
  plug->RestorePreset(0);
  return plug;
}

enum class Source { kEditor, kHost, kRestore };
const char* SourceName(Source s) { return s == Source::kEditor ? "editor" : s == Source::kHost ? "host" : "restore"; }

// A change as each source makes it.
void Change(Varomindel& plug, int index, double value, Source source) {
  // Value is in the parameter's own units for each source. The editor and host routes take a
  // normalized number, hence the conversion.
  PlugParam* param = plug.GetParam(index);
  switch (source) {
    case Source::kEditor: plug.SetParamFromEditor(index, param->ToNormalized(value)); break;
    case Source::kHost: plug.HostSetParam(index, param->ToNormalized(value)); break;
    case Source::kRestore:
      // HandleParamChange receives no value, so the parameter must be set first or the dispatch
      // would act on the old one.
      param->Set(value);
      plug.HandleParamChange(index, false, true, true);
      break;
  }
}

// Holds the plug-in's mutex while the engine's list changes. The result is the index that
// GetFilter takes. Automation channel 0 puts the filter on no block.
int AddFilter(Varomindel& plug, int type, int model, int automationChannel, double frequency = 1000.0) {
  IPlugBase::LockGuard lock(plug.Mutex());
  return plug.Engine().AddFilter(true, 4, model, type, kBothChannels, frequency, 2.0, 6.0, 3.0, false,
                                 automationChannel);
}

// One row of the source test. It reads the consumer of a value and not the parameter, because the
// parameter takes the new value even from a source whose change is ignored.
struct SourceCase {
  std::string name;
  int index;
  double value;
  bool editor, host, restore;  // whether the change takes effect from each source
  // Flags and integers are turned into double so that one comparison serves each row.
  std::function<double(Varomindel&)> observe;
  double expected;  // what observe gives once the change took effect
};

TEST(DispatchTest, EachSourceChangesOnlyWhatItMay) {
  // Must precede the table, because the "freeze all" row flips the process-wide flag.
  const FreezeAllRestorer restorer;
  const auto post = [](Varomindel& p) -> const AudioPostParams& { return p.PostProcessor().Params(); };
  const int automationFrequency = AutomationParamIndex(1, kPropFrequency);
  // Most rows work from each source. The exceptions are freeze all (editor only), FFT size, learn
  // and clear (not from the host) and the automation block (not from a restore). Expected values
  // are in the consumer's units: a protection level of -6 dB is read back as 10^(-6/20), about
  // 0.501. The "meter hidden" row observes the negated flag, so 1 means hidden.
  const std::vector<SourceCase> cases = {
      {"bypass flag", kBypass, 1, true, true, true, [](Varomindel& p) { return double(p.Bypassed()); }, 1},
      {"engine bypass", kBypass, 1, true, true, true, [](Varomindel& p) { return double(p.Engine().Bypass()); }, 1},
      {"stage bypass", kBypass, 1, true, true, true, [&](Varomindel& p) { return double(post(p).bypass); }, 1},
      {"freeze", kFreeze, 1, true, true, true, [](Varomindel& p) { return double(p.Frozen()); }, 1},
      {"freeze all", kFreezeAllToggle, 1, true, false, false,
       [before = FreezeAllFlag::IsSet()](Varomindel&) { return double(FreezeAllFlag::IsSet() != before); }, 1},
      {"FIR length", kFilterMode, 6, true, true, true, [](Varomindel& p) { return double(p.Engine().FirLength()); },
       32768},
      {"phase", kPhaseOn, 1, true, true, true, [&](Varomindel& p) { return double(post(p).phase); }, 1},
      {"mono", kMonoOn, 1, true, true, true, [&](Varomindel& p) { return double(post(p).mono); }, 1},
      {"protection off", kGainProtectionOn, 0, true, true, true,
       [](Varomindel& p) { return p.GetGainProtection().enabled; }, 0},
      {"protection level", kGainProtectionAt, -6, true, true, true,
       [](Varomindel& p) { return p.GetGainProtection().threshold; }, std::pow(10.0, -6.0 / 20.0)},
      {"gain", kOutputGain, -12, true, true, true, [&](Varomindel& p) { return post(p).gain; }, -12},
      {"swap", kSwapLROn, 1, true, true, true, [&](Varomindel& p) { return double(post(p).swap); }, 1},
      {"FFT size", kFftSize, 9, true, false, true, [](Varomindel& p) { return double(p.Capture().FftSize()); }, 65536},
      {"mid/side", kMidSideOn, 1, true, true, true, [](Varomindel& p) { return double(p.Engine().MidSide()); }, 1},
      {"meter hidden", kShowRmsMeter, 0, true, true, true, [](Varomindel& p) { return double(!p.MeterShown()); }, 1},
      {"transition", kTransitionTime, 200, true, true, true,
       [](Varomindel& p) { return p.Engine().TransitionTime(); }, 200},
      {"hold", kTransitionHold, 20, true, true, true, [](Varomindel& p) { return p.Engine().TransitionHold(); }, 20},
      {"mute", kAudioMuteOn, 1, true, true, true, [&](Varomindel& p) { return double(post(p).mute); }, 1},
      {"pan", kMixPan, 50, true, true, true, [&](Varomindel& p) { return post(p).pan; }, 50},
      {"MIDI on", kMidiOn, 1, true, true, true, [](Varomindel& p) { return double(p.MidiOn()); }, 1},
      {"learn", kMidiLearnOn, 1, true, false, true, [](Varomindel& p) { return double(p.MidiLearnArmed()); }, 1},
      {"clear", kMidiClearOn, 1, true, false, true, [](Varomindel& p) { return double(p.MidiClearArmed()); }, 1},
      {"automation block", automationFrequency, 2500, true, true, false,
       [](Varomindel& p) { return p.Engine().GetFilter(0)->frequency; }, 2500},
  };
  for (const SourceCase& c : cases) {
    for (Source source : {Source::kEditor, Source::kHost, Source::kRestore}) {
      // The "freeze all" row compares with the flag as it stood when the table was built. Without
      // a reset per run, the flip made by the editor run would still show in the host run and trip
      // the ASSERT_NE below.
      const FreezeAllRestorer perRun;
      auto plug = MakePlug();
      // Only the automation row needs this filter: it sits on block 1 at 1000 Hz, and the row
      // moves it to 2500 Hz.
      AddFilter(*plug, kBand, kButterworth, 1);
      const double before = c.observe(*plug);
      // A row whose expected value equals the starting one would pass even if the dispatch did
      // nothing, so new rows need a value that differs from the default.
      ASSERT_NE(before, c.expected) << c.name;
      Change(*plug, c.index, c.value, source);
      const bool takes = source == Source::kEditor ? c.editor : source == Source::kHost ? c.host : c.restore;
      // For a source that may not change the setting, the consumer must still give its earlier
      // reading, not merely something other than the expected value.
      EXPECT_NEAR(c.observe(*plug), takes ? c.expected : before, 1e-12) << c.name << " from the " << SourceName(source);
      // Whatever the dispatch did, the parameter holds the new value.
      EXPECT_NEAR(plug->GetParam(c.index)->Value(), c.value, 1e-9) << c.name;
    }
  }
}

TEST(DispatchTest, FilterModeSetsTheFirPathAndAnalysisDelayAndReportsLatencyAtTheNextBlock) {
  // In each FIR row the delay is a quarter of the FIR length plus 1024: 8192 / 4 + 1024 = 3072,
  // and 32768 / 4 + 1024 = 9216. Zero-phase modes report that delay as latency; linear-phase modes
  // have the same delay but report 0.
  const struct {
    int mode;
    bool fir;
    int firLength, delay, latency;
  } modes[] = {
      {kZeroLatency, false, 0, 0, 0},         {kLinearPhaseLow, true, 8192, 3072, 0},
      {kLinearPhaseMedium, true, 16384, 5120, 0}, {kLinearPhaseHigh, true, 32768, 9216, 0},
      {kZeroPhaseLow, true, 8192, 3072, 3072},    {kZeroPhaseMedium, true, 16384, 5120, 5120},
      {kZeroPhaseHigh, true, 32768, 9216, 9216},
  };
  for (const auto& m : modes) {
    RecordingHost host;
    auto plug = MakePlug(&host);
    Change(*plug, kFilterMode, m.mode, Source::kEditor);
    EXPECT_EQ(plug->Engine().FirSwitch(), m.fir) << m.mode;
    EXPECT_EQ(plug->Engine().FirLength(), m.firLength) << m.mode;
    EXPECT_EQ(plug->Capture().AnalysisDelay(), m.delay) << m.mode;
    // A fresh instance has 0 as its reported latency, so only a mode with a nonzero latency leaves
    // a report waiting.
    EXPECT_EQ(plug->LatencyPending(), m.latency != 0) << m.mode;
    EXPECT_TRUE(host.latencies.empty()) << "reported before the block, mode " << m.mode;
    // No buffers and zero frames: the call serves only to pass a block boundary, where the pending
    // latency is applied.
    plug->HostProcess(nullptr, nullptr, 0);
    EXPECT_EQ(plug->GetLatency(), m.latency) << m.mode;
    // Modes without latency must give an empty list, not a list holding a 0.
    EXPECT_EQ(host.latencies, m.latency ? std::vector<int>{m.latency} : std::vector<int>{}) << m.mode;
  }

  // Reported once per change; a value equal to the reported one is not reported again, and a mode that comes
  // back to the reported latency before the block withdraws the report.
  RecordingHost host;
  auto plug = MakePlug(&host);
  // Five steps give four reports: 5120, nothing for the repeated mode, 0, 9216, 0.
  const int steps[] = {kZeroPhaseMedium, kZeroPhaseMedium, kLinearPhaseHigh, kZeroPhaseHigh, kZeroLatency};
  for (int mode : steps) {
    Change(*plug, kFilterMode, mode, Source::kHost);
    plug->HostProcess(nullptr, nullptr, 0);
    // The second block would add a duplicate entry if the pending report were not used up by the
    // first.
    plug->HostProcess(nullptr, nullptr, 0);
  }
  EXPECT_EQ(host.latencies, (std::vector<int>{5120, 0, 9216, 0}));
  host.latencies.clear();
  // This asks for 3072 while 0 is the reported value; the next change returns to 0 before a block
  // has run, so nothing is left to report.
  Change(*plug, kFilterMode, kZeroPhaseLow, Source::kEditor);
  Change(*plug, kFilterMode, kLinearPhaseLow, Source::kEditor);
  plug->HostProcess(nullptr, nullptr, 0);
  EXPECT_TRUE(host.latencies.empty());
  EXPECT_EQ(plug->GetLatency(), 0);
}

// Reads one filter setting as a number.
double FieldOf(const Filter& f, int property) {
  switch (property) {
    case kPropEnabled: return f.enabled;
    case kPropFrequency: return f.frequency;
    case kPropGain: return f.gain;
    case kPropChannel: return f.channel;
    case kPropQuality: return f.quality;
    case kPropRipple: return f.ripple;
    case kPropType: return f.type;
    case kPropModel: return f.model;
    case kPropOrder: return f.order;
  }
  // Reached for a property without a case, such as kPropDummy; the loop that calls this stops
  // before it.
  return 0.0;
}

TEST(DispatchTest, AutomationBlockChangesEveryFilterOnItsChannelWithTheClamps) {
  // Block 3 drives a BAND / CHEBY I filter and a LOW CUT / BUTTER one; the filters on block 4 and on no block
  // stay as they are.
  const struct {
    const char* name;
    int property;
    double value;
    // Clamps show up as values other than the one sent: 30000 Hz becomes 22049, and a ripple of
    // 0.01 becomes 0.1. Where the low cut has no use for a property it must hold a fixed value
    // instead: gain 0, quality 0.01, ripple 0.1.
    double band, lowCut;  // what each driven filter holds afterwards
  } cases[] = {
      {"enabled", kPropEnabled, 0, 0, 0},
      {"frequency above Nyquist", kPropFrequency, 30000, 22049, 22049},
      {"frequency", kPropFrequency, 123.45, 123.45, 123.45},
      {"gain only on gain types", kPropGain, 12, 12, 0},
      {"channel", kPropChannel, kLeftMid, kLeftMid, kLeftMid},
      {"quality only on quality types", kPropQuality, 50, 50, 0.01},
      {"ripple only on Chebyshev", kPropRipple, 3.5, 3.5, 0.1},
      {"ripple below the floor", kPropRipple, 0.01, 0.1, 0.1},
      {"type", kPropType, kNotch, kNotch, kNotch},
      {"model", kPropModel, kBessel, kBessel, kBessel},
      {"order", kPropOrder, 20, 20, 20},
      {"dummy", kPropDummy, 1, -1, -1},  // -1: nothing changes
  };
  for (const auto& c : cases) {
    auto plug = MakePlug();
    AddFilter(*plug, kBand, kChebyshev1, 3);
    AddFilter(*plug, kLowCut, kButterworth, 3);
    AddFilter(*plug, kBand, kChebyshev1, 4);
    AddFilter(*plug, kBand, kChebyshev1, 0);
    std::vector<Filter> before;
    for (const auto& f : plug->Engine().Filters()) {
      // Cleared after the filters are added, so that a mark found later can only come from the
      // automation change.
      f->dirty = 0;
      // Stores a copy, not the pointer, so the snapshot keeps the old values when the engine's
      // filter changes.
      before.push_back(*f);
    }
    Change(*plug, AutomationParamIndex(3, c.property), c.value, Source::kHost);
    const AudioProcessor& engine = plug->Engine();
    for (int i = 0; i < engine.FilterCount(); ++i) {
      const Filter& f = *engine.Filters()[i];
      // Filters 0 and 1 are on block 3. Filters 2 and 3 get -1, the mark for "unchanged"; no row
      // may use -1 as a real result.
      const double expected = i == 0 ? c.band : i == 1 ? c.lowCut : -1;
      // Checks each property, not just the automated one: changing the type to kNotch, for
      // instance, must leave the gain, quality and ripple as they were. The loop relies on the
      // properties being consecutive, with kPropDummy after them.
      for (int p = kPropEnabled; p < kPropDummy; ++p) {
        const double want = p == c.property && expected != -1 ? expected : FieldOf(before[i], p);
        EXPECT_NEAR(FieldOf(f, p), want, 1e-9) << c.name << ", filter " << i << ", property " << p;
      }
      // A filter that already held the clamped value counts as unchanged and must not be marked
      // dirty.
      const bool changed = expected != -1 && FieldOf(before[i], c.property) != expected;
      EXPECT_EQ(f.dirty, changed ? 1 : 0) << c.name << ", filter " << i;
    }
  }
}

TEST(DispatchTest, AutomatedGainReachesLinkedFiltersOnlyFromAFilterThatHasAGain) {
  const struct {
    const char* name;
    int automatedType;
    double memberGain;  // what the linked BAND holds afterwards (it starts at 6 dB)
  } cases[] = {
      {"from a BAND", kBand, 12.0},
      {"from a LOW CUT", kLowCut, 6.0},
  };
  for (const auto& c : cases) {
    auto plug = MakePlug();
    const int automated = AddFilter(*plug, c.automatedType, kButterworth, 3);
    // On no automation block, so the link is the only way the change can reach this filter.
    const int member = AddFilter(*plug, kBand, kButterworth, 0);
    {
      IPlugBase::LockGuard lock(plug->Mutex());
      // Groups hold filter identifiers, not list indices.
      plug->Links().groups[0].Append(plug->Engine().GetFilter(automated)->identifier);
      plug->Links().groups[0].Append(plug->Engine().GetFilter(member)->identifier);
    }
    Change(*plug, AutomationParamIndex(3, kPropGain), 12, Source::kHost);
    EXPECT_DOUBLE_EQ(plug->Engine().GetFilter(member)->gain, c.memberGain) << c.name;
  }
}

TEST(DispatchTest, FreezeAllFlipsOnEverySwitchOnFromTheEditorInEveryInstance) {
  const FreezeAllRestorer restorer;
  auto one = MakePlug();
  auto other = MakePlug();
  const bool start = FreezeAllFlag::IsSet();
  // Seen from the start, the flag flips at step 1, back at step 6 and again at step 7. The steps
  // between, an off value or an on value from the host or a restore, leave it alone. The steps
  // build on each other, so their order matters.
  const struct {
    Varomindel* plug;
    double value;
    Source source;
    bool flipped;  // relative to the start
  } steps[] = {
      {one.get(), 1, Source::kEditor, true},    {one.get(), 0, Source::kEditor, true},
      {other.get(), 1, Source::kHost, true},    {other.get(), 1, Source::kRestore, true},
      {other.get(), 0, Source::kEditor, true},  {other.get(), 1, Source::kEditor, false},
      {one.get(), 1, Source::kEditor, true},
  };
  for (const auto& s : steps) {
    Change(*s.plug, kFreezeAllToggle, s.value, s.source);
    // Works for either starting state: if the flag was set at the start, a flipped step expects it
    // to be clear.
    EXPECT_EQ(FreezeAllFlag::IsSet(), s.flipped != start) << SourceName(s.source) << " " << s.value;
  }
}

TEST(DispatchTest, MidiLearnAndClearExcludeEachOtherAndClearAllEmptiesTheTable) {
  RecordingHost host;
  auto plug = MakePlug(&host);
  Change(*plug, kMidiLearnOn, 1, Source::kEditor);
  EXPECT_TRUE(plug->MidiLearnArmed());
  // Drops the notices from arming learn, so the list below holds only what pressing clear causes.
  host.informed.clear();
  Change(*plug, kMidiClearOn, 1, Source::kEditor);
  EXPECT_TRUE(plug->MidiClearArmed());
  EXPECT_FALSE(plug->MidiLearnArmed());
  // Disarming must also reset the parameter, or the button would still show as on.
  EXPECT_EQ(plug->GetParam(kMidiLearnOn)->Value(), 0.0);
  // The learn button was released from the user side: the host hears of it.
  EXPECT_EQ(host.informed, (std::vector<int>{kMidiClearOn, kMidiLearnOn}));

  Change(*plug, kMidiLearnOn, 1, Source::kEditor);
  EXPECT_TRUE(plug->MidiLearnArmed());
  EXPECT_FALSE(plug->MidiClearArmed());
  EXPECT_EQ(plug->GetParam(kMidiClearOn)->Value(), 0.0);

  // Host automation of either switch is ignored.
  Change(*plug, kMidiClearOn, 1, Source::kHost);
  // The host's write leaves the clear parameter itself at 1 although nothing is armed, which gives
  // the clear-all step below a value to reset.
  EXPECT_FALSE(plug->MidiClearArmed());
  EXPECT_TRUE(plug->MidiLearnArmed());

  // "Midi clear all": only from the editor; both switches go back to off.
  Change(*plug, kMidiClearAll, 1, Source::kEditor);
  EXPECT_FALSE(plug->MidiLearnArmed());
  EXPECT_EQ(plug->GetParam(kMidiLearnOn)->Value(), 0.0);
  EXPECT_EQ(plug->GetParam(kMidiClearOn)->Value(), 0.0);
  // Goes through the whole table, since a single entry left in use would mean it was not emptied.
  for (const MidiMapping& m : plug->MidiMappings()) EXPECT_EQ(m.inUse, 0);
}

}  // namespace
