#pragma once
// The plug-in with its editor open on the headless back-end and a plain stand-in control for each part of the filter
// row (the "Current …" parameters, the filter number, DELETE and the solo switch), so that what the row shows and
// greys can be read back. Filters are added straight into the engine's list.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "ChannelSupport.h"
#include "RedirectAppData.h"
#include "framework/graphics/HeadlessEditor.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/ControlEvents.h"
#include "plugin/Varomindel.h"

class RowStandIn : public IControl {
 public:
  RowStandIn(IPlugBase* plug, int param, int32_t tag = -1) : IControl(plug, Rect(0, 0, 4, 4), param) { SetTag(tag); }
  bool Draw(IGraphics*) override { return true; }
};

class FilterRowBench : public ::testing::Test {
 protected:
  static constexpr int kRowParams[] = {kFilterNr,         kCurrentEnabled, kCurrentLocked,
                                       kCurrentFrequency, kCurrentGain,    kCurrentQuality,
                                       kCurrentRipple,    kCurrentType,    kCurrentModel,
                                       kCurrentFilterChannel, kCurrentAutomationChannel, kCurrentOrder};
  void SetUp() override {
    plug = std::make_unique<Varomindel>(PlugInstanceInfo{kAPIVST3, nullptr});
    for (int index : kRowParams) plug->GetGUI()->AttachControl(new RowStandIn(plug.get(), index));
    deleteButton = new RowStandIn(plug.get(), -1, kTagDeleteFilter);
    solo = new RowStandIn(plug.get(), -1, kTagSoloInvertFilter);
    plug->GetGUI()->AttachControl(deleteButton);
    plug->GetGUI()->AttachControl(solo);
    editor = std::make_unique<HeadlessEditor>([this](const VmdEditorHost* h) { return plug->GetGUI()->OpenEditor(h); });
    ASSERT_TRUE(editor->IsOpen());
  }
  void TearDown() override {
    editor.reset();
    plug.reset();
  }
  // A fresh plug-in and editor, for one case of a table.
  void Restart() {
    TearDown();
    SetUp();
  }

  // A BAND filter unless told otherwise; returns it.
  Filter& AddFilter(int type = kBand, double frequency = 1000.0, double gain = 3.0) {
    IPlugBase::LockGuard lock(plug->Mutex());
    const int i = plug->Engine().AddFilter(true, 2, kButterworth, type, kBothChannels, frequency, 2.0, gain, 1.0,
                                           false, 0);
    return *plug->Engine().GetFilter(i);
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
  RowStandIn* deleteButton = nullptr;
  RowStandIn* solo = nullptr;
};
