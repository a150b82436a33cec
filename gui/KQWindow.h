#pragma once
// A window drawn inside the editor: a control that owns child controls and draws them over a framed,
// semi-transparent background with a title bar and a close box "X". It routes the mouse to its children,
// is dragged by its title bar within limits, and closes on Escape. Its owner makes it modal by making it
// the editor's solo control. Editor thread only.
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IControl.h"

class GuiLook;

class KQWindow : public IControl {
 public:
  static constexpr int kCloseBoxWidth = 20;

  // Bound to no parameter; the style is copied and made bold and centred. Created hidden and closed.
  KQWindow(IPlugBase* plug, const Rect& rect, const TextStyle& style, const GuiLook* look, const char* title);
  ~KQWindow() override;

  // The window owns the child from now on. Children are not attached to the editor's control list.
  void AddChild(IControl* child);
  int NChildren() const { return static_cast<int>(mChildren.size()); }
  IControl* GetChild(int i) const;

  // Opens or closes; with x and y both 0 or more the window is then moved (within the limits) so its centre
  // lands on (x, y).
  void Show(bool show, int x = -1, int y = -1);
  // Closes an open window. Leaves the solo control alone: modal subclasses restore it themselves.
  virtual void Close();
  // Centred in the editor, never above or left of its top-left corner.
  void Centre();
  // Moves the window and its children by (dx, dy), clamped to the editor (and limitRect when used); the
  // left and top limits win over the right and bottom ones. False when the clamped offset is (0, 0).
  bool MoveBy(int dx, int dy);
  // Clamped to 0 .. 1; returns what was stored.
  double SetOpacity(double value);
  bool IsShown() const { return shown != 0; }
  int TitleBarHeight() const { return mText.size + 4; }
  int CapturedChild() const { return mCaptured; }
  int HoverChild() const { return mHoverChild; }
  bool Dragging() const { return mDragging != 0; }

  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) override;
  void OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) override;
  // Escape closes; no other key is taken (keys are not passed to children).
  bool OnKeyDown(int32_t x, int32_t y, int32_t key) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* graphics) override;
  // The help text of the child under the mouse, else the window's own.
  const char* GetHelpText() const override;
  // An open window is redrawn on every frame; a closed one only when marked.
  bool IsDirty() const override { return shown != 0 || IControl::IsDirty(); }

  // Set directly by owners.
  std::string title;
  Rect limitRect;
  uint8_t useLimitRect = 0;
  uint8_t titleBarHidden = 0;
  uint8_t closeBoxHidden = 0;
  double opacity = 0.9;

 protected:
  // The close box's right edge: the window's, or the editor's (the limit's) where the window sticks out past it.
  int CloseBoxRight() const;
  bool InCloseBox(int x, int y) const;
  bool InTitleArea(int x, int y) const;
  // Last to first: the first child that is shown, not greyed and hit.
  int TopmostChild(int x, int y) const;
  // The host's edit gesture of a child's parameter, opened on a press and closed only once.
  void BeginChildEdit(IControl* child);
  void EndChildEdit(IControl* child);
  // Forgets the captured child, for a press that opens a modal pop-up: the pop-up takes the release.
  void ReleaseChildCapture() {
    mCaptured = -1;
    mLastX = mLastY = -1;
  }

  const GuiLook* mLook;
  uint8_t shown = 0;

 private:
  uint8_t mHoverClose = 0, mHoverTitle = 0;
  int mCaptured = -1;
  int mLastX = -1, mLastY = -1;
  uint8_t mDragging = 0;
  std::vector<std::unique_ptr<IControl>> mChildren;
  int mHoverChild = -1;
  int mEditParam = -1;
};
