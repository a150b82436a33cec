/*
 * Implements a bitmap knob and a line-and-handle fader, both working on the control's normalised
 * value. The knob turns that value into a strip frame and takes its text from the bound parameter,
 * while its base class handles the turning. The fader converts both ways, from pointer to value on
 * input and from value to handle rectangle when drawing, using the extents SetGeometry stored.
 * Fader changes by pointer and wheel mark the control dirty with a report to the plug-in first and
 * call Notify afterwards; hover changes only ask for a repaint.
 */
#include "gui/KQKnobControls.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQControlHelpers.h"
#include "gui/KQDraw.h"

// ---- KQKnobMultiControlText -------------------------------------------------------------------------------

namespace {
// Pairs a bitmap slot of the look with the knob size that KnobSize reports for it.
struct KnobStyle {
  ELookBitmap slot;
  int32_t size;
};
// Indexed by EKnobStyle, so the rows must keep that enum's order: small, medium, big, big fat.
constexpr KnobStyle kKnobStyles[] = {
    {kLookKnobSmall, 32}, {kLookKnobMedium, 48}, {kLookKnobBig, 64}, {kLookKnobBigFat, 64}};
constexpr int32_t kNumKnobStyles = static_cast<int32_t>(std::size(kKnobStyles));

// Clamping keeps the index inside the table: -1 gives the small knob and 9 the big fat one.
const KnobStyle& StyleOf(int32_t style) { return kKnobStyles[std::clamp(style, 0, kNumKnobStyles - 1)]; }
}  // namespace

int32_t KQKnobMultiControlText::KnobSize(int32_t style) { return StyleOf(style).size; }

KQKnobMultiControlText::KQKnobMultiControlText(IPlugBase* plug, const Rect& rect, int32_t paramIdx, int32_t style,
                                               const TextStyle& textStyle, const GuiLook* look, const char* caption,
                                               double gearing, const char* unit, bool showValue)
    : IKnobControl(plug, rect, paramIdx, kVertical, gearing, Blend(kBlendNone, 1.0f)),
      mCaption(caption ? caption : ""),
      mUnit(unit ? unit : ""),
      mShowValue(showValue ? 1 : 0),
      mLook(look),
      // An unknown style draws as the nearest known one.
      mStyle(std::clamp(style, 0, kNumKnobStyles - 1)) {
  mText = textStyle;
  SetEntryDisabled(false);
}

const BitmapRef& KQKnobMultiControlText::Strip() const { return mLook->Bitmap(StyleOf(mStyle).slot); }

// The strip stacks its frames vertically, so one frame is H / N high; a strip without a frame
// count is taken as a single frame. In a rectangle 100 wide, a 64-pixel strip starts (100 - 64) *
// 0.5 = 18 pixels in. With a caption of size 12 the knob starts 13 pixels below the top.
Rect KQKnobMultiControlText::KnobRect() const {
  const BitmapRef& strip = Strip();
  const int32_t frameHeight = strip.N > 0 ? strip.H / strip.N : strip.H;
  const int32_t left = mRECT.left + static_cast<int32_t>((mRECT.right - strip.W - mRECT.left) * 0.5);
  const int32_t top = mCaption.empty() ? mRECT.top - 4 : mRECT.top + mText.size + 1;
  return Rect(left, top, left + strip.W, top + frameHeight);
}

// A bound knob's value is used as it stands, as a 0 .. 1 position. An unbound one with clamps 0
// and 10 and value 5 is first scaled to 0.5. Equal clamps skip the scaling and with it a division
// by zero.
int32_t KQKnobMultiControlText::Frame() const {
  double v = mValue;
  // Unbound, the value lives in the control's own clamp range.
  if (!GetParam() && mClampHi > mClampLo) v = (mValue - mClampLo) / (mClampHi - mClampLo);
  return KQFrameFor(Strip().N, v);
}

// An unbound knob has no parameter to describe it and gives an empty string. A display text
// replaces number and unit together; if none exists for the current integer, the number is printed
// after all.
std::string KQKnobMultiControlText::ValueText() const {
  const PlugParam* p = GetParam();
  if (!p) return std::string();
  const double real = p->Value();
  if (p->NDisplayTexts() > 0) {
    if (const char* text = p->GetDisplayText(KQTruncToInt(real))) return text;
  }
  char buffer[64];
  if (p->DisplayPrecision() == 0) {
    // Rounded, so the knob reads like the parameter's own display of the same value.
    std::snprintf(buffer, sizeof buffer, "%d", KQRoundToInt(real));
  } else {
    std::snprintf(buffer, sizeof buffer, "%.*f", p->DisplayPrecision(), real);
  }
  return buffer + mUnit;
}

void KQKnobMultiControlText::OnMouseOver(int32_t, int32_t, const MouseMod&) {
  mOver = 1;
  MarkDirty(false);
}

void KQKnobMultiControlText::OnMouseOut() {
  mOver = 0;
  MarkDirty(false);
}

// Only the value line brightens under the pointer; KQBrighten leaves alpha alone, so a greyed knob
// stays dim. The caption gets the plain main colour because KQCaption applies the greyed alpha
// itself.
bool KQKnobMultiControlText::Draw(IGraphics* g) {
  Color color = mLook->main;
  color.A = mGrayed ? 64 : 255;
  const Color valueColor = mOver ? KQBrighten(color) : color;
  g->DrawBitmapFrameIndex(Strip(), KnobRect(), Frame(), &mBlend);
  if (!mCaption.empty()) KQCaption(g, mText, mCaption.c_str(), mRECT, mLook->main, mGrayed != 0);
  if (mShowValue) {
    const std::string text = ValueText();
    KQDrawText(g, mText, text.c_str(), Rect(mRECT.left, mRECT.bottom - mText.size, mRECT.right, mRECT.bottom),
               valueColor);
  }
  return true;
}

// ---- KQFaderControl ---------------------------------------------------------------------------------------

KQFaderControl::KQFaderControl(IPlugBase* plug, int32_t x, int32_t y, int32_t length, int32_t paramIdx,
                               const BitmapRef& handle, const GuiLook* look, int32_t direction)
    : IControl(plug, Rect(), paramIdx, Blend(kBlendNone, 1.0f)), mHandle(handle), mDirection(direction),
      mLook(look) {
  // The base was given an empty rectangle; SetGeometry fills it in and needs the handle and
  // direction, which are already set by now.
  SetEntryDisabled(false);
  SetGeometry(x, y, length);
}

// Must run again whenever position or length changes, since hit positions, handle travel and the
// groove's inset all derive from what is stored here.
void KQFaderControl::SetGeometry(int32_t x, int32_t y, int32_t length) {
  mLength = length;
  const int32_t w = mHandle.FrameWidth(), h = mHandle.FrameHeight();
  if (IsVertical()) {
    mRECT = Rect(x, y, x + w, y + length);
    mHandleExtent = h;
    mHalfCross = w / 2;
  } else {
    mRECT = Rect(x, y, x + length, y + h);
    mHandleExtent = w;
    mHalfCross = h / 2;
  }
  mTargetRECT = mRECT;
}

// The handle moves over the length minus its own extent, so it never leaves the rectangle for
// values 0 .. 1. Vertical faders have 1 at the top: length 100 and handle 20 leave 80 of travel,
// and value 0.25 puts the handle 80 * 0.75 = 60 pixels down.
Rect KQFaderControl::HandleRect(double value) const {
  if (value < 0.0) value = mValue;
  const int32_t travel = mLength - mHandleExtent;
  Rect r(mRECT.left, mRECT.top, mRECT.left + mHandle.FrameWidth(), mRECT.top + mHandle.FrameHeight());
  if (IsVertical()) {
    const int32_t down = static_cast<int32_t>(travel * (1.0 - value));
    r.top += down;
    r.bottom += down;
  } else {
    const int32_t right = static_cast<int32_t>(travel * value);
    r.left += right;
    r.right += right;
  }
  return r;
}

// The inverse of HandleRect, with half a handle subtracted to centre it on the pointer. For length
// 100 and handle 20, a pointer 30 pixels below the top gives 1 - (30 - 10) / 80 = 0.75.
void KQFaderControl::SetFromPosition(int32_t x, int32_t y) {
  // A fader no longer than its handle has no travel; one pixel keeps the division defined.
  const double travel = std::max(1, mLength - mHandleExtent);
  if (IsVertical()) {
    mValue = 1.0 - ((y - mRECT.top) - mHandleExtent / 2) / travel;
  } else {
    mValue = ((x - mRECT.left) - mHandleExtent / 2) / travel;
  }
  MarkDirty(true);
  Notify(kValueChanged, x, y);
}

void KQFaderControl::OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) {
  if (mod.L) {
    SetFromPosition(x, y);
  } else if (mod.R) {
    PromptValueEntry();
    Notify(kValueChanged, x, y);
  }
}

void KQFaderControl::OnMouseDrag(int32_t x, int32_t y, int32_t, int32_t, const MouseMod& mod) {
  // A drag with the right button is ignored, so the press that opens the entry prompt cannot also
  // move the handle.
  if (!mod.R) SetFromPosition(x, y);
}

void KQFaderControl::OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) {
  mValue += notches * (mod.C || mod.S ? 0.001 : 0.01);
  MarkDirty(true);
  Notify(kValueChanged, x, y);
}

void KQFaderControl::OnMouseOver(int32_t, int32_t, const MouseMod&) {
  mOver = 1;
  MarkDirty(false);
}

void KQFaderControl::OnMouseOut() {
  mOver = 0;
  MarkDirty(false);
}

// The groove is a dark line beside a light one, inset at both ends by half the handle's cross
// size. Both are drawn opaque and brighten by 25 under the pointer. The handle comes last so that
// it covers them, and it alone takes the control's blend.
bool KQFaderControl::Draw(IGraphics* g) {
  const int dark = mOver ? 25 : 0, light = mOver ? 105 : 80;
  const Blend opaque(kBlendNone, 1.0f);
  const float half = static_cast<float>(mHalfCross);
  const float l = static_cast<float>(mRECT.left), t = static_cast<float>(mRECT.top);
  const float r = static_cast<float>(mRECT.right), b = static_cast<float>(mRECT.bottom);
  if (IsVertical()) {
    g->DrawLine(Color(255, dark, dark, dark), l + half, t + half, l + half, b - half, &opaque);
    g->DrawLine(Color(255, light, light, light), l + half + 1, t + half, l + half + 1, b - half, &opaque);
  } else {
    g->DrawLine(Color(255, dark, dark, dark), l + half, t + half, r - half, t + half, &opaque);
    g->DrawLine(Color(255, light, light, light), l + half, t + half + 1, r - half, t + half + 1, &opaque);
  }
  g->DrawBitmap(mLook->Bitmap(kLookFader), HandleRect(), 0, 0, &mBlend);
  return true;
}
