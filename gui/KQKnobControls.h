#pragma once
// The two continuous controls. KQKnobMultiControlText is a rotary knob drawn from one of the look's four
// 64-frame knob strips, with a caption above it and optionally the value and unit below; it turns with
// vertical drags and the wheel. KQFaderControl is a straight fader whose handle jumps to the pointer and
// follows it; the wheel moves it in fixed fractions of its range.
// Everything here runs on the editor's thread; the look is read while drawing and never owned.
#include <cstdint>
#include <string>

#include "framework/graphics/IControl.h"

class GuiLook;

class KQKnobMultiControlText : public IKnobControl {
 public:
  // Which of the look's knob strips is drawn.
  enum EKnobStyle : int32_t { kKnobSmall = 0, kKnobMedium = 1, kKnobBig = 2, kKnobBigFat = 3 };
  // The knob size in pixels of each style.
  static int32_t KnobSize(int32_t style);

  // Always vertical; gearing in control heights per full range. The value-entry prompt is available.
  KQKnobMultiControlText(IPlugBase* plug, const Rect& rect, int32_t paramIdx, int32_t style, const TextStyle& textStyle,
                         const GuiLook* look, const char* caption, double gearing, const char* unit, bool showValue);

  // Where the knob's bitmap goes: centred across, below the caption or 4 pixels above the rectangle.
  Rect KnobRect() const;
  // The strip frame (1-based) for the current value.
  int32_t Frame() const;
  // The value line: a display text of the integer part, or the number in the display precision, then the unit.
  std::string ValueText() const;

  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

 private:
  const BitmapRef& Strip() const;

  std::string mCaption;
  std::string mUnit;
  uint8_t mShowValue;
  const GuiLook* mLook;
  uint8_t mOver = 0;
  int32_t mStyle;
};

class KQFaderControl : public IControl {
 public:
  enum EDirection : int32_t { kVertical = 0, kHorizontal = 1 };

  // `handle` gives the handle's size; the look's fader bitmap is what is drawn. Placed by SetGeometry.
  KQFaderControl(IPlugBase* plug, int32_t x, int32_t y, int32_t length, int32_t paramIdx, const BitmapRef& handle,
                 const GuiLook* look, int32_t direction);

  // Rectangle and target rectangle: `length` along the axis from (x, y), the handle's size across it.
  void SetGeometry(int32_t x, int32_t y, int32_t length);
  // The handle at `value` (a negative value: the current one).
  Rect HandleRect(double value = -1.0) const;
  // The value whose handle is centred on the pointer, reported to the plug-in and sent as kValueChanged.
  void SetFromPosition(int32_t x, int32_t y);
  int32_t Length() const { return mLength; }
  bool IsVertical() const { return mDirection == kVertical; }

  // Left: jump to the pointer. Right: the value-entry prompt, then kValueChanged.
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) override;
  // 0.01 of the range per notch, 0.001 with Ctrl or Shift.
  void OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

 private:
  int32_t mLength = 0;
  int32_t mHandleExtent = 0;
  BitmapRef mHandle;
  int32_t mDirection;
  int32_t mHalfCross = 0;
  const GuiLook* mLook;
  uint8_t mOver = 0;
};
