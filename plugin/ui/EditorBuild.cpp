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
#include "plugin/PluginIdentity.h"
#include "plugin/ui/EditorBuild.h"
#include "plugin/ui/HoverWindowAdapters.h"
#include "vocab/EditorTags.h"
#include "vocab/FilterTypes.h"
#include "plugin/Varomindel.h"
#include "plugin/ui/VaromindelKeyCatcher.h"

// The background's place in the list: it holds the background bitmap and draws nothing (the look's
// background colour is what the editor shows behind its controls).
KQBackgroundImageControl::KQBackgroundImageControl(IPlugBase* plug, const Rect& rect, const BitmapRef& bitmap,
                                                   const GuiLook* look)
    : IControl(plug, rect), mBitmap(bitmap), mLook(look) {}

// Every channel name field made by ChannelNameInput gets this text. It is a string literal, so the
// pointer stays valid for the whole run and nobody frees it.
const char* ChannelNameHelpText() {
  return "Channel name\nEnter the channel name or let it blank for the receives and the name will be propagated "
         "from the sending channel.";
}

namespace {

// The editor's bitmaps, in the order they are loaded into the process-wide cache.
enum BuilderBitmap : int { kBgBitmap, kSwitchBitmap, kFaderBitmap, kLogoBitmap, kSoloBitmap, kHideBitmap,
                           // Each value is both a row of kBitmapFiles and an index into the
                           // builder's mBitmaps, so a new bitmap goes into the enum and the table
                           // at the same position. kNumBuilderBitmaps must stay last, since it
                           // sizes both arrays.
                           kFilterTypesBitmap, kSecondLogoBitmap, kLockBitmap, kTrashBitmap, kNumBuilderBitmaps };
// One row of the load table. The builder's constructor passes the three fields to LoadBitmap in
// this order.
struct BitmapFile {
  int32_t resId;
  const char* name;
  int32_t frames;
};
// The frames in FilterTypes.png, one per filter type: a new type needs the strip redrawn (tools/make_images.cpp).
constexpr int32_t kFilterTypeFrames = 8;
// The strip is cut into a fixed number of frames, so a ninth filter type would have no picture.
// The build stops here until the image and the frame count have both been raised.
static_assert(kFilterTypeFrames == kNumFilterTypes, "FilterTypes.png needs a frame per filter type");
// Rows stand in BuilderBitmap order, not matched by name. A missing last row would still compile,
// leaving a resource id of 0 and a null name, while one row too many is refused by the compiler.
// The ids have gaps, so they can't be worked out from the position.
constexpr BitmapFile kBitmapFiles[kNumBuilderBitmaps] = {
    {100, "resources/img/bg2.png", 1},       {102, "resources/img/SwitchNew.png", 2},
    {103, "resources/img/MyFader.png", 1},   {104, "resources/img/Logo.png", 1},
    {105, "resources/img/SwitchSolo.png", 2}, {106, "resources/img/SwitchHide.png", 2},
    {110, "resources/img/FilterTypes.png", kFilterTypeFrames}, {112, "resources/img/Q.png", 1},
    {113, "resources/img/lock.png", 2},      {114, "resources/img/trash.png", 1},
};

// The menu sections: bit, name and the tab parameter of the page each lives on.
struct MenuSection {
  // A position rather than a mask: MenuSectionHeaders uses it directly as the index into
  // mControls.headers, and PlaceControls uses the same index into the layout's headerX.
  MenuSectionBit bit;
  const char* name;
  // kTab1 to kTab4 belong to pages 0 to 3. The header control has no parameter of its own, so this
  // is how it learns which page it stands on.
  int tabParam;
};
// The order here is only the order in which the headers are attached. Where a header is stored and
// placed depends on its bit, so rows can move without shifting a column.
constexpr MenuSection kMenuSections[] = {
    {kMenuCtrl, "CTRL", kTab1},  {kMenuEq, "EQ", kTab1},        {kMenuMidi, "MIDI", kTab1},
    {kMenuFft, "FFT", kTab3},    {kMenuTools, "TOOLS", kTab3},  {kMenuMod, "MOD", kTab3},
    {kMenuGfx1, "GFX1", kTab4},  {kMenuGfx2, "GFX2", kTab4},    {kMenu3d, "3D", kTab4},
    {kMenuLgt1, "LGT1", kTab4},  {kMenuLgt2, "LGT2", kTab4},    {kMenuCol, "COL", kTab4},
    {kMenuSnd, "SND", kTab2},    {kMenuRcv1, "RCV1", kTab2},    {kMenuRcv2, "RCV2", kTab2},
};

// The parameters whose controls each page of the main panel shows, in tab order.
std::vector<int32_t> PageParams(int page) {
  // Page numbers run from 0 to 3, and each list holds its page's own tab parameter. Controls
  // without a parameter, such as texts and arrows, can't be listed here and get their page through
  // a constructor argument instead. The default branch serves page 3 and would also answer for a
  // number out of range.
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
      // Slots count from 1 here, as ReceiveSlotParamIndex expects. The inner loop includes both
      // end fields, so a field added between channel and hide joins the CHANNELS page by itself.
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
      // This and the next loop take whole parameter ranges, ends included. A parameter inserted
      // between two ends joins the GFX page without being named, and one moved outside drops off
      // it, so reordering the parameter enum changes what this page shows.
      for (int p = kLight1On; p <= kPerspective; ++p) params.push_back(p);
      for (int p = kTextR; p <= kBackB; ++p) params.push_back(p);
      return params;
    }
  }
}

// Indexed by the same page number as PageParams and the layout's TabRect, so the three have to
// agree on the order.
constexpr const char* kPageTitles[4] = {"MAIN", "CHANNELS", "TOOLS", "GFX"};

// The lines and fill of the panels (preset strip, main panel, analyser frame).
constexpr Color kPanelLine(255, 0, 0, 0);
constexpr Color kPanelFill(255, 25, 25, 25);

// The editor's text colour: "Text R", "Text G" and "Text B" as the editor is built.
Color TextColorOf(const IPlugBase& plug) {
  // The first argument is the alpha, 255 for opaque. The casts drop any fraction of the parameter
  // values, so 200.7 becomes 200.
  return Color(255, static_cast<int>(plug.GetParam(kTextR)->Value()), static_cast<int>(plug.GetParam(kTextG)->Value()),
               static_cast<int>(plug.GetParam(kTextB)->Value()));
}

// Calls to Attach fix the control list, and with it the drawing and hit order. Ownership goes to
// the graphics: callers hand over a bare new or a released unique_ptr and never delete it. The
// control comes back with its own type, so a caller can store it or go on setting it up.
template <class T>
T* Attach(IGraphics* graphics, T* control) {
  graphics->AttachControl(control);
  return control;
}

}  // namespace

// Builds the editor part by part for one BuildEditor call. What it hands to the controls (callbacks, picker
// openers) reaches the plug-in, never the builder.
class Varomindel::EditorBuilder {
 public:
  EditorBuilder(Varomindel& plug, IGraphics* graphics);

  // The parts, in the order of the control list.
  void BackgroundAndHelpButton();
  // The filter info and track windows, made now for the analyser view and the key catcher and attached by
  // Windows, on top of everything.
  void HoverWindows();
  void AnalyserView();
  void LevelMeter();
  void PresetRow();
  // Returns the panel because KeyCatcher, the last part, needs it.
  KQMultiPanel* MainPanel();
  void AnalyserFrame();
  void MenuSectionHeaders();
  void SectionControls();
  void ChannelColumns();
  void SizeBoxes();
  void LogosAndVersion();
  void ResizeGrip();
  void Pickers();
  void Windows();
  void KeyCatcher(KQMultiPanel* mainPanel);

 private:
  // The menu sections' controls, each made at the origin.
  void AlwaysShownSwitches();
  void BypassAndFreezeSwitches();
  void SelectedFilterRow();
  void MidiSwitches();
  void ChannelModeSwitches();
  void FftSection();
  void GainProtection();
  void SpectrumLookSection();
  void OutputSwitches();
  void ToolsSection();
  void GridAndContourSwitches();
  void ThreeDSection();
  void Lights();
  void Material();
  void ColourKnobs();

  // Makes the control report to the plug-in's HandleControlEvent under `tag`.
  void Report(IControl* control, int32_t tag);
  KQSwitchControl* Switch(int param, const char* caption);
  KQSwitchControl* Switch(int param, const char* caption, const BitmapRef& bitmap);
  KQContactControl* Contact(int param, const char* caption);
  KQCaptionControl* Caption(int param, int width, const char* text, bool wheel);
  KQKnobMultiControlText* Knob(int param, int style, double gearing, const char* text, const char* unit,
                               bool showValue);
  KQColorControl* Swatch(int param);
  // pageParam: the tab parameter of the page the arrow stands on, -1 for none.
  KQArrowButtonControl* Arrow(int direction, int tag, int pageParam = -1);
  KQTextButtonControl* FilterButton(const char* text, int tag);
  KQFaderControl* Fader(int x, int y, int length, int param, int direction);
  KQTextInputControl* ChannelNameInput(int receiveIndex, int channelParam);
  KQTextControl* ChannelText(const char* text);
  KQCaptionControl* ChannelCaption(int param);
  KQColorControl* ChannelSwatch(int param, int receiveIndex, int linkedSend);
  void ChannelSwitches(ChannelColumnControls& column, int solo, int hide);

  // The builder lives only for one BuildEditor call while the controls live on, so a callback may
  // capture the plug-in's address but never this object or a reference to one of its members.
  Varomindel& mPlug;
  IGraphics* mGraphics;
  const EditorLayout& mLayout;
  // Borrowed: the plug-in owns the look and the controls are given this same pointer, so it has to
  // exist before the build. AnalyserView and ChannelSwitches dereference it without a check.
  const GuiLook* mLook;
  // The plug-in's own mEditor, so each pointer stored here is at once what PlaceControls and the
  // event handlers work with.
  EditorControls& mControls;
  BitmapRef mBitmaps[kNumBuilderBitmaps];
  TextStyle mTitleText, mControlText, mNameText, mLabelText;
  // Swatches and the type selector reach their pickers when pressed: the pickers come later in the list.
  KQPickerOpener mColorPicker, mBitmapPicker;
  // These two own the hover windows only between HoverWindows and Windows. After that they are
  // empty and the graphics owns the windows, while the raw pointers in the plug-in and mControls
  // still point to them.
  std::unique_ptr<KQFilterInfo> mFilterInfo;
  std::unique_ptr<KQTrackControl> mTrackControl;
};

// Reads the plug-in's layout, look and text colour parameters, so all of them must be set up
// before the builder is made. The styles differ in size, weight and alignment: the preset name is
// aligned near, and the analyser's labels are the only ones not bold.
Varomindel::EditorBuilder::EditorBuilder(Varomindel& plug, IGraphics* graphics)
    : mPlug(plug),
      mGraphics(graphics),
      mLayout(plug.mLayout),
      mLook(plug.mLook.get()),
      mControls(plug.mEditor),
      mTitleText("Tahoma", 14, TextColorOf(plug), kStyleBold, kAlignCenter),
      mControlText("Tahoma", 12, TextColorOf(plug), kStyleBold, kAlignCenter),
      mNameText("Tahoma", 12, TextColorOf(plug), kStyleBold, kAlignNear),
      mLabelText("Tahoma", 12, TextColorOf(plug), kStyleNormal, kAlignCenter) {
  // Row i of the table lands in mBitmaps[i]. All bitmaps are loaded before the first part runs,
  // because the controls receive them in their constructors.
  for (int i = 0; i < kNumBuilderBitmaps; ++i) {
    mBitmaps[i] = graphics->LoadBitmap(kBitmapFiles[i].resId, kBitmapFiles[i].name, kBitmapFiles[i].frames);
  }
  mNameText.clip = 0;  // the preset name may run past its box
  Varomindel* target = &plug;
  // The picker is looked up when a swatch is pressed, not now, when it doesn't exist yet.
  // Capturing its present pointer would capture nothing useful; going through mEditor finds the
  // one Pickers makes later, and the null check covers the time before that.
  mColorPicker = [target](IControl* control, int32_t x, int32_t y) {
    if (target->mEditor.colorPicker) {
      // The cast holds because only Swatch and ChannelSwatch hand out this opener, and both make a
      // KQColorControl. Giving it to another kind of control would make the cast invalid.
      target->mEditor.colorPicker->OpenFor(control, x, y, static_cast<KQColorControl*>(control)->LinkedSendParamIdx());
    }
  };
  mBitmapPicker = [target](IControl* control, int32_t x, int32_t y) {
    if (target->mEditor.bitmapPicker) target->mEditor.bitmapPicker->OpenFor(control, x, y);
  };
}

// ---- Helpers ---------------------------------------------------------------------------------------------------

void Varomindel::EditorBuilder::Report(IControl* control, int32_t tag) {
  // The tag is what ControlEvents matches together with the event, so it must lie in one of the
  // ranges of kRoutes to have an effect. The callback passes on the tag the control reports, not
  // the one given here, so a later SetTag would also change the routing.
  control->SetTag(tag);
  Varomindel* target = &mPlug;
  control->SetCallback([target](int32_t reportedTag, IControl::ECallbackEvent event, int32_t x, int32_t y) {
    target->HandleControlEvent(reportedTag, event, x, y);
  });
}

// Most switches share the plain two-frame bitmap. The overload below takes another one, as the
// solo and hide switches need.
KQSwitchControl* Varomindel::EditorBuilder::Switch(int param, const char* caption) {
  return Switch(param, caption, mBitmaps[kSwitchBitmap]);
}

KQSwitchControl* Varomindel::EditorBuilder::Switch(int param, const char* caption, const BitmapRef& bitmap) {
  // The x and y given here are provisional. PlaceControls moves the control later and keeps its
  // size, which is why most callers can drop the returned pointer: the control is found again by
  // its parameter.
  return Attach(mGraphics, new KQSwitchControl(&mPlug, EditorLayout::kSwitchInset, 0, param, bitmap, &mControlText,
                                               mLook, caption));
}

// Looks and measures like a Switch but is a different control class, used for the three parameters
// that stand for a command: freeze all, sync to receives and clear all MIDI.
KQContactControl* Varomindel::EditorBuilder::Contact(int param, const char* caption) {
  return Attach(mGraphics, new KQContactControl(&mPlug, EditorLayout::kSwitchInset, 0, param, mBitmaps[kSwitchBitmap],
                                                &mControlText, mLook, caption));
}

// The height is fixed at 15 and only the width varies. Wheel control is opted into per caption, so
// passing false leaves it as the control's constructor set it.
KQCaptionControl* Varomindel::EditorBuilder::Caption(int param, int width, const char* text, bool wheel) {
  auto* caption =
      Attach(mGraphics, new KQCaptionControl(&mPlug, Rect(0, 0, width, 15), param, mControlText, mLook, text));
  caption->SetEntryDisabled(false);
  if (wheel) caption->EnableWheel();
  return caption;
}

KQKnobMultiControlText* Varomindel::EditorBuilder::Knob(int param, int style, double gearing, const char* text,
                                                        const char* unit, bool showValue) {
  const int knobSize = KQKnobMultiControlText::KnobSize(style);
  const int textSize = mControlText.size;
  // The knob's square plus one text line for the caption, or two when the value is shown, plus one
  // pixel. With a text size of 12, a 40 pixel knob becomes 40 + 24 + 1 = 65 high with its value
  // and 53 without. MoveTo keeps this size, so it is final.
  const Rect rect(0, 0, knobSize, knobSize + (showValue ? 2 * textSize : textSize) + 1);
  auto* knob = Attach(mGraphics, new KQKnobMultiControlText(&mPlug, rect, param, style, mControlText, mLook, text,
                                                            gearing, unit, showValue));
  knob->DisableHostMenu();
  return knob;
}

KQColorControl* Varomindel::EditorBuilder::Swatch(int param) {
  return Attach(mGraphics, new KQColorControl(&mPlug, Rect(0, 0, 32, 20), param, Color(), mLook, mColorPicker));
}

// Makes both the preset arrows and the two filter arrows. All get a hold time, but kRoutes lists
// kHeld only for the preset arrows, so holding a filter arrow does nothing through that table.
KQArrowButtonControl* Varomindel::EditorBuilder::Arrow(int direction, int tag, int pageParam) {
  auto* arrow = Attach(mGraphics, new KQArrowButtonControl(&mPlug, Rect(0, 0, 21, 15), mLook, direction, pageParam));
  arrow->SetHoldTime(1.0);
  Report(arrow, tag);
  return arrow;
}

// Belongs to the MAIN page through kTab1, as it has no parameter to be listed in PageParams. No
// hold time is set, since ADD and DELETE are routed on a click alone.
KQTextButtonControl* Varomindel::EditorBuilder::FilterButton(const char* text, int tag) {
  auto* button =
      Attach(mGraphics, new KQTextButtonControl(&mPlug, Rect(0, 0, 48, 15), mLook, &mControlText, text, kTab1));
  Report(button, tag);
  return button;
}

KQFaderControl* Varomindel::EditorBuilder::Fader(int x, int y, int length, int param, int direction) {
  auto* fader = Attach(mGraphics, new KQFaderControl(&mPlug, x, y, length, param, mBitmaps[kFaderBitmap], mLook,
                                                     direction));
  fader->DisableHostMenu();
  return fader;
}

// receiveIndex counts from 0 and is -1 for the send and side-chain fields. channelParam is
// kChannelSend for the send field and -1 for the rest, so the side-chain field has neither.
KQTextInputControl* Varomindel::EditorBuilder::ChannelNameInput(int receiveIndex, int channelParam) {
  auto* input = Attach(mGraphics, new KQTextInputControl(&mPlug, Rect(0, 0, 43, 15), kTab2, mControlText, mLook, 40,
                                                         8, "-", receiveIndex, channelParam, false));
  input->SetEntryDisabled(false);
  input->DisableHostMenu();
  input->SetHelpText(ChannelNameHelpText());
  return input;
}

KQTextControl* Varomindel::EditorBuilder::ChannelText(const char* text) {
  return Attach(mGraphics, new KQTextControl(&mPlug, Rect(0, 0, 43, 14), mLook, mControlText, text, kTab2));
}

// Unlike Caption, this one passes a further true to the constructor, never enables the wheel and
// has a fixed width of 43, the same as the column's name field, text and swatch.
KQCaptionControl* Varomindel::EditorBuilder::ChannelCaption(int param) {
  auto* caption =
      Attach(mGraphics, new KQCaptionControl(&mPlug, Rect(0, 0, 43, 15), param, mControlText, mLook, "", true));
  caption->SetEntryDisabled(false);
  return caption;
}

// receiveIndex is the zero-based receive slot or -1, and linkedSend is the parameter of the send
// channel or -1. Only the send swatch passes a linked parameter; the colour picker's opener asks
// the control for it on each press.
KQColorControl* Varomindel::EditorBuilder::ChannelSwatch(int param, int receiveIndex, int linkedSend) {
  return Attach(mGraphics, new KQColorControl(&mPlug, Rect(0, 0, 43, 20), param, Color(), mLook, mColorPicker,
                                              receiveIndex, linkedSend));
}

void Varomindel::EditorBuilder::ChannelSwitches(ChannelColumnControls& column, int solo, int hide) {
  // These bitmaps come from the look, not from mBitmaps. The pointers must be stored in the
  // column: solo and hide have no row in ColumnPlacesOf, so PlaceControls can reach them only
  // through it.
  column.solo = Switch(solo, "", mLook->Bitmap(kLookSwitchSolo));
  column.hide = Switch(hide, "", mLook->Bitmap(kLookSwitchHide));
}

// ---- The parts, in the order of the control list ---------------------------------------------------------------

void Varomindel::EditorBuilder::BackgroundAndHelpButton() {
  // Attached first and therefore drawn under everything else. PlaceControls sets the same
  // rectangle, one less than the width and height, on each layout pass.
  const Rect window(0, 0, mLayout.width - 1, mLayout.height - 1);
  mControls.background =
      Attach(mGraphics, new KQBackgroundImageControl(&mPlug, window, mBitmaps[kBgBitmap], mLook));
  mControls.helpButton = Attach(mGraphics, new KQHelpControl(&mPlug, mLayout.helpButton, mControlText, mLook));
}

void Varomindel::EditorBuilder::HoverWindows() {
  mFilterInfo = std::make_unique<KQFilterInfo>(&mPlug, Rect(0, 0, 85, 141), mControlText, mLook,
                                               mPlug.mMidiMappings.data(), kDirectEnabled);
  mFilterInfo->SetTag(kTagFilterInfo);
  mTrackControl = std::make_unique<KQTrackControl>(&mPlug, Rect(0, 0, 85, 116), mControlText, mLook, kTcGain);
  mTrackControl->SetTag(kTagTrackControl);
  // Plain pointers for the plug-in and the layout; the unique_ptrs still own both windows. The
  // adapters below are built on references to them, so the windows have to be made first.
  mControls.filterInfo = mPlug.mFilterInfo = mFilterInfo.get();
  mControls.trackControl = mPlug.mTrackControl = mTrackControl.get();
  mPlug.mInfoAdapter = std::make_unique<FilterInfoAdapter>(*mFilterInfo);
  mPlug.mTrackAdapter = std::make_unique<TrackWindowAdapter>(*mTrackControl);
}

// Its rate, buffers, smoothing and send channel reach it through the capture at its first frame step.
void Varomindel::EditorBuilder::AnalyserView() {
  // Dereferences the plug-in's capture and look, so both must exist by now. AnalyserFrame,
  // ChannelColumns and KeyCatcher use mAnalyser afterwards and can't run before this part.
  mPlug.mAnalyser = Attach(mGraphics, new OscControl(&mPlug, mLayout.analyser, *mLook, *mPlug.mCapture,
                                                     AnalyserChannels()));
  mPlug.mAnalyser->SetTag(kTagAnalyser);
  mPlug.ConnectAnalyserView(*mPlug.mAnalyser);
}

void Varomindel::EditorBuilder::LevelMeter() {
  // Takes only its size from the layout and starts at the origin. PlaceControls sets its full
  // rectangle and hides it when the layout says so. Unlike most controls here it is configured
  // completely before it is attached.
  KQRmsMeterControl* meter = new KQRmsMeterControl(&mPlug, Rect(0, 0, mLayout.meter.W(), mLayout.meter.H()),
                                                   kOutputGain, mLook, mControlText);
  mPlug.mMeter = meter;
  meter->SetEntryDisabled(false);
  meter->DisableHostMenu();
  meter->SetSampleRate(mPlug.mSampleRate);
  Attach(mGraphics, meter);
}

// The strip behind the row, the PRESETS button, the slot and preset arrows around the preset's name, A/B and
// the eight quick presets.
void Varomindel::EditorBuilder::PresetRow() {
  // The strip is attached before the row's controls because it is filled: attached later, it would
  // be drawn over them.
  mControls.presetStrip = Attach(mGraphics, new KQMultiPanel(&mPlug, mLayout.presetStrip, mTitleText, kPanelLine,
                                                             kPanelFill, 0, mLook));
  mControls.presetsButton =
      Attach(mGraphics, new KQTextButtonControl(&mPlug, Rect(0, 0, 64, 15), mLook, &mControlText, "PRESETS"));
  mControls.presetsButton->SetCornerTick(true);
  Report(mControls.presetsButton, kTagPresetsButton);
  // The array index, the tag order and the layout's presetArrows follow one sequence: previous
  // slot, previous preset, next preset, next slot. ControlEvents picks the action by tag minus
  // kTagPreviousSlot, so the tags must stay consecutive in that order.
  mControls.presetArrows[0] = Arrow(KQArrowButtonControl::kUp, kTagPreviousSlot);
  mControls.presetArrows[1] = Arrow(KQArrowButtonControl::kLeft, kTagPreviousPreset);
  // The dashes stay until the preset manager reports a value change and ShowPresetName writes the
  // code and name here.
  mControls.presetName = Attach(mGraphics, new KQTextControl(&mPlug, Rect(0, 0, 180, 15), mLook, mNameText, "---"));
  mControls.presetArrows[2] = Arrow(KQArrowButtonControl::kRight, kTagNextPreset);
  mControls.presetArrows[3] = Arrow(KQArrowButtonControl::kDown, kTagNextSlot);
  // The -1 means no parameter, so A or B is neither automated nor placed by the parameter table.
  // Its value reaches the plug-in only through the tag: 0 shows A, and the handler takes anything
  // other than 0 as B.
  KQMultiTextControl* compareAB =
      Attach(mGraphics, new KQMultiTextControl(&mPlug, Rect(0, 0, 48, 15), -1, mControlText, mLook));
  mControls.compareAB = compareAB;
  compareAB->SetDisplayText(0, "A");
  compareAB->SetDisplayText(1, "B");
  compareAB->DisableHostMenu();
  compareAB->SetEntryDisabled(false);
  Report(compareAB, kTagCompareAB);
  for (int i = 0; i < 8; ++i) {
    // Button i gets the letter 'A' + i and the tag kTagQuickPresetA + i, so i = 2 gives "C".
    // QuickLetter turns the tag back into the letter, which works only while the eight tags are
    // consecutive and end at kTagQuickPresetH.
    const char letter[2] = {static_cast<char>('A' + i), '\0'};
    auto* quick = Attach(mGraphics, new KQTextButtonControl(&mPlug, Rect(0, 0, 32, 15), mLook, &mControlText, letter));
    quick->SetHoldTime(1.0);
    Report(quick, kTagQuickPresetA + i);
    mControls.quickPresets[static_cast<size_t>(i)] = quick;
  }
  // ShowPresetName and CompareAB work with the pointers stored by this call. Without it the name
  // would never be updated, and the switch would count as A whatever it shows.
  mPlug.SetPresetRowControls(mControls.presetName, compareAB);
}

KQMultiPanel* Varomindel::EditorBuilder::MainPanel() {
  auto* mainPanel = Attach(mGraphics, new KQMultiPanel(&mPlug, mLayout.mainPanel, mTitleText, kPanelLine, kPanelFill,
                                                       mLayout.tabWidth, mLook));
  // ApplyLayout returns early while the plug-in has no main panel, so layout passes take effect
  // only from this call on.
  mPlug.SetMainPanel(mainPanel);
  for (int page = 0; page < 4; ++page) {
    auto tab = std::make_unique<TabPage>();
    tab->tab = mLayout.TabRect(page);
    tab->params = PageParams(page);
    tab->title = kPageTitles[page];
    // The panel takes ownership of the page and returns a plain pointer. It is kept because
    // PlaceControls rewrites each page's tab rectangle whenever the layout changes.
    mControls.pages[static_cast<size_t>(page)] = mainPanel->AddPage(std::move(tab));
  }
  return mainPanel;
}

// The frame around the analyser, its labels and the zoom faders beside and under it.
void Varomindel::EditorBuilder::AnalyserFrame() {
  const EditorLayout& layout = mLayout;
  mControls.analyserFrame = Attach(mGraphics, new KQPanelControl(&mPlug, layout.frame, kPanelLine, mLook));
  mControls.analyserFrame->GreyOut(true);
  const auto label = [this](const Rect& rect, const char* text) {
    return Attach(mGraphics, new KQTextControl(&mPlug, rect, mLook, mLabelText, text));
  };
  mControls.vertLabel = label(layout.vertLabel, "VERT");
  mControls.zoomLabel = label(layout.zoomLabel, "ZOOM");
  mControls.leftPositionLabel = label(layout.leftPositionLabel, "LEFT POSITION");
  mControls.rightPositionLabel = label(layout.rightPositionLabel, "RIGHT POSITION");
  const int verticalLength = layout.verticalFaderLength, horizontalLength = layout.horizontalFaderLength;
  const int vertical = KQFaderControl::kVertical, horizontal = KQFaderControl::kHorizontal;
  mControls.verticalTopFader =
      Fader(layout.verticalFaderX, layout.verticalTopY, verticalLength, kVerticalTop, vertical);
  mControls.verticalBottomFader =
      Fader(layout.verticalFaderX, layout.verticalBottomY, verticalLength, kVerticalBottom, vertical);
  // The two signal faders start at the origin, as PlaceControls gives every fader its real
  // position and length through SetGeometry.
  mControls.signalTopFader = Fader(0, 0, verticalLength, kSignalTop, vertical);
  mControls.signalBottomFader = Fader(0, 0, verticalLength, kSignalBottom, vertical);
  mControls.spectrumLeftFader =
      Fader(layout.horizontalLeftX, layout.horizontalFaderY, horizontalLength, kSpectrumLeft, horizontal);
  mControls.spectrumRightFader =
      Fader(layout.horizontalRightX, layout.horizontalFaderY, horizontalLength, kSpectrumRight, horizontal);
  // Needs both horizontal faders and the analyser, so it stands after the faders and this part
  // runs after AnalyserView.
  mPlug.mAnalyser->SetZoomControls(mControls.spectrumLeftFader, mControls.spectrumRightFader);
}

void Varomindel::EditorBuilder::MenuSectionHeaders() {
  // A bit without a section keeps a null entry, which MoveTo skips, so PlaceControls can walk the
  // whole array.
  mControls.headers.fill(nullptr);
  for (const MenuSection& section : kMenuSections) {
    auto* header = new KQMenuSplitter(&mPlug, Rect(0, 0, EditorLayout::kHeaderWidth, EditorLayout::kSectionHeight - 20),
                                      section.tabParam, section.bit, mControlText, section.name, mLook);
    mControls.headers[static_cast<size_t>(section.bit)] = header;
    Attach(mGraphics, header);
  }
}

// The menu sections' controls, at the origin: PlaceControls puts them in their columns. The parts come in the
// control list's order (the drawing order), which interleaves the sections.
void Varomindel::EditorBuilder::SectionControls() {
  // A new parameter control takes three edits: its creation in one of these parts, a place in
  // ColumnPlacesOf, and an entry in PageParams. Without a place it stays where it was made, unless
  // PlaceControls moves it by a stored pointer; without the entry it isn't tied to a page.
  AlwaysShownSwitches();
  BypassAndFreezeSwitches();  // CTRL
  SelectedFilterRow();        // EQ
  MidiSwitches();             // MIDI
  ChannelModeSwitches();      // CTRL
  FftSection();               // FFT
  GainProtection();           // MOD
  SpectrumLookSection();      // GFX1
  OutputSwitches();           // MOD
  ToolsSection();             // TOOLS
  GridAndContourSwitches();   // GFX2
  ThreeDSection();            // 3D
  Lights();                   // LGT2
  Material();                 // LGT1
  Switch(kPerspective, "PSCV");  // GFX2
  ColourKnobs();              // COL
}

void Varomindel::EditorBuilder::AlwaysShownSwitches() {
  mControls.mode3d = Switch(k3dMode, "3D");
  // No pointer is kept here, or for many controls below. PlaceControls goes through the control
  // list and finds them by ParamIdx. Only controls needed elsewhere are stored in mControls.
  Switch(kAllInOne, "AIO");
}

void Varomindel::EditorBuilder::BypassAndFreezeSwitches() {
  Switch(kBypass, "BYPASS");
  Switch(kFreeze, "FREEZE");
  Contact(kFreezeAllToggle, "FRZ A");
}

void Varomindel::EditorBuilder::SelectedFilterRow() {
  EditorControls& c = mControls;
  // This text has no parameter, so kTab1 ties it to the MAIN page and PlaceControls moves it
  // through the stored pointer. The same goes for the arrows and buttons of this row.
  c.numberText =
      Attach(mGraphics, new KQTextControl(&mPlug, Rect(0, 0, 101, 15), mLook, mControlText, "NUMBER", kTab1));
  c.previousFilter = Arrow(KQArrowButtonControl::kLeft, kTagPreviousFilter, kTab1);
  c.filterNumber = Attach(mGraphics, new KQNumberControl(&mPlug, Rect(0, 0, 49, 15), kFilterNr, mControlText, mLook));
  c.nextFilter = Arrow(KQArrowButtonControl::kRight, kTagNextFilter, kTab1);
  c.addButton = FilterButton("ADD", kTagAddFilter);
  c.deleteButton = FilterButton("DELETE", kTagDeleteFilter);
  // The stored pointer is more than a layout handle: SoloOn reads the switch's value through
  // Editor().soloInvert, and the key catcher receives it too. A null here would make solo count as
  // off.
  c.soloInvert = Attach(mGraphics, new KQSoloSwitchControl(&mPlug, mLook));
  Report(c.soloInvert, kTagSoloInvertFilter);
  c.automationChannel = Caption(kCurrentAutomationChannel, 75, "", false);
  c.enable = Switch(kCurrentEnabled, "ENABLE");
  c.lock = Switch(kCurrentLocked, "LOCK");
  // The selector shows one frame of the filter type strip, and the bitmap picker is later built on
  // the same strip, so both stay in step with the filter types. Pressing it goes through
  // mBitmapPicker, because the picker itself comes much later in the list.
  c.typeSelector = Attach(mGraphics, new KQBitmapControl(&mPlug, Rect(0, 0, 64, 77), kCurrentType,
                                                         mBitmaps[kFilterTypesBitmap], mControlText, mLook, "TYPE",
                                                         mBitmapPicker));
  c.typeSelector->DisableHostMenu();
  c.frequency = Knob(kCurrentFrequency, KQKnobMultiControlText::kKnobBigFat, 5.0, "FREQUENCY", "", true);
  c.frequency->SetWheelSteps(0.005, 1.0, true);
  c.gain = Knob(kCurrentGain, KQKnobMultiControlText::kKnobBig, 5.0, "GAIN", "", true);
  c.gain->SetWheelSteps(1.0, 0.1, false);
  c.order = Knob(kCurrentOrder, KQKnobMultiControlText::kKnobMedium, 1.0, "ORDER", "", true);
  c.filterMode = Caption(kFilterMode, 154, "", false);
  c.quality = Knob(kCurrentQuality, KQKnobMultiControlText::kKnobMedium, 5.0, "QUALITY", "", true);
  c.ripple = Knob(kCurrentRipple, KQKnobMultiControlText::kKnobMedium, 1.0, "RIPPLE", "", true);
  c.filterChannel = Caption(kCurrentFilterChannel, 64, "CHANNEL", true);
  c.model = Caption(kCurrentModel, 64, "MODEL", true);
}

void Varomindel::EditorBuilder::MidiSwitches() {
  mControls.midiOn = Switch(kMidiOn, "ON");
  mControls.midiClearAll = Contact(kMidiClearAll, "CLALL");
  mControls.midiLearn = Switch(kMidiLearnOn, "LEARN");
  mControls.midiClear = Switch(kMidiClearOn, "CLEAR");
}

void Varomindel::EditorBuilder::ChannelModeSwitches() {
  Contact(kSyncToReceives, "SYNC R");
  Switch(kMidSideOn, "M/S");
  Switch(kTwoChannelsOn, "2 CHAN");
  Switch(kParallelOn, "PARAL");
  Switch(kMonoMixAverageSum, "AVG SUM");
}

void Varomindel::EditorBuilder::FftSection() {
  // A caption for the window selector: PlaceControls puts it at that selector's x on the upper
  // line. It has no parameter, so its page is passed as kTab3.
  mControls.fftTypeText =
      Attach(mGraphics, new KQTextControl(&mPlug, Rect(0, 0, 64, 15), mLook, mControlText, "FFT TYPE", kTab3));
  mControls.windowCaption = Caption(kAnalyserWindow, 64, "", true);
  mControls.fftSizeCaption = Caption(kFftSize, 64, "", false);
  Knob(kFftAverage, KQKnobMultiControlText::kKnobMedium, 1.0, "FFT AVG", "x", true);
  Knob(kAnalyserTilt, KQKnobMultiControlText::kKnobMedium, 1.0, "TILT", " dB", true);
}

void Varomindel::EditorBuilder::GainProtection() {
  Switch(kGainProtectionOn, "PROTECT");
  Knob(kGainProtectionAt, KQKnobMultiControlText::kKnobMedium, 1.0, "PROT AT", " dB", true);
}

// Fills, shifts, antialiasing, smoothing and blending of the spectra.
void Varomindel::EditorBuilder::SpectrumLookSection() {
  Switch(kFilledOn, "FILLED");
  Switch(kExternFill, "EXTFILL");
  // This and EXTSHIFT hide their value, which makes them one text line shorter. Each shares a
  // column with its fill switch and stands on the lower line beneath it, SHIFT under FILLED and
  // EXTSHIFT under EXTFILL.
  Knob(kMixShift, KQKnobMultiControlText::kKnobSmall, 1.0, "SHIFT", "", false);
  Knob(kExternShift, KQKnobMultiControlText::kKnobSmall, 1.0, "EXTSHIFT", "", false);
  Switch(kAntialiasOn, "ALIAS");
  Knob(kSmoothWidth, KQKnobMultiControlText::kKnobMedium, 1.0, "SMOOTH", "x", true);
  Knob(kBlend, KQKnobMultiControlText::kKnobMedium, 1.0, "BLEND", "", false);
  // Stands in the BLEND knob's column, kBlendCaptionDrop below the upper line, instead of on a
  // line of its own.
  mControls.blendMethod = Caption(kBlendMethod, 48, "", true);
}

void Varomindel::EditorBuilder::OutputSwitches() {
  mControls.mono = Switch(kMonoOn, "MONO");
  mControls.phase = Switch(kPhaseOn, "PHASE");
  mControls.swapLR = Switch(kSwapLROn, "SWAP LR");
  mControls.mute = Switch(kAudioMuteOn, "MUTE");
  mControls.pan = Knob(kMixPan, KQKnobMultiControlText::kKnobMedium, 1.0, "PAN", "", true);
}

void Varomindel::EditorBuilder::ToolsSection() {
  Switch(kCorrelator, "CORR");
  Switch(kNyquistMode, "NYQUIST");
  Switch(kShowRmsMeter, "METER");
  mControls.dbTop = Caption(kRmsTopDb, 64, "DB TOP", true);
  mControls.dbSize = Caption(kRmsDbSize, 64, "DB SIZE", true);
  Knob(kTransitionTime, KQKnobMultiControlText::kKnobSmall, 1.0, "TRTIME", "", false);
  Knob(kTransitionHold, KQKnobMultiControlText::kKnobSmall, 1.0, "TRHOLD", "", false);
}

void Varomindel::EditorBuilder::GridAndContourSwitches() {
  Switch(kShowPost, "PRE");
  mControls.filterInfoSwitch = Switch(kFilterInfoOn, "INFO");
  Switch(kContourZNew, "CONT Z");
  Switch(kGridBack, "GRID 1");
  Switch(kGridBottom, "GRID 2");
}

void Varomindel::EditorBuilder::ThreeDSection() {
  Knob(kChannelGap, KQKnobMultiControlText::kKnobMedium, 1.0, "GAP", "", true);
  Knob(kSpread, KQKnobMultiControlText::kKnobMedium, 1.0, "SPREAD", "", true);
  Knob(kBarWidth, KQKnobMultiControlText::kKnobSmall, 1.0, "BAR", "", false);
  Knob(kContour, KQKnobMultiControlText::kKnobSmall, 1.0, "CONT", "", false);
}

// Each light: its switch, its colour and three position knobs, the middle one captioned with the light's name.
void Varomindel::EditorBuilder::Lights() {
  // firstPosition + axis relies on the three position parameters of a light being consecutive;
  // ColumnPlacesOf makes the same assumption. Only the middle knob is captioned, so the text reads
  // as a title for all three.
  const auto light = [this](int on, int color, int firstPosition, const char* name, const char* positionCaption) {
    Switch(on, name);
    Swatch(color);
    const char* const captions[3] = {"-", positionCaption, "-"};
    for (int axis = 0; axis < 3; ++axis) {
      Knob(firstPosition + axis, KQKnobMultiControlText::kKnobSmall, 1.0, captions[axis], "", false);
    }
  };
  light(kLight1On, kLight1Color, kLight1X, "LGT1", "LGT1 POS");
  light(kLight2On, kLight2Color, kLight2X, "LGT2", "LGT2 POS");
}

void Varomindel::EditorBuilder::Material() {
  Knob(kMatEmissive, KQKnobMultiControlText::kKnobSmall, 1.0, "EMT", "", false);
  Knob(kMatAmbient, KQKnobMultiControlText::kKnobSmall, 1.0, "AMB", "", false);
  Knob(kMatDiffuse, KQKnobMultiControlText::kKnobSmall, 1.0, "DIF", "", false);
  Knob(kMatSpecular, KQKnobMultiControlText::kKnobSmall, 1.0, "SPC", "", false);
  // Placed below the AMB knob, in the same column, though it is made after the SPC knob.
  Swatch(kAmbientColor);
}

// Text, Sec, View, Back: R and B are "-", the G of each triple names it.
void Varomindel::EditorBuilder::ColourKnobs() {
  const char* const tripleNames[4] = {"MAIN RGB", "SCND RGB", "VIEW RGB", "BACK RGB"};
  for (int param = kTextR; param <= kBackB; ++param) {
    // The offset from kTextR gives the component as the remainder by 3 and the triple as the
    // quotient. Offset 7 is component 1 of triple 2, so that knob is titled "VIEW RGB"; offsets 6
    // and 8 get "-". The range must stay at twelve parameters in this order, or the index runs
    // past tripleNames.
    const int component = (param - kTextR) % 3;
    Knob(param, KQKnobMultiControlText::kKnobSmall, 1.0, component == 1 ? tripleNames[(param - kTextR) / 3] : "-", "",
         false);
  }
}

// The CHANNELS page: the send, side-chain and receive columns, then the receive slots' name inputs, whose texts
// the analyser shows as its lanes' captions and its hover windows' titles.
void Varomindel::EditorBuilder::ChannelColumns() {
  ChannelColumnControls& send = mControls.send;
  ChannelColumnControls& sideChain = mControls.sideChain;
  send.name = ChannelNameInput(-1, kChannelSend);
  sideChain.name = ChannelNameInput(-1, -1);
  send.text = ChannelText("SEND");
  send.channel = ChannelCaption(kChannelSend);
  send.color = ChannelSwatch(kSendColor, -1, kChannelSend);
  ChannelSwitches(send, kSendSoloOn, kSendHideOn);
  sideChain.text = ChannelText("SIDE");
  // The side chain has no channel to choose, so its channel pointer stays null and PlaceControls
  // puts this second word where the other columns have their channel caption.
  sideChain.chainText = ChannelText("CHAIN");
  sideChain.color = ChannelSwatch(kSideChainColor, -1, -1);
  ChannelSwitches(sideChain, kSideChainSoloOn, kSideChainHideOn);
  for (int slot = 1; slot <= kNumReceiveSlots; ++slot) {
    ChannelColumnControls& column = mControls.receives[static_cast<size_t>(slot - 1)];
    // One character holds the number, so slot 3 becomes "RCV 3". The form works for slots up to 9;
    // beyond that both the digit and the array size would have to change.
    const char text[6] = {'R', 'C', 'V', ' ', static_cast<char>('0' + slot), '\0'};
    column.text = ChannelText(text);
    column.channel = ChannelCaption(ReceiveSlotParamIndex(slot, kReceiveChannelField));
    // Parameters count slots from 1 while the control's receive index and the receives array count
    // from 0, hence slot and slot - 1 in one call.
    column.color = ChannelSwatch(ReceiveSlotParamIndex(slot, kReceiveColorField), slot - 1, -1);
    ChannelSwitches(column, ReceiveSlotParamIndex(slot, kReceiveSoloField),
                    ReceiveSlotParamIndex(slot, kReceiveHideField));
  }
  // A loop of its own, so that all receive name fields come after every column's other controls in
  // the list. Merging it into the loop above would change the drawing and hit order.
  for (int slot = 1; slot <= kNumReceiveSlots; ++slot) {
    mControls.receives[static_cast<size_t>(slot - 1)].name = ChannelNameInput(slot - 1, -1);
  }
  // The loop below is bounded by the analyser's lane count but reads the editor's columns, so
  // different counts would leave out names or read past the array.
  static_assert(kReceiveLaneCount == EditorControls::kNumReceiveColumns);
  std::array<KQTextInputControl*, kReceiveLaneCount> receiveNames{};
  for (size_t slot = 0; slot < receiveNames.size(); ++slot) receiveNames[slot] = mControls.receives[slot].name;
  // All name fields have to exist before this call, because it hands over the pointers themselves,
  // those of the receives in slot order.
  mPlug.mAnalyser->SetChannelNameControls(send.name, sideChain.name, receiveNames);
}

// The top bar's width and height boxes.
void Varomindel::EditorBuilder::SizeBoxes() {
  // The boxes and the "x" between them are given no page, as they belong to the top bar and not to
  // a tab.
  mControls.widthBox = Caption(kDisplayWidth, 35, "", false);
  mControls.timesText = Attach(mGraphics, new KQTextControl(&mPlug, Rect(0, 0, 10, 15), mLook, mControlText, "x"));
  mControls.heightBox = Caption(kDisplayHeight, 35, "", false);
}

void Varomindel::EditorBuilder::LogosAndVersion() {
  const int x = mLayout.logoX, y = mLayout.logoY, secondY = mLayout.secondLogoY;
  mControls.logo = Attach(mGraphics, new KQLogoControl(&mPlug, Rect(x, y, x + 128, y + 58), mBitmaps[kLogoBitmap],
                                                       mLook));
  Report(mControls.logo, kTagLogo);
  mControls.secondLogo = Attach(mGraphics, new KQLogoControl(&mPlug, Rect(x, secondY, x + 120, secondY + 72),
                                                             mBitmaps[kSecondLogoBitmap], mLook));
  // Both logos share one tag on purpose: a press on either follows the same route to the about
  // box.
  Report(mControls.secondLogo, kTagLogo);
  // Holds 25 characters and the terminator. A longer text is cut by snprintf, never written past
  // the end.
  char version[26];
  std::snprintf(version, sizeof version, "%s %s V%s", mPlug.ApiShortName(), mPlug.ArchName(), kPluginVersionText);
  mControls.versionText =
      Attach(mGraphics, new KQTextControl(&mPlug, Rect(x, y + 58, x + 128, y + 78), mLook, mControlText, version));
}

void Varomindel::EditorBuilder::ResizeGrip() {
  const int width = mLayout.width, height = mLayout.height;
  // A 20 by 20 square in the lower right corner. PlaceControls repeats the 20 as a literal, so
  // changing the grip's size means changing it there too.
  mControls.resize =
      Attach(mGraphics, new KQResizeControl(&mPlug, Rect(width - 20, height - 20, width, height), mLook));
  mControls.resize->SetHelpText("Freely resize the window dimensions. Right mouse button switches between default, "
                                "control hover and full window mode.");
}

void Varomindel::EditorBuilder::Pickers() {
  mControls.colorPicker = Attach(mGraphics, new KQColorPickerControl(&mPlug, Rect(0, 0, 220, 140), mLook));
  // Stores a picked colour in the shared channel table. The result is false when the channel has
  // no record or the record refuses the colour. The lambda captures nothing, so it depends on
  // neither the builder nor the plug-in.
  mControls.colorPicker->SetChannelColorWriter([](int32_t channel, int32_t packed) {
    SendChannel* record = SendChannelTable::Instance().Channel(channel);
    return record && record->SetColour(packed);
  });
  const Rect pickerRect(0, 0, EditorLayout::kBitmapPickerWidth, EditorLayout::kBitmapPickerHeight);
  mControls.bitmapPicker =
      Attach(mGraphics, new KQBitmapPickerControl(&mPlug, pickerRect, mLook, mBitmaps[kFilterTypesBitmap]));
}

// The pop-up, about box and preset manager, then every window on top of the rest.
void Varomindel::EditorBuilder::Windows() {
  // Made before the preset manager, which takes its pointer, but attached after it, so that the
  // pop-up lies over the manager.
  mPlug.mPopup = new KQPopup(&mPlug, Rect(10, 310, 310, 370), mControlText, mLook);
  mPlug.mAboutBox = new KQAboutBox(&mPlug, Rect(0, 0, 450, 165), mControlText, mLook);
  mPlug.mAboutBox->SetOpacity(1.0);
  mControls.presetManager =
      new KQPresetManager(&mPlug, Rect(10, 10, 460, 315), mControlText, mLook, mPlug.mPopup, "Varomindel");
  // Sets the manager's tag and callback itself, which is why Report isn't used here. It also takes
  // over the manager's current preset code and UI lock, so the manager must be fully constructed
  // by now.
  mPlug.AttachPresetManager(mControls.presetManager);
  // From here on the order is the stacking, lowest first: preset manager, pop-up, filter info,
  // track window, about box.
  Attach(mGraphics, mControls.presetManager);
  Attach(mGraphics, mPlug.mPopup);
  // release() gives up ownership as the graphics takes it, so each window keeps one owner. The raw
  // pointers set in HoverWindows stay valid.
  Attach(mGraphics, mFilterInfo.release());
  Attach(mGraphics, mTrackControl.release());
  Attach(mGraphics, mPlug.mAboutBox);
}

void Varomindel::EditorBuilder::KeyCatcher(KQMultiPanel* mainPanel) {
  // Handed over with SetKeyCatcher, not Attach. It gets the address of the plug-in's layout, not a
  // copy, so it sees the values of later layout passes. The solo switch and filter info must
  // already be made.
  mGraphics->SetKeyCatcher(new VaromindelKeyCatcher(&mPlug, Rect(0, 0, 1024, 600), mPlug.mAnalyser, mainPanel,
                                                    &mPlug.mLayout, mControls.soloInvert, mControls.filterInfo));
}

void Varomindel::BuildEditor(IGraphics* graphics) {
  // Many parts use what earlier ones stored: the analyser has to exist before its frame and the
  // channel columns, and the hover windows before Windows attaches them. PlaceControls at the end
  // dereferences the background, faders, meter and pickers without a null check, so no part may be
  // left out.
  EditorBuilder build(*this, graphics);
  build.BackgroundAndHelpButton();
  build.HoverWindows();
  build.AnalyserView();
  build.LevelMeter();
  build.PresetRow();
  KQMultiPanel* mainPanel = build.MainPanel();
  build.AnalyserFrame();
  build.MenuSectionHeaders();
  build.SectionControls();
  build.ChannelColumns();
  build.SizeBoxes();
  build.LogosAndVersion();
  build.ResizeGrip();
  build.Pickers();
  build.Windows();
  build.KeyCatcher(mainPanel);
  // Every control at its place in the constructor's layout.
  PlaceControls(graphics);
}
