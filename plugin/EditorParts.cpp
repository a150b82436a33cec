// The editor parts that exist so far: the analyser and the level meter at their places, the preset row, and the
// preset manager, the pop-up and the about box above everything else. They stand here until the editor builder
// and the layout engine take over building and placing every control.
#include <algorithm>

#include "analyser/OscControl.h"
#include "editor/KQPresetManager.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQButtonControls.h"
#include "gui/KQPopup.h"
#include "gui/KQRmsMeterControl.h"
#include "gui/KQTextControls.h"
#include "plugin/ControlEvents.h"
#include "plugin/Varomindel.h"

namespace {

// The analyser and the meter where the layout engine puts them for the editor's size, display mode and meter
// switch; computed on a record of its own, so the plug-in's layout record is left to the editor builder.
struct AnalyserPlaces {
  Rect analyser;
  Rect meter;
};
AnalyserPlaces Places(int width, int height, int displayMode, bool showMeter) {
  EditorLayout layout;
  layout.width = width;
  layout.height = height;
  layout.Compute(false, displayMode, 0, static_cast<int32_t>(kDefaultMenuMask), showMeter);
  return AnalyserPlaces{layout.analyser, layout.meter};
}

// TEMPORARY, until the editor builder makes the preset row: its controls at their places in the 1024 x 600
// editor, the buttons and A/B reporting to HandleControlEvent.
void BuildTemporaryPresetRow(Varomindel* plug, IGraphics* graphics, const GuiLook* look, const TextStyle& controlText) {
  constexpr int kTop = 469, kBottom = 484;
  const auto attach = [&](IControl* control, int32_t tag) {
    control->SetTag(tag);
    control->SetCallback([plug](int32_t t, IControl::ECallbackEvent e, int32_t x, int32_t y) {
      plug->HandleControlEvent(t, e, x, y);
    });
    graphics->AttachControl(control);
  };
  auto* presets = new KQTextButtonControl(plug, Rect(161, kTop, 225, kBottom), look, &controlText, "PRESETS");
  presets->SetCornerTick(true);
  attach(presets, kTagPresetsButton);
  const struct {
    int x;
    int32_t direction, tag;
  } arrows[] = {{230, KQArrowButtonControl::kUp, kTagPreviousSlot},
                {256, KQArrowButtonControl::kLeft, kTagPreviousPreset},
                {467, KQArrowButtonControl::kRight, kTagNextPreset},
                {493, KQArrowButtonControl::kDown, kTagNextSlot}};
  for (const auto& a : arrows) {
    auto* arrow = new KQArrowButtonControl(plug, Rect(a.x, kTop, a.x + 21, kBottom), look, a.direction);
    arrow->SetHoldTime(1.0);
    attach(arrow, a.tag);
  }
  TextStyle nameText = controlText;
  nameText.align = kAlignNear;
  auto* name = new KQTextControl(plug, Rect(282, kTop + 1, 462, kBottom + 1), look, nameText, "---");
  graphics->AttachControl(name);
  auto* compare = new KQMultiTextControl(plug, Rect(519, kTop, 567, kBottom), -1, controlText, look);
  compare->SetDisplayText(0, "A");
  compare->SetDisplayText(1, "B");
  compare->DisableHostMenu();
  compare->SetEntryDisabled(false);
  attach(compare, kTagCompareAB);
  for (int i = 0; i < 8; ++i) {
    const char letter[2] = {static_cast<char>('A' + i), 0};
    const int x = 572 + 37 * i;
    auto* quick = new KQTextButtonControl(plug, Rect(x, kTop, x + 32, kBottom), look, &controlText, letter);
    quick->SetHoldTime(1.0);
    attach(quick, kTagQuickPresetA + i);
  }
  plug->SetPresetRowControls(name, compare);
}

}  // namespace

void Varomindel::BuildEditorParts(IGraphics* graphics) {
  const TextStyle controlText("Tahoma", 12, mLook->main, kStyleBold, kAlignCenter);
  const AnalyserPlaces places = Places(graphics->Width(), graphics->Height(), 0, true);
  mMeter = new KQRmsMeterControl(this, places.meter, kOutputGain, mLook.get(), controlText);
  if (mAnalyser) {
    mAnalyser->SetRECT(places.analyser);
    mAnalyser->SetTargetRECT(places.analyser);
  }
  mMeter->SetEntryDisabled(false);
  mMeter->DisableHostMenu();
  mMeter->SetSampleRate(mSampleRate);
  graphics->AttachControl(mMeter);
  BuildTemporaryPresetRow(this, graphics, mLook.get(), controlText);
  mPopup = new KQPopup(this, Rect(10, 310, 310, 370), controlText, mLook.get());
  mAboutBox = new KQAboutBox(this, Rect(0, 0, 450, 165), controlText, mLook.get());
  mAboutBox->SetOpacity(1.0);
  auto* presetManager = new KQPresetManager(this, Rect(10, 10, 460, 315), controlText, mLook.get(), mPopup,
                                            "Varomindel");
  AttachPresetManager(presetManager);
  // Windows last, in this order, so they lie above every other control.
  graphics->AttachControl(presetManager);
  graphics->AttachControl(mPopup);
  graphics->AttachControl(mAboutBox);
}

void Varomindel::PlaceEditorParts() {
  IGraphics* graphics = GetGUI();
  if (!graphics || !mMeter) return;
  const bool showMeter = GetParam(kShowRmsMeter)->Value() == 1.0;
  const AnalyserPlaces places = Places(graphics->Width(), graphics->Height(),
                                       static_cast<int>(GetParam(kDisplayMode)->Value()), showMeter);
  mMeter->SetRECT(places.meter);
  mMeter->SetTargetRECT(places.meter);
  mMeter->Hide(!showMeter);
  if (mAnalyser) {
    mAnalyser->SetRECT(places.analyser);
    mAnalyser->SetTargetRECT(places.analyser);
    mAnalyser->MarkViewChanged();
  }
  // Windows pulled back inside a smaller editor.
  if (mPresetManager) mPresetManager->MoveBy(0, 0);
  mPopup->MoveBy(0, 0);
  graphics->SetAllDirty();
}
