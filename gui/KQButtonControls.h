#pragma once
// The push buttons. Without a hold time a button reports kClicked on the press; with one it reports
// kClicked on the release and kHeld once when it has been held that long, timed in frame ticks. A long
// press therefore reports kHeld and then, on release, kClicked: the event handler relies on that order.
// KQTextButtonControl adds a caption, KQArrowButtonControl a filled triangle.
// Everything here runs on the editor's thread; the look is read while drawing and never owned.
#include <cstdint>
#include <string>

#include "framework/graphics/IControl.h"

class GuiLook;

class KQButtonControl : public IControl {
 public:
  // The parameter index only makes the button a member of that parameter's tab page; buttons never change
  // a parameter.
  KQButtonControl(IPlugBase* plug, const Rect& rect, const GuiLook* look, int32_t paramIdx = -1);

  // Seconds; 0 (the default) reports kClicked on the press.
  void SetHoldTime(double seconds) { mHoldTime = seconds; }
  double HoldTime() const { return mHoldTime; }
  void SetCornerTick(bool on) { mCornerTick = on ? 1 : 0; }
  bool Pressed() const { return mPressed != 0; }

  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  // Leaving the button stops the hold timing; the release still reports kClicked.
  void OnMouseOut() override;
  // A drag out of the button while it holds the mouse leaves it as a pointer-out does.
  void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) override;
  // Counts the press's frame ticks; kHeld (at 0, 0) once the hold time is reached.
  void OnFrameTick(int32_t fps) override;
  bool Draw(IGraphics* g) override;

 protected:
  // The look's main colour, alpha 64 while greyed.
  Color MainColor() const;

  const GuiLook* mLook;
  uint8_t mOver = 0;
  uint8_t mPressed = 0;
  double mHeldTime = 0.0;  // seconds since the press
  double mHoldTime = 0.0;
  uint8_t mCornerTick = 0;

 private:
  int32_t mHeldTicks = 0;
};

class KQTextButtonControl : public KQButtonControl {
 public:
  // A null style keeps the base's ("Verdana" 12).
  KQTextButtonControl(IPlugBase* plug, const Rect& rect, const GuiLook* look, const TextStyle* style,
                      const char* caption, int32_t paramIdx = -1);
  const std::string& Caption() const { return mCaption; }
  bool Draw(IGraphics* g) override;

 private:
  std::string mCaption;
};

class KQArrowButtonControl : public KQButtonControl {
 public:
  enum EArrow : int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

  KQArrowButtonControl(IPlugBase* plug, const Rect& rect, const GuiLook* look, int32_t direction,
                       int32_t paramIdx = -1);
  bool Draw(IGraphics* g) override;

 private:
  int32_t mDirection;
};
