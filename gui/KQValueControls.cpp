/*
 * Turns pointer input into normalized parameter values for two numeric boxes and draws them. In
 * KQValueControl a drag becomes wheel notches and goes through OnMouseWheel, so both share one
 * path of stepping, marking dirty and notifying. KQNumberControl keeps the press point and the
 * start value instead and works out each drag value from them afresh. Hover and drag flags are 0
 * or 1 and are added up to choose the number of background fills.
 */
#include "gui/KQValueControls.h"

#include <algorithm>

#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQControlHelpers.h"
#include "gui/KQDraw.h"

// ---- KQValueControl ---------------------------------------------------------------------------------------

KQValueControl::KQValueControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style,
                               const GuiLook* look, const char* unit)
    : IControl(plug, rect, paramIdx, Blend(kBlendNone, 1.0f)), mUnit(unit ? unit : ""), mLook(look) {
  mText = style;
  SetEntryDisabled(false);
  DisableHostMenu();
}

void KQValueControl::SetAltText(const char* text) {
  mAltText = text ? text : "";
  // The flag is only worked out again on the next OnMouseOver; left at 1 after the text was
  // emptied, it would make ShownText return an empty string.
  mInZone = 0;
  MarkDirty(false);
}

void KQValueControl::SetRealValue(double real) {
  // Without a parameter mValue stays as it is, but the notification below is still sent.
  if (const PlugParam* p = GetParam()) mValue = p->ToNormalized(real);
  MarkDirty(true);
  Notify(kValueChanged, 0, 0);
}

std::string KQValueControl::ShownText() const {
  if (mInZone) return KQCapText(mAltText, kMaxAltText);
  const PlugParam* p = GetParam();
  if (!p) return std::string();
  return KQCapText(p->GetDisplayForHost() + mUnit, kMaxValueText);
}

void KQValueControl::OnMouseDown(int32_t x, int32_t, const MouseMod& mod) {
  // With mRECT.right at 100 the zone starts at x = 86; there is no zone while the alternative text
  // is empty.
  if (InZone(x)) return;
  if (mod.R) {
    PromptValueEntry();
  } else if (mod.L) {
    mDragging = 1;
    // The drag shows as one more fill.
    MarkDirty(false);
  }
}

void KQValueControl::OnMouseUp(int32_t, int32_t, const MouseMod&) {
  if (!mDragging) return;
  mDragging = 0;
  MarkDirty(false);
}

void KQValueControl::OnMouseDrag(int32_t x, int32_t y, int32_t, int32_t dy, const MouseMod& mod) {
  if (!mDragging || InZone(x)) return;
  // Up is a negative dy, so the sign is turned: dy = -5 gives 2.5, truncated to 2 notches, and dy
  // = 3 gives -1.
  OnMouseWheel(x, y, mod, static_cast<int32_t>(-dy * mDragGearing));
}

void KQValueControl::OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) {
  if (InZone(x)) return;
  mValue = WheelStepped(notches, mod.C || mod.S);
  MarkDirty(true);
  Notify(kValueChanged, x, y);
}

void KQValueControl::OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) {
  // The zone wins over the other cases, and a negative mDefaultValue means there is nothing to
  // reset to.
  if (InZone(x)) {
    Notify(kReadOnlyDoubleClicked, x, y);
  } else if (mDoubleClickPrompts || mod.C) {
    PromptValueEntry();
  } else if (mDefaultValue >= 0.0) {
    mValue = mDefaultValue;
    MarkDirty(true);
    Notify(kValueChanged, x, y);
  }
}

void KQValueControl::OnMouseOver(int32_t x, int32_t, const MouseMod&) {
  mOver = 1;
  mInZone = InZone(x) ? 1 : 0;
  MarkDirty(false);
}

void KQValueControl::OnMouseOut() {
  mOver = 0;
  mInZone = 0;
  MarkDirty(false);
}

bool KQValueControl::Draw(IGraphics* g) {
  // The whole rectangle, and at full weight even while greyed: the box stays readable.
  const int fills = 1 + mOver + mDragging;
  for (int i = 0; i < fills; ++i) KQBoxFill(g, mRECT, false);
  Color color = mLook->main;
  color.A = mGrayed ? 64 : 255;
  if (mOver) color = KQBrighten(color);
  if (!mAltText.empty()) KQCornerTick(g, mRECT, color, &mBlend);
  const std::string text = ShownText();
  KQDrawText(g, mText, text.c_str(), Rect(mRECT.left, mRECT.top - 1, mRECT.right, mRECT.bottom), color);
  return true;
}

// ---- KQNumberControl --------------------------------------------------------------------------------------

KQNumberControl::KQNumberControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style,
                                 const GuiLook* look)
    : IControl(plug, rect, paramIdx, Blend(kBlendNone, 1.0f)), mLook(look) {
  mText = style;
}

void KQNumberControl::OnMouseDown(int32_t x, int32_t y, const MouseMod&) {
  mOriginX = x;
  mOriginY = y;
  const PlugParam* p = GetParam();
  // The 0 is never used for a drag, because OnMouseDrag returns early without a parameter.
  mStartValue = p ? KQTruncToInt(p->Value()) : 0;
  mDragging = 1;
  MarkDirty(false);
}

void KQNumberControl::OnMouseUp(int32_t, int32_t, const MouseMod&) {
  mDragging = 0;
  MarkDirty(false);
}

void KQNumberControl::OnMouseDrag(int32_t x, int32_t y, int32_t, int32_t, const MouseMod&) {
  const PlugParam* p = GetParam();
  if (!mDragging || !p) return;
  // 64-bit so a far drag from an extreme start cannot overflow; C++ division truncates toward zero.
  int64_t n = static_cast<int64_t>(mStartValue) + (static_cast<int64_t>(mOriginY) - y) / kPixelsPerStep +
              (static_cast<int64_t>(x) - mOriginX) / kPixelsPerStep;
  // A start of 10, dragged 60 pixels up and 30 left, gives 10 + 2 - 1 = 11. The limit applies to
  // the result and not to mStartValue, so a pointer that went past the range has to come back by
  // the excess before the value moves again.
  n = std::clamp<int64_t>(n, KQTruncToInt(p->GetMin()), KQTruncToInt(p->GetMax()));
  // Normalised through the shape like every other computed value.
  SetValueFromUser(p->ToNormalized(static_cast<double>(n)));
}

void KQNumberControl::OnMouseOver(int32_t, int32_t, const MouseMod&) {
  mOver = 1;
  MarkDirty(false);
}

void KQNumberControl::OnMouseOut() {
  mOver = 0;
  MarkDirty(false);
}

bool KQNumberControl::Draw(IGraphics* g) {
  const int fills = 1 + mOver + mDragging;
  for (int i = 0; i < fills; ++i) KQBoxFill(g, KQInner(mRECT), false);
  KQFrame(g, mRECT, mLook->main, mGrayed != 0);
  const PlugParam* p = GetParam();
  // Without a parameter the empty box with its frame is all that shows.
  if (!p) return true;
  Color color = mLook->main;
  color.A = mGrayed ? 64 : 255;
  const std::string text = p->GetDisplayForHost();
  KQDrawText(g, mText, text.c_str(), Rect(mRECT.left, mRECT.top + 1, mRECT.right, mRECT.bottom), color);
  return true;
}
