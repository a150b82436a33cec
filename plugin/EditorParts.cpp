// The editor parts that exist so far: the level meter beside the analyser's place, and the pop-up and the
// about box above everything else. They stand here until the editor builder and the layout engine take over
// building and placing every control.
#include <algorithm>

#include "framework/graphics/IGraphics.h"
#include "gui/KQPopup.h"
#include "gui/KQRmsMeterControl.h"
#include "plugin/Varomindel.h"

namespace {

// The analyser's right-hand strip of the default display mode: the analyser frame leaves 40 pixels on the
// left, 10 on the right, 25 above (when the editor is at least 300 high) and 160 below; the meter takes
// 1/40 of the analyser's width plus 20 pixels at its right end.
Rect MeterPlace(int width, int height) {
  const bool framed = height >= 300;
  const int frameX = framed ? 40 : 0, frameY = framed ? 25 : 0;
  const int frameW = framed ? width - 50 : width, frameH = height - frameY - 160;
  const int x = frameX + 3, y = frameY + 3, w = frameW - 6, h = std::max(0, frameH - 6);
  const int meterW = w / 40 + 20;
  return Rect(x + w - meterW, y, x + w, y + h);
}

}  // namespace

void Varomindel::BuildEditorParts(IGraphics* graphics) {
  const TextStyle controlText("Tahoma", 12, mLook->main, kStyleBold, kAlignCenter);
  mMeter = new KQRmsMeterControl(this, MeterPlace(graphics->Width(), graphics->Height()), kOutputGain, mLook.get(),
                                 controlText);
  mMeter->SetEntryDisabled(false);
  mMeter->DisableHostMenu();
  mMeter->SetSampleRate(mSampleRate);
  graphics->AttachControl(mMeter);
  mPopup = new KQPopup(this, Rect(10, 310, 310, 370), controlText, mLook.get());
  mAboutBox = new KQAboutBox(this, Rect(0, 0, 450, 165), controlText, mLook.get());
  mAboutBox->SetOpacity(1.0);
  graphics->AttachControl(mPopup);
  BuildHoverWindows(graphics, controlText);
  graphics->AttachControl(mAboutBox);
}

void Varomindel::PlaceEditorParts() {
  IGraphics* graphics = GetGUI();
  if (!graphics || !mMeter) return;
  const Rect place = MeterPlace(graphics->Width(), graphics->Height());
  mMeter->SetRECT(place);
  mMeter->SetTargetRECT(place);
  mMeter->Hide(GetParam(kShowRmsMeter)->Value() != 1.0);
  mPopup->MoveBy(0, 0);
  graphics->SetAllDirty();
}
