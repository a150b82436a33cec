// The layout pass: the layout record computed for the editor's size and the layout parameters, then every
// control moved to what it holds. Editor thread only: it moves controls the drawing reads.
#include <algorithm>
#include <array>

#include "analyser/OscControl.h"
#include "editor/KQPresetManager.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQButtonControls.h"
#include "gui/KQKnobControls.h"
#include "gui/KQPanels.h"
#include "gui/KQPickers.h"
#include "gui/KQPopup.h"
#include "gui/KQRmsMeterControl.h"
#include "gui/KQSmallControls.h"
#include "gui/KQSwitchControls.h"
#include "gui/KQTextControls.h"
#include "gui/KQTextInput.h"
#include "plugin/Varomindel.h"

namespace {

// A control's place in the bottom panel's column table, by its parameter.
struct ColumnPlace {
  int32_t param;
  int32_t x, y;
};

struct ColumnPlaces {
  std::array<ColumnPlace, 96> items{};
  size_t count = 0;
  void Add(int32_t param, int32_t x, int32_t y) {
    if (count < items.size()) items[count++] = {param, x, y};
  }
};

// Every parameter control of the column table at its place in L: a switch kSwitchInset into its column, on
// the upper or lower line unless its row gives it its own.
ColumnPlaces ColumnPlacesOf(const EditorLayout& L) {
  ColumnPlaces places;
  const int32_t u = L.upperLine, d = L.lowerLine, in = EditorLayout::kSwitchInset;
  const auto at = [&](int32_t param, int32_t x, int32_t y) { places.Add(param, x, y); };
  const auto switches = [&](int32_t x, int32_t upper, int32_t lower) {
    at(upper, x + in, u);
    if (lower >= 0) at(lower, x + in, d);
  };
  const auto stacked = [&](int32_t x, int32_t upper, int32_t lower) {
    at(upper, x, u);
    if (lower >= 0) at(lower, x, d);
  };
  const auto slot = [&](int32_t param, const LayoutSlot& s) { at(param, s.x, s.y); };

  switches(L.alwaysColumnX, kAllInOne, k3dMode);
  // CTRL
  switches(L.bypassFreezeX, kBypass, kFreeze);
  switches(L.syncFreezeAllX, kSyncToReceives, kFreezeAllToggle);
  switches(L.midSideTwoChannelsX, kMidSideOn, kTwoChannelsOn);
  switches(L.parallelAvgSumX, kParallelOn, kMonoMixAverageSum);
  // EQ
  slot(kCurrentAutomationChannel, L.automationCaption);
  slot(kFilterNr, L.filterNumber);
  switches(L.lockEnableX, kCurrentLocked, kCurrentEnabled);
  stacked(L.typeSelectorX, kCurrentType, -1);
  stacked(L.frequencyKnobX, kCurrentFrequency, -1);
  stacked(L.gainKnobX, kCurrentGain, -1);
  slot(kFilterMode, L.filterModeCaption);
  stacked(L.orderKnobX, kCurrentOrder, -1);
  stacked(L.qualityKnobX, kCurrentQuality, -1);
  stacked(L.rippleKnobX, kCurrentRipple, -1);
  stacked(L.channelModelX, kCurrentFilterChannel, kCurrentModel);
  // MIDI
  switches(L.midiOnClearAllX, kMidiOn, kMidiClearAll);
  switches(L.midiLearnClearX, kMidiLearnOn, kMidiClearOn);
  // FFT
  slot(kAnalyserWindow, L.windowCaption);
  at(kFftSize, L.fftSizeCaptionX, d);
  stacked(L.fftAverageKnobX, kFftAverage, -1);
  stacked(L.tiltKnobX, kAnalyserTilt, -1);
  // TOOLS
  switches(L.nyquistCorrelatorX, kNyquistMode, kCorrelator);
  switches(L.meterSwitchX, kShowRmsMeter, -1);
  stacked(L.dbCaptionsX, kRmsTopDb, kRmsDbSize);
  stacked(L.transitionKnobsX, kTransitionTime, kTransitionHold);
  // MOD
  switches(L.protectSwapX, kGainProtectionOn, kSwapLROn);
  stacked(L.protectAtKnobX, kGainProtectionAt, -1);
  switches(L.phaseMonoX, kPhaseOn, kMonoOn);
  switches(L.muteX, kAudioMuteOn, -1);
  stacked(L.panKnobX, kMixPan, -1);
  // GFX1
  switches(L.filledShiftX, kFilledOn, -1);
  at(kMixShift, L.filledShiftX + EditorLayout::kShiftKnobInset, d);
  switches(L.extFillShiftX, kExternFill, -1);
  at(kExternShift, L.extFillShiftX + EditorLayout::kShiftKnobInset, d);
  switches(L.aliasX, kAntialiasOn, -1);
  stacked(L.smoothKnobX, kSmoothWidth, -1);
  stacked(L.blendKnobX, kBlend, -1);
  at(kBlendMethod, L.blendKnobX, u + EditorLayout::kBlendCaptionDrop);
  // GFX2
  switches(L.gridX, kGridBack, kGridBottom);
  switches(L.preInfoX, kShowPost, kFilterInfoOn);
  switches(L.contourZPerspectiveX, kContourZNew, kPerspective);
  // 3D
  stacked(L.gapKnobX, kChannelGap, -1);
  stacked(L.spreadKnobX, kSpread, -1);
  stacked(L.barContourKnobsX, kBarWidth, kContour);
  // LGT1
  stacked(L.emissiveKnobX, kMatEmissive, -1);
  stacked(L.ambientKnobX, kMatAmbient, kAmbientColor);
  stacked(L.diffuseKnobX, kMatDiffuse, -1);
  stacked(L.specularKnobX, kMatSpecular, -1);
  // LGT2
  switches(L.lightSwitchesX, kLight1On, kLight2On);
  at(kLight1Color, L.lightColorsX, u + EditorLayout::kLightColorDrop);
  at(kLight2Color, L.lightColorsX, d + EditorLayout::kLightColorDrop);
  for (int axis = 0; axis < 3; ++axis) stacked(L.lightPositionX[axis], kLight1X + axis, kLight2X + axis);
  // COL: Text over Sec, View over Back.
  for (int i = 0; i < 3; ++i) {
    stacked(L.colorKnobX[i], kTextR + i, kSecR + i);
    stacked(L.colorKnobX[3 + i], kViewR + i, kBackR + i);
  }
  return places;
}

// Moves a control to (x, y), clamped at 0, keeping its size; the target follows.
void MoveTo(IControl* control, int32_t x, int32_t y) {
  if (!control) return;
  const Rect r = control->GetRECT();
  const int32_t left = std::max(x, 0), top = std::max(y, 0);
  const Rect moved(left, top, left + r.W(), top + r.H());
  control->SetRECT(moved);
  control->SetTargetRECT(moved);
}

void MoveTo(IControl* control, const LayoutSlot& slot) { MoveTo(control, slot.x, slot.y); }

void SetPlace(IControl* control, const Rect& rect) {
  control->SetRECT(rect);
  control->SetTargetRECT(rect);
}

}  // namespace

void Varomindel::ApplyLayout() {
  IGraphics* graphics = GetGUI();
  if (!graphics || !mMainPanel) return;
  // 1. The inputs; the two windows that may lie anywhere are pulled back inside the editor.
  const bool allInOne = GetParam(kAllInOne)->Value() == 1.0;
  const int displayMode = static_cast<int>(GetParam(kDisplayMode)->Value());
  const int menuMask = static_cast<int>(GetParam(kMenuMask)->Value());
  const bool showMeter = GetParam(kShowRmsMeter)->Value() == 1.0;
  const int scroll = static_cast<int>(mMainPanel->ScrollPosition());
  if (mEditor.presetManager) mEditor.presetManager->MoveBy(0, 0);
  if (mPopup) mPopup->MoveBy(0, 0);
  // 2.
  mLayout.Compute(allInOne, displayMode, scroll, menuMask, showMeter);
  PlaceControls(graphics);
}

void Varomindel::PlaceControls(IGraphics* graphics) {
  const EditorLayout& L = mLayout;
  const EditorControls& e = mEditor;
  const int32_t W = L.width, H = L.height, u = L.upperLine;

  // 3, 4. Background and analyser.
  e.background->Hide(L.displayMode > 0);
  SetPlace(e.background, Rect(0, 0, W - 1, H - 1));
  SetPlace(mAnalyser, L.analyser);
  mAnalyser->MarkViewChanged();

  // 5. Top bar.
  MoveTo(e.helpButton, L.helpButton.left, L.helpButton.top);
  MoveTo(e.widthBox, L.widthBoxX, L.sizeBoxY);
  MoveTo(e.timesText, L.timesTextX, L.sizeBoxY);
  MoveTo(e.heightBox, L.heightBoxX, L.sizeBoxY);

  // 6. Preset strip and row.
  SetPlace(e.presetStrip, L.presetStrip);
  MoveTo(e.presetsButton, L.presetsButton);
  for (size_t i = 0; i < e.presetArrows.size(); ++i) MoveTo(e.presetArrows[i], L.presetArrows[i]);
  MoveTo(e.presetName, L.presetName);
  MoveTo(e.compareAB, L.compareAB);
  for (size_t i = 0; i < e.quickPresets.size(); ++i) MoveTo(e.quickPresets[i], L.quickPresets[i]);

  // 7. Main panel and its tabs.
  SetPlace(mMainPanel, L.mainPanel);
  for (size_t i = 0; i < e.pages.size(); ++i) {
    if (e.pages[i]) e.pages[i]->tab = L.TabRect(static_cast<int32_t>(i));
  }

  // 8. Section headers.
  for (size_t bit = 0; bit < e.headers.size(); ++bit) MoveTo(e.headers[bit], std::max(L.headerX[bit], 0), L.headerY);

  // 9. The selected filter's controls that belong to no parameter of their own.
  MoveTo(e.numberText, L.numberText);
  MoveTo(e.previousFilter, L.previousFilter);
  MoveTo(e.nextFilter, L.nextFilter);
  MoveTo(e.addButton, L.addButton);
  MoveTo(e.deleteButton, L.deleteButton);
  MoveTo(e.soloInvert, L.soloInvert);

  // 10. The analyser frame, its labels and zoom faders. The position labels span their faders at every size,
  // so each caption stays centred under its fader.
  e.analyserFrame->Hide(L.displayMode != 0);
  SetPlace(e.analyserFrame, L.frame);
  MoveTo(e.vertLabel, L.vertLabel.left, L.vertLabel.top);
  MoveTo(e.zoomLabel, L.zoomLabel.left, L.zoomLabel.top);
  SetPlace(e.leftPositionLabel, L.leftPositionLabel);
  SetPlace(e.rightPositionLabel, L.rightPositionLabel);
  const int32_t vx = L.verticalFaderX, vLength = L.verticalFaderLength;
  e.verticalTopFader->SetGeometry(vx, L.verticalTopY, vLength);
  e.verticalBottomFader->SetGeometry(vx, L.verticalBottomY, vLength);
  e.signalTopFader->SetGeometry(vx, L.signalVerticalTopY, vLength);
  e.signalBottomFader->SetGeometry(vx, L.signalVerticalBottomY, vLength);
  e.spectrumLeftFader->SetGeometry(L.horizontalLeftX, L.horizontalFaderY, L.horizontalFaderLength);
  e.spectrumRightFader->SetGeometry(L.horizontalRightX, L.horizontalFaderY, L.horizontalFaderLength);

  // 11. FFT TYPE, the meter, logos, version, grip and pickers.
  MoveTo(e.fftTypeText, L.windowCaption.x, u);
  SetPlace(mMeter, L.meter);
  mMeter->Hide(!L.showMeter);
  MoveTo(e.logo, L.logoX + 2, L.logoY);
  MoveTo(e.secondLogo, L.logoX + 8, L.secondLogoY);
  MoveTo(e.versionText, std::max(L.logoX - 2, 0), H - 24);
  MoveTo(e.resize, W - 20, H - 20);
  e.colorPicker->MoveClamped(e.colorPicker->GetRECT().left, e.colorPicker->GetRECT().top);
  e.bitmapPicker->MoveClamped(e.bitmapPicker->GetRECT().left, e.bitmapPicker->GetRECT().top);

  // 12. Channel columns.
  const auto channelColumn = [&L, u](const ChannelColumnControls& c, int32_t x) {
    MoveTo(c.text, x + EditorLayout::kChannelInset, u);
    MoveTo(c.channel ? static_cast<IControl*>(c.channel) : c.chainText, x + EditorLayout::kChannelInset,
           L.channelCaptionY);
    MoveTo(c.name, x + EditorLayout::kChannelInset, L.channelNameY);
    MoveTo(c.color, x + EditorLayout::kChannelInset, L.channelSwatchY);
    MoveTo(c.solo, x + EditorLayout::kChannelSoloInset, L.channelSwitchY);
    MoveTo(c.hide, x + EditorLayout::kChannelHideInset, L.channelSwitchY);
  };
  channelColumn(e.send, L.sendColumnX);
  channelColumn(e.sideChain, L.sideChainColumnX);
  for (size_t i = 0; i < e.receives.size(); ++i) channelColumn(e.receives[i], L.receiveColumnX[i]);

  // 13. Every control of a parameter in the column table.
  const ColumnPlaces places = ColumnPlacesOf(L);
  std::array<int16_t, kNumParams> placeOf;
  placeOf.fill(-1);
  for (size_t i = 0; i < places.count; ++i) placeOf[static_cast<size_t>(places.items[i].param)] = static_cast<int16_t>(i);
  for (int32_t c = 0; c < graphics->NControls(); ++c) {
    IControl* control = graphics->GetControl(c);
    const int32_t param = control->ParamIdx();
    if (param < 0 || param >= kNumParams || placeOf[static_cast<size_t>(param)] < 0) continue;
    const ColumnPlace& place = places.items[static_cast<size_t>(placeOf[static_cast<size_t>(param)])];
    MoveTo(control, place.x, place.y);
  }
  graphics->SetAllDirty();
}
