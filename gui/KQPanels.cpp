/*
 * Draws and runs the editor's containers: a panel that shows tabbed pages or a scroll bar, a
 * narrow strip that opens and closes a menu section, and a plain frame. The multi-panel keeps its
 * page in the control's value and its scroll offset in a member; changing either asks the plug-in
 * to lay the editor out again. Its Draw also hides or shows other controls according to the page
 * that lists their parameter. The splitter keeps its state in one bit of a shared mask parameter,
 * so it writes the parameter before requesting a layout.
 */
#include "gui/KQPanels.h"

#include <algorithm>
#include <cmath>

#include "framework/IPlugBase.h"
#include "framework/PlugParam.h"
#include "framework/graphics/DrawBevel.h"
#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQPointerOver.h"
#include "vocab/Params.h"

namespace {
constexpr Blend kCopy(kBlendClobber, 1.0f);
constexpr Blend kAdd(kBlendAdd, 1.0f);
constexpr Blend kAddBar(kBlendAdd, 0.8f);
// The largest mask, 31 set bits; Toggle divides by it to get the normalised value it sends.
constexpr int32_t kMaxMask = 2147483647;
}  // namespace

// ---- KQMultiPanel ----------------------------------------------------------------------------------------

KQMultiPanel::KQMultiPanel(IPlugBase* plug, const Rect& rect, const TextStyle& style, const Color& lineColor,
                           const Color& fillColor, int32_t tabWidth, const GuiLook* look)
    : IControl(plug, rect, kPanel, Blend(kBlendNone, 1.0f)),
      mLineColor(lineColor),
      mFillColor(fillColor),
      mTabWidth(tabWidth),
      mLook(look) {
  mText = style;
  // Titles are centred whatever alignment the given style asks for.
  mText.align = kAlignCenter;
}

// The panel takes ownership. The returned pointer survives later additions, because a growing
// vector moves the owning pointers and not the pages themselves.
TabPage* KQMultiPanel::AddPage(std::unique_ptr<TabPage> page) {
  if (!page) return nullptr;
  mPages.push_back(std::move(page));
  return mPages.back().get();
}

// Pages are spread evenly over 0 .. 1: three pages sit at 0, 0.5 and 1.
double KQMultiPanel::PageValue(int32_t i) const {
  // A single page would divide 0 by 0.
  return NPages() > 1 ? static_cast<double>(i) / (NPages() - 1) : 0.0;
}

// Truncates rather than rounds: with three pages, 0.9 gives 2 * 0.9 = 1.8 and so page 1, and only
// 1.0 reaches page 2. A value that is not finite selects page 0, as converting it to an integer
// would be undefined.
int32_t KQMultiPanel::SelectedPage() const {
  const double v = std::isfinite(mValue) ? std::clamp(mValue, 0.0, 1.0) : 0.0;
  return static_cast<int32_t>((NPages() - 1) * v);
}

// Passes the unchanged editor size to the resize handler to get a fresh layout. Callers must store
// the new page or scroll position first, so that the layout sees it.
void KQMultiPanel::RequestLayout() {
  IGraphics* g = GetGUI();
  if (mPlug && g) mPlug->EditorResized(g->Width(), g->Height());
}

// Worked out from the rectangle on each call, so it cannot go stale after a resize. On a narrow
// panel the thumb can be as wide as the track or wider, making travel zero or negative; callers
// must test it before dividing.
KQMultiPanel::ScrollBar KQMultiPanel::Bar() const {
  ScrollBar b{};
  b.x0 = mRECT.left + 1;
  b.x1 = mRECT.right - 1;
  b.thumbWidth = std::max((b.x1 - b.x0 - 20) / kMaxScroll + 20, 4);
  b.travel = (b.x1 - b.x0) - b.thumbWidth;
  return b;
}

// The track is the nine pixel rows from bottom - 10 to bottom - 2, inside the frame.
bool KQMultiPanel::InTrack(int32_t x, int32_t y) const {
  const ScrollBar b = Bar();
  return b.x0 <= x && x < b.x1 && mRECT.bottom - 10 <= y && y < mRECT.bottom - 1;
}

// Switches page from code. Unlike a click on a tab, it leaves the scroll position alone and
// repaints the whole editor.
void KQMultiPanel::SelectPage(int32_t index) {
  if (!TabMode() || index < 0 || index >= NPages()) return;
  mValue = PageValue(index);
  RequestLayout();
  if (IGraphics* g = GetGUI()) g->SetAllDirty();
}

void KQMultiPanel::SetScroll(double position) {
  if (!mScrollMode) return;
  position = std::isfinite(position) ? std::clamp(position, 0.0, static_cast<double>(kMaxScroll)) : 0.0;
  // An unchanged position stops here, so dragging on against either end does not cause repeated
  // layouts.
  if (position == mScrollPosition) return;
  mScrollPosition = position;
  RequestLayout();
  MarkDirty(false);
}

void KQMultiPanel::ScrollBy(double pixels) {
  // A bar without travel cannot be moved by the pointer.
  const int32_t travel = Bar().travel;
  if (travel <= 0) return;
  // Converts thumb pixels to scroll units: with a travel of 200, moving 50 pixels scrolls a
  // quarter of kMaxScroll. The position is a double, so small moves are not lost to rounding.
  SetScroll(mScrollPosition + pixels * kMaxScroll / travel);
}

void KQMultiPanel::SetScrollMode(bool on) {
  mScrollMode = on;
  MarkDirty(false);
}

// In tab mode a press picks a page; otherwise it must land on the scroll track to have an effect.
// Where tabs overlap, the later page wins because the loop runs on after a match.
void KQMultiPanel::OnMouseDown(int32_t x, int32_t y, const MouseMod&) {
  if (TabMode()) {
    int32_t found = -1;
    for (int32_t i = 0; i < NPages(); ++i) {
      if (mPages[static_cast<size_t>(i)]->tab.Contains(x, y)) found = i;
    }
    if (found < 0) return;
    // A newly chosen page starts unscrolled, and this has to be reset before the layout request
    // below.
    mScrollPosition = 0.0;
    mValue = PageValue(found);
    RequestLayout();
    MarkDirty(true);
    return;
  }
  if (!InTrack(x, y)) return;
  mScrollDragging = true;
  const ScrollBar b = Bar();
  // Puts the thumb's left end at the pointer. A press to the right of the last thumb position
  // gives more than kMaxScroll, which SetScroll clamps; later drags move on from there by their
  // deltas.
  if (b.travel > 0) SetScroll(static_cast<double>((x - b.x0) * kMaxScroll / b.travel));
  MarkDirty(false);
}

void KQMultiPanel::OnMouseUp(int32_t, int32_t, const MouseMod&) {
  if (!mScrollDragging) return;
  mScrollDragging = false;
  MarkDirty(false);
}

void KQMultiPanel::OnMouseDrag(int32_t, int32_t, int32_t dx, int32_t, const MouseMod&) {
  if (mScrollDragging) ScrollBy(dx);
}

void KQMultiPanel::OnMouseDoubleClick(int32_t, int32_t, const MouseMod&) {
  if (mScrollMode && mOverBar) SetScroll(0.0);
}

void KQMultiPanel::OnMouseWheel(int32_t, int32_t, const MouseMod&, int32_t notches) {
  // One notch moves the thumb by five pixels of travel, not by a fixed number of scroll units.
  if (mScrollMode && mOverBar) ScrollBy(5.0 * notches);
}

void KQMultiPanel::OnMouseOver(int32_t x, int32_t y, const MouseMod&) {
  if (!mScrollMode) return;
  if (InTrack(x, y)) {
    mOverBar = true;
    MarkDirty(false);
  } else {
    KQSetShownFlag(this, mOverBar, false);
  }
}

void KQMultiPanel::OnMouseOut() {
  mOverBar = false;
  MarkDirty(false);
}

// Controls that no page lists are left as they are. Outside tab mode, each listed control is
// shown, whichever page it belongs to.
void KQMultiPanel::ShowSelectedPage() {
  IGraphics* g = GetGUI();
  if (g) {
    const int32_t selected = SelectedPage();
    // By index, reading the count each time: this may run while the graphics object walks its list.
    for (int32_t c = 0; c < g->NControls(); ++c) {
      IControl* control = g->GetControl(c);
      const int32_t param = control->ParamIdx();
      if (control == this || param < 0) continue;
      // A parameter listed on several pages follows the last of them.
      int32_t page = -1;
      for (int32_t i = NPages() - 1; i >= 0 && page < 0; --i) {
        const std::vector<int32_t>& params = mPages[static_cast<size_t>(i)]->params;
        if (std::find(params.begin(), params.end(), param) != params.end()) page = i;
      }
      if (page < 0) continue;
      const bool hide = TabMode() && page != selected;
      // Called from each Draw, so Hide is used only where the state really changes.
      if (control->IsHidden() != hide) control->Hide(hide);
    }
  }
  MarkDirty(false);
}

bool KQMultiPanel::Draw(IGraphics* g) {
  const Color main = mLook->main;
  // With a tab column the page fill starts to the right of it, leaving the tabs to be filled one
  // by one below.
  const int32_t left = TabMode() && mTabWidth > 0 ? mRECT.left + mTabWidth : mRECT.left + 1;
  g->FillRect(mFillColor, Rect(left, mRECT.top + 1, mRECT.right - 1, mRECT.bottom - 1), &kAdd);
  // Refreshed from the look on each draw, so a theme change reaches the lines; the colour given at
  // construction is replaced here.
  mLineColor = main;

  if (TabMode() && NPages() > 0) {
    const int32_t selected = SelectedPage();
    TextStyle title = mText;
    title.color = main;
    for (int32_t i = 0; i < NPages(); ++i) {
      const TabPage& page = *mPages[static_cast<size_t>(i)];
      const Rect& t = page.tab;
      if (i == selected) g->FillRect(mFillColor, Rect(t.left + 1, t.top + 1, t.right, t.bottom + 1), &kAdd);
      if (mTabWidth > 0) {
        // The selected tab stays open toward its page.
        const float edge = static_cast<float>(t.left + mTabWidth);
        if (i != selected) g->DrawLine(mLineColor, edge, static_cast<float>(t.top), edge, static_cast<float>(t.bottom), &kCopy);
        if (i > 0) {
          g->DrawLine(mLineColor, static_cast<float>(t.left), static_cast<float>(t.top), edge, static_cast<float>(t.top),
                      &kCopy);
        }
      }
      // Centres the title by the text size: a tab 30 high with size 12 text starts (30 - 12) * 0.5
      // = 9 pixels down.
      Rect r(t.left, t.top + static_cast<int32_t>((t.bottom - t.top - mText.size) * 0.5), t.right, t.bottom);
      g->DrawText(title, page.title.c_str(), r);
    }
    // The copied style may have found its font while drawing; keeping it spares the next draw the
    // lookup.
    mText.font = title.font;
  }

  g->DrawBevelRect(mLineColor, Rect(mRECT.left, mRECT.top, mRECT.right - 1, mRECT.bottom - 1), &mBlend);

  if (mScrollMode) {
    const ScrollBar b = Bar();
    const float y = static_cast<float>(mRECT.bottom - 10);
    g->DrawLine(mLineColor, static_cast<float>(b.x0), y, static_cast<float>(b.x1), y, &mBlend);
    const Color& barColor = mScrollDragging ? main : mLook->mainHalf;
    if (mScrollDragging || mOverBar) {
      g->FillRect(barColor, Rect(b.x0, mRECT.bottom - 10, b.x1, mRECT.bottom - 1), &kAddBar);
    }
    const int32_t offset = b.travel > 0 ? static_cast<int32_t>(b.travel * mScrollPosition / kMaxScroll) : 0;
    // The thumb is drawn one pixel inside its nominal place on either side, hence the 2 here and
    // the width less 2 below.
    const int32_t tx = mRECT.left + 2 + offset;
    g->FillRect(barColor, Rect(tx, mRECT.bottom - 8, tx + b.thumbWidth - 2, mRECT.bottom - 2), &kAddBar);
  }

  ShowSelectedPage();
  return true;
}

// ---- KQMenuSplitter --------------------------------------------------------------------------------------

KQMenuSplitter::KQMenuSplitter(IPlugBase* plug, const Rect& rect, int32_t pageParamIdx, int32_t bit,
                               const TextStyle& style, const char* caption, const GuiLook* look)
    : IControl(plug, rect, pageParamIdx, Blend(kBlendNone, 1.0f)),
      mLook(look),
      mBit(std::clamp(bit, 0, kMaxBit)),
      mMenuMaskParamIdx(kMenuMask),
      mCaption(caption ? caption : "") {
  mText = style;
  mText.style = kStyleBold;
  mText.align = kAlignCenter;
}

// Reads the parameter afresh, so a mask changed elsewhere is followed. A mask of 5, binary 101,
// means that bits 0 and 2 are open.
bool KQMenuSplitter::IsOpen() const {
  const PlugParam* p = mPlug ? mPlug->GetParam(mMenuMaskParamIdx) : nullptr;
  if (!p) return false;
  const int64_t mask = static_cast<int64_t>(p->Value());
  return ((mask >> mBit) & 1) != 0;
}

// Flips only this splitter's bit: mask 5 with bit 1 becomes 7. The clamp comes before the unsigned
// cast so that a negative value counts as 0 and does not turn into a huge mask.
void KQMenuSplitter::Toggle() {
  const PlugParam* p = mPlug ? mPlug->GetParam(mMenuMaskParamIdx) : nullptr;
  if (!p) return;
  const uint32_t mask = static_cast<uint32_t>(std::clamp(static_cast<int64_t>(p->Value()), int64_t{0}, int64_t{kMaxMask}));
  const uint32_t flipped = mask ^ (1u << mBit);
  mPlug->SetParamFromEditor(mMenuMaskParamIdx, static_cast<double>(flipped) / kMaxMask);
  mPlug->UpdateEditorLayout();
  MarkDirty(false);
}

void KQMenuSplitter::OnMouseDown(int32_t, int32_t, const MouseMod&) { Toggle(); }

void KQMenuSplitter::OnMouseDoubleClick(int32_t, int32_t, const MouseMod&) { Toggle(); }

void KQMenuSplitter::OnMouseOver(int32_t, int32_t, const MouseMod&) { KQSetShownFlag(this, mOver, true); }

void KQMenuSplitter::OnMouseOut() { KQSetShownFlag(this, mOver, false); }

bool KQMenuSplitter::Draw(IGraphics* g) {
  const Color main = mLook->main;
  const Rect& r = mRECT;
  const bool open = IsOpen();
  // Closed sections are lighter than open ones and the pointer adds 25: open 25, closed 50, closed
  // under the pointer 75.
  const int32_t grey = (mOver ? 50 : 25) + (open ? 0 : 25);
  g->FillRect(Color(255, grey, grey, grey), Rect(r.left + 6, r.top + 1, r.right - 5, r.bottom), &kAdd);
  g->DrawBevelRect(main, Rect(r.left + 5, r.top, r.right - 5, r.bottom), &kCopy);

  const int32_t ax = r.left + 10, ay = r.bottom - 3, by = r.bottom - 13, cx = r.right - 10, cy = r.bottom - 8;
  // The same right-pointing triangle is outlined while open and filled while closed.
  if (open) {
    g->DrawLine(main, ax, ay, ax, by, &kCopy);
    g->DrawLine(main, ax, by, cx, cy, &kCopy);
    g->DrawLine(main, cx, cy, ax, ay, &kCopy);
  } else {
    g->FillTriangle(main, ax, ay, ax, by, cx, cy, &kCopy);
  }

  // The caption one character per line, downward.
  const int32_t z = mText.size;
  const int32_t n = static_cast<int32_t>(mCaption.size());
  // Centres the column in the height left after 17 pixels for the arrow, then shifts it down 3.
  // For height 200, size 12 and five characters: (200 - 55 - 17) / 2 + 3 = 67 pixels below the
  // top.
  int32_t y = r.top + (r.bottom - (z - 1) * n - r.top - 17) / 2 + 3;
  TextStyle style = mText;
  style.color = main;
  for (const char c : mCaption) {
    const char one[2] = {c, '\0'};
    Rect cell(r.left + 5, y, r.right - 5, y + z - 1);
    g->DrawText(style, one, cell);
    y += z - 1;
  }
  mText.font = style.font;
  return true;
}

// ---- KQPanelControl --------------------------------------------------------------------------------------

KQPanelControl::KQPanelControl(IPlugBase* plug, const Rect& rect, const Color&, const GuiLook* look)
    : IControl(plug, rect), mLook(look) {}

bool KQPanelControl::Draw(IGraphics* g) {
  // Only the frame is drawn: an update inside it (the view it holds) leaves it as it stands.
  const Rect frame(mRECT.left, mRECT.top, mRECT.right - 1, mRECT.bottom - 1);
  const DirtyRects& update = g->LastUpdateRects();
  // An empty update list must count as a reason to draw, since all_of is true for an empty range
  // and would skip the frame.
  const bool missed = !update.Empty() && std::all_of(update.begin(), update.end(), [&](const Rect& u) {
    // Each update rectangle is widened by one pixel to the right and below before the test.
    return BevelRoundRectMisses(frame.left, frame.top, frame.W(), frame.H(), Rect(u.left, u.top, u.right + 1, u.bottom + 1));
  });
  if (missed) return true;
  return g->DrawBevelRect(mLook->main, frame, &mBlend);
}
