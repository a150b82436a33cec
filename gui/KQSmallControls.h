#pragma once
// Single-purpose controls: the logo, the resize grip in the editor's corner, the "?" button that opens the
// manual, a bitmap-strip toggle or picker opener, and the colour swatch. Everything here runs on the
// editor's thread.
#include <cstdint>
#include <functional>
#include <string>

#include "framework/graphics/IControl.h"

class GuiLook;

// Opens the editor's bitmap or colour picker for `target` at the pointer. Bound by the editor to its picker,
// which may be created after the controls that open it; empty for a control without a picker.
using KQPickerOpener = std::function<void(IControl* target, int32_t x, int32_t y)>;

// "Display Mode" one step on, 0 -> 1 -> 2 -> 0, stored straight into the parameter (the host is not told),
// then the editor laid out again. Editor thread.
void CycleDisplayMode(IPlugBase* plug, int32_t paramIdx);

// A logo bitmap at weight 0.85; any press reports kPressed.
class KQLogoControl : public IControl {
 public:
  KQLogoControl(IPlugBase* plug, const Rect& rect, const BitmapRef& logo, const GuiLook* look);
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  bool Draw(IGraphics* g) override;

 private:
  BitmapRef mLogo;
  const GuiLook* mLook;
};

// The grip in the editor's bottom-right corner. A left drag resizes the editor to its size at the press plus the
// pointer's travel since, within 320 x 240 .. 5120 x 2880; a right click or a double click steps "Display Mode"
// 0 -> 1 -> 2 -> 0, without telling the host.
class KQResizeControl : public IControl {
 public:
  KQResizeControl(IPlugBase* plug, const Rect& rect, const GuiLook* look);
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) override;
  void OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

  void CycleDisplayMode();

 private:
  bool mDragging = false;
  bool mOver = false;
  const GuiLook* mLook;
  int32_t mDisplayModeParamIdx;
  // The pointer and the editor's size at the press.
  int32_t mPressX = 0, mPressY = 0;
  int32_t mPressWidth = 0, mPressHeight = 0;
};

// The "?" button: any press opens the product manual. It does not dim when greyed.
class KQHelpControl : public IControl {
 public:
  // (product, manual file) -> whether the manual was opened.
  using ManualOpenerFn = std::function<bool(const char* product, const char* file)>;

  KQHelpControl(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look);
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

  // The system's opener unless replaced (tests never start a real one).
  void SetManualOpener(ManualOpenerFn opener) { mOpen = std::move(opener); }

 private:
  std::string mProduct;  // up to 63 characters
  std::string mManual;   // up to 87 characters
  const GuiLook* mLook;
  bool mOver = false;
  ManualOpenerFn mOpen;
};

// One frame of a bitmap strip chosen by the value, under an optional caption. A press toggles the value
// between 0 and 1, or, with a picker, opens it for this control; either way kValueChanged follows.
class KQBitmapControl : public IControl {
 public:
  KQBitmapControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const BitmapRef& bitmap,
                  const TextStyle& style, const GuiLook* look, const char* caption = "",
                  KQPickerOpener picker = {});
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

  // truncate((frames - 1) x value + 0.5) + 1, within 1 .. frames.
  int32_t Frame() const;

 private:
  BitmapRef mBitmap;
  std::string mCaption;
  bool mOver = false;
  const GuiLook* mLook;
  KQPickerOpener mPicker;
};

// A colour swatch for a colour parameter (red + 256 green + 65536 blue). A press opens the colour picker.
// A receive slot's swatch whose colour is 0 shows the sending channel's colour while that channel is in use.
class KQColorControl : public IControl {
 public:
  // receiveIndex: the receive slot 0 .. 7, or -1. linkedSendParamIdx: the send-channel parameter whose
  // channel the picker also recolours ("Color" only), or -1.
  KQColorControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const Color& color, const GuiLook* look,
                 KQPickerOpener picker, int32_t receiveIndex = -1, int32_t linkedSendParamIdx = -1);
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

  // The packed colour shown, and whether it is the sending channel's.
  int32_t ShownColor(bool* fromChannel = nullptr) const;
  int32_t LinkedSendParamIdx() const { return mLinkedSendParamIdx; }

 private:
  const GuiLook* mLook;
  KQPickerOpener mPicker;
  bool mOver = false;
  int32_t mReceiveIndex;
  int32_t mLinkedSendParamIdx;
};

// A packed colour parameter value (red in the low byte) as an opaque Color.
constexpr Color ColorFromPacked(int32_t packed) {
  return Color(255, packed & 255, (packed >> 8) & 255, (packed >> 16) & 255);
}
