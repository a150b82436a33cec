/*
 * Builds a small window of two value boxes, four switches and a title text, fills it with one
 * lane's settings and opens it beside a point of a view. The constructor binds each field control
 * to mFirstParam plus its Field offset. FieldControl turns such an offset back into its control,
 * and SetField uses both to pass on the values ShowTrack is given.
 */
#include "editor/KQTrackControl.h"

#include "editor/HoverWindowParts.h"
#include "framework/IPlugBase.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQOnOffControl.h"
#include "gui/KQTextControls.h"
#include "gui/KQValueControls.h"

KQTrackControl::KQTrackControl(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look,
                               int32_t firstParam)
    : KQWindow(plug, rect, style, look, ""), mFirstParam(firstParam) {
  SetTag(kTag);
  titleBarHidden = 1;
  closeBoxHidden = 1;
  const int L = rect.left, T = rect.top, R = rect.right;
  // A strip 3 in from both sides, measured from the window's top: row(31, 15) runs from T + 31 to
  // T + 46.
  const auto row = [&](int top, int height) { return Rect(L + 3, T + top, R - 3, T + top + height); };

  mGainBox = new KQValueControl(plug, row(3, 12), mFirstParam + kGain, style, look, "dB");
  mGainBox->SetWheelSteps(0.1, 0.01, false);
  mPanBox = new KQValueControl(plug, row(17, 12), mFirstParam + kPan, style, look, "L-R");
  mPanBox->SetWheelSteps(1.0, 0.1, false);
  for (KQValueControl* box : {mGainBox, mPanBox}) {
    box->SetDoubleClickPrompts(false);
    AddChild(box);
  }
  // Each entry holds the address of a member, so the loop below stores the new control where
  // FieldControl looks for it. The tops lie 17 apart and a switch is 15 high, which leaves a gap
  // of 2.
  const struct {
    KQOnOffControl** control;
    Field field;
    int top;
    const char* on;
    const char* off;
  } switches[] = {{&mMuteSwitch, kMute, 31, "MUTE ON", "MUTE OFF"},
                  {&mPhaseSwitch, kPhase, 48, "PHASE ON", "PHASE OFF"},
                  {&mMonoSwitch, kMono, 65, "MONO ON", "MONO OFF"},
                  {&mSwapSwitch, kSwap, 82, "SWAP ON", "SWAP OFF"}};
  for (const auto& s : switches) {
    *s.control = new KQOnOffControl(plug, row(s.top, 15), mFirstParam + s.field, style, look);
    (*s.control)->SetCaptions(s.on, s.off);
    AddChild(*s.control);
  }
  mTitleText = new KQTextControl(plug, row(99, 12), look, style, "");
  AddChild(mTitleText);
}

KQTrackControl::~KQTrackControl() = default;

IControl* KQTrackControl::FieldControl(Field field) const {
  switch (field) {
    case kGain: return mGainBox;
    case kPan: return mPanBox;
    case kMute: return mMuteSwitch;
    case kPhase: return mPhaseSwitch;
    case kMono: return mMonoSwitch;
    case kSwap: return mSwapSwitch;
    // kSolo ends up here, so a caller that walks through the offsets must expect null.
    default: return nullptr;
  }
}

void KQTrackControl::SetField(Field field, double value) {
  ShowFieldValue(mPlug, mFirstParam + field, FieldControl(field), value);
}

void KQTrackControl::ShowTrack(double gain, double pan, bool mute, bool phase, bool mono, bool swap,
                               int32_t channel, const char* text) {
  // Set before the fields, so that whatever reads Channel() while they change already sees the new
  // lane.
  mChannel = channel;
  SetField(kGain, gain);
  SetField(kPan, pan);
  SetField(kMute, mute ? 1.0 : 0.0);
  SetField(kPhase, phase ? 1.0 : 0.0);
  SetField(kMono, mono ? 1.0 : 0.0);
  SetField(kSwap, swap ? 1.0 : 0.0);
  // A null text keeps the title shown before.
  if (text) {
    title = LaneTitle(channel, text);
    ShowLaneTitle(mTitleText, title);
  }
}

void KQTrackControl::ShowBeside(const Rect& view, int32_t y) {
  limitRect = Rect(view.left + 30, view.top + 5, view.right, view.bottom - 5);
  useLimitRect = 1;
  SetOpacity(0.8);
  // The distances are target minus current place: with y = 200 and a height of 114 the top goes to
  // 200 - 57 = 143.
  MoveBy(view.left + 30 - mRECT.left, static_cast<int>(y - mRECT.H() * 0.5) - mRECT.top);
  if (!shown) Show(true);
}

void KQTrackControl::OnMouseOut() {
  KQWindow::OnMouseOut();
  const IGraphics* g = GetGUI();
  // Without a graphics object or a hovered control the target is null, which closes the window
  // too.
  const IControl* target = g ? g->GetControl(g->HoveredControlIdx()) : nullptr;
  if (!target || target->GetTag() != kStayOpenTag) Close();
}
