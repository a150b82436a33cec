// The editor builder: every control and window of the editor, created once in the plug-in's constructor, in
// a fixed order (the order is the drawing and hit order: the windows come last so they lie on top). The
// layout moves the controls afterwards; what is created here is their size, their binding, their tag and
// callback, and the tab page each belongs to. The constructor's thread, which is the editor's until its window opens.
#include <cstdio>
#include <memory>
#include <vector>

#include "analyser/OscControl.h"
#include "editor/KQFilterInfo.h"
#include "editor/KQPresetManager.h"
#include "editor/KQTrackControl.h"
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
#include "gui/KQValueControls.h"
#include "plugin/ui/EditorBuild.h"
#include "plugin/ui/HoverWindowAdapters.h"
#include "vocab/EditorTags.h"
#include "plugin/Varomindel.h"
#include "plugin/ui/VaromindelKeyCatcher.h"

// The background's place in the list: it holds the background bitmap and draws nothing (the look's
// background colour is what the editor shows behind its controls).
KQBackgroundImageControl::KQBackgroundImageControl(IPlugBase* plug, const Rect& rect, const BitmapRef& bitmap,
                                                   const GuiLook* look)
    : IControl(plug, rect), mBitmap(bitmap), mLook(look) {}

const char* ChannelNameHelpText() {
  return "Channel name\nEnter the channel name or let it blank for the receives and the name will be propagated "
         "from the sending channel.";
}

namespace {

// The editor's bitmaps, in the order they are loaded into the process-wide cache.
enum BuilderBitmap : int { kBgBitmap, kSwitchBitmap, kFaderBitmap, kLogoBitmap, kSoloBitmap, kHideBitmap,
                           kFilterTypesBitmap, kSecondLogoBitmap, kLockBitmap, kTrashBitmap, kNumBuilderBitmaps };
struct BitmapFile {
  int32_t resId;
  const char* name;
  int32_t frames;
};
constexpr BitmapFile kBitmapFiles[kNumBuilderBitmaps] = {
    {100, "resources/img/bg2.png", 1},       {102, "resources/img/SwitchNew.png", 2},
    {103, "resources/img/MyFader.png", 1},   {104, "resources/img/Logo.png", 1},
    {105, "resources/img/SwitchSolo.png", 2}, {106, "resources/img/SwitchHide.png", 2},
    {110, "resources/img/FilterTypes.png", 8}, {112, "resources/img/Q.png", 1},
    {113, "resources/img/lock.png", 2},      {114, "resources/img/trash.png", 1},
};

// The menu sections: bit, name and the tab parameter of the page each lives on.
struct MenuSection {
  MenuSectionBit bit;
  const char* name;
  int tabParam;
};
constexpr MenuSection kMenuSections[] = {
    {kMenuCtrl, "CTRL", kTab1},  {kMenuEq, "EQ", kTab1},        {kMenuMidi, "MIDI", kTab1},
    {kMenuFft, "FFT", kTab3},    {kMenuTools, "TOOLS", kTab3},  {kMenuMod, "MOD", kTab3},
    {kMenuGfx1, "GFX1", kTab4},  {kMenuGfx2, "GFX2", kTab4},    {kMenu3d, "3D", kTab4},
    {kMenuLgt1, "LGT1", kTab4},  {kMenuLgt2, "LGT2", kTab4},    {kMenuCol, "COL", kTab4},
    {kMenuSnd, "SND", kTab2},    {kMenuRcv1, "RCV1", kTab2},    {kMenuRcv2, "RCV2", kTab2},
};

// The parameters whose controls each page of the main panel shows, in tab order.
std::vector<int32_t> PageParams(int page) {
  switch (page) {
    case 0:
      // The four MIDI switches stand in the MAIN page's strip, so they come and go with it; left off the
      // list they would stay drawn over the other pages wherever the MIDI section fits.
      return {kFreeze, kBypass, kTwoChannelsOn, kParallelOn, kMonoMixAverageSum, kMidSideOn, kTab1,
              kSyncToReceives, kFreezeAllToggle, k3dMode, kAllInOne, kFilterNr, kCurrentEnabled, kCurrentLocked,
              kCurrentFrequency, kCurrentGain, kCurrentQuality, kCurrentRipple, kCurrentType, kCurrentModel,
              kCurrentFilterChannel, kCurrentAutomationChannel, kCurrentOrder, kFilterMode,
              kMidiOn, kMidiClearAll, kMidiLearnOn, kMidiClearOn};
    case 1: {
      std::vector<int32_t> params = {kTab2,          kChannelSend,     kSendColor,       kSendSoloOn,
                                     kSendHideOn,    kSideChainColor,  kSideChainSoloOn, kSideChainHideOn};
      for (int slot = 1; slot <= kNumReceiveSlots; ++slot) {
        for (int field = kReceiveChannelField; field <= kReceiveHideField; ++field) {
          params.push_back(ReceiveSlotParamIndex(slot, field));
        }
      }
      return params;
    }
    case 2:
      return {kTab3,          kGainProtectionOn, kGainProtectionAt, kAnalyserWindow, kFftSize,
              kFftAverage,    kPhaseOn,          kSwapLROn,         kMonoOn,         kAudioSoloOn,
              kAudioMuteOn,   kMixPan,           kAnalyserTilt,     kCorrelator,     kNyquistMode,
              kShowRmsMeter,  kRmsTopDb,         kRmsDbSize,        kTransitionTime, kTransitionHold};
    default: {
      std::vector<int32_t> params = {kTab4,       kFilledOn,   kAntialiasOn, kSmoothWidth, kBlend,
                                     kBlendMethod, kFilterInfoOn, kGridBack, kGridBottom,  kChannelGap,
                                     kBarWidth,   kContour,    kContourZNew, kShowPost,    kExternFill,
                                     kExternShift, kMixShift,  kSpread};
      for (int p = kLight1On; p <= kPerspective; ++p) params.push_back(p);
      for (int p = kTextR; p <= kBackB; ++p) params.push_back(p);
      return params;
    }
  }
}

constexpr const char* kPageTitles[4] = {"MAIN", "CHANNELS", "TOOLS", "GFX"};

template <class T>
T* Attach(IGraphics* graphics, T* control) {
  graphics->AttachControl(control);
  return control;
}

}  // namespace

KQMenuSplitter* Varomindel::AddMenuSection(IGraphics* graphics, const TextStyle& style, MenuSectionBit bit,
                                           int tabParam, const char* name) {
  auto* header = new KQMenuSplitter(this, Rect(0, 0, EditorLayout::kHeaderWidth, EditorLayout::kSectionHeight - 20),
                                    tabParam, bit, style, name, mLook.get());
  mEditor.headers[static_cast<size_t>(bit)] = header;
  return Attach(graphics, header);
}

KQKnobMultiControlText* Varomindel::AddKnob(IGraphics* graphics, int x, int y, int param, int style, double gearing,
                                            const TextStyle& text, const char* caption, const char* unit,
                                            bool showValue) {
  const int d = KQKnobMultiControlText::KnobSize(style);
  const int s = text.size;
  const Rect rect(x, y, x + d, y + d + (showValue ? 2 * s : s) + 1);
  return Attach(graphics, new KQKnobMultiControlText(this, rect, param, style, text, mLook.get(), caption, gearing,
                                                     unit, showValue));
}

KQSwitchControl* Varomindel::AddSwitch(IGraphics* graphics, int x, int y, int param, const BitmapRef& bitmap,
                                       const TextStyle& text, const char* caption) {
  return Attach(graphics, new KQSwitchControl(this, x + EditorLayout::kSwitchInset, y, param, bitmap, &text,
                                              mLook.get(), caption));
}

void Varomindel::BuildEditor(IGraphics* g) {
  const EditorLayout& L = mLayout;
  const GuiLook* look = mLook.get();
  const int W = L.width, H = L.height;

  // 1. Bitmaps and text styles.
  BitmapRef bitmaps[kNumBuilderBitmaps];
  for (int i = 0; i < kNumBuilderBitmaps; ++i) {
    bitmaps[i] = g->LoadBitmap(kBitmapFiles[i].resId, kBitmapFiles[i].name, kBitmapFiles[i].frames);
  }
  const Color textColor(255, static_cast<int>(GetParam(kTextR)->Value()), static_cast<int>(GetParam(kTextG)->Value()),
                        static_cast<int>(GetParam(kTextB)->Value()));
  const TextStyle titleText("Tahoma", 14, textColor, kStyleBold, kAlignCenter);
  const TextStyle controlText("Tahoma", 12, textColor, kStyleBold, kAlignCenter);
  TextStyle nameText("Tahoma", 12, textColor, kStyleBold, kAlignNear);
  nameText.clip = 0;  // the preset name may run past its box
  const TextStyle labelText("Tahoma", 12, textColor, kStyleNormal, kAlignCenter);

  const auto forward = [this](int32_t tag, IControl::ECallbackEvent event, int32_t x, int32_t y) {
    HandleControlEvent(tag, event, x, y);
  };
  const auto reporting = [&forward](IControl* control, int32_t tag) {
    control->SetTag(tag);
    control->SetCallback(IControl::ControlCallback(forward));
  };
  // Swatches and the type selector reach their pickers when pressed: the pickers come later in the list.
  const KQPickerOpener colorPicker = [this](IControl* target, int32_t x, int32_t y) {
    if (mEditor.colorPicker) {
      mEditor.colorPicker->OpenFor(target, x, y, static_cast<KQColorControl*>(target)->LinkedSendParamIdx());
    }
  };
  const KQPickerOpener bitmapPicker = [this](IControl* target, int32_t x, int32_t y) {
    if (mEditor.bitmapPicker) mEditor.bitmapPicker->OpenFor(target, x, y);
  };
  EditorControls& e = mEditor;

  // 2. Background; 3. help button.
  e.background = Attach(g, new KQBackgroundImageControl(this, Rect(0, 0, W - 1, H - 1), bitmaps[kBgBitmap], look));
  e.helpButton = Attach(g, new KQHelpControl(this, L.helpButton, controlText, look));

  // 4, 5. The two hover windows, attached last of all.
  auto filterInfo = std::make_unique<KQFilterInfo>(this, Rect(0, 0, 85, 141), controlText, look, mMidiMappings.data(),
                                                   kDirectEnabled);
  filterInfo->SetTag(kTagFilterInfo);
  auto trackControl = std::make_unique<KQTrackControl>(this, Rect(0, 0, 85, 116), controlText, look, kTcGain);
  trackControl->SetTag(kTagTrackControl);
  e.filterInfo = mFilterInfo = filterInfo.get();
  e.trackControl = mTrackControl = trackControl.get();
  mInfoAdapter = std::make_unique<FilterInfoAdapter>(*filterInfo);
  mTrackAdapter = std::make_unique<TrackWindowAdapter>(*trackControl);

  // 6. Analyser view. Its rate, buffers, smoothing and send channel reach it through the capture at its first
  // frame step.
  mAnalyser = Attach(g, new OscControl(this, L.analyser, *look, *mCapture, AnalyserChannels()));
  mAnalyser->SetTag(kTagAnalyser);
  ConnectAnalyserView(*mAnalyser);

  // 7. Level meter.
  mMeter = new KQRmsMeterControl(this, Rect(0, 0, L.meter.W(), L.meter.H()), kOutputGain, look, controlText);
  mMeter->SetEntryDisabled(false);
  mMeter->DisableHostMenu();
  mMeter->SetSampleRate(mSampleRate);
  Attach(g, mMeter);

  // 8, 9. Preset strip and its row.
  const Color panelLine(255, 0, 0, 0), panelFill(255, 25, 25, 25);
  e.presetStrip = Attach(g, new KQMultiPanel(this, L.presetStrip, titleText, panelLine, panelFill, 0, look));
  e.presetsButton = Attach(g, new KQTextButtonControl(this, Rect(0, 0, 64, 15), look, &controlText, "PRESETS"));
  e.presetsButton->SetCornerTick(true);
  reporting(e.presetsButton, kTagPresetsButton);
  const auto presetArrow = [&](int direction, int tag) {
    auto* arrow = Attach(g, new KQArrowButtonControl(this, Rect(0, 0, 21, 15), look, direction));
    arrow->SetHoldTime(1.0);
    reporting(arrow, tag);
    return arrow;
  };
  e.presetArrows[0] = presetArrow(KQArrowButtonControl::kUp, kTagPreviousSlot);
  e.presetArrows[1] = presetArrow(KQArrowButtonControl::kLeft, kTagPreviousPreset);
  e.presetName = Attach(g, new KQTextControl(this, Rect(0, 0, 180, 15), look, nameText, "---"));
  e.presetArrows[2] = presetArrow(KQArrowButtonControl::kRight, kTagNextPreset);
  e.presetArrows[3] = presetArrow(KQArrowButtonControl::kDown, kTagNextSlot);
  e.compareAB = Attach(g, new KQMultiTextControl(this, Rect(0, 0, 48, 15), -1, controlText, look));
  e.compareAB->SetDisplayText(0, "A");
  e.compareAB->SetDisplayText(1, "B");
  e.compareAB->DisableHostMenu();
  e.compareAB->SetEntryDisabled(false);
  reporting(e.compareAB, kTagCompareAB);
  for (int i = 0; i < 8; ++i) {
    const char letter[2] = {static_cast<char>('A' + i), '\0'};
    auto* quick = Attach(g, new KQTextButtonControl(this, Rect(0, 0, 32, 15), look, &controlText, letter));
    quick->SetHoldTime(1.0);
    reporting(quick, kTagQuickPresetA + i);
    e.quickPresets[static_cast<size_t>(i)] = quick;
  }
  SetPresetRowControls(e.presetName, e.compareAB);

  // 10, 11. Main panel and its pages.
  auto* mainPanel = Attach(g, new KQMultiPanel(this, L.mainPanel, titleText, panelLine, panelFill, L.tabWidth, look));
  SetMainPanel(mainPanel);
  for (int page = 0; page < 4; ++page) {
    auto tab = std::make_unique<TabPage>();
    tab->tab = L.TabRect(page);
    tab->params = PageParams(page);
    tab->title = kPageTitles[page];
    e.pages[static_cast<size_t>(page)] = mainPanel->AddPage(std::move(tab));
  }

  // 12. Analyser frame, its labels and zoom faders.
  e.analyserFrame = Attach(g, new KQPanelControl(this, L.frame, panelLine, look));
  e.analyserFrame->GreyOut(true);
  e.vertLabel = Attach(g, new KQTextControl(this, L.vertLabel, look, labelText, "VERT"));
  e.zoomLabel = Attach(g, new KQTextControl(this, L.zoomLabel, look, labelText, "ZOOM"));
  e.leftPositionLabel = Attach(g, new KQTextControl(this, L.leftPositionLabel, look, labelText, "LEFT POSITION"));
  e.rightPositionLabel = Attach(g, new KQTextControl(this, L.rightPositionLabel, look, labelText, "RIGHT POSITION"));
  const auto fader = [&](int x, int y, int length, int param, int direction) {
    auto* f = Attach(g, new KQFaderControl(this, x, y, length, param, bitmaps[kFaderBitmap], look, direction));
    f->DisableHostMenu();
    return f;
  };
  const int vLength = L.verticalFaderLength, hLength = L.horizontalFaderLength;
  e.verticalTopFader = fader(L.verticalFaderX, L.verticalTopY, vLength, kVerticalTop, KQFaderControl::kVertical);
  e.verticalBottomFader = fader(L.verticalFaderX, L.verticalBottomY, vLength, kVerticalBottom, KQFaderControl::kVertical);
  e.signalTopFader = fader(0, 0, vLength, kSignalTop, KQFaderControl::kVertical);
  e.signalBottomFader = fader(0, 0, vLength, kSignalBottom, KQFaderControl::kVertical);
  e.spectrumLeftFader = fader(L.horizontalLeftX, L.horizontalFaderY, hLength, kSpectrumLeft, KQFaderControl::kHorizontal);
  e.spectrumRightFader =
      fader(L.horizontalRightX, L.horizontalFaderY, hLength, kSpectrumRight, KQFaderControl::kHorizontal);
  mAnalyser->SetZoomControls(e.spectrumLeftFader, e.spectrumRightFader);

  // 13. Menu sections.
  e.headers.fill(nullptr);
  for (const MenuSection& section : kMenuSections) AddMenuSection(g, controlText, section.bit, section.tabParam, section.name);

  // 14. Section controls, at the origin: PlaceControls puts them in their columns at the end.
  const BitmapRef& sw = bitmaps[kSwitchBitmap];
  const auto contact = [&](int param, const char* caption) {
    return Attach(g, new KQContactControl(this, EditorLayout::kSwitchInset, 0, param, sw, &controlText, look, caption));
  };
  const auto caption = [&](int param, int w, const char* text, bool wheel) {
    auto* c = Attach(g, new KQCaptionControl(this, Rect(0, 0, w, 15), param, controlText, look, text));
    c->SetEntryDisabled(false);
    if (wheel) c->EnableWheel();
    return c;
  };
  const auto knob = [&](int param, int style, double gearing, const char* text, const char* unit, bool showValue) {
    auto* k = AddKnob(g, 0, 0, param, style, gearing, controlText, text, unit, showValue);
    k->DisableHostMenu();
    return k;
  };
  const auto eqButton = [&](const Rect& rect, const char* text, int tag) {
    auto* b = Attach(g, new KQTextButtonControl(this, rect, look, &controlText, text, kTab1));
    reporting(b, tag);
    return b;
  };
  const auto filterArrow = [&](int direction, int tag) {
    auto* arrow = Attach(g, new KQArrowButtonControl(this, Rect(0, 0, 21, 15), look, direction, kTab1));
    arrow->SetHoldTime(1.0);
    reporting(arrow, tag);
    return arrow;
  };

  e.mode3d = AddSwitch(g, 0, 0, k3dMode, sw, controlText, "3D");
  AddSwitch(g, 0, 0, kAllInOne, sw, controlText, "AIO");
  AddSwitch(g, 0, 0, kBypass, sw, controlText, "BYPASS");
  AddSwitch(g, 0, 0, kFreeze, sw, controlText, "FREEZE");
  contact(kFreezeAllToggle, "FRZ A");
  e.numberText = Attach(g, new KQTextControl(this, Rect(0, 0, 101, 15), look, controlText, "NUMBER", kTab1));
  e.previousFilter = filterArrow(KQArrowButtonControl::kLeft, kTagPreviousFilter);
  e.filterNumber = Attach(g, new KQNumberControl(this, Rect(0, 0, 49, 15), kFilterNr, controlText, look));
  e.nextFilter = filterArrow(KQArrowButtonControl::kRight, kTagNextFilter);
  e.addButton = eqButton(Rect(0, 0, 48, 15), "ADD", kTagAddFilter);
  e.deleteButton = eqButton(Rect(0, 0, 48, 15), "DELETE", kTagDeleteFilter);
  e.soloInvert = Attach(g, new KQSoloSwitchControl(this, look));
  reporting(e.soloInvert, kTagSoloInvertFilter);
  e.automationChannel = caption(kCurrentAutomationChannel, 75, "", false);
  e.enable = AddSwitch(g, 0, 0, kCurrentEnabled, sw, controlText, "ENABLE");
  e.lock = AddSwitch(g, 0, 0, kCurrentLocked, sw, controlText, "LOCK");
  e.typeSelector = Attach(g, new KQBitmapControl(this, Rect(0, 0, 64, 77), kCurrentType, bitmaps[kFilterTypesBitmap],
                                                 controlText, look, "TYPE", bitmapPicker));
  e.typeSelector->DisableHostMenu();
  e.frequency = knob(kCurrentFrequency, KQKnobMultiControlText::kKnobBigFat, 5.0, "FREQUENCY", "", true);
  e.frequency->SetWheelSteps(0.005, 1.0, true);
  e.gain = knob(kCurrentGain, KQKnobMultiControlText::kKnobBig, 5.0, "GAIN", "", true);
  e.gain->SetWheelSteps(1.0, 0.1, false);
  e.order = knob(kCurrentOrder, KQKnobMultiControlText::kKnobMedium, 1.0, "ORDER", "", true);
  e.filterMode = caption(kFilterMode, 154, "", false);
  e.quality = knob(kCurrentQuality, KQKnobMultiControlText::kKnobMedium, 5.0, "QUALITY", "", true);
  e.ripple = knob(kCurrentRipple, KQKnobMultiControlText::kKnobMedium, 1.0, "RIPPLE", "", true);
  e.filterChannel = caption(kCurrentFilterChannel, 64, "CHANNEL", true);
  e.model = caption(kCurrentModel, 64, "MODEL", true);
  e.midiOn = AddSwitch(g, 0, 0, kMidiOn, sw, controlText, "ON");
  e.midiClearAll = contact(kMidiClearAll, "CLALL");
  e.midiLearn = AddSwitch(g, 0, 0, kMidiLearnOn, sw, controlText, "LEARN");
  e.midiClear = AddSwitch(g, 0, 0, kMidiClearOn, sw, controlText, "CLEAR");
  contact(kSyncToReceives, "SYNC R");
  AddSwitch(g, 0, 0, kMidSideOn, sw, controlText, "M/S");
  AddSwitch(g, 0, 0, kTwoChannelsOn, sw, controlText, "2 CHAN");
  AddSwitch(g, 0, 0, kParallelOn, sw, controlText, "PARAL");
  AddSwitch(g, 0, 0, kMonoMixAverageSum, sw, controlText, "AVG SUM");
  e.fftTypeText = Attach(g, new KQTextControl(this, Rect(0, 0, 64, 15), look, controlText, "FFT TYPE", kTab3));
  e.windowCaption = caption(kAnalyserWindow, 64, "", true);
  e.fftSizeCaption = caption(kFftSize, 64, "", false);
  knob(kFftAverage, KQKnobMultiControlText::kKnobMedium, 1.0, "FFT AVG", "x", true);
  knob(kAnalyserTilt, KQKnobMultiControlText::kKnobMedium, 1.0, "TILT", " dB", true);
  AddSwitch(g, 0, 0, kGainProtectionOn, sw, controlText, "PROTECT");
  knob(kGainProtectionAt, KQKnobMultiControlText::kKnobMedium, 1.0, "PROT AT", " dB", true);
  AddSwitch(g, 0, 0, kFilledOn, sw, controlText, "FILLED");
  AddSwitch(g, 0, 0, kExternFill, sw, controlText, "EXTFILL");
  knob(kMixShift, KQKnobMultiControlText::kKnobSmall, 1.0, "SHIFT", "", false);
  knob(kExternShift, KQKnobMultiControlText::kKnobSmall, 1.0, "EXTSHIFT", "", false);
  AddSwitch(g, 0, 0, kAntialiasOn, sw, controlText, "ALIAS");
  knob(kSmoothWidth, KQKnobMultiControlText::kKnobMedium, 1.0, "SMOOTH", "x", true);
  knob(kBlend, KQKnobMultiControlText::kKnobMedium, 1.0, "BLEND", "", false);
  e.blendMethod = caption(kBlendMethod, 48, "", true);
  e.mono = AddSwitch(g, 0, 0, kMonoOn, sw, controlText, "MONO");
  e.phase = AddSwitch(g, 0, 0, kPhaseOn, sw, controlText, "PHASE");
  e.swapLR = AddSwitch(g, 0, 0, kSwapLROn, sw, controlText, "SWAP LR");
  e.mute = AddSwitch(g, 0, 0, kAudioMuteOn, sw, controlText, "MUTE");
  e.pan = knob(kMixPan, KQKnobMultiControlText::kKnobMedium, 1.0, "PAN", "", true);
  AddSwitch(g, 0, 0, kCorrelator, sw, controlText, "CORR");
  AddSwitch(g, 0, 0, kNyquistMode, sw, controlText, "NYQUIST");
  AddSwitch(g, 0, 0, kShowRmsMeter, sw, controlText, "METER");
  e.dbTop = caption(kRmsTopDb, 64, "DB TOP", true);
  e.dbSize = caption(kRmsDbSize, 64, "DB SIZE", true);
  knob(kTransitionTime, KQKnobMultiControlText::kKnobSmall, 1.0, "TRTIME", "", false);
  knob(kTransitionHold, KQKnobMultiControlText::kKnobSmall, 1.0, "TRHOLD", "", false);
  AddSwitch(g, 0, 0, kShowPost, sw, controlText, "PRE");
  e.filterInfoSwitch = AddSwitch(g, 0, 0, kFilterInfoOn, sw, controlText, "INFO");
  AddSwitch(g, 0, 0, kContourZNew, sw, controlText, "CONT Z");
  AddSwitch(g, 0, 0, kGridBack, sw, controlText, "GRID 1");
  AddSwitch(g, 0, 0, kGridBottom, sw, controlText, "GRID 2");
  knob(kChannelGap, KQKnobMultiControlText::kKnobMedium, 1.0, "GAP", "", true);
  knob(kSpread, KQKnobMultiControlText::kKnobMedium, 1.0, "SPREAD", "", true);
  knob(kBarWidth, KQKnobMultiControlText::kKnobSmall, 1.0, "BAR", "", false);
  knob(kContour, KQKnobMultiControlText::kKnobSmall, 1.0, "CONT", "", false);
  const auto swatch = [&](int param) {
    return Attach(g, new KQColorControl(this, Rect(0, 0, 32, 20), param, Color(), look, colorPicker));
  };
  const char* const lightCaptions[3] = {"-", nullptr, "-"};
  const auto light = [&](int on, int color, int firstPosition, const char* name, const char* positionCaption) {
    AddSwitch(g, 0, 0, on, sw, controlText, name);
    swatch(color);
    for (int axis = 0; axis < 3; ++axis) {
      knob(firstPosition + axis, KQKnobMultiControlText::kKnobSmall, 1.0,
           lightCaptions[axis] ? lightCaptions[axis] : positionCaption, "", false);
    }
  };
  light(kLight1On, kLight1Color, kLight1X, "LGT1", "LGT1 POS");
  light(kLight2On, kLight2Color, kLight2X, "LGT2", "LGT2 POS");
  knob(kMatEmissive, KQKnobMultiControlText::kKnobSmall, 1.0, "EMT", "", false);
  knob(kMatAmbient, KQKnobMultiControlText::kKnobSmall, 1.0, "AMB", "", false);
  knob(kMatDiffuse, KQKnobMultiControlText::kKnobSmall, 1.0, "DIF", "", false);
  knob(kMatSpecular, KQKnobMultiControlText::kKnobSmall, 1.0, "SPC", "", false);
  swatch(kAmbientColor);
  AddSwitch(g, 0, 0, kPerspective, sw, controlText, "PSCV");
  // Text, Sec, View, Back: R and B are "-", the G of each triple names it.
  const char* const tripleNames[4] = {"MAIN RGB", "SCND RGB", "VIEW RGB", "BACK RGB"};
  for (int p = kTextR; p <= kBackB; ++p) {
    const int component = (p - kTextR) % 3;
    knob(p, KQKnobMultiControlText::kKnobSmall, 1.0, component == 1 ? tripleNames[(p - kTextR) / 3] : "-", "", false);
  }

  // 15. Channel rows.
  const auto nameInput = [&](int receiveIndex, int channelParam) {
    auto* input = Attach(g, new KQTextInputControl(this, Rect(0, 0, 43, 15), kTab2, controlText, look, 40, 8, "-",
                                                   receiveIndex, channelParam, false));
    input->SetEntryDisabled(false);
    input->DisableHostMenu();
    input->SetHelpText(ChannelNameHelpText());
    return input;
  };
  const auto channelText = [&](const char* text) {
    return Attach(g, new KQTextControl(this, Rect(0, 0, 43, 14), look, controlText, text, kTab2));
  };
  const auto channelCaption = [&](int param) {
    auto* c = Attach(g, new KQCaptionControl(this, Rect(0, 0, 43, 15), param, controlText, look, "", true));
    c->SetEntryDisabled(false);
    return c;
  };
  const auto channelSwatch = [&](int param, int receiveIndex, int linkedSend) {
    return Attach(g, new KQColorControl(this, Rect(0, 0, 43, 20), param, Color(), look, colorPicker, receiveIndex,
                                        linkedSend));
  };
  const BitmapRef& soloBitmap = look->Bitmap(kLookSwitchSolo);
  const BitmapRef& hideBitmap = look->Bitmap(kLookSwitchHide);
  const auto channelSwitches = [&](ChannelColumnControls& column, int solo, int hide) {
    column.solo = AddSwitch(g, 0, 0, solo, soloBitmap, controlText, "");
    column.hide = AddSwitch(g, 0, 0, hide, hideBitmap, controlText, "");
  };
  e.send.name = nameInput(-1, kChannelSend);
  e.sideChain.name = nameInput(-1, -1);
  e.send.text = channelText("SEND");
  e.send.channel = channelCaption(kChannelSend);
  e.send.color = channelSwatch(kSendColor, -1, kChannelSend);
  channelSwitches(e.send, kSendSoloOn, kSendHideOn);
  e.sideChain.text = channelText("SIDE");
  e.sideChain.chainText = channelText("CHAIN");
  e.sideChain.color = channelSwatch(kSideChainColor, -1, -1);
  channelSwitches(e.sideChain, kSideChainSoloOn, kSideChainHideOn);
  for (int slot = 1; slot <= kNumReceiveSlots; ++slot) {
    ChannelColumnControls& column = e.receives[static_cast<size_t>(slot - 1)];
    const char text[6] = {'R', 'C', 'V', ' ', static_cast<char>('0' + slot), '\0'};
    column.text = channelText(text);
    column.channel = channelCaption(ReceiveSlotParamIndex(slot, kReceiveChannelField));
    column.color = channelSwatch(ReceiveSlotParamIndex(slot, kReceiveColorField), slot - 1, -1);
    channelSwitches(column, ReceiveSlotParamIndex(slot, kReceiveSoloField), ReceiveSlotParamIndex(slot, kReceiveHideField));
  }
  for (int slot = 1; slot <= kNumReceiveSlots; ++slot) e.receives[static_cast<size_t>(slot - 1)].name = nameInput(slot - 1, -1);
  // The analyser captions its lanes, and titles its hover windows, with these inputs' texts.
  static_assert(kReceiveLaneCount == EditorControls::kNumReceiveColumns);
  std::array<KQTextInputControl*, kReceiveLaneCount> receiveNames{};
  for (size_t slot = 0; slot < receiveNames.size(); ++slot) receiveNames[slot] = e.receives[slot].name;
  mAnalyser->SetChannelNameControls(e.send.name, e.sideChain.name, receiveNames);

  // 16. Size boxes.
  e.widthBox = caption(kDisplayWidth, 35, "", false);
  e.timesText = Attach(g, new KQTextControl(this, Rect(0, 0, 10, 15), look, controlText, "x"));
  e.heightBox = caption(kDisplayHeight, 35, "", false);

  // 17, 18. Logos and the version text.
  e.logo = Attach(g, new KQLogoControl(this, Rect(L.logoX, L.logoY, L.logoX + 128, L.logoY + 58), bitmaps[kLogoBitmap], look));
  reporting(e.logo, kTagLogo);
  e.secondLogo = Attach(g, new KQLogoControl(this, Rect(L.logoX, L.secondLogoY, L.logoX + 120, L.secondLogoY + 72),
                                             bitmaps[kSecondLogoBitmap], look));
  reporting(e.secondLogo, kTagLogo);
  char version[26];
  std::snprintf(version, sizeof version, "%s %s V%s", ApiShortName(), ArchName(), "1.6.0");
  e.versionText = Attach(g, new KQTextControl(this, Rect(L.logoX, L.logoY + 58, L.logoX + 128, L.logoY + 78), look,
                                              controlText, version));

  // 19. Resize grip.
  e.resize = Attach(g, new KQResizeControl(this, Rect(W - 20, H - 20, W, H), look));
  e.resize->SetHelpText("Freely resize the window dimensions. Right mouse button switches between default, control "
                        "hover and full window mode.");

  // 20. Pickers.
  e.colorPicker = Attach(g, new KQColorPickerControl(this, Rect(0, 0, 220, 140), look));
  e.colorPicker->SetChannelColorWriter([](int32_t channel, int32_t packed) {
    SendChannel* record = SendChannelTable::Instance().Channel(channel);
    return record && record->SetColour(packed);
  });
  e.bitmapPicker = Attach(g, new KQBitmapPickerControl(
                                 this, Rect(0, 0, EditorLayout::kBitmapPickerWidth, EditorLayout::kBitmapPickerHeight),
                                 look, bitmaps[kFilterTypesBitmap]));

  // 21, 22. Pop-up, about box and preset manager, then every window on top of the rest.
  mPopup = new KQPopup(this, Rect(10, 310, 310, 370), controlText, look);
  mAboutBox = new KQAboutBox(this, Rect(0, 0, 450, 165), controlText, look);
  mAboutBox->SetOpacity(1.0);
  e.presetManager = new KQPresetManager(this, Rect(10, 10, 460, 315), controlText, look, mPopup, "Varomindel");
  AttachPresetManager(e.presetManager);
  Attach(g, e.presetManager);
  Attach(g, mPopup);
  Attach(g, filterInfo.release());
  Attach(g, trackControl.release());
  Attach(g, mAboutBox);

  // 23. Key catcher.
  g->SetKeyCatcher(new VaromindelKeyCatcher(this, Rect(0, 0, 1024, 600), mAnalyser, mainPanel, &mLayout,
                                            e.soloInvert, e.filterInfo));

  // Every control at its place in the constructor's layout.
  PlaceControls(g);
}
