#pragma once
// The control library's test bench: a plug-in with one parameter of each kind the editor binds controls
// to, a look with its bitmaps, and an editor open on the headless back-end. Controls are attached by the
// test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editorhost/HeadlessEditor.h"
#include "framework/IPlugBase.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsWin.h"
#include "gui/GuiLook.h"

enum GuiTestParam {
  kGuiGain = 0,      // double -30 .. 30 dB, step 0.01 (like "Direct gain")
  kGuiFreq,          // double 10 .. 22000 Hz, shape 3 (like a frequency)
  kGuiQuality,       // double 0.01 .. 1000, shape 4
  kGuiOrder,         // int 1 .. 20
  kGuiType,          // enum of four texts
  kGuiSwitch,        // bool
  kGuiColor,         // int 0 .. 16777215 (a packed colour)
  kGuiMask,          // int 0 .. 2147483647 (a bit mask)
  kNumGuiTestParams
};

class GuiRecordingHost : public IPlugHostLink {
 public:
  std::vector<std::string> log;
  void BeginInformHostOfParamChange(int idx) override { log.push_back("begin " + std::to_string(idx)); }
  void EndInformHostOfParamChange(int idx) override { log.push_back("end " + std::to_string(idx)); }
  bool PopupHostParamMenu(int idx, int, int) override {
    log.push_back("menu " + std::to_string(idx));
    return true;
  }
  const char* HostName() const override { return ""; }
};

class GuiTestPlug : public IPlugBase {
 public:
  GuiTestPlug(GuiRecordingHost* host, int width, int height, EAPI api = kAPISA, int fps = 25)
      : IPlugBase(Config(), PlugInstanceInfo{api, host}) {
    Params()[kGuiGain].InitDouble("Gain", 0.0, -30.0, 30.0, 0.01, "dB");
    Params()[kGuiFreq].InitDouble("Frequency", 1000.0, 10.0, 22000.0, 0.01, "Hz", "", 3.0);
    Params()[kGuiQuality].InitDouble("Quality", 1.0, 0.01, 1000.0, 0.001, "", "", 4.0);
    Params()[kGuiOrder].InitInt("Order", 2, 1, 20);
    Params()[kGuiType].InitEnum("Type", 0, 4);
    const char* types[] = {"LOW CUT", "HIGH CUT", "BAND", "NOTCH"};
    for (int i = 0; i < 4; ++i) Params()[kGuiType].SetDisplayText(i, types[i]);
    Params()[kGuiSwitch].InitBool("Switch", false);
    Params()[kGuiColor].InitInt("Color", 0x999999, 0, 16777215);
    Params()[kGuiMask].InitInt("Mask", 0xFFFF, 0, 2147483647);
    AttachEditorGraphics(new IGraphics(this, width, height, fps));
    look.LoadBitmaps(GetGUI());
  }
  static IPlugConfig Config() {
    IPlugConfig c;
    c.nParams = kNumGuiTestParams;
    c.channelIOStr = "2-2";
    c.effectName = c.productName = "GuiTest";
    return c;
  }
  void HandleParamChange(int idx, bool fromHost, bool, bool) override {
    if (!fromHost) changes.push_back(idx);
  }
  // Layout requests, as (width, height) and as a count.
  void EditorResized(int width, int height) override { resized.emplace_back(width, height); }
  void UpdateEditorLayout() override { ++layoutUpdates; }
  GuiLook look;
  std::vector<int> changes;
  std::vector<std::pair<int, int>> resized;
  int layoutUpdates = 0;
};

// A plain background that fills the editor with the look's background colour.
class GuiBackground : public IControl {
 public:
  GuiBackground(IPlugBase* plug, const Rect& r, const GuiLook* look) : IControl(plug, r), mLook(look) {}
  bool Draw(IGraphics* g) override { return g->FillRect(mLook->background, mRECT); }

 private:
  const GuiLook* mLook;
};

class GuiFixture : public ::testing::Test {
 protected:
  // A test may open several editors in turn; each replaces the one before.
  void Open(int width = 640, int height = 400, EAPI api = kAPISA, int fps = 25) {
    editor.reset();
    plug.reset();
    plug = std::make_unique<GuiTestPlug>(&host, width, height, api, fps);
    g = plug->GetGUI();
    g->AttachControl(new GuiBackground(plug.get(), Rect(0, 0, width, height), &plug->look));
    g->EnableMouseOver(true);
    editor = std::make_unique<HeadlessEditor>([this](const VmdEditorHost* h) { return g->OpenEditor(h); });
    ASSERT_TRUE(editor->IsOpen());
  }
  // Attaches a control the test made; the editor owns it.
  template <class T>
  T* Add(T* control) {
    g->AttachControl(control);
    return control;
  }
  GuiLook* Look() { return &plug->look; }
  double Normalized(int param) const { return plug->GetParam(param)->GetNormalized(); }
  double Value(int param) const { return plug->GetParam(param)->Value(); }
  // As the host sets a parameter: the parameter first, then every control bound to it.
  void HostSets(int param, double real) {
    plug->GetParam(param)->Set(real);
    g->SetControlsFromParam(param, plug->GetParam(param)->GetNormalized());
  }
  void TearDown() override {
    editor.reset();
    plug.reset();
  }

  GuiRecordingHost host;
  std::unique_ptr<GuiTestPlug> plug;
  IGraphics* g = nullptr;
  std::unique_ptr<HeadlessEditor> editor;
};
