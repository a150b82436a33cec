/*
 * Draws switches that show one frame of a bitmap strip, picked by the control's value. The base
 * class supplies the value, bitmap and rectangle; this code adds an optional caption, a
 * pointer-over flag and a return to 0 on release. The caption's height, text size + 4, is worked
 * out in both the constructor and BitmapRect, so the two must change together. A captioned switch
 * reads the look at each draw, so the look must outlive it.
 */
#include "gui/KQSwitchControls.h"

#include <algorithm>

#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQControlHelpers.h"
#include "gui/KQDraw.h"

// ---- KQSwitchControl --------------------------------------------------------------------------------------

KQSwitchControl::KQSwitchControl(IPlugBase* plug, int32_t x, int32_t y, int32_t paramIdx, const BitmapRef& bitmap,
                                 const TextStyle* style, const GuiLook* look, const char* caption)
    : ISwitchControl(plug, x, y, paramIdx, bitmap, Blend(kBlendNone, 1.0f)), mCaption(caption ? caption : ""),
      mLook(look) {
  // The style must be in place before the rectangle grows, because the growth uses its size: size
  // 12 adds 16 pixels. The target rectangle follows, so the caption belongs to the pointer area
  // too.
  if (style) mText = *style;
  if (!mCaption.empty()) {
    mRECT.bottom += mText.size + 4;
    mTargetRECT = mRECT;
  }
  // Each click of a double click is a press of its own.
  SetDblAsSingleClick(true);
}

Rect KQSwitchControl::BitmapRect() const {
  if (mCaption.empty()) return mRECT;
  const int32_t top = mRECT.top + mText.size + 4;
  return Rect(mRECT.left, top, mRECT.right, top + mBitmap.FrameHeight());
}

int32_t KQSwitchControl::Frame() const { return KQFrameFor(mBitmap.N, mValue); }

void KQSwitchControl::OnMouseOver(int32_t, int32_t, const MouseMod&) {
  mOver = 1;
  MarkDirty(false);
}

void KQSwitchControl::OnMouseOut() {
  mOver = 0;
  MarkDirty(false);
}

bool KQSwitchControl::Draw(IGraphics* g) {
  if (!mCaption.empty()) KQCaption(g, mText, mCaption.c_str(), mRECT, mLook->main, mGrayed != 0);
  g->DrawBitmapFrameIndex(mBitmap, BitmapRect(), Frame(), &mBlend);
  return true;
}

// ---- KQContactControl -------------------------------------------------------------------------------------

void KQContactControl::OnMouseUp(int32_t, int32_t, const MouseMod&) {
  // Cleared first, because MarkDirty(true) reports the value as it stands.
  mValue = 0.0;
  MarkDirty(true);
}

// ---- KQSoloSwitchControl ----------------------------------------------------------------------------------

KQSoloSwitchControl::KQSoloSwitchControl(IPlugBase* plug, const GuiLook* look)
    : ISwitchControl(plug, 0, 0, kBoundParam, look->Bitmap(kLookSwitchSolo), Blend(kBlendNone, 1.0f)) {
  SetDblAsSingleClick(true);
}

bool KQSoloSwitchControl::Draw(IGraphics* g) { return g->DrawBitmapFrame(mBitmap, mRECT, mValue, &mBlend); }

