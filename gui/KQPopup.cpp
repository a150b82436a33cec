/*
 * Runs the editor's modal windows: their buttons, the solo hand-over, and the path from a press to
 * the caller's answer. A press leaves KQPopupButton as kClicked, reaches OnButtonEvent through the
 * callback bound in the window's constructor, closes the window and then runs the window's own
 * callback. ShowMessage and ShowAbout both clear that callback, so it has to be set after them. A
 * pop-up can also close from OnFrameTick; that path goes through Close alone and runs no callback.
 */
#include "gui/KQPopup.h"

#include <cctype>
#include <cstdio>
#include <utility>

#include "framework/IPlugBase.h"
#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQDraw.h"

// ---- KQPopupButton ----------------------------------------------------------------------------------------

KQPopupButton::KQPopupButton(IPlugBase* plug, const Rect& rect, const GuiLook* look, const TextStyle& style,
                             const char* caption)
    : IControl(plug, rect), mLook(look), mCaption(caption ? caption : "") {
  mText = style;
  SetDblAsSingleClick(true);
}

void KQPopupButton::OnMouseDown(int32_t x, int32_t y, const MouseMod&) { Notify(kClicked, x, y); }

void KQPopupButton::OnMouseOver(int32_t, int32_t, const MouseMod&) {
  mOver = 1;
  MarkDirty(false);
}

void KQPopupButton::OnMouseOut() {
  mOver = 0;
  MarkDirty(false);
}

bool KQPopupButton::Draw(IGraphics* g) {
  const bool greyed = IsGrayed();
  for (int i = 0; i < (mOver ? 2 : 1); ++i) KQBoxFill(g, KQInner(mRECT), greyed);
  KQFrame(g, mRECT, mLook->main, greyed);
  mText.color = Color(greyed ? 64 : 255, mLook->main.R, mLook->main.G, mLook->main.B);
  Rect r(mRECT.left, mRECT.top + 1, mRECT.right, mRECT.bottom);
  g->DrawText(mText, mCaption.c_str(), r);
  return true;
}

// ---- KQModalWindow ----------------------------------------------------------------------------------------

void KQModalWindow::BecomeSolo() {
  IGraphics* g = GetGUI();
  if (!g) return;
  // A window shown again while it is already solo must not record itself, or Close would hand the
  // solo control back to the window being closed.
  if (g->GetSoloControl() != this) mSoloBefore = g->GetSoloControl();
  g->SetSoloControl(this);
}

void KQModalWindow::Close() {
  // Only this window's own solo is handed back; a window that became modal over it keeps its solo.
  IGraphics* g = GetGUI();
  if (g && g->GetSoloControl() == this) g->SetSoloControl(mSoloBefore);
  mSoloBefore = nullptr;
  KQWindow::Close();
}

void KQModalWindow::OnButtonEvent(int32_t tag, ECallbackEvent event, int32_t x, int32_t y) {
  // Closing comes before the answer: if the answer shows this window again, a Close after it would
  // shut the new message and give up its solo.
  Close();
  // Moved out first: an answer that shows another message clears (and may replace) the window's callback
  // while this one still runs.
  ControlCallback answer = std::move(mCallback);
  // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
  mCallback = nullptr;
  if (answer) answer(tag, event, x, y);
}

// ---- KQPopup ----------------------------------------------------------------------------------------------

KQPopup::KQPopup(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look)
    : KQModalWindow(plug, rect, style, look, "") {
  const int size = mText.size;
  const int bottom = rect.bottom - 5, top = bottom - (size + 4);
  // In a window 300 wide the row is 3 * 50 + 2 * 5 = 160, so the buttons start 70, 125 and 180
  // pixels from the left edge.
  const int row = 3 * kButtonWidth + 2 * kButtonGap;
  const char* captions[] = {"YES", "NO", "CANCEL"};
  int x = rect.left + (rect.W() - row) / 2;
  for (int tag = kPopupYes; tag <= kPopupCancel; ++tag) {
    auto* button = new KQPopupButton(plug, Rect(x, top, x + kButtonWidth, bottom), look, mText, captions[tag]);
    button->SetTag(tag);
    // Children go in by tag order, with OK last as number 3, because ShowMessage and Button look
    // them up with GetChild(tag).
    AddChild(button);
    x += kButtonWidth + kButtonGap;
  }
  // OK is centred by itself and lands where NO sits (125 in a window 300 wide), which works
  // because ShowMessage hides one group or the other.
  x = rect.left + (rect.W() - kButtonWidth) / 2;
  auto* ok = new KQPopupButton(plug, Rect(x, top, x + kButtonWidth, bottom), look, mText, "OK");
  ok->SetTag(kPopupOk);
  AddChild(ok);
  for (int i = 0; i < NChildren(); ++i) {
    GetChild(i)->SetCallback([this](int32_t t, ECallbackEvent e, int32_t cx, int32_t cy) { OnButtonEvent(t, e, cx, cy); });
  }
}

void KQPopup::ShowMessage(const char* newTitle, const char* newMessage, PopupKind newKind, int x, int y,
                          int delayMs) {
  title = newTitle ? newTitle : "";
  message = newMessage ? newMessage : "";
  kind = newKind;
  BecomeSolo();
  const bool question = kind == kPopupQuestion;
  for (int tag = kPopupYes; tag <= kPopupCancel; ++tag) GetChild(tag)->Hide(!question);
  GetChild(kPopupOk)->Hide(question);
  // Drops the callback of a message still open, so the answer to the new one cannot reach the
  // previous caller.
  mCallback = nullptr;
  Show(true, x, y);
  if (x == -1 && y == -1) Centre();
  // An earlier message's deadline must not close this one. Without a graphics object there is no
  // clock, and no deadline is set.
  mDeadline.reset();
  if (delayMs > 0) {
    if (const IGraphics* g = GetGUI()) mDeadline = g->NowMs() + delayMs;
  }
}

void KQPopup::Close() {
  mDeadline.reset();
  KQModalWindow::Close();
}

void KQPopup::OnFrameTick(int32_t) {
  if (!mDeadline || !shown) return;
  const IGraphics* g = GetGUI();
  if (!g || g->NowMs() < *mDeadline) return;
  mDeadline.reset();
  Close();
}

bool KQPopup::Draw(IGraphics* g) {
  if (!shown) return true;
  KQWindow::Draw(g);
  mText.color = mLook->main;
  Rect r(mRECT.left, mRECT.top + 20, mRECT.right, mRECT.top + 34);
  g->DrawText(mText, message.c_str(), r);
  return true;
}

// ---- KQAboutBox -------------------------------------------------------------------------------------------

KQAboutBox::KQAboutBox(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look)
    : KQModalWindow(plug, rect, style, look, "") {
  mText.style = kStyleNormal;
  // Copied between the changes to mText: the lines take the normal weight but keep the caller's
  // size, while the title gets kTitleSize.
  mLineStyle = mText;
  mText.size = kTitleSize;
  const int size = style.size;
  const int x = rect.left + (rect.W() - KQPopup::kButtonWidth) / 2;
  auto* ok = new KQPopupButton(plug, Rect(x, rect.bottom - size - 10, x + KQPopup::kButtonWidth, rect.bottom - size + 6),
                               look, style, "OK");
  ok->SetTag(kOkTag);
  ok->SetCallback([this](int32_t t, ECallbackEvent e, int32_t cx, int32_t cy) { OnButtonEvent(t, e, cx, cy); });
  AddChild(ok);
}

void KQAboutBox::ShowAbout() {
  std::string name = mPlug ? mPlug->GetEffectName() : "";
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  mLines[0] = name;
  const int version = mPlug ? mPlug->GetEffectVersion() : 0;
  char text[64];
  // One byte per part: 0x010203 gives V1.2.3.
  std::snprintf(text, sizeof(text), "V%d.%d.%d", (version >> 16) & 0xFF, (version >> 8) & 0xFF, version & 0xFF);
  mLines[1] = text;
  // The maker's notice: its wording is ours to choose.
  const std::string maker = mPlug ? mPlug->GetMfrName() : "";
  mLines[2] = maker.empty() ? "" : "Copyright (C) " + maker + ". All rights reserved.";
  // With no plug-in kAPISA is used, which falls to the default and leaves the fourth line empty.
  switch (mPlug ? mPlug->QueryPluginApi() : kAPISA) {
    case kAPIVST2: mLines[3] = "VST Plug-In Technology by Steinberg"; break;
    case kAPIVST3: mLines[3] = "VST is a registered trademark of Steinberg Media Technologies GmbH"; break;
    default: mLines[3].clear(); break;
  }
  title = "ABOUT";
  BecomeSolo();
  OkButton()->Hide(false);
  mCallback = nullptr;
  if (!shown) Show(true);
  Centre();
}

bool KQAboutBox::Draw(IGraphics* g) {
  if (!shown) return true;
  KQWindow::Draw(g);
  mLineStyle.color = mLook->main;
  const int s = mLineStyle.size;
  // With the title bar shown h is 18 + 4 = 22, so lines of size 12 start 34, 46, 58 and 70 pixels
  // below the top.
  const int h = titleBarHidden ? 2 : mText.size + 4;
  for (int k = 0; k < kLines; ++k) {
    Rect r(mRECT.left, mRECT.top + h + s * (k + 1), mRECT.right, mRECT.top + h + s * (k + 2));
    g->DrawText(mLineStyle, mLines[k].c_str(), r);
  }
  return true;
}
