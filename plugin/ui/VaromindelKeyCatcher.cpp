// The key table and what each shortcut does. Editor thread only.
#include "plugin/ui/VaromindelKeyCatcher.h"

#include <algorithm>
#include <cmath>

#include "analyser/OscControl.h"
#include "editor/EditorLayout.h"
#include "editor/KQFilterInfo.h"
#include "framework/IPlugBase.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQOnOffControl.h"
#include "gui/KQPanels.h"
#include "gui/KQSmallControls.h"
#include "gui/KQSwitchControls.h"
#include "gui/KQValueControls.h"
#include "vocab/Params.h"

namespace {

// Relies on the letter key codes running consecutively from kKeyA, and on an upper-case argument:
// Letter('C') is kKeyA + 2, while a lower-case letter would land 32 codes too high.
constexpr int32_t Letter(char c) { return kKeyA + (c - 'A'); }
constexpr int32_t Digit(int d) { return kKeyDigit0 + d; }

// One tenth of a dB up or down, on the tenth-dB grid.
double GainStep(double gain, int32_t direction) { return std::round((gain + 0.1 * direction) * 10.0) / 10.0; }
// One cent up or down.
double FrequencyStep(double frequency, int32_t direction) { return frequency * std::exp2(direction / 1200.0); }

// The first menu section of each tab page in the all-in-one strip: CTRL, FFT, GFX1, SND.
constexpr MenuSectionBit kPageSections[] = {kMenuCtrl, kMenuFft, kMenuGfx1, kMenuSnd};

// Every lane the analyser can hide: the main one and the eight receive slots' (not the side chain's).
constexpr int32_t kLaneHideParams[] = {
    kSendHideOn,
    ReceiveSlotParamIndex(1, kReceiveHideField),
    ReceiveSlotParamIndex(2, kReceiveHideField),
    ReceiveSlotParamIndex(3, kReceiveHideField),
    ReceiveSlotParamIndex(4, kReceiveHideField),
    ReceiveSlotParamIndex(5, kReceiveHideField),
    ReceiveSlotParamIndex(6, kReceiveHideField),
    ReceiveSlotParamIndex(7, kReceiveHideField),
    ReceiveSlotParamIndex(8, kReceiveHideField),
};

}  // namespace

// One row of the key table. The actions share one signature so that a single member pointer type
// can hold them all; those that need no argument leave theirs unnamed.
struct VaromindelKeyCatcher::Shortcut {
  int32_t key;
  void (VaromindelKeyCatcher::*action)(int32_t arg, int32_t follower);
  // Its meaning depends on the action: a direction of +1 or -1 for the steps, a page index for
  // ShowPage, a parameter index for ToggleParam.
  int32_t arg = 0;
  int32_t follower = -1;  // a parameter whose control takes the toggled value too
};

// Every key not listed here is left to the host.
const VaromindelKeyCatcher::Shortcut VaromindelKeyCatcher::kShortcuts[] = {
    {kKeyUp, &VaromindelKeyCatcher::StepGain, +1},
    {kKeyDown, &VaromindelKeyCatcher::StepGain, -1},
    {kKeyLeft, &VaromindelKeyCatcher::StepFrequency, -1},
    {kKeyRight, &VaromindelKeyCatcher::StepFrequency, +1},
    {Digit(1), &VaromindelKeyCatcher::ShowPage, 0},
    {Digit(2), &VaromindelKeyCatcher::ShowPage, 1},
    {Digit(3), &VaromindelKeyCatcher::ShowPage, 2},
    {Digit(4), &VaromindelKeyCatcher::ShowPage, 3},
    {Letter('A'), &VaromindelKeyCatcher::ToggleParam, kAllInOne},
    {Letter('B'), &VaromindelKeyCatcher::ToggleParam, k3dMode},
    {Letter('C'), &VaromindelKeyCatcher::ToggleHandles},
    {Letter('D'), &VaromindelKeyCatcher::NextDisplayMode},
    {Letter('E'), &VaromindelKeyCatcher::ToggleEnabled},
    {Letter('F'), &VaromindelKeyCatcher::ToggleParam, kFilledOn, kExternFill},
    {Letter('G'), &VaromindelKeyCatcher::ToggleParam, kGridBack, kGridBottom},
    {Letter('H'), &VaromindelKeyCatcher::ToggleTooltips},
    {Letter('I'), &VaromindelKeyCatcher::ToggleParam, kFilterInfoOn},
    {Letter('L'), &VaromindelKeyCatcher::ToggleLocked},
    {Letter('M'), &VaromindelKeyCatcher::ToggleParam, kShowRmsMeter},
    {Letter('N'), &VaromindelKeyCatcher::ToggleParam, kNyquistMode},
    {Letter('O'), &VaromindelKeyCatcher::ToggleParam, kCorrelator},
    {Letter('P'), &VaromindelKeyCatcher::ToggleParam, kParallelOn},
    {Letter('Q'), &VaromindelKeyCatcher::TogglePinned},
    {Letter('R'), &VaromindelKeyCatcher::ToggleCurves},
    {Letter('S'), &VaromindelKeyCatcher::PressSolo},
    {Letter('T'), &VaromindelKeyCatcher::ToggleParam, kTwoChannelsOn},
    {Letter('V'), &VaromindelKeyCatcher::ShowEveryLane},
    {Letter('Z'), &VaromindelKeyCatcher::FlipFreezeAll},
};

// Any of the five editor parts may be null: each action tests its pointer before use, and its key
// then does nothing.
VaromindelKeyCatcher::VaromindelKeyCatcher(IPlugBase* plug, const Rect& rect, OscControl* analyser,
                                           KQMultiPanel* mainPanel, EditorLayout* layout,
                                           KQSoloSwitchControl* soloSwitch, KQFilterInfo* filterInfo)
    : IControl(plug, rect, -1),
      mAnalyser(analyser),
      mMainPanel(mainPanel),
      mLayout(layout),
      mSoloSwitch(soloSwitch),
      mFilterInfo(filterInfo) {}

VaromindelKeyCatcher::~VaromindelKeyCatcher() = default;

bool VaromindelKeyCatcher::OnKeyDown(int32_t, int32_t, int32_t key) {
  // The first row with the key wins, so a second row for the same key would never run.
  for (const Shortcut& s : kShortcuts) {
    if (s.key == key) {
      (this->*s.action)(s.arg, s.follower);
      // The key counts as taken even when the action found nothing to act on, so a shortcut does
      // not reach the host just because its control is missing or greyed out.
      return true;
    }
  }
  return false;
}

// ---- Helpers ------------------------------------------------------------------------------------------------

KQFilterInfo* VaromindelKeyCatcher::ShownFilterInfo() const {
  // Asked anew on each key press, so the filter keys move between the window and the filter row as
  // the window opens and closes.
  return mFilterInfo && mFilterInfo->IsShown() ? mFilterInfo : nullptr;
}

IControl* VaromindelKeyCatcher::ControlOf(int32_t param) const {
  IGraphics* g = GetGUI();
  return g ? g->FindControlByParam(param) : nullptr;
}

// Any value other than 0.0 counts as on, so a control at 0.5 goes to 0.0. The grey state is not
// looked at here; a caller that cares tests it first.
double VaromindelKeyCatcher::Toggle(int32_t param) const {
  IControl* c = ControlOf(param);
  if (!c) return -1.0;
  const double value = c->GetValue() == 0.0 ? 1.0 : 0.0;
  c->SetValueFromUser(value);
  return value;
}

// The step functions work in real units (dB, Hz) while the control holds a normalized value, so
// the start value comes from the parameter and the result is converted back.
void VaromindelKeyCatcher::StepReal(int32_t param, double (*step)(double, int32_t), int32_t direction) const {
  IControl* c = ControlOf(param);
  const PlugParam* p = mPlug ? mPlug->GetParam(param) : nullptr;
  // The filter row greys gain and frequency on a locked filter or with none selected, and gain
  // also for types without it, so the arrow keys leave those alone.
  if (!c || !p || c->IsGrayed()) return;
  // A step past either end of the range stops at that end.
  const double value = std::clamp(step(p->Value(), direction), p->GetMin(), p->GetMax());
  c->SetValueFromUser(p->ToNormalized(value));
}

void VaromindelKeyCatcher::StepBox(KQValueControl* box, double (*step)(double, int32_t), int32_t direction) const {
  const PlugParam* p = box ? box->GetParam() : nullptr;
  if (!p || box->IsGrayed()) return;
  // The box clamps to its parameter's range itself.
  box->SetRealValue(step(p->Value(), direction));
}

// Plays a left click in the middle of the control, so the control's own mouse handling decides
// what happens, not a value set from here.
void VaromindelKeyCatcher::Press(IControl* control) {
  if (!control) return;
  MouseMod left;
  left.L = 1;
  const Rect& r = control->GetRECT();
  control->OnMouseDown((r.left + r.right) / 2, (r.top + r.bottom) / 2, left);
}

// ---- Actions ------------------------------------------------------------------------------------------------

void VaromindelKeyCatcher::StepGain(int32_t direction, int32_t) {
  // GainStep rounds after adding, so a gain off the grid joins it on the first press: 2.34 goes up
  // to 2.4 and down to 2.2.
  if (KQFilterInfo* info = ShownFilterInfo()) StepBox(info->GainBox(), GainStep, direction);
  else StepReal(kCurrentGain, GainStep, direction);
}

void VaromindelKeyCatcher::StepFrequency(int32_t direction, int32_t) {
  // The step is a ratio, not a fixed distance: 1000 Hz goes up to about 1000.58 Hz, and 1200
  // presses make an octave.
  if (KQFilterInfo* info = ShownFilterInfo()) StepBox(info->FrequencyBox(), FrequencyStep, direction);
  else StepReal(kCurrentFrequency, FrequencyStep, direction);
}

void VaromindelKeyCatcher::ShowPage(int32_t page, int32_t) {
  // The page indexes kPageSections unchecked, so the table may only pass 0 to 3.
  if (!mMainPanel) return;
  // In the all-in-one strip the page's first section comes to the front; in tab mode the scroll is ignored.
  const int32_t column = mLayout ? mLayout->headerColumn[kPageSections[page]] : -1;
  // A negative column means no layout or no place for the section in it; the scroll then stays and
  // only the page is selected.
  if (column >= 0) mMainPanel->SetScroll(column);
  mMainPanel->SelectPage(page);
}

void VaromindelKeyCatcher::ToggleParam(int32_t param, int32_t follower) {
  const double value = Toggle(param);
  // A negative value means the main control was missing; the follower is then left as it is.
  if (follower < 0 || value < 0.0) return;
  // The follower takes the new value and is not flipped itself, so a pair that differed agrees
  // afterwards: 0 and 1 become 1 and 1.
  if (IControl* c = ControlOf(follower)) c->SetValueFromUser(value);
}

void VaromindelKeyCatcher::ToggleHandles(int32_t, int32_t) {
  if (mAnalyser) mAnalyser->SetShowFilterHandles(!mAnalyser->ShowFilterHandles());
}

void VaromindelKeyCatcher::ToggleCurves(int32_t, int32_t) {
  if (mAnalyser) mAnalyser->SetShowFilterCurves(!mAnalyser->ShowFilterCurves());
}

void VaromindelKeyCatcher::NextDisplayMode(int32_t, int32_t) { CycleDisplayMode(mPlug, kDisplayMode); }

void VaromindelKeyCatcher::ToggleEnabled(int32_t, int32_t) {
  if (KQFilterInfo* info = ShownFilterInfo()) {
    IControl* enabled = info->EnabledSwitch();
    if (enabled && !enabled->IsGrayed()) Press(enabled);
    // While the window is shown it alone takes the key, even if its switch is greyed out; the
    // filter row is not tried instead.
    return;
  }
  const IControl* c = ControlOf(kCurrentEnabled);
  if (c && !c->IsGrayed()) Toggle(kCurrentEnabled);
}

void VaromindelKeyCatcher::ToggleLocked(int32_t, int32_t) {
  // The same key unlocks again, since UpdateFilterControlStates keeps the row's lock switch usable
  // on a locked filter.
  if (KQFilterInfo* info = ShownFilterInfo()) Press(info->LockSwitch());
  else Toggle(kCurrentLocked);
}

void VaromindelKeyCatcher::ToggleTooltips(int32_t, int32_t) {
  // Switching tooltips on switches mouse-over on too; switching them off leaves mouse-over on.
  if (IGraphics* g = GetGUI()) g->ToggleTooltips();
}

void VaromindelKeyCatcher::TogglePinned(int32_t, int32_t) {
  if (KQFilterInfo* info = ShownFilterInfo()) info->TogglePinned();
}

void VaromindelKeyCatcher::PressSolo(int32_t, int32_t) { Press(mSoloSwitch); }

void VaromindelKeyCatcher::ShowEveryLane(int32_t, int32_t) {
  for (const int32_t param : kLaneHideParams) {
    // Sets 0 outright where a toggle would hide the lanes already visible, so pressing the key
    // twice changes nothing more.
    if (IControl* c = ControlOf(param)) c->SetValueFromUser(0.0);
  }
}

void VaromindelKeyCatcher::FlipFreezeAll(int32_t, int32_t) {
  // The dispatch flips the process-wide flag when the editor sets the toggle to 1; the 0 readies the next key.
  if (IControl* c = ControlOf(kFreezeAllToggle)) {
    c->SetValueFromUser(1.0);
    // A control reports only a change of value; left at 1, the next press would set 1 again and go
    // unnoticed.
    c->SetValueFromUser(0.0);
  }
}
