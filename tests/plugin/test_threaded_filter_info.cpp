// The filter info window's MIDI bindings across threads: the table changes on another thread (the audio thread
// learns and clears) while the editor shows the bindings and removes one; both sides work under the framework
// lock, and the texts change only on the editor's frames.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ProcessRig.h"
#include "editor/KQFilterInfo.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQValueControls.h"

namespace {

TEST(FilterInfoThreads, BindingsChangedOnAnotherThreadAreShownAndEditedUnderTheLock) {
  ProcessRig rig;
  Varomindel& plug = *rig.plug;
  HeadlessEditor editor([&](const VmdEditorHost* h) { return plug.GetGUI()->OpenEditor(h); });  // marks this thread
  ASSERT_TRUE(editor.IsOpen());
  rig.AddFilter(kBand, 1000.0, 3.0, 1.0);
  KQFilterInfo& info = *plug.FilterInfo();
  {
    IPlugBase::LockGuard lock(plug.Mutex());
    info.ShowOwnFilter(1, *plug.Engine().GetFilter(0), "Mix");
  }
  info.ShowBeside(Rect(200, 100, 230, 130), Rect(43, 28, 967, 437), 0.8);

  std::atomic<bool> done{false};
  std::thread other([&] {
    for (int round = 0; round < 100; ++round) plug.SetParamFromEditor(kMidiClearAll, 1.0);
    done = true;
  });
  // The editor's frames, and double clicks on the gain binding, meanwhile.
  while (!done) {
    plug.OnEditorFrame();
    info.OnControlEvent(KQFilterInfo::kGainBoxTag, IControl::kReadOnlyDoubleClicked, 0, 0);
  }
  other.join();
  plug.OnEditorFrame();
  for (const KQValueControl* box : {info.FrequencyBox(), info.GainBox(), info.QualityBox()}) {
    EXPECT_EQ(box->AltText(), "");
  }
}

}  // namespace
