// The level meter inside the plug-in: which blocks feed it, the sample rate, scale and bypass it takes from
// the plug-in, the protection's reduction on its handle, and where the editor shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "ChannelSupport.h"
#include "ProcessRig.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/IPlugVST3.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQPanels.h"
#include "gui/KQPopup.h"
#include "gui/KQRmsMeterControl.h"
#include "vocab/FreezeAllFlag.h"

namespace {

void FillSine(ProcessRig& rig, double amplitude, double rate) {
  for (int i = 0; i < ProcessRig::kMaxFrames; ++i) {
    const double x = amplitude * std::sin(2.0 * std::numbers::pi * 1000.0 * i / rate);
    for (int ch = 0; ch < 2; ++ch) rig.In(ch)[i] = x;
  }
}

TEST(LevelMeterInPlugin, BlocksFeedItUnlessBypassedFrozenOrHidden) {
  const FreezeAllRestorer restorer;
  struct Case {
    std::string name;
    std::function<void(ProcessRig&)> setUp;
    bool fed;
  };
  const Case cases[] = {
      {"stereo", [](ProcessRig&) {}, true},
      {"mono", [](ProcessRig& r) { r.Connect({0}, {0}); }, true},
      {"bypassed", [](ProcessRig& r) { r.Set(kBypass, 1); }, false},
      {"frozen", [](ProcessRig& r) { r.Set(kFreeze, 1); }, false},
      {"all frozen", [](ProcessRig&) { FreezeAllFlag::Toggle(); }, false},
      {"meter hidden", [](ProcessRig& r) { r.Set(kShowRmsMeter, 0); }, false},
  };
  for (const Case& c : cases) {
    const FreezeAllRestorer perCase;
    ProcessRig rig(48000.0);
    rig.Settle();
    c.setUp(rig);
    FillSine(rig, 0.5, 48000.0);
    rig.Process(24000);
    KQRmsMeterControl* meter = rig.plug->LevelMeter();
    ASSERT_NE(meter, nullptr);
    for (int ch = 0; ch < 2; ++ch) {
      const auto lv = meter->ChannelLevels(ch);
      if (c.fed) {
        EXPECT_NEAR(lv.rms, -9.03, 0.05) << c.name << " channel " << ch;
      } else {
        EXPECT_TRUE(std::isinf(lv.rms)) << c.name << " channel " << ch;
      }
    }
  }
}

TEST(LevelMeterInPlugin, TakesTheRateTheScaleAndTheBypassFromThePlugin) {
  ProcessRig rig(96000.0);
  KQRmsMeterControl* meter = rig.plug->LevelMeter();
  EXPECT_EQ(meter->SampleRate(), 96000);
  EXPECT_EQ(meter->RmsWindowSamples(), 28800);
  rig.Set(kRmsTopDb, 11);
  rig.Set(kRmsDbSize, 0);
  EXPECT_DOUBLE_EQ(meter->GetScale().topDb, -60.0);
  EXPECT_DOUBLE_EQ(meter->GetScale().bottomDb, -72.0);
  rig.Set(kBypass, 1);
  EXPECT_TRUE(meter->Bypassed());
  rig.Set(kBypass, 0);
  EXPECT_FALSE(meter->Bypassed());
}

TEST(LevelMeterInPlugin, TheHandleMovesWithTheProtectionsReduction) {
  ProcessRig rig(48000.0);
  rig.Settle();
  rig.Set(kGainProtectionAt, -6.0);
  FillSine(rig, 1.0, 48000.0);
  rig.Process(4800);
  const double reduction = rig.plug->GetGainProtection().gain;
  ASSERT_LT(reduction, -1.0);
  KQRmsMeterControl* meter = rig.plug->LevelMeter();
  const auto scale = meter->GetScale();
  EXPECT_EQ(meter->HandleRect().top, scale.Y(reduction, meter->GetRECT().bottom));
}

// A host reads what the protection did through the entry table: the deepest reduction and the frames it lowered,
// counted frame by frame whatever the block size.
TEST(LevelMeterInPlugin, AHostReadsWhatTheProtectionDidWhateverTheBlockSize) {
  constexpr int kRate = 48000, kFrames = 2 * kRate;
  // Quiet, then 0.1 s of peaks at 2.0 (+6 dB over the 0 dB level) once the fade-in from construction is over, then
  // quiet: no sample is 0, so every frame the protection lowered differs from the same run with it off.
  std::vector<double> in(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    const double amplitude = i >= kRate / 5 && i < 3 * kRate / 10 ? 2.0 : 0.1;
    in[i] = amplitude * (0.6 + 0.4 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / kRate));
  }
  struct Run {
    std::vector<double> out;
    VmdProtectionReport report{};
  };
  const auto run = [&](int block, bool protect) {
    const std::unique_ptr<IPlugWrapper> wrapper(IPlugVST3::Make(nullptr, CreatePluginInstance));
    VmdPlugin* plugin = wrapper->AsPlugin();
    const VmdPluginOps& ops = *plugin->ops;
    EXPECT_GE(ops.structSize, offsetof(VmdPluginOps, getProtectionReport) + sizeof ops.getProtectionReport);
    ops.setSampleRate(plugin, kRate);
    ops.setMaxBlockSize(plugin, block);
    EXPECT_EQ(ops.setBusArrangement(plugin, 2, 0), 1);
    ops.setParamNormalized(plugin, kGainProtectionOn, protect ? 1.0 : 0.0);
    ops.setProcessing(plugin, 1);
    Run r;
    r.out.resize(kFrames);
    std::vector<double> right(static_cast<size_t>(block));
    for (int pos = 0; pos < kFrames; pos += block) {
      const int n = std::min(block, kFrames - pos);
      const double* inputs[2] = {in.data() + pos, in.data() + pos};
      double* outputs[2] = {r.out.data() + pos, right.data()};
      ops.process(plugin, nullptr, 0, inputs, outputs, n);
    }
    EXPECT_EQ(ops.getProtectionReport(plugin, &r.report), 1);
    return r;
  };
  const Run free = run(480, false);
  EXPECT_EQ(free.report.loweredFrames, 0);
  EXPECT_EQ(free.report.lowestGain, 0.0);
  for (const int block : {64, 480, 4800, kFrames}) {
    SCOPED_TRACE(block);
    const Run held = run(block, true);
    int64_t lowered = 0;
    for (int i = 0; i < kFrames; ++i) lowered += held.out[i] != free.out[i];
    EXPECT_GT(lowered, kRate / 2);
    EXPECT_EQ(held.report.loweredFrames, lowered);
    EXPECT_NEAR(held.report.lowestGain, -20.0 * std::log10(2.0), 0.01);
  }
}

TEST(LevelMeterInPlugin, SitsBesideTheAnalyserAndFollowsSizeAndShowSwitch) {
  ProcessRig rig;
  Varomindel& plug = *rig.plug;
  KQRmsMeterControl* meter = plug.LevelMeter();
  EXPECT_EQ(meter->GetRECT(), Rect(967, 28, 1011, 437));
  EXPECT_FALSE(meter->IsHidden());
  plug.SetParamFromEditor(kShowRmsMeter, 0.0);
  EXPECT_TRUE(meter->IsHidden());
  plug.SetParamFromEditor(kShowRmsMeter, 1.0);
  EXPECT_FALSE(meter->IsHidden());

  HeadlessEditor editor([&](const VmdEditorHost* h) { return plug.GetGUI()->OpenEditor(h); });
  ASSERT_TRUE(editor.IsOpen());
  ASSERT_TRUE(editor.SetSize(1280, 720));
  EXPECT_EQ(meter->GetRECT(), Rect(1217, 28, 1267, 557));
  // The pop-up is pulled back inside a smaller editor.
  plug.Popup()->ShowMessage("INFO", "x", kPopupInfo, 1200, 700);
  ASSERT_TRUE(editor.SetSize(640, 400));
  EXPECT_LE(plug.Popup()->GetRECT().right, 640);
  EXPECT_LE(plug.Popup()->GetRECT().bottom, 400);
  EXPECT_EQ(meter->GetRECT(), Rect(593, 28, 627, 237));
}

// In silence only the meter moves: a tick draws it and leaves the analyser beside it and the panel's frame around
// both alone.
TEST(LevelMeterInPlugin, InSilenceATickDrawsTheMeterAndNothingBesideIt) {
  ProcessRig rig;
  Varomindel& plug = *rig.plug;
  IGraphics& g = *plug.GetGUI();
  HeadlessEditor editor([&](const VmdEditorHost* h) { return g.OpenEditor(h); });
  ASSERT_TRUE(editor.IsOpen());
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      rig.ClearInputs();
      rig.Process(1764);
      editor.AdvanceMs(40);
      editor.Tick();
    }
  };
  // Until the analyser's picture stands still.
  frames(40);
  const Rect meter = plug.LevelMeter()->GetRECT();
  const KQPanelControl* panel = nullptr;
  for (int i = 0; i < g.NControls() && !panel; ++i) {
    const auto* p = dynamic_cast<const KQPanelControl*>(g.GetControl(i));
    if (p && p->GetRECT().left < meter.left && p->GetRECT().right > meter.right) panel = p;
  }
  ASSERT_NE(panel, nullptr);
  // Pixels a drawing of either would paint over: the analyser's last column, the frame's right edge.
  const int middle = (meter.top + meter.bottom) / 2;
  const int columns[] = {meter.left - 1, panel->GetRECT().right - 1};
  const LICE_pixel mark = LICE_RGBA(1, 2, 3, 4);
  for (int x : columns) LICE_PutPixel(g.DrawLayer(), x, middle, mark);
  const int64_t draws = g.DrawCount();
  frames(3);
  EXPECT_EQ(g.DrawCount(), draws + 3);
  for (int x : columns) EXPECT_EQ(LICE_GetPixel(g.DrawLayer(), x, middle), mark) << x;
}

TEST(LevelMeterInPlugin, TheAboutBoxNamesThisPlugin) {
  ProcessRig rig;
  KQAboutBox* about = rig.plug->AboutBox();
  ASSERT_NE(about, nullptr);
  about->ShowAbout();
  EXPECT_EQ(about->Line(0), "VAROMINDEL");
  EXPECT_EQ(about->Line(1), "V1.6.0");
  EXPECT_EQ(about->Line(2), "Copyright (C) TolvaAudio. All rights reserved.");
  EXPECT_EQ(about->Line(3), "VST is a registered trademark of Steinberg Media Technologies GmbH");
  EXPECT_EQ(rig.plug->GetGUI()->GetSoloControl(), about);
}

}  // namespace
