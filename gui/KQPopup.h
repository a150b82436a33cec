#pragma once
// The editor's two modal message windows: KQPopup, one message line with OK (information) or YES, NO and
// CANCEL (question), which may close itself after a delay; and KQAboutBox, the product, version, maker and
// plug-in interface lines with an OK button. Both are the editor's solo control while open and hand back, on
// closing, whatever solo control was there before. Editor thread only; the auto-close is checked on the
// editor's frame timer with the graphics object's clock (no thread).
#include <optional>
#include <string>

#include "gui/KQWindow.h"

enum PopupKind : int { kPopupQuestion = 0, kPopupInfo = 1 };
enum PopupButtonTag : int { kPopupYes = 0, kPopupNo = 1, kPopupCancel = 2, kPopupOk = 3 };

// A caption button of the message windows: reports kClicked with its tag on every press (a double click
// presses twice), brightens while the pointer is over it. The library's text button takes its place once it
// exists.
class KQPopupButton : public IControl {
 public:
  KQPopupButton(IPlugBase* plug, const Rect& rect, const GuiLook* look, const TextStyle& style, const char* caption);
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* graphics) override;

 private:
  const GuiLook* mLook;
  std::string mCaption;
  uint8_t mOver = 0;
};

// A window shown modally: the solo control while open.
class KQModalWindow : public KQWindow {
 public:
  using KQWindow::KQWindow;
  // Hands the solo control back to what held it when this window became modal; then closes when open.
  void Close() override;
  // Bound to every button: closes first, then calls the answer callback (the window's own callback), which
  // may show another message from inside the call.
  void OnButtonEvent(int32_t tag, ECallbackEvent event, int32_t x, int32_t y);

 protected:
  // Makes this window the solo control, remembering the one it replaces.
  void BecomeSolo();

 private:
  IControl* mSoloBefore = nullptr;
};

class KQPopup : public KQModalWindow {
 public:
  static constexpr int kButtonWidth = 50;
  static constexpr int kButtonGap = 5;

  KQPopup(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look);

  // Shows `message` under `title` as a question or an information, centred on (x, y) or, with both -1, in
  // the editor; closes itself after delayMs when it is above 0. Clears the answer callback: a caller that
  // wants the answer sets the pop-up's callback after this call. Showing again while open replaces all.
  void ShowMessage(const char* title, const char* message, PopupKind kind, int x = -1, int y = -1, int delayMs = 0);
  void Close() override;
  // The auto-close: on the first tick at or after the deadline the pop-up closes.
  void OnFrameTick(int32_t fps) override;
  bool Draw(IGraphics* graphics) override;

  const std::string& Message() const { return message; }
  PopupKind Kind() const { return kind; }
  bool AutoClosePending() const { return mDeadline.has_value(); }
  IControl* Button(PopupButtonTag tag) const { return GetChild(tag); }

  std::string message;
  PopupKind kind = kPopupInfo;

 private:
  std::optional<double> mDeadline;  // the graphics object's clock, milliseconds
};

class KQAboutBox : public KQModalWindow {
 public:
  static constexpr int kLines = 4;
  static constexpr int kTitleSize = 18;
  static constexpr int kOkTag = 1;

  // The lines take `style` at normal weight; the window's own title and close box are drawn at size 18.
  KQAboutBox(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look);

  // Fills the lines from the plug-in (name in capitals, version, maker's notice, the interface line), makes
  // the box modal, opens it and centres it in the editor.
  void ShowAbout();
  bool Draw(IGraphics* graphics) override;

  const std::string& Line(int k) const { return mLines[k]; }
  IControl* OkButton() const { return GetChild(0); }

 private:
  std::string mLines[kLines];
  TextStyle mLineStyle;
};
