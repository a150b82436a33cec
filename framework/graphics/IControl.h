#pragma once
// The base of every editor control and the framework's bitmap, switch, knob and text controls.
// Everything here runs on the editor's thread.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "framework/graphics/GraphicsTypes.h"

class IGraphics;
class IPlugBase;
class PlugParam;

class IControl {
 public:
  enum ECallbackEvent : int32_t {
    kValueChanged = 0,
    kClicked = 1,
    kHeld = 3,
    kDoubleClicked = 4,
    kReadOnlyDoubleClicked = 5,
    kPressed = 6,
  };
  // (tag, event, x, y); an empty callback is never called.
  using ControlCallback = std::function<void(int32_t, ECallbackEvent, int32_t, int32_t)>;

  // With an index naming a parameter of `plug`, the value and the default come from that parameter.
  IControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx = -1, const Blend& blend = Blend());
  virtual ~IControl();
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ---- Virtual operations -------------------------------------------------------------------------
  // Right button: the value-entry prompt.
  virtual void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod);
  virtual void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod);
  virtual void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod);
  // Ctrl: the value-entry prompt; otherwise back to the default value (when there is one).
  virtual void OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod);
  virtual void OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches);
  virtual bool OnKeyDown(int32_t x, int32_t y, int32_t key);
  virtual void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod);
  virtual void OnMouseOut();
  virtual bool Draw(IGraphics* graphics) = 0;
  // True when every Draw first paints each pixel of the rectangle (its right column and bottom row excepted)
  // whatever lies beneath: the frame need not clear there before drawing.
  virtual bool PaintsOver() const { return false; }
  virtual const char* GetHelpText() const { return mHelpText.c_str(); }
  virtual void SetValueFromParam(double value);
  virtual void SetValueFromUser(double value);
  virtual void OnTextEntered(const char* text);
  // Whether the control keeps `text` whole when it is entered; the entry box takes no character past that.
  virtual bool KeepsEntryText(const std::string&) const { return true; }
  virtual void Hide(bool hide);
  virtual void GreyOut(bool grey);
  virtual bool IsHit(int32_t x, int32_t y) const { return mTargetRECT.Contains(x, y); }
  // Clamps the value to the clamp range (a NaN to its low end) and marks the control for the next frame. With
  // report, the value goes to the bound parameter, and the control takes back the value the parameter holds.
  virtual void MarkDirty(bool report);
  virtual uint8_t MarkDrawn();
  virtual bool IsDirty() const { return mDirty != 0; }
  virtual void OnFrameTick(int32_t fps);

  // ---- Set-up -------------------------------------------------------------------------------------
  void SetTag(int32_t tag) { mTag = tag; }
  void SetCallback(ControlCallback&& callback) { mCallback = std::move(callback); }
  void SetHelpText(const char* text) { mHelpText = text ? text : ""; }
  void SetEntryDisabled(bool disabled) { mEntryDisabled = disabled ? 1 : 0; }
  void DisableHostMenu() { mNoHostMenu = 1; }
  // The fine step is in the parameter's own units after this call.
  void SetWheelSteps(double coarse, double fine, bool coarseNormalized);
  void PromptValueEntry();
  void SetTextEntryLength(int32_t length) { mTextEntryLength = length < 1 ? 1 : length; }
  void SetDblAsSingleClick(bool on) { mDblAsSingleClick = on ? 1 : 0; }
  void SetClampRange(double lo, double hi) {
    mClampLo = lo;
    mClampHi = hi;
  }

  // ---- State --------------------------------------------------------------------------------------
  IPlugBase* GetPlug() const { return mPlug; }
  // The graphics object the plug-in attached; null before.
  IGraphics* GetGUI() const;
  const Rect& GetRECT() const { return mRECT; }
  const Rect& GetTargetRECT() const { return mTargetRECT; }
  void SetRECT(const Rect& r) { mRECT = r; }
  void SetTargetRECT(const Rect& r) { mTargetRECT = r; }
  int32_t ParamIdx() const { return mParamIdx; }
  // The bound parameter, null when there is none.
  PlugParam* GetParam() const;
  int32_t GetTag() const { return mTag; }
  double GetValue() const { return mValue; }
  void SetValue(double v) { mValue = v; }
  double GetDefaultValue() const { return mDefaultValue; }
  bool IsHidden() const { return mHide != 0; }
  bool IsGrayed() const { return mGrayed != 0; }
  bool IsPendingRedraw() const { return mPendingRedraw != 0; }
  void SetPendingRedraw() { mPendingRedraw = 1; }
  bool EntryDisabled() const { return mEntryDisabled != 0; }
  bool GetDblAsSingleClick() const { return mDblAsSingleClick != 0; }
  bool NoHostMenu() const { return mNoHostMenu != 0; }
  int32_t TextEntryLength() const { return mTextEntryLength; }
  const Blend& GetBlend() const { return mBlend; }
  TextStyle& GetTextStyle() { return mText; }
  const TextStyle& GetTextStyle() const { return mText; }
  bool HasCallback() const { return static_cast<bool>(mCallback); }
  // Calls the callback with this control's tag, when there is one. Public because a picker reports the
  // change it made to its owner through the owner's callback.
  void Notify(ECallbackEvent event, int32_t x, int32_t y);

 protected:
  // The value `notches` wheel steps away, unclamped: the coarse step, or the fine one. A step in the
  // parameter's units first puts the value on the step grid. No notch (a touchpad's partial turn, a
  // one-pixel drag read as a turn) leaves the value as it is rather than snapping it.
  double WheelStepped(int32_t notches, bool fine) const;
  // The value held within the clamp range; a NaN becomes its low end.
  double Clamped(double value) const;

  int32_t mTextEntryLength = 7;
  TextStyle mText;
  IPlugBase* mPlug = nullptr;
  Rect mRECT;
  Rect mTargetRECT;
  int32_t mParamIdx = -1;
  int32_t mTag = -1;
  double mValue = 0.0;
  double mDefaultValue = -1.0;
  double mClampLo = 0.0, mClampHi = 1.0;
  uint8_t mDirty = 1;
  uint8_t mHide = 0;
  uint8_t mGrayed = 0;
  uint8_t mPendingRedraw = 0;
  uint8_t mEntryDisabled = 1;
  uint8_t mDblAsSingleClick = 0;
  Blend mBlend;
  std::string mHelpText;
  uint8_t mNoHostMenu = 0;
  ControlCallback mCallback;
  double mCoarseStep = 0.01;
  uint8_t mCoarseNormalized = 1;
  double mFineStep = 0.001;
  uint8_t mFineNormalized = 1;
};

// A control that draws one frame of a bitmap strip chosen by its value.
class IBitmapControl : public IControl {
 public:
  // The rectangle is one frame of the strip with its top-left corner at (x, y).
  IBitmapControl(IPlugBase* plug, int32_t x, int32_t y, int32_t paramIdx, const BitmapRef& bitmap,
                 const Blend& blend = Blend());
  IBitmapControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, const BitmapRef& bitmap,
                 const Blend& blend = Blend());
  bool Draw(IGraphics* graphics) override;

 protected:
  BitmapRef mBitmap;
};

// Each press steps to the next frame of its strip, wrapping after the last.
class ISwitchControl : public IBitmapControl {
 public:
  using IBitmapControl::IBitmapControl;
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
};

// Dragged up (or right) to raise the value; `gearing` is the drag distance, in control heights (or widths),
// of the full range.
class IKnobControl : public IControl {
 public:
  enum EDirection { kVertical = 0, kHorizontal = 1 };

  IKnobControl(IPlugBase* plug, const Rect& rect, int32_t paramIdx, EDirection direction = kVertical,
               double gearing = 4.0, const Blend& blend = Blend());
  void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) override;
  void OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) override;

 protected:
  EDirection mDirection;
  double mGearing;

 private:
  // The drag's value before the parameter's rounding, and the value shown when it was last reported.
  double mDragValue = 0.0;
  double mDragShown = std::numeric_limits<double>::quiet_NaN();
};

// A line of text in the control's text style.
class ITextControl : public IControl {
 public:
  ITextControl(IPlugBase* plug, const Rect& rect, const TextStyle& style, const char* text = "");
  bool Draw(IGraphics* graphics) override;
  // Marks the control dirty when the text changed.
  void SetText(const char* text);
  const char* GetText() const { return mStr.c_str(); }

 protected:
  std::string mStr;
};
