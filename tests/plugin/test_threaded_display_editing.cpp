// Linked filters edited from the editor (drags, links made and dissolved, frames that copy the link groups) while
// the audio thread processes blocks and host automation moves a linked filter, which hands the edit on to the other
// members. Neither side waits for the other's frame or block beyond the framework lock. Run under ThreadSanitizer
// in CI.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ProcessRig.h"
#include "analyser/OscControl.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/graphics/IGraphics.h"

namespace {

TEST(ThreadedDisplayEditingTest, LinkGroupsAreSharedByFramesGesturesAndAutomationWithoutARace) {
  ProcessRig rig;
  Varomindel& plug = *rig.plug;
  rig.AddFilter(kBand, 500.0, 0.0, 1.0);
  rig.AddFilter(kBand, 2000.0, 0.0, 1.0);
  {
    IPlugBase::LockGuard lock(plug.Mutex());
    plug.Engine().GetFilter(0)->automationChannel = 1;
    plug.Links().groups[0].Append(plug.Engine().GetFilter(0)->identifier);
    plug.Links().groups[0].Append(plug.Engine().GetFilter(1)->identifier);
  }
  HeadlessEditor editor([&](const VmdEditorHost* h) { return plug.GetGUI()->OpenEditor(h); });
  ASSERT_TRUE(editor.IsOpen());
  editor.Tick(3);

  std::atomic<bool> stop{false};
  std::thread audio([&] {
    for (int i = 0; !stop.load(); ++i) {
      rig.Set(AutomationParamIndex(1, kPropFrequency), i % 2 ? 400.0 : 600.0);
      rig.Set(AutomationParamIndex(1, kPropGain), i % 2 ? 3.0 : -3.0);
      rig.Process(256);
    }
  });
  const Rect v = plug.Analyser().GetRECT();
  const int cx = (v.left + v.right) / 2;
  for (int round = 0; round < 20; ++round) {
    editor.Tick();
    const FilterHandle& h = plug.Analyser().OwnHandles()[1];
    const int x = (h.rect[0].left + h.rect[0].right) / 2, y = (h.rect[0].top + h.rect[0].bottom) / 2;
    // Drag the second filter, then link it afresh (Ctrl-drag to empty space dissolves, to the first links).
    editor.MouseDown(x, y);
    editor.MouseMove(x + 5, y + 3);
    editor.MouseUp(x + 5, y + 3);
    editor.MouseDown(x, y, VMD_MOUSE_LEFT, VMD_MOD_CTRL);
    editor.MouseMove(cx, v.bottom - 20);
    editor.MouseUp(cx, v.bottom - 20);
    editor.Tick();
    {
      IPlugBase::LockGuard lock(plug.Mutex());
      FilterLinkGroup& group = plug.Links().groups[0];
      group.Clear();
      group.Append(plug.Engine().GetFilter(0)->identifier);
      group.Append(plug.Engine().GetFilter(1)->identifier);
    }
  }
  stop.store(true);
  audio.join();
  editor.Tick();
  IPlugBase::LockGuard lock(plug.Mutex());
  EXPECT_EQ(plug.Links().groups[0].count, 2);
  EXPECT_EQ(plug.Engine().FilterCount(), 2);
  // The group still hands edits on: automating the first filter moves the second by the same ratio.
  const Filter& first = *plug.Engine().GetFilter(0);
  const Filter& second = *plug.Engine().GetFilter(1);
  const double firstBefore = first.frequency, secondBefore = second.frequency;
  // The drags may have left the second filter near the top of its range, where a rise would be clamped: then the
  // check goes down instead.
  const double factor = secondBefore * 1.5 < second.sampleRate * 0.5 - 1.0 ? 1.5 : 1.0 / 1.5;
  rig.Set(AutomationParamIndex(1, kPropFrequency), firstBefore * factor);
  ASSERT_NE(first.frequency, firstBefore);
  EXPECT_NEAR(second.frequency / secondBefore, first.frequency / firstBefore, 1e-9);
}

}  // namespace
