/*
 * Handles the editor's small controls: logo, resize grip, help box, bitmap switch and colour
 * swatch. A press becomes a notification, a window resize or display mode change, a call of the
 * manual opener, or a picker call or value toggle. Hover changes mostly go through KQSetShownFlag,
 * so repeated pointer events with an unchanged flag ask for no redraw. The swatch also reads a
 * channel parameter and the shared channels while drawing, so the colour it shows can differ from
 * its own value.
 */
#include "gui/KQSmallControls.h"

#include <algorithm>
#include <cmath>

#include "framework/IPlugBase.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQDraw.h"
#include "gui/KQPointerOver.h"
#include "gui/ManualOpener.h"
#include "gui/SharedChannels.h"
#include "vocab/Params.h"

namespace {

constexpr Blend kCopyBlend(kBlendClobber, 1.0f);


}  // namespace

// ---- KQLogoControl ---------------------------------------------------------------------------------------

KQLogoControl::KQLogoControl(IPlugBase* plug, const Rect& rect, const BitmapRef& logo, const GuiLook* look)
    : IControl(plug, rect, -1, Blend(kBlendNone, 1.0f)), mLogo(logo), mLook(look) {}

void KQLogoControl::OnMouseDown(int32_t x, int32_t y, const MouseMod&) { Notify(kPressed, x, y); }

bool KQLogoControl::Draw(IGraphics* g) {
  const Blend blend(kBlendNone, 0.85f);
  return g->DrawBitmapRegion(mLogo, mRECT, 0, 0, &blend);
}

// Steps 0, 1, 2 and back to 0: a value of 2 becomes 3 and wraps. The layout update runs even if
// the value did not change, but not without a plug-in or parameter.
void CycleDisplayMode(IPlugBase* plug, int32_t paramIdx) {
  PlugParam* p = plug ? plug->GetParam(paramIdx) : nullptr;
  if (!p) return;
  int32_t mode = static_cast<int32_t>(p->Value()) + 1;
  if (mode >= 3) mode = 0;
  const double value = std::clamp(static_cast<double>(mode), p->GetMin(), p->GetMax());
  // Straight into the parameter: it is not automatable and the host is not told.
  if (value != p->Value()) p->Set(value);
  plug->UpdateEditorLayout();
}

// ---- KQResizeControl -------------------------------------------------------------------------------------

KQResizeControl::KQResizeControl(IPlugBase* plug, const Rect& rect, const GuiLook* look)
    : IControl(plug, rect, -1, Blend(kBlendNone, 1.0f)), mLook(look), mDisplayModeParamIdx(kDisplayMode) {}

// The leading :: picks the free function, which the member of the same name hides here.
void KQResizeControl::CycleDisplayMode() { ::CycleDisplayMode(mPlug, mDisplayModeParamIdx); }

void KQResizeControl::OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) {
  if (mod.L) {
    mDragging = true;
    mPressX = x;
    mPressY = y;
    // The size is remembered at the press because OnMouseDrag works out the new size from it.
    // Without a graphics object the former values stay, and OnMouseDrag returns early as well
    // while there is none.
    if (const IGraphics* g = GetGUI()) {
      mPressWidth = g->Width();
      mPressHeight = g->Height();
    }
    MarkDirty(false);
  } else if (mod.R) {
    CycleDisplayMode();
  }
}

void KQResizeControl::OnMouseDoubleClick(int32_t, int32_t, const MouseMod&) { CycleDisplayMode(); }

void KQResizeControl::OnMouseDrag(int32_t x, int32_t y, int32_t, int32_t, const MouseMod&) {
  IGraphics* g = GetGUI();
  if (!mDragging || !g) return;
  // From the press, not step by step: travel spent past a size limit is not lost, so the grip stays under the
  // pointer once it comes back. Summed in 64 bits, so a pointer far outside the window cannot overflow it.
  const auto size = [](int32_t atPress, int32_t from, int32_t to, int32_t lo, int32_t hi) {
    // Pressed at x 790 in a window 800 wide and dragged to 850, the width asked for is 800 + 850 -
    // 790 = 860, then held between the limits. Widening the first operand puts the whole sum in 64
    // bits; once clamped, it fits the cast back to 32.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{atPress} + to - from, lo, hi));
  };
  const int32_t w = size(mPressWidth, mPressX, x, IGraphics::kMinWidth, IGraphics::kMaxWidth);
  const int32_t h = size(mPressHeight, mPressY, y, IGraphics::kMinHeight, IGraphics::kMaxHeight);
  if (w != g->Width() || h != g->Height()) g->Resize(w, h);
}

void KQResizeControl::OnMouseUp(int32_t, int32_t, const MouseMod&) {
  mDragging = false;
  MarkDirty(true);
}

void KQResizeControl::OnMouseOver(int32_t, int32_t, const MouseMod&) {
  mOver = true;
  MarkDirty(true);
}

void KQResizeControl::OnMouseOut() { KQSetShownFlag(this, mOver, false); }

bool KQResizeControl::Draw(IGraphics* g) {
  const Rect& r = mRECT;
  const Blend line(kBlendAdd, 0.8f);
  g->DrawLine(mLook->main, static_cast<float>(r.left), static_cast<float>(r.bottom), static_cast<float>(r.right),
              static_cast<float>(r.top), &line, false);
  // Brighter once for the pointer over it and once more while dragging.
  for (int i = (mOver ? 1 : 0) + (mDragging ? 1 : 0); i > 0; --i) {
    // Fills the half below the diagonal; as the blend adds, each pass brightens it, with none at
    // rest and two at most.
    g->FillTriangle(mLook->mainHalf, r.left, r.bottom, r.right, r.top, r.right, r.bottom, &line);
  }
  return true;
}

// ---- KQHelpControl ---------------------------------------------------------------------------------------

KQHelpControl::KQHelpControl(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look)
    : IControl(plug, rect, -1, Blend(kBlendNone, 1.0f)),
      mProduct("Varomindel"),
      mManual("VaromindelManual.pdf"),
      mLook(look),
      mOpen([](const char* product, const char* file) { return OpenManual(product, file); }) {
  mText = style;
  SetHelpText("Show help");
}

void KQHelpControl::OnMouseDown(int32_t, int32_t, const MouseMod&) {
  if (mOpen) mOpen(mProduct.c_str(), mManual.c_str());
}

void KQHelpControl::OnMouseOver(int32_t, int32_t, const MouseMod&) { KQSetShownFlag(this, mOver, true); }

void KQHelpControl::OnMouseOut() { KQSetShownFlag(this, mOver, false); }

bool KQHelpControl::Draw(IGraphics* g) {
  KQBoxFill(g, KQInner(mRECT), false);
  if (mOver) KQBoxFill(g, KQInner(mRECT), false);
  KQFrame(g, mRECT, mLook->main, false);
  KQCornerTick(g, mRECT, mLook->main, &kCopyBlend);
  // The look's colour goes into a copy, leaving mText's own colour alone. Only the font is copied
  // back below, so whatever DrawText leaves in that field is there for the next frame.
  TextStyle style = mText;
  style.color = mLook->main;
  Rect r(mRECT.left, mRECT.top + 1, mRECT.right, mRECT.bottom);
  g->DrawText(style, "?", r);
  mText.font = style.font;
  return true;
}

// ---- KQBitmapControl -------------------------------------------------------------------------------------

KQBitmapControl::KQBitmapControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const BitmapRef& bitmap,
                                 const TextStyle& style, const GuiLook* look, const char* caption,
                                 KQPickerOpener picker)
    : IControl(plug, rect, paramIdx, Blend(kBlendNone, 1.0f)),
      mBitmap(bitmap),
      mCaption(caption ? caption : ""),
      mLook(look),
      mPicker(std::move(picker)) {
  mText = style;
  SetEntryDisabled(false);
}

void KQBitmapControl::OnMouseDown(int32_t x, int32_t y, const MouseMod&) {
  // With a picker the value is left to it; without one the press toggles, and any value other than
  // 0 goes to 0. The notification follows in both cases, as soon as the picker call has returned.
  if (mPicker) {
    mPicker(this, x, y);
  } else {
    mValue = mValue == 0.0 ? 1.0 : 0.0;
    MarkDirty(true);
  }
  Notify(kValueChanged, x, y);
}

void KQBitmapControl::OnMouseOver(int32_t, int32_t, const MouseMod&) { KQSetShownFlag(this, mOver, true); }

void KQBitmapControl::OnMouseOut() { KQSetShownFlag(this, mOver, false); }

int32_t KQBitmapControl::Frame() const {
  const int32_t frames = std::max(1, mBitmap.N);
  // Values that are not finite show the first frame. Clamping alone would let a NaN through to the
  // integer cast, which is undefined for it.
  const double v = std::isfinite(mValue) ? std::clamp(mValue, 0.0, 1.0) : 0.0;
  // Rounds to the nearest frame, counted from 1: with 3 frames, 0.5 gives 2 * 0.5 + 0.5 = 1.5, cut
  // to 1, so frame 2.
  return std::clamp(static_cast<int32_t>((frames - 1) * v + 0.5) + 1, 1, frames);
}

bool KQBitmapControl::Draw(IGraphics* g) {
  const int32_t top = mCaption.empty() ? mRECT.top : mRECT.top + mText.size + 1;
  const Rect dest(mRECT.left, top, mRECT.left + mBitmap.FrameWidth(), top + mBitmap.FrameHeight());
  g->DrawBitmapFrameIndex(mBitmap, dest, Frame(), &mBlend);
  if (!mCaption.empty()) KQCaption(g, mText, mCaption.c_str(), mRECT, mLook->main, IsGrayed());
  return true;
}

// ---- KQColorControl --------------------------------------------------------------------------------------

KQColorControl::KQColorControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const Color&,
                               const GuiLook* look, KQPickerOpener picker, int32_t receiveIndex,
                               int32_t linkedSendParamIdx)
    : IControl(plug, rect, paramIdx, Blend(kBlendNone, 1.0f)),
      mLook(look),
      mPicker(std::move(picker)),
      mReceiveIndex(receiveIndex),
      mLinkedSendParamIdx(linkedSendParamIdx) {}

void KQColorControl::OnMouseDown(int32_t x, int32_t y, const MouseMod&) {
  if (mPicker) mPicker(this, x, y);
}

void KQColorControl::OnMouseOver(int32_t, int32_t, const MouseMod&) { KQSetShownFlag(this, mOver, true); }

void KQColorControl::OnMouseOut() { KQSetShownFlag(this, mOver, false); }

// Finds the colour by priority: the control's own value if it is not 0, then the colour of the
// receive channel, then 0. So 0 works as "not set" for a control with a receive index. fromChannel
// may be null and is true only when the channel supplied the colour.
int32_t KQColorControl::ShownColor(bool* fromChannel) const {
  if (fromChannel) *fromChannel = false;
  const PlugParam* p = GetParam();
  // Without a parameter the normalized value is spread over 24 bits: 0.5 gives 8388607.5, cut to
  // 8388607.
  const double real = p ? p->Value() : mValue * 16777215.0;
  int32_t color = std::isfinite(real) ? static_cast<int32_t>(std::clamp(real, 0.0, 16777215.0)) : 0;
  if (mReceiveIndex == -1 || color != 0) return color;
  const PlugParam* channelParam = mPlug ? mPlug->GetParam(ReceiveChannelParamAt(mReceiveIndex)) : nullptr;
  const int channel = channelParam ? static_cast<int>(channelParam->Value()) : 0;
  SharedChannels* channels = InstalledSharedChannels();
  int32_t channelColor = 0;
  // Channel 0 or below counts as no channel; a missing channel object or a failed read also ends
  // in 0.
  if (channel > 0 && channels && channels->ReadColour(channel, &channelColor)) {
    if (fromChannel) *fromChannel = true;
    return channelColor & 0xFFFFFF;
  }
  return 0;
}

bool KQColorControl::Draw(IGraphics* g) {
  const Rect& r = mRECT;
  const bool greyed = IsGrayed();
  bool fromChannel = false;
  const Color swatch = ColorFromPacked(ShownColor(&fromChannel));
  KQBoxFill(g, KQInner(r), greyed);
  // Up to three fills: the plain box, one for the pointer and one for a colour taken from the
  // channel, which sets a borrowed colour apart from the control's own.
  if (mOver) KQBoxFill(g, KQInner(r), greyed);
  if (fromChannel) KQBoxFill(g, KQInner(r), greyed);
  g->FillRect(swatch, Rect(r.left + 5, r.top + 5, r.right - 5, r.bottom - 5));
  g->DrawRoundRect(swatch, Rect(r.left + 4, r.top + 4, r.right - 5, r.bottom - 5), 3.0f);
  KQFrame(g, r, mLook->main, greyed);
  KQCornerTick(g, r, mLook->main, &kCopyBlend);
  return true;
}
