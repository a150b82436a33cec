#pragma once
// The bitmap switches. KQSwitchControl advances to the next frame of its strip on every press (a double
// click counts as two presses), with an optional caption above the bitmap. KQContactControl is on while
// the button is held and reports 0 on release. KQSoloSwitchControl is the filter row's solo switch, bound
// to "Tab 1" so that it belongs to the first tab page; its action is done by the handler of its tag.
// Everything here runs on the editor's thread; the look is read while drawing and never owned.
#include <cstdint>
#include <string>

#include "framework/graphics/IControl.h"
#include "vocab/Params.h"

class GuiLook;

class KQSwitchControl : public ISwitchControl {
 public:
  // The rectangle is the strip's first frame at (x, y), taller by the text size + 4 when there is a
  // caption. A null style keeps the base's ("Verdana" 12).
  KQSwitchControl(IPlugBase* plug, int32_t x, int32_t y, int32_t paramIdx, const BitmapRef& bitmap,
                  const TextStyle* style, const GuiLook* look, const char* caption);

  // Where the bitmap goes: below the caption, or the whole rectangle.
  Rect BitmapRect() const;
  // The strip frame (1-based) for the current value.
  int32_t Frame() const;
  bool PointerOver() const { return mOver != 0; }

  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

 private:
  std::string mCaption;
  const GuiLook* mLook;
  uint8_t mOver = 0;
};

class KQContactControl : public KQSwitchControl {
 public:
  using KQSwitchControl::KQSwitchControl;
  // Back to 0, reported to the plug-in; no callback.
  void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) override;
};

class KQSoloSwitchControl : public ISwitchControl {
 public:
  // "Tab 1": a value nothing else reads, which puts the switch on the first tab page.
  static constexpr int32_t kBoundParam = kTab1;

  // At (0, 0) with the look's solo strip until the layout moves it.
  KQSoloSwitchControl(IPlugBase* plug, const GuiLook* look);
  bool Draw(IGraphics* g) override;
};
