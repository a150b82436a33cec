#pragma once
// The two small numeric boxes. KQValueControl shows its parameter's display text and a unit and is turned
// by the wheel or a vertical drag, in coarse or fine steps that may be in the parameter's own units; it can
// carry an alternative text, shown while the pointer rests on its right edge. KQNumberControl is an integer
// box dragged in steps of 25 pixels.
// Everything here runs on the editor's thread; the look is read while drawing and never owned.
#include <cstdint>
#include <string>

#include "framework/graphics/IControl.h"

class GuiLook;

class KQValueControl : public IControl {
 public:
  // The rightmost columns where the alternative text shows and presses do nothing.
  static constexpr int32_t kZoneWidth = 14;
  static constexpr size_t kMaxAltText = 19;
  static constexpr size_t kMaxValueText = 23;

  // The unit is appended to the display text without a separator. The value-entry prompt is available and
  // right clicks never open the host's parameter menu.
  KQValueControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style, const GuiLook* look,
                 const char* unit);

  // Replaces the alternative text; an empty one removes the zone and the corner tick.
  void SetAltText(const char* text);
  const std::string& AltText() const { return mAltText; }
  // Clamps the value to the parameter's range, reports it to the plug-in and sends kValueChanged at (0, 0).
  void SetRealValue(double real);
  // On (the default): a double click opens the value-entry prompt instead of resetting to the default.
  void SetDoubleClickPrompts(bool on) { mDoubleClickPrompts = on ? 1 : 0; }
  // What the box shows now: the alternative text while the pointer is in the zone, else value and unit.
  std::string ShownText() const;
  bool PointerInZone() const { return mInZone != 0; }
  bool Dragging() const { return mDragging != 0; }

  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) override;
  // Half a notch per pixel, truncated: a one-pixel move only re-reports the value.
  void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) override;
  void OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) override;
  // Coarse step, or fine with Ctrl or Shift; reported and sent as kValueChanged even when nothing moved.
  void OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

 private:
  bool InZone(int32_t x) const { return !mAltText.empty() && x > mRECT.right - (kZoneWidth + 1); }

  std::string mUnit;
  std::string mAltText;
  const GuiLook* mLook;
  uint8_t mOver = 0;
  uint8_t mDragging = 0;
  uint8_t mDoubleClickPrompts = 1;
  uint8_t mInZone = 0;
  double mDragGearing = 0.5;  // notches per pixel of vertical drag
};

class KQNumberControl : public IControl {
 public:
  static constexpr int32_t kPixelsPerStep = 25;

  // The value-entry prompt stays disabled, so Ctrl with a double click opens nothing.
  KQNumberControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const TextStyle& style, const GuiLook* look);

  bool Dragging() const { return mDragging != 0; }

  // Any button starts a drag from the parameter's current integer value.
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) override;
  // One step per 25 pixels up or right from where the press was, each axis truncated on its own.
  void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) override;
  void OnMouseWheel(int32_t, int32_t, const MouseMod&, int32_t) override {}
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

 private:
  const GuiLook* mLook;
  uint8_t mOver = 0;
  uint8_t mDragging = 0;
  int32_t mOriginX = 0, mOriginY = 0;
  int32_t mStartValue = 0;
};
