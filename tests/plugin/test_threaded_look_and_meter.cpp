// The editor's look and level meter across threads: colours the host changes on its own thread reach the look
// on the editor's next frame, and the meter is drawn while the audio thread feeds it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "ProcessRig.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQRmsMeterControl.h"

namespace {

double Normalized(Varomindel& plug, int index, double value) { return plug.GetParam(index)->ToNormalized(value); }

TEST(LookAndMeterThreads, HostColoursReachTheLookOnTheEditorsNextFrame) {
  ProcessRig rig;
  Varomindel& plug = *rig.plug;
  HeadlessEditor editor([&](const VmdEditorHost* h) { return plug.GetGUI()->OpenEditor(h); });  // marks this thread
  ASSERT_TRUE(editor.IsOpen());
  editor.Tick();
  const GuiLook& look = plug.Look();
  const Color mainBefore = look.main, backBefore = look.background;
  const TintedBitmap& bg = look.bitmaps[kLookBackground];
  ASSERT_NE(bg.copy, nullptr);
  const LICE_pixel tintBefore = LICE_GetPixel(bg.copy.get(), 3, 3);

  // Host automation arrives on another thread, while the editor keeps drawing on this one.
  std::atomic<bool> done{false};
  std::thread host([&] {
    for (int round = 0; round < 50; ++round) {
      plug.HostSetParam(kTextR, Normalized(plug, kTextR, 100 + round));
      plug.HostSetParam(kBackG, Normalized(plug, kBackG, 40 + round));
      plug.HostSetParam(kSecR, Normalized(plug, kSecR, 255));
    }
    done = true;
  });
  while (!done) editor.Tick();
  host.join();
  // Whatever the ticks took along the way, the last values are applied by the next frame.
  editor.Tick();
  EXPECT_EQ(look.main, Color(255, 149, mainBefore.G, mainBefore.B));
  EXPECT_EQ(look.background, Color(255, backBefore.R, 89, backBefore.B));
  EXPECT_EQ(LICE_GETR(LICE_GetPixel(bg.copy.get(), 3, 3)), 255u);
  EXPECT_NE(LICE_GetPixel(bg.copy.get(), 3, 3), tintBefore);

  // Nothing posted: a frame changes nothing.
  std::thread([&] { plug.HostSetParam(kTextG, Normalized(plug, kTextG, 7)); }).join();
  EXPECT_NE(look.main.G, 7);
  editor.Tick();
  EXPECT_EQ(look.main.G, 7);
}

TEST(LookAndMeterThreads, TheMeterIsDrawnWhileTheAudioThreadFeedsIt) {
  ProcessRig rig(48000.0);
  Varomindel& plug = *rig.plug;
  for (int i = 0; i < ProcessRig::kMaxFrames; ++i) {
    rig.In(0)[i] = 1.2 * std::sin(0.05 * i);
    rig.In(1)[i] = 0.4 * std::sin(0.03 * i);
  }
  rig.Set(kGainProtectionAt, -6.0);
  HeadlessEditor editor([&](const VmdEditorHost* h) { return plug.GetGUI()->OpenEditor(h); });
  ASSERT_TRUE(editor.IsOpen());
  std::atomic<bool> done{false};
  std::thread audio([&] {
    for (int block = 0; block < 120; ++block) rig.Process(256, (block * 256) % (ProcessRig::kMaxFrames - 256));
    done = true;
  });
  int frames = 0;
  while (!done || frames < 3) {
    editor.Tick();
    ++frames;
  }
  audio.join();
  KQRmsMeterControl* meter = plug.LevelMeter();
  ASSERT_NE(meter, nullptr);
  const auto left = meter->ChannelLevels(0);
  EXPECT_TRUE(std::isfinite(left.rms));
  EXPECT_LE(left.peak, 20.0 * std::log10(1.2) + 0.01);
}

}  // namespace
