// Layout changes that arrive on another thread than the editor's (host automation, a restored state) wait
// for the editor's next frame: the controls are moved and the window resized on the editor's thread only.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "ChannelSupport.h"
#include "RedirectAppData.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/ChunkBuffer.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQPanels.h"
#include "gui/KQRmsMeterControl.h"
#include "gui/KQSmallControls.h"

namespace {

TEST(EditorLayoutFromOtherThreads, AutomationAndRestoresReachTheLayoutOnTheNextFrame) {
  auto plug = std::make_unique<Varomindel>(PlugInstanceInfo{kAPIVST3, nullptr});
  HeadlessEditor editor([&](const VmdEditorHost* h) { return plug->GetGUI()->OpenEditor(h); });
  ASSERT_TRUE(editor.IsOpen());
  Edit(*plug, kAllInOne, 0);
  const Rect tabsPanel = plug->MainPanel()->GetRECT();
  const int ctrlInTabs = plug->Editor().headers[kMenuCtrl]->GetRECT().left;

  // "All in one" and "Show RMS meter" automated while the editor draws.
  std::thread automation([&] {
    Automate(*plug, kAllInOne, 1);
    Automate(*plug, kShowRmsMeter, 0);
  });
  automation.join();
  EXPECT_EQ(plug->Editor().headers[kMenuCtrl]->GetRECT().left, ctrlInTabs);
  EXPECT_FALSE(plug->LevelMeter()->IsHidden());
  editor.Tick();
  EXPECT_EQ(plug->Editor().headers[kMenuCtrl]->GetRECT().left, 63);
  EXPECT_TRUE(plug->LevelMeter()->IsHidden());
  EXPECT_EQ(plug->MainPanel()->GetRECT(), tabsPanel);

  // A state that stores another window size, restored on the host's thread.
  plug->GetParam(kDisplayWidth)->Set(1920);
  plug->GetParam(kDisplayHeight)->Set(1080);
  ChunkBuffer state;
  ASSERT_TRUE(plug->HostWriteState(&state));
  plug->GetParam(kDisplayWidth)->Set(1024);
  plug->GetParam(kDisplayHeight)->Set(600);
  std::thread restore([&] { plug->HostReadState(&state, 0); });
  restore.join();
  EXPECT_EQ(editor.Info().width, 1024);
  editor.Tick();
  EXPECT_EQ(editor.Info().width, 1920);
  EXPECT_EQ(editor.Info().height, 1080);
  EXPECT_EQ(plug->MainPanel()->GetRECT(), Rect(10, 972, 1772, 1075));
  editor.Close();
}

TEST(EditorLayoutFromOtherThreads, TheEditorOpensAtTheStoredSize) {
  auto plug = std::make_unique<Varomindel>(PlugInstanceInfo{kAPIVST3, nullptr});
  plug->GetParam(kDisplayWidth)->Set(1280);
  plug->GetParam(kDisplayHeight)->Set(720);
  HeadlessEditor editor([&](const VmdEditorHost* h) { return plug->GetGUI()->OpenEditor(h); });
  EXPECT_EQ(editor.Info().width, 1280);
  EXPECT_EQ(editor.Info().height, 720);
  EXPECT_EQ(plug->Editor().resize->GetRECT(), Rect(1260, 700, 1280, 720));
  editor.Close();
}

// A host's analyser frames (as `analyse` runs them) on their own thread while the editor is resized on its thread:
// the frames decide on the correlation meters from the height the editor's own frame took, never from the window
// while it changes.
TEST(EditorLayoutFromOtherThreads, HostAnalyserFramesRunWhileTheEditorIsResized) {
  auto plug = std::make_unique<Varomindel>(PlugInstanceInfo{kAPIVST3, nullptr});
  HeadlessEditor editor([&](const VmdEditorHost* h) { return plug->GetGUI()->OpenEditor(h); });
  ASSERT_TRUE(editor.IsOpen());
  Edit(*plug, kCorrelator, 1);
  std::atomic<bool> stop{false};
  std::atomic<int64_t> frames{0};
  std::thread host([&] {
    VmdAnalyserFrame frame{};
    while (!stop.load()) {
      if (plug->RunAnalyserFrame(300, 0, &frame)) ++frames;
      // A host's frames come 40 ms apart; back to back they would take the view's lock from the editor for most
      // of the run on a slow (sanitised, shared) machine.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // At least 40 resizes, and on until the host ran a frame (the bound only stops a test that hangs).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (int i = 0; i < 40 || (frames.load() == 0 && std::chrono::steady_clock::now() < deadline); ++i) {
    ASSERT_TRUE(editor.SetSize(700 + 10 * (i % 3), i % 2 ? 340 : 420));
    editor.Tick();
  }
  stop = true;
  host.join();
  EXPECT_GT(frames.load(), 0);
  editor.Close();
}

}  // namespace
