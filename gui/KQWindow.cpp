/*
 * Runs a movable pop-up panel that owns child controls and passes mouse input on to them. A press
 * picks the topmost child under the pointer and captures it, so drags, wheel turns and the release
 * go to it wherever the pointer is; the host's edit gesture is opened before the press and closed
 * after the release. Children are kept in editor coordinates, which is why moves go through
 * MoveBy, shifting window and children together. Hit tests and drawing both take the close box's
 * place from CloseBoxRight, so they agree.
 */
#include "gui/KQWindow.h"

#include <algorithm>
#include <climits>

#include "framework/IPlugBase.h"
#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"

namespace {
// Moves a control's rectangle by (dx, dy) with its left and top floored at 0; the size is kept and the target
// rectangle becomes the rectangle.
void MoveControl(IControl* c, int dx, int dy) {
  // All edges are worked out before SetRECT, since r may refer to the rectangle being replaced.
  // With left 10, width 50 and dx = -30 the result runs from 0 to 50.
  const Rect& r = c->GetRECT();
  const int left = std::max(r.left + dx, 0), top = std::max(r.top + dy, 0);
  const Rect moved(left, top, left + r.W(), top + r.H());
  c->SetRECT(moved);
  c->SetTargetRECT(moved);
}
}  // namespace

KQWindow::KQWindow(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look, const char* title)
    : IControl(plug, rect, -1), title(title ? title : ""), mLook(look) {
  mText = style;
  mText.style = kStyleBold;
  mText.align = kAlignCenter;
  Hide(true);
}

// Removes the last added child first, so a child may still use those added before it while it is
// destroyed.
KQWindow::~KQWindow() {
  while (!mChildren.empty()) mChildren.pop_back();
}

// The window owns the child from here on. The order of adding is also the stacking order: later
// children draw over earlier ones and are hit first.
void KQWindow::AddChild(IControl* child) { mChildren.emplace_back(child); }

// An index out of range gives null, so callers can pass -1 for "no child" and test only the
// result.
IControl* KQWindow::GetChild(int i) const {
  return i >= 0 && i < NChildren() ? mChildren[static_cast<size_t>(i)].get() : nullptr;
}

// (x, y) is the wanted centre, and a negative coordinate leaves the window where it is. A window
// already shown is still moved.
void KQWindow::Show(bool show, int x, int y) {
  const uint8_t s = show ? 1 : 0;
  if (s != shown) {
    shown = s;
    Hide(!show);
    if (IGraphics* g = GetGUI()) g->SetAllDirty();
  }
  // Halves truncate toward zero.
  if (x >= 0 && y >= 0) MoveBy(x - mRECT.W() / 2 - mRECT.left, y - mRECT.H() / 2 - mRECT.top);
}

void KQWindow::Close() {
  if (!shown) return;
  shown = 0;
  Hide(true);
  if (IGraphics* g = GetGUI()) g->SetAllDirty();
}

void KQWindow::Centre() {
  const IGraphics* g = GetGUI();
  if (!g) return;
  // An editor 800 wide and a window 300 wide give left = 250; a window wider than the editor
  // starts at 0.
  const int left = std::max(0, (g->Width() - mRECT.W()) / 2);
  const int top = std::max(0, (g->Height() - mRECT.H()) / 2);
  MoveBy(left - mRECT.left, top - mRECT.top);
}

bool KQWindow::MoveBy(int dx, int dy) {
  const IGraphics* g = GetGUI();
  int leftLimit = 0, topLimit = 0;
  int rightLimit = g ? g->Width() : INT_MAX, bottomLimit = g ? g->Height() : INT_MAX;
  // The limit rectangle can only narrow the editor's area, never widen it.
  if (useLimitRect) {
    leftLimit = std::max(limitRect.left, 0);
    topLimit = std::max(limitRect.top, 0);
    rightLimit = std::min(limitRect.right, rightLimit);
    bottomLimit = std::min(limitRect.bottom, bottomLimit);
  }
  // A window ending at 700 in an 800 wide editor, moved by 150, gets dx = 100. The test also pulls
  // back a window that already sticks out, even when dx is 0.
  if (mRECT.right + dx > rightLimit) dx = rightLimit - mRECT.right;
  if (mRECT.bottom + dy > bottomLimit) dy = bottomLimit - mRECT.bottom;
  // Last, so a window larger than its bounds sticks to the left and top edges.
  if (mRECT.left + dx < leftLimit) dx = leftLimit - mRECT.left;
  if (mRECT.top + dy < topLimit) dy = topLimit - mRECT.top;
  if (dx == 0 && dy == 0) return false;
  MoveControl(this, dx, dy);
  // Children get the corrected distance, not the requested one, or they would drift off the window
  // at the edges.
  for (const auto& child : mChildren) MoveControl(child.get(), dx, dy);
  return true;
}

double KQWindow::SetOpacity(double value) {
  opacity = std::clamp(value, 0.0, 1.0);
  return opacity;
}

// ---- Hit regions ------------------------------------------------------------------------------------------

int KQWindow::CloseBoxRight() const {
  // A window wider than the editor (or its limits) sticks out to the right: its close box then sits at the right
  // edge of what shows, so the window can always be closed with the mouse.
  const IGraphics* g = GetGUI();
  int right = g ? g->Width() : mRECT.right;
  if (useLimitRect) right = std::min(right, limitRect.right);
  // A window from 700 to 1000 in an 800 wide editor gets 800. The lower bound keeps the box from
  // passing the window's left edge, and std::clamp requires the window to be at least
  // kCloseBoxWidth wide.
  return std::clamp(right, mRECT.left + kCloseBoxWidth, mRECT.right);
}

bool KQWindow::InCloseBox(int x, int y) const {
  const int right = CloseBoxRight();
  return !closeBoxHidden && x >= right - kCloseBoxWidth && x <= right && y >= mRECT.top &&
         y < mRECT.top + TitleBarHeight();
}

bool KQWindow::InTitleArea(int x, int y) const {
  // Never the close box's pixels, whether it is shown or not.
  return !titleBarHidden && x >= mRECT.left && x < CloseBoxRight() - kCloseBoxWidth && y >= mRECT.top &&
         y < mRECT.top + TitleBarHeight();
}

int KQWindow::TopmostChild(int x, int y) const {
  for (int i = NChildren() - 1; i >= 0; --i) {
    const IControl* c = GetChild(i);
    // Greyed children are passed over like hidden ones, so a press there reaches whatever child
    // lies beneath.
    if (c->IsHidden() || c->IsGrayed()) continue;
    if (c->IsHit(x, y)) return i;
  }
  return -1;
}

void KQWindow::BeginChildEdit(IControl* child) {
  const int param = child->ParamIdx();
  if (param < 0 || param >= mPlug->NParams()) return;
  // A gesture whose release went elsewhere is closed before the next one opens.
  if (mEditParam >= 0) mPlug->EndHostParamEdit(mEditParam);
  mPlug->BeginHostParamEdit(param);
  mEditParam = param;
}

void KQWindow::EndChildEdit(IControl* child) {
  const int param = child->ParamIdx();
  if (param < 0 || param != mEditParam) return;
  // Cleared before the host is told, so a call that comes back into the window finds no gesture
  // open.
  mEditParam = -1;
  mPlug->EndHostParamEdit(param);
}

// ---- Mouse and keys ---------------------------------------------------------------------------------------

void KQWindow::OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) {
  if (InCloseBox(x, y)) Close();
  if (InTitleArea(x, y)) mDragging = 1;
  mCaptured = -1;
  mLastX = mLastY = -1;
  const int hit = TopmostChild(x, y);
  if (hit >= 0) {
    IControl* child = GetChild(hit);
    mCaptured = hit;
    mLastX = x;
    mLastY = y;
    const bool bound = child->GetParam() != nullptr;
    // For a right click on a bound child under VST3 the host's menu replaces the press: no gesture
    // is opened, the child sees no OnMouseDown and nothing stays captured. A child with
    // NoHostMenu() set gets the click itself.
    if (mPlug && mPlug->QueryPluginApi() == kAPIVST3 && !child->NoHostMenu() && mod.R && bound) {
      mCaptured = -1;
      mPlug->PopupHostParamMenu(child->ParamIdx(), x, y);
      return;
    }
    // Opened first, so that a value changed by the press itself already lies within the gesture.
    if (mPlug) BeginChildEdit(child);
    child->OnMouseDown(x, y, mod);
  }
  MarkDirty(false);
}

void KQWindow::OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) {
  mDragging = 0;
  const int target = mCaptured >= 0 ? mCaptured : TopmostChild(x, y);
  mCaptured = -1;
  mLastX = mLastY = -1;
  if (IControl* child = GetChild(target)) {
    // The child goes first, because a value it changes on release must still fall inside the
    // gesture.
    child->OnMouseUp(x, y, mod);
    if (mPlug) EndChildEdit(child);
  }
  MarkDirty(false);
}

void KQWindow::OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) {
  if (mDragging) {
    if (MoveBy(dx, dy)) {
      if (IGraphics* g = GetGUI()) g->SetAllDirty();
    }
    return;
  }
  IControl* child = GetChild(mCaptured);
  // A drag event at an unchanged position is dropped. The distances below are taken from the
  // stored position, not from dx and dy: moving from x = 40 to 45 gives 5.
  if (!child || (x == mLastX && y == mLastY)) return;
  const int cdx = x - mLastX, cdy = y - mLastY;
  mLastX = x;
  mLastY = y;
  child->OnMouseDrag(x, y, cdx, cdy, mod);
}

void KQWindow::OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) {
  mCaptured = -1;
  const int hit = TopmostChild(x, y);
  IControl* child = GetChild(hit);
  if (!child) return;
  // Such a child takes the second click as a fresh press and is captured for a following drag.
  // Otherwise nothing is captured, and drags reach no child until the next press.
  if (child->GetDblAsSingleClick()) {
    mCaptured = hit;
    mLastX = x;
    mLastY = y;
    child->OnMouseDown(x, y, mod);
  } else {
    child->OnMouseDoubleClick(x, y, mod);
  }
}

void KQWindow::OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) {
  IControl* child = GetChild(mCaptured >= 0 ? mCaptured : TopmostChild(x, y));
  if (child) child->OnMouseWheel(x, y, mod, notches);
}

bool KQWindow::OnKeyDown(int32_t, int32_t, int32_t key) {
  if (key != kKeyEscape) return false;
  Close();
  return true;
}

void KQWindow::OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) {
  mHoverClose = InCloseBox(x, y) ? 1 : 0;
  mHoverTitle = InTitleArea(x, y) ? 1 : 0;
  mLastX = x;
  mLastY = y;
  // A captured child keeps the hover even with the pointer over another one. The call is repeated
  // on each move, so a child that tracks parts of itself, as KQValueControl does with its zone,
  // stays current.
  const int target = mCaptured >= 0 ? mCaptured : TopmostChild(x, y);
  if (IControl* child = GetChild(target)) child->OnMouseOver(x, y, mod);
  if (mHoverChild >= 0 && mHoverChild != target) {
    if (IControl* old = GetChild(mHoverChild)) old->OnMouseOut();
  }
  mHoverChild = target;
  MarkDirty(false);
}

void KQWindow::OnMouseOut() {
  mHoverClose = mHoverTitle = 0;
  // Each child is told, not just mHoverChild, so no hover highlight is left behind.
  for (const auto& child : mChildren) child->OnMouseOut();
  mHoverChild = -1;
  MarkDirty(false);
}

const char* KQWindow::GetHelpText() const {
  if (const IControl* child = GetChild(mHoverChild)) return child->GetHelpText();
  return IControl::GetHelpText();
}

// ---- Drawing ----------------------------------------------------------------------------------------------

bool KQWindow::Draw(IGraphics* g) {
  if (!shown || IsHidden()) return true;
  const int L = mRECT.left, T = mRECT.top, R = mRECT.right, B = mRECT.bottom;
  const int size = mText.size;
  const int titleBottom = T + size + 4;
  const Color& main = mLook->main;
  const float weight = static_cast<float>(opacity);
  const Blend copy(kBlendClobber, weight);
  // One pixel is left free on each side for the bevel; opacity weights both the fill and the
  // frame.
  g->FillRect(mLook->background, Rect(L + 1, T + 1, R - 1, B - 1), &copy);
  g->DrawBevelRect(main, Rect(L, T, R - 1, B - 1), &copy);

  const Blend add(kBlendAdd, 0.8f);
  const Color grey(255, 25, 25, 25);
  // Where the close box goes; R itself unless the window sticks out of the editor.
  const int boxR = CloseBoxRight();
  if (!titleBarHidden) {
    mText.color = main;
    Rect r(L, T + 2, R, T + 2 + size);
    g->DrawText(mText, title.c_str(), r);
    // With a close box shown, the title's line and fill stop at its left edge, because the box
    // draws its own below.
    const int end = closeBoxHidden ? R - 1 : boxR - kCloseBoxWidth;
    g->DrawLine(main, static_cast<float>(L), static_cast<float>(titleBottom), static_cast<float>(end),
                static_cast<float>(titleBottom));
    // The fills are additive, so each repeat lightens the bar: one pass at rest, two under the
    // pointer, three while dragged.
    const int times = mDragging ? 3 : (mHoverTitle ? 2 : 1);
    for (int i = 0; i < times; ++i) g->FillRect(grey, Rect(L + 1, T + 1, end, titleBottom), &add);
  }
  if (!closeBoxHidden) {
    const float x = static_cast<float>(boxR - kCloseBoxWidth);
    g->DrawLine(main, x, static_cast<float>(T), x, static_cast<float>(titleBottom));
    g->DrawLine(main, static_cast<float>(boxR - 19), static_cast<float>(titleBottom), static_cast<float>(boxR - 1),
                static_cast<float>(titleBottom));
    if (boxR < R) {
      // Over a title bar that runs on past the editor: the box is walled off on its right too.
      const float xr = static_cast<float>(boxR - 1);
      g->DrawLine(main, xr, static_cast<float>(T), xr, static_cast<float>(titleBottom));
    }
    mText.color = main;
    Rect r(boxR - kCloseBoxWidth, T + 2, boxR, T + 2 + size);
    g->DrawText(mText, "X", r);
    const int times = mHoverClose ? 2 : 1;
    for (int i = 0; i < times; ++i) g->FillRect(grey, Rect(boxR - 19, T + 1, boxR - 1, titleBottom), &add);
  }
  // Index-based: a child may add or hide others while it draws.
  for (int i = 0; i < NChildren(); ++i) {
    IControl* child = GetChild(i);
    if (!child->IsHidden()) child->Draw(g);
    // Hidden children are marked as well, although their Draw was skipped.
    child->MarkDrawn();
  }
  return true;
}
