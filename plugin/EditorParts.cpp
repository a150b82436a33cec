// The editor parts that exist so far: the level meter beside the analyser's place, and the pop-up and the
// about box above everything else. They stand here until the editor builder and the layout engine take over
// building and placing every control.
#include <algorithm>

#include "analyser/OscControl.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQPopup.h"
#include "gui/KQRmsMeterControl.h"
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
  mPopup = new KQPopup(this, Rect(10, 310, 310, 370), controlText, mLook.get());
  mAboutBox = new KQAboutBox(this, Rect(0, 0, 450, 165), controlText, mLook.get());
  mAboutBox->SetOpacity(1.0);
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
  mPopup->MoveBy(0, 0);
  graphics->SetAllDirty();
}
