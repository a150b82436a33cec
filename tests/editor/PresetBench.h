#pragma once
// The plug-in with its editor open on the headless back-end and a fresh preset folder: the preset manager, the
// preset row and the pop-up driven as a user drives them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/KQPresetManager.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/ChunkBuffer.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsWin.h"
#include "gui/KQButtonControls.h"
#include "gui/KQKnobControls.h"
#include "gui/KQOnOffControl.h"
#include "gui/KQPopup.h"
#include "gui/KQTextControls.h"
#include "gui/KQTextInput.h"
#include "plugin/Varomindel.h"
#include "tests/common/EditorControls.h"
#include "tests/common/PresetFolderFixture.h"
#include "vocab/EditorTags.h"

// Counts what the plug-in reports to its host.
class ReportingHost : public IPlugHostLink {
 public:
  int changes = 0;
  void InformHostOfParamChange(int, double) override { ++changes; }
};

class PresetBench : public PresetFolderTest {
 protected:
  void SetUp() override {
    PresetFolderTest::SetUp();
    plug = std::make_unique<Varomindel>(PlugInstanceInfo{kAPIVST3, &host});
    editor = std::make_unique<HeadlessEditor>([this](const VmdEditorHost* h) { return plug->GetGUI()->OpenEditor(h); });
    ASSERT_TRUE(editor->IsOpen());
    pm = plug->PresetManager();
    popup = plug->Popup();
    ASSERT_TRUE(pm && popup);
  }
  void TearDown() override {
    editor.reset();
    plug.reset();
    PresetFolderTest::TearDown();
  }

  // ---- The mouse ----------------------------------------------------------------------------------------------
  static int CentreX(const IControl* c) { return (c->GetRECT().left + c->GetRECT().right) / 2; }
  static int CentreY(const IControl* c) { return (c->GetRECT().top + c->GetRECT().bottom) / 2; }
  void ClickOn(const IControl* c, int button = VMD_MOUSE_LEFT, int keys = 0) {
    editor->Click(CentreX(c), CentreY(c), button, keys);
  }
  void DoubleClickOn(const IControl* c) {
    ClickOn(c);
    editor->DoubleClick(CentreX(c), CentreY(c));
    editor->MouseUp(CentreX(c), CentreY(c));
  }
  // Held for `seconds` of frame ticks, the clock moving with them, then released.
  void HoldOn(const IControl* c, double seconds, int button = VMD_MOUSE_LEFT) {
    editor->MouseDown(CentreX(c), CentreY(c), button);
    const int fps = plug->GetGUI()->FPS();
    for (int i = 0; i < static_cast<int>(seconds * fps + 0.5); ++i) {
      editor->AdvanceMs(1000.0 / fps);
      editor->Tick();
    }
    editor->MouseUp(CentreX(c), CentreY(c), button);
  }
  // The first control of the editor with this tag (the preset row).
  IControl* Tagged(int32_t tag) const {
    return ControlByTag(*plug->GetGUI(), tag);
  }
  void OpenManager() {
    if (!pm->IsShown()) ClickOn(Tagged(kTagPresetsButton));
    ASSERT_TRUE(pm->IsShown());
  }
  // Right click, type over the text the box opens with, then Enter (a multi-line box: the focus leaves it); the
  // entry settles on the next tick.
  void Enter(const IControl* field, const char* text) {
    ClickOn(field, VMD_MOUSE_RIGHT);
    IGraphicsWin* window = plug->GetGUI()->GetWindow();
    ASSERT_TRUE(window->EntryOpen());
    editor->Type(text);
    if (window->EntryMultiline()) {
      editor->FocusLost();
    } else {
      editor->Char(13);
    }
    editor->Tick();
  }
  void Answer(PopupButtonTag button) {
    ASSERT_TRUE(popup->IsShown());
    ClickOn(popup->Button(button));
  }
  // The message shown, and the pop-up closed again.
  std::string TakeMessage() {
    if (!popup->IsShown()) return "";
    const std::string text = popup->Message();
    popup->Close();
    return text;
  }
  // Selects row `row` of a list (a click on the selected row does nothing).
  void SelectSlotRow(int row) { ClickOn(pm->SlotRow(row)); }
  void SelectPresetRow(int row) { ClickOn(pm->PresetRow(row)); }

  // ---- The plug-in ----------------------------------------------------------------------------------------------
  double Gain() const { return plug->GetParam(kOutputGain)->Value(); }
  void SetGain(double dB) {
    plug->SetParamFromEditor(kOutputGain, plug->GetParam(kOutputGain)->ToNormalized(dB));
  }
  std::string PresetName() const { return plug->PresetNameText()->GetText(); }
  std::string StateCode() const { return plug->PresetCode().data(); }
  std::vector<uint8_t> State() const {
    ChunkBuffer chunk;
    plug->WriteState(&chunk);
    return std::vector<uint8_t>(chunk.Data(), chunk.Data() + chunk.Size());
  }

  ReportingHost host;
  std::unique_ptr<Varomindel> plug;
  std::unique_ptr<HeadlessEditor> editor;
  KQPresetManager* pm = nullptr;
  KQPopup* popup = nullptr;
};
