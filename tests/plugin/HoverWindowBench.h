#pragma once
// Plug-in instances with their editors open on the headless back-end, for the filter info and track windows:
// the windows are shown as the analyser shows them, and used with the mouse as a person uses them. Several
// instances share the process's channel table, so every test leaves every channel free again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ChannelSupport.h"
#include "ProcessRig.h"
#include "editor/KQFilterInfo.h"
#include "editor/KQTrackControl.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/graphics/IGraphics.h"
#include "tests/common/EditorControls.h"

// The analyser's view at the default editor size, where the windows are kept.
inline const Rect kViewRect(43, 28, 967, 437);

// One instance, its editor open.
struct EditorRig {
  explicit EditorRig(EAPI api = kAPIVST3)
      : rig(44100.0, api), editor([this](const VmdEditorHost* h) { return plug().GetGUI()->OpenEditor(h); }) {}
  Varomindel& plug() { return *rig.plug; }
  KQFilterInfo& info() { return *plug().FilterInfo(); }
  KQTrackControl& track() { return *plug().TrackControl(); }
  double Value(int index) { return plug().GetParam(index)->Value(); }
  Filter& FilterAt(int i) { return *plug().Engine().GetFilter(i); }

  // The filter info window for own filter `number`, beside a handle, as the analyser opens it.
  void ShowOwn(int number, const char* lane = "Mix", const Rect& handle = Rect(200, 100, 230, 130)) {
    {
      IPlugBase::LockGuard lock(plug().Mutex());
      info().ShowOwnFilter(number, FilterAt(number - 1), lane);
    }
    info().ShowBeside(handle, kViewRect, 0.8);
  }

  // Mouse actions on a window's child.
  void Click(const IControl* c) { editor.Click(MidX(c), MidY(c)); }
  void Wheel(const IControl* c, int notches, int keys = 0) { editor.Wheel(MidX(c), MidY(c), 120 * notches, keys); }

  ProcessRig rig;
  HeadlessEditor editor;
};

class HoverWindowsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    rigs_.clear();
    ExpectEveryChannelFree();
  }
  EditorRig& Make(EAPI api = kAPIVST3) {
    rigs_.push_back(std::make_unique<EditorRig>(api));
    EXPECT_TRUE(rigs_.back()->editor.IsOpen());
    return *rigs_.back();
  }

  std::vector<std::unique_ptr<EditorRig>> rigs_;
};
