#include "framework/graphics/IControl.h"

#include <algorithm>
#include <cmath>

#include "framework/IPlugBase.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"

namespace {
// ((v - min) / (max - min))^(1 / shape) without the step rounding of the parameter itself.
double NormalizeReal(const PlugParam& p, double real) {
  const double lo = p.GetMin(), hi = p.GetMax();
  if (hi <= lo) return 0.0;
  const double n = (std::clamp(real, lo, hi) - lo) / (hi - lo);
  return std::pow(n, 1.0 / p.GetShape());
}
}  // namespace

IControl::IControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const Blend& blend)
    : mPlug(plug), mRECT(rect), mTargetRECT(rect), mParamIdx(paramIdx), mBlend(blend) {
  if (const PlugParam* p = GetParam()) {
    mValue = p->GetNormalized();
    mDefaultValue = NormalizeReal(*p, std::clamp(p->GetDefault(), p->GetMin(), p->GetMax()));
  }
}

IControl::~IControl() = default;

IGraphics* IControl::GetGUI() const { return mPlug ? mPlug->GetGUI() : nullptr; }

PlugParam* IControl::GetParam() const { return mPlug && mParamIdx >= 0 ? mPlug->GetParam(mParamIdx) : nullptr; }

void IControl::Notify(ECallbackEvent event, int32_t x, int32_t y) {
  if (mCallback) mCallback(mTag, event, x, y);
}

void IControl::OnMouseDown(int32_t, int32_t, const MouseMod& mod) {
  if (mod.R) PromptValueEntry();
}

void IControl::OnMouseUp(int32_t, int32_t, const MouseMod&) {}
void IControl::OnMouseDrag(int32_t, int32_t, int32_t, int32_t, const MouseMod&) {}
void IControl::OnMouseWheel(int32_t, int32_t, const MouseMod&, int32_t) {}
bool IControl::OnKeyDown(int32_t, int32_t, int32_t) { return false; }
void IControl::OnMouseOver(int32_t, int32_t, const MouseMod&) {}
void IControl::OnMouseOut() {}
void IControl::OnTextEntered(const char*) {}
void IControl::OnFrameTick(int32_t) {}

void IControl::OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) {
  if (mod.C) {
    PromptValueEntry();
    return;
  }
  if (mDefaultValue >= 0.0) {
    mValue = mDefaultValue;
    MarkDirty(true);
    Notify(kValueChanged, x, y);
  }
}

void IControl::SetValueFromParam(double value) {
  if (mDefaultValue < 0.0) mValue = mDefaultValue = value;
  if (value != mValue || std::isnan(value) || std::isnan(mValue)) {
    mValue = value;
    MarkDirty(false);
    mPendingRedraw = 1;
  }
}

void IControl::SetValueFromUser(double value) {
  if (value != mValue || std::isnan(value) || std::isnan(mValue)) {
    mValue = value;
    MarkDirty(true);
    mPendingRedraw = 1;
  }
}

void IControl::Hide(bool hide) {
  const uint8_t h = hide ? 1 : 0;
  if (h != mHide) {
    mHide = h;
    mPendingRedraw = 1;
    MarkDirty(false);
  }
}

void IControl::GreyOut(bool grey) {
  const uint8_t g = grey ? 1 : 0;
  if (g != mGrayed) {
    mGrayed = g;
    mBlend.weight = grey ? 0.25f : 1.0f;
    mPendingRedraw = 1;
    MarkDirty(false);
  }
}

double IControl::Clamped(double value) const {
  // A NaN would otherwise survive the clamp and reach frame and position arithmetic.
  if (std::isnan(value)) return mClampLo;
  return std::clamp(value, mClampLo, mClampHi);
}

void IControl::MarkDirty(bool report) {
  mValue = Clamped(mValue);
  mDirty = 1;
  if (!report) return;
  PlugParam* p = GetParam();
  if (!p) return;
  mPlug->SetParamFromEditor(mParamIdx, mValue);
  // Shown as the parameter holds it, which is how a restore or the host hands it over: a value computed from the
  // pointer may lie a step (rounded) or a last bit (through the range and shape) away, and a pixel apart.
  mValue = p->GetNormalized();
}

uint8_t IControl::MarkDrawn() {
  mDirty = mPendingRedraw;
  mPendingRedraw = 0;
  return mDirty;
}

void IControl::SetWheelSteps(double coarse, double fine, bool coarseNormalized) {
  mCoarseStep = coarse;
  mCoarseNormalized = coarseNormalized ? 1 : 0;
  mFineStep = fine;
  mFineNormalized = 0;
}

double IControl::WheelStepped(int32_t notches, bool fine) const {
  if (notches == 0) return mValue;
  const double step = fine ? mFineStep : mCoarseStep;
  const bool normalized = (fine ? mFineNormalized : mCoarseNormalized) != 0;
  const PlugParam* p = GetParam();
  if (normalized || !p) return mValue + notches * step;
  const double lo = p->GetMin(), hi = p->GetMax();
  double real = lo + (hi - lo) * std::pow(std::clamp(mValue, 0.0, 1.0), p->GetShape());
  // The current value is put on the step grid first (halves away from zero), then moved.
  if (step != 0.0) real = std::round(real / step) * step;
  real += notches * step;
  return NormalizeReal(*p, real);
}

void IControl::PromptValueEntry() {
  const PlugParam* p = GetParam();
  if (!p || mEntryDisabled) return;
  IGraphics* g = GetGUI();
  if (!g) return;
  g->PromptParamEntry(this);
  mPendingRedraw = 1;
}

// ---- IBitmapControl ---------------------------------------------------------------------------------------

IBitmapControl::IBitmapControl(IPlugBase* plug, int32_t x, int32_t y, int32_t paramIdx, const BitmapRef& bitmap,
                               const Blend& blend)
    : IControl(plug, Rect(x, y, x + bitmap.FrameWidth(), y + bitmap.FrameHeight()), paramIdx, blend),
      mBitmap(bitmap) {}

IBitmapControl::IBitmapControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const BitmapRef& bitmap,
                               const Blend& blend)
    : IControl(plug, rect, paramIdx, blend), mBitmap(bitmap) {}

bool IBitmapControl::Draw(IGraphics* graphics) { return graphics->DrawBitmapFrame(mBitmap, mRECT, mValue, &mBlend); }

// ---- ISwitchControl ---------------------------------------------------------------------------------------

void ISwitchControl::OnMouseDown(int32_t x, int32_t y, const MouseMod&) {
  if (mBitmap.N < 2) {
    mValue += 1.0;
  } else {
    mValue += 1.0 / static_cast<double>(mBitmap.N - 1);
  }
  if (mValue > 1.001) mValue = 0.0;
  MarkDirty(true);
  Notify(kValueChanged, x, y);
}

// ---- IKnobControl -----------------------------------------------------------------------------------------

IKnobControl::IKnobControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, EDirection direction,
                           double gearing, const Blend& blend)
    : IControl(plug, rect, paramIdx, blend), mDirection(direction), mGearing(gearing) {}

void IKnobControl::OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) {
  double gearing = mGearing;
  if (mod.C || mod.S) gearing *= 10.0;
  // Moves smaller than a step of the parameter add up in the drag's own value, until something else moves the
  // value shown.
  if (mValue != mDragShown) mDragValue = mValue;
  if (mDirection == kVertical) {
    mDragValue += static_cast<double>(dy) / static_cast<double>(mRECT.top - mRECT.bottom) / gearing;
  } else {
    mDragValue += static_cast<double>(dx) / static_cast<double>(mRECT.right - mRECT.left) / gearing;
  }
  mDragValue = Clamped(mDragValue);
  mValue = mDragValue;
  MarkDirty(true);
  mDragShown = mValue;
  Notify(kValueChanged, x, y);
}

void IKnobControl::OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) {
  mValue = WheelStepped(notches, mod.C || mod.S);
  MarkDirty(true);
  Notify(kValueChanged, x, y);
}

// ---- ITextControl -----------------------------------------------------------------------------------------

ITextControl::ITextControl(IPlugBase* plug, const Rect& rect, const TextStyle& style, const char* text)
    : IControl(plug, rect), mStr(text ? text : "") {
  mText = style;
}

bool ITextControl::Draw(IGraphics* graphics) {
  if (mStr.empty()) return true;
  Rect r = mRECT;
  return graphics->DrawText(mText, mStr.c_str(), r, false);
}

void ITextControl::SetText(const char* text) {
  const char* t = text ? text : "";
  if (mStr != t) {
    mStr = t;
    MarkDirty(false);
  }
}
