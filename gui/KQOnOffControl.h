#pragma once
// A framed text button that toggles between off (0.0) and on (1.0) and shows one caption for each ("ON" and
// "OFF" unless its owner sets others). A press or a double click toggles; the wheel toggles once for every
// burst of more than three notches in one direction. Used inside the in-editor windows, bound to a parameter
// or not. Everything here runs on the editor's thread; the look is read while drawing and never owned.
#include <cstdint>
#include <string>

#include "framework/graphics/IControl.h"

class GuiLook;

class KQOnOffControl : public IControl {
 public:
  static constexpr int32_t kNotchesPerToggle = 3;

  // The style is copied.
  KQOnOffControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style, const GuiLook* look);

  void SetCaptions(const char* on, const char* off) {
    mOnCaption = on ? on : "";
    mOffCaption = off ? off : "";
    MarkDirty(false);
  }
  const std::string& Caption() const { return mValue == 1.0 ? mOnCaption : mOffCaption; }
  bool IsOn() const { return mValue == 1.0; }
  int32_t WheelAccumulator() const { return mWheel; }

  // Toggles (anything but exactly 1.0 counts as off), reports to a bound parameter, then kValueChanged.
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) override { OnMouseDown(x, y, mod); }
  void OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

 private:
  const GuiLook* mLook;
  bool mOver = false;
  std::string mOnCaption = "ON";
  std::string mOffCaption = "OFF";
  int32_t mWheel = 0;
};
