#pragma once
// A framed text button that toggles between off (0) and on (1) and shows one caption for each, "ON" and
// "OFF" unless its owner sets others ("UI LOCK ON" / "UI LOCK OFF", "MUTE ON" / "MUTE OFF" …). The in-editor
// windows use it, bound to a parameter or, unbound, read by the owner. Everything here runs on the editor's
// thread; the look is read while drawing and never owned.
#include <cstdint>
#include <string>

#include "framework/graphics/IControl.h"

class GuiLook;

class KQOnOffControl : public IControl {
 public:
  static constexpr int32_t kNotchesPerToggle = 3;

  // The style is copied.
  KQOnOffControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style, const GuiLook* look);

  void SetCaptions(const char* on, const char* off);
  const std::string& OnCaption() const { return mOnCaption; }
  // On only at exactly 1; any other value (one set from outside) reads as off.
  bool IsOn() const { return mValue == 1.0; }
  bool PointerOver() const { return mOver != 0; }
  int32_t WheelAccumulator() const { return mWheelAccumulator; }

  // Toggles, reports the value to the plug-in, then calls the callback with kValueChanged at (x, y).
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) override;
  // Notches gather until more than three in one direction have come; then the control toggles once, however
  // many steps that made, and starts gathering afresh. Fewer are kept for the next turn.
  void OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

 private:
  const GuiLook* mLook;
  uint8_t mOver = 0;
  std::string mOnCaption = "ON";
  std::string mOffCaption = "OFF";
  int32_t mWheelAccumulator = 0;
};
