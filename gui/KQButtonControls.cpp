#include "gui/KQButtonControls.h"

#include <algorithm>

#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQControlHelpers.h"
#include "gui/KQDraw.h"

// ---- KQButtonControl --------------------------------------------------------------------------------------

KQButtonControl::KQButtonControl(IPlugBase* plug, const Rect& rect, const GuiLook* look, int32_t paramIdx)
    : IControl(plug, rect, paramIdx, Blend(kBlendNone, 1.0f)), mLook(look) {
  // Each click of a double click is a press of its own.
  SetDblAsSingleClick(true);
}

void KQButtonControl::OnMouseDown(int32_t x, int32_t y, const MouseMod&) {
  mPressed = 1;
  mHeldTime = 0.0;
  mHeldTicks = 0;
  if (mHoldTime <= 0.0) Notify(kClicked, x, y);
}

void KQButtonControl::OnMouseUp(int32_t x, int32_t y, const MouseMod&) {
  mPressed = 0;
  if (mHoldTime > 0.0) Notify(kClicked, x, y);
}

void KQButtonControl::OnFrameTick(int32_t fps) {
  if (!mPressed || mHoldTime <= 0.0 || fps <= 0) return;
  // Ticks divided, not periods summed: a summed 1/30 reaches 1.0 a tick late.
  ++mHeldTicks;
  mHeldTime = static_cast<double>(mHeldTicks) / fps;
  if (mHeldTime >= mHoldTime) {
    mPressed = 0;
    Notify(kHeld, 0, 0);
  }
}

void KQButtonControl::OnMouseDrag(int32_t x, int32_t y, int32_t, int32_t, const MouseMod&) {
  // The button holds the mouse while pressed, so it hears no pointer-out: a drag off it stands for one.
  if (IsHit(x, y)) return;
  if (mOver || mPressed) OnMouseOut();
}

void KQButtonControl::OnMouseOver(int32_t, int32_t, const MouseMod&) {
  mOver = 1;
  MarkDirty(false);
}

void KQButtonControl::OnMouseOut() {
  mOver = 0;
  mPressed = 0;
  MarkDirty(false);
}

Color KQButtonControl::MainColor() const {
  Color c = mLook->main;
  c.A = mGrayed ? 64 : 255;
  return c;
}

bool KQButtonControl::Draw(IGraphics* g) {
  const bool greyed = mGrayed != 0;
  const int fills = 1 + mOver;
  for (int i = 0; i < fills; ++i) KQBoxFill(g, KQInner(mRECT), greyed);
  KQFrame(g, mRECT, mLook->main, greyed);
  if (mCornerTick) KQCornerTick(g, mRECT, MainColor(), &mBlend);
  return true;
}

// ---- KQTextButtonControl ----------------------------------------------------------------------------------

KQTextButtonControl::KQTextButtonControl(IPlugBase* plug, const Rect& rect, const GuiLook* look,
                                         const TextStyle* style, const char* caption, int32_t paramIdx)
    : KQButtonControl(plug, rect, look, paramIdx), mCaption(caption ? caption : "") {
  if (style) mText = *style;
}

bool KQTextButtonControl::Draw(IGraphics* g) {
  KQButtonControl::Draw(g);
  KQDrawText(g, mText, mCaption.c_str(), Rect(mRECT.left, mRECT.top + 1, mRECT.right, mRECT.bottom), MainColor());
  return true;
}

// ---- KQArrowButtonControl ---------------------------------------------------------------------------------

KQArrowButtonControl::KQArrowButtonControl(IPlugBase* plug, const Rect& rect, const GuiLook* look, int32_t direction,
                                           int32_t paramIdx)
    : KQButtonControl(plug, rect, look, paramIdx), mDirection(std::clamp(direction, 0, 3)) {}

namespace {
// One triangle corner: x from the left or the right edge, y up from the bottom edge.
struct ArrowVertex {
  bool fromRight;
  int32_t dx, up;
};
constexpr ArrowVertex kArrows[4][3] = {
    {{false, 3, 5}, {true, -3, 5}, {false, 10, 12}},    // up
    {{false, 3, 11}, {true, -4, 11}, {false, 10, 4}},   // down
    {{true, -7, 3}, {true, -7, 13}, {false, 4, 8}},     // left
    {{false, 6, 3}, {false, 6, 13}, {true, -5, 8}},     // right
};
}  // namespace

bool KQArrowButtonControl::Draw(IGraphics* g) {
  KQButtonControl::Draw(g);
  int32_t x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    const ArrowVertex& v = kArrows[mDirection][i];
    x[i] = (v.fromRight ? mRECT.right : mRECT.left) + v.dx;
    y[i] = mRECT.bottom - v.up;
  }
  // Opaque and at full weight, greyed or not.
  Color c = mLook->main;
  c.A = 255;
  const Blend copy(kBlendNone, 1.0f);
  g->FillConvexPolygon(c, x, y, 3, &copy);
  return true;
}
