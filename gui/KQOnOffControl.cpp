#include "gui/KQOnOffControl.h"

#include <cstdlib>

#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQControlHelpers.h"
#include "gui/KQDraw.h"

KQOnOffControl::KQOnOffControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style,
                               const GuiLook* look)
    : IControl(plug, rect, paramIdx), mLook(look) {
  mText = style;
  // The windows that hold it route a double click as a press, so the host sees an edit gesture around it.
  SetDblAsSingleClick(true);
}

void KQOnOffControl::SetCaptions(const char* on, const char* off) {
  mOnCaption = on ? on : "";
  mOffCaption = off ? off : "";
  MarkDirty(false);
}

void KQOnOffControl::OnMouseDown(int32_t x, int32_t y, const MouseMod&) {
  mValue = mValue == 0.0 ? 1.0 : 0.0;
  MarkDirty(true);
  Notify(kValueChanged, x, y);
}

void KQOnOffControl::OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) { OnMouseDown(x, y, mod); }

void KQOnOffControl::OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) {
  mWheelAccumulator += notches;
  if (std::abs(mWheelAccumulator) <= kNotchesPerToggle) return;
  mWheelAccumulator = 0;
  OnMouseDown(x, y, mod);
}

void KQOnOffControl::OnMouseOver(int32_t, int32_t, const MouseMod&) {
  mOver = 1;
  MarkDirty(false);
}

void KQOnOffControl::OnMouseOut() {
  mOver = 0;
  MarkDirty(false);
}

bool KQOnOffControl::Draw(IGraphics* g) {
  const Rect inner = KQInner(mRECT);
  // The fills stay at full weight when greyed; the frame dims by the control's blend, the caption by alpha.
  KQBoxFill(g, inner, false);
  if (mOver) KQBoxFill(g, inner, false);
  Color color = mLook->main;
  color.A = mGrayed ? 64 : 255;
  KQFrame(g, mRECT, color, mGrayed != 0, &mBlend);
  // The editor has no shadow mask, so nothing is drawn for one.
  if (IsOn()) KQBoxFill(g, inner, false);
  const std::string& caption = IsOn() ? mOnCaption : mOffCaption;
  if (!caption.empty()) {
    KQDrawText(g, mText, caption.c_str(), Rect(mRECT.left, mRECT.top + 1, mRECT.right - 1, mRECT.bottom - 1), color);
  }
  return true;
}
