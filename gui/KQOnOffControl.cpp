#include "gui/KQOnOffControl.h"

#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQControlHelpers.h"
#include "gui/KQDraw.h"
#include "gui/KQPointerOver.h"

KQOnOffControl::KQOnOffControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style,
                               const GuiLook* look)
    : IControl(plug, rect, paramIdx, Blend(kBlendNone, 1.0f)), mLook(look) {
  mText = style;
}

void KQOnOffControl::OnMouseDown(int32_t x, int32_t y, const MouseMod&) {
  mValue = mValue == 0.0 ? 1.0 : 0.0;
  MarkDirty(true);
  Notify(kValueChanged, x, y);
}

void KQOnOffControl::OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) {
  mWheel += notches;
  bool stepped = false;
  while (mWheel > kNotchesPerToggle) {
    mWheel -= kNotchesPerToggle;
    stepped = true;
  }
  while (mWheel < -kNotchesPerToggle) {
    mWheel += kNotchesPerToggle;
    stepped = true;
  }
  if (!stepped) return;
  // However far the wheel went, one burst is one toggle.
  mWheel = 0;
  OnMouseDown(x, y, mod);
}

void KQOnOffControl::OnMouseOver(int32_t, int32_t, const MouseMod&) { KQSetShownFlag(this, mOver, true); }

void KQOnOffControl::OnMouseOut() { KQSetShownFlag(this, mOver, false); }

bool KQOnOffControl::Draw(IGraphics* g) {
  const bool greyed = IsGrayed();
  const Rect inner = KQInner(mRECT);
  // Full-weight fills, also while greyed: only the frame and the caption dim.
  KQBoxFill(g, inner, false);
  if (mOver) KQBoxFill(g, inner, false);
  Color color = mLook->main;
  color.A = greyed ? 64 : 255;
  mText.color = color;
  g->DrawBevelRect(color, Rect(mRECT.left, mRECT.top, mRECT.right - 1, mRECT.bottom - 1), &mBlend);
  // The editor has no shadow layer, so there is no shadow mask to fill.
  const bool on = IsOn();
  if (on) KQBoxFill(g, inner, false);
  const std::string& caption = on ? mOnCaption : mOffCaption;
  if (!caption.empty()) {
    KQDrawText(g, mText, caption.c_str(), Rect(mRECT.left, mRECT.top + 1, mRECT.right - 1, mRECT.bottom - 1), color);
  }
  return true;
}
