#pragma once
// The plug-in with its editor open on the headless back-end, so that what the filter row (the "Current …" controls,
// the filter number, DELETE and the solo switch) shows and greys can be read back. Filters are added straight into
// the engine's list.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ChannelSupport.h"
#include "RedirectAppData.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/Varomindel.h"
#include "tests/common/EditorControls.h"
#include "vocab/EditorTags.h"

class FilterRowBench : public ::testing::Test {
 protected:
  void SetUp() override {
    plug = std::make_unique<Varomindel>(PlugInstanceInfo{kAPIVST3, nullptr});
    deleteButton = Tagged(kTagDeleteFilter);
    solo = Tagged(kTagSoloInvertFilter);
    ASSERT_TRUE(deleteButton && solo);
    editor = std::make_unique<HeadlessEditor>([this](const VmdEditorHost* h) { return plug->GetGUI()->OpenEditor(h); });
    ASSERT_TRUE(editor->IsOpen());
  }
  void TearDown() override {
    editor.reset();
    plug.reset();
  }
  // No filters and no links again, for the next case of a table (a new plug-in and editor would cost far more).
  void Restart() {
    {
      IPlugBase::LockGuard lock(plug->Mutex());
      while (plug->Engine().FilterCount() > 0) plug->Engine().RemoveFilter(plug->Engine().FilterCount() - 1);
      plug->Links().ClearAll();
    }
    plug->SelectFilter(1);
    editor->Tick(2);
  }

  // A BAND filter unless told otherwise; returns it.
  Filter& AddFilter(int type = kBand, double frequency = 1000.0, double gain = 3.0) {
    IPlugBase::LockGuard lock(plug->Mutex());
    const int i = plug->Engine().AddFilter(true, 2, kButterworth, type, kBothChannels, frequency, 2.0, gain, 1.0,
                                           false, 0);
    return *plug->Engine().GetFilter(i);
  }
  IControl* Tagged(int32_t tag) const {
    return ControlByTag(*plug->GetGUI(), tag);
  }
  IControl* Row(int param) const { return plug->GetGUI()->FindControlByParam(param); }
  double Value(int param) const {
    const PlugParam* p = plug->GetParam(param);
    return p ? p->Value() : NAN;
  }
  // What the editor sets from a control: the parameter through the framework and the dispatch.
  void EditRow(int param, double value) { Edit(*plug, param, value); }
  int SelectedFlagCount() const {
    int n = 0;
    for (const auto& f : plug->Engine().Filters()) n += f->selected;
    return n;
  }

  std::unique_ptr<Varomindel> plug;
  std::unique_ptr<HeadlessEditor> editor;
  IControl* deleteButton = nullptr;
  IControl* solo = nullptr;
};
