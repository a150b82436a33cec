#pragma once
// The controls that organise the editor's side panel: the tab panel with its pages and scroll bar, the
// headers of the collapsible menu sections, and a plain frame. Everything here runs on the editor's thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IControl.h"

class GuiLook;

// One page of the main panel: its tab in the tab column, the parameters whose controls it shows, its title.
struct TabPage {
  Rect tab;
  std::vector<int32_t> params;
  std::string title;
};

// The panel, bound to "Panel" whatever it is given; its value is the selected page as a fraction, page i of
// n being i / (n - 1). In tab mode it draws a column of tabs and hides every control whose parameter is
// listed on another page than the selected one; in scroll mode (all in one) it shows every page and draws a
// scroll bar along its bottom edge, whose position 0 .. kMaxScroll the layout reads.
class KQMultiPanel : public IControl {
 public:
  static constexpr int32_t kMaxScroll = 60;

  KQMultiPanel(IPlugBase* plug, const Rect& rect, const TextStyle& style, const Color& lineColor,
               const Color& fillColor, int32_t tabWidth, const GuiLook* look);

  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) override;
  void OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  // Also brings the pages' controls in line with the selected page.
  bool Draw(IGraphics* g) override;

  // The panel owns the page; the pointer stays valid for the panel's life (the layout moves its tab).
  TabPage* AddPage(std::unique_ptr<TabPage> page);
  int32_t NPages() const { return static_cast<int32_t>(mPages.size()); }
  // truncate((pages - 1) x value).
  int32_t SelectedPage() const;
  // Tab mode only: shows page `index` without reporting "Panel", asks for a new layout and redraws all.
  void SelectPage(int32_t index);
  // Hides the controls of every page but the selected one (tab mode), or shows them all (scroll mode). Only
  // controls whose hidden flag changes are touched, so it may run inside the frame's drawing.
  void ShowSelectedPage();

  // Scroll mode only: clamped to 0 .. kMaxScroll; a change asks for a new layout.
  void SetScroll(double position);
  // Moves the position by `pixels` of thumb travel. Nothing while the bar has no travel.
  void ScrollBy(double pixels);
  double ScrollPosition() const { return mScrollPosition; }
  void SetScrollMode(bool on);
  bool ScrollMode() const { return mScrollMode; }

  // The scroll bar: the track from x0 to x1 on the panel's last ten rows, the thumb's width and its travel
  // (0 or less on a panel too narrow for the thumb).
  struct ScrollBar {
    int32_t x0, x1, thumbWidth, travel;
  };
  ScrollBar Bar() const;
  bool InTrack(int32_t x, int32_t y) const;

 private:
  bool TabMode() const { return !mScrollMode; }
  // Page i's value; 0 for a single page.
  double PageValue(int32_t i) const;
  // The plug-in lays the editor out again at its present size.
  void RequestLayout();

  std::vector<std::unique_ptr<TabPage>> mPages;
  Color mLineColor;
  Color mFillColor;
  int32_t mTabWidth;
  bool mScrollMode = false;
  bool mScrollDragging = false;
  bool mOverBar = false;
  double mScrollPosition = 0.0;
  const GuiLook* mLook;
};

// The header of one collapsible menu section: a vertical strip with the section's name written downward and
// a triangle. A click or double click flips the section's bit in "Menu mask", reports it and asks for a new
// layout. Bound to its page's tab parameter, so it comes and goes with the page.
class KQMenuSplitter : public IControl {
 public:
  static constexpr int32_t kMaxBit = 30;

  // `bit` 0 .. 30.
  KQMenuSplitter(IPlugBase* plug, const Rect& rect, int32_t pageParamIdx, int32_t bit, const TextStyle& style,
                 const char* caption, const GuiLook* look);
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* g) override;

  void Toggle();
  // The section's bit is set in the integer part of "Menu mask".
  bool IsOpen() const;
  int32_t Bit() const { return mBit; }

 private:
  const GuiLook* mLook;
  bool mOver = false;
  int32_t mBit;
  int32_t mMenuMaskParamIdx;
  std::string mCaption;
};

// A bevelled frame in the look's main colour. It takes no input when greyed, as the editor keeps it.
class KQPanelControl : public IControl {
 public:
  KQPanelControl(IPlugBase* plug, const Rect& rect, const Color& color, const GuiLook* look);
  bool Draw(IGraphics* g) override;

 private:
  const GuiLook* mLook;
};
