// The tab panel, its pages and scroll bar, and the menu section headers, driven through the headless editor.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EditorParamsFixture.h"
#include "gui/KQPanels.h"

namespace {

// A control of a page: a flat red fill, bound to a parameter the page lists.
class PageMember : public IControl {
 public:
  PageMember(IPlugBase* plug, const Rect& r, int param) : IControl(plug, r, param) {}
  // Pure red lets a single pixel tell a drawn member (255) from the bare panel fill (25).
  bool Draw(IGraphics* g) override { return g->FillRect(Color(255, 255, 0, 0), mRECT); }
};

class Panels : public EditorParamsFixture {
 protected:
  void SetUp() override { OpenEditor(640, 400); }

  // A panel 300 x 300 at (300, 50) with four pages whose tabs split its 100-pixel tab column, and one
  // member control per page beside it.
  KQMultiPanel* MainPanel() {
    // The panel goes in ahead of its members: its own draw settles which of them are hidden before
    // their turn comes in the same frame.
    auto* panel = Add(new KQMultiPanel(plug.get(), Rect(300, 50, 600, 350), style, Color(255, 0, 0, 0),
                                       Color(255, 25, 25, 25), 100, Look()));
    const char* titles[] = {"MAIN", "CHANNELS", "TOOLS", "GFX"};
    const int members[] = {kGuiGain, kGuiFreq, kGuiOrder, kGuiSwitch};
    for (int i = 0; i < 4; ++i) {
      auto page = std::make_unique<TabPage>();
      // Each tab is 300 / 4 = 75 pixels high, so page 2 owns y from 200 to 275.
      page->tab = Rect(300, 50 + 75 * i, 400, 50 + 75 * (i + 1));
      page->title = titles[i];
      page->params = {kTab1 + i, members[i]};
      panel->AddPage(std::move(page));
      pageMembers.push_back(Add(new PageMember(plug.get(), Rect(410 + 40 * i, 60, 440 + 40 * i, 90), members[i])));
    }
    return panel;
  }
  // One flag per member in page order, so the index of a false entry is the page being shown.
  std::vector<bool> Hidden() const {
    std::vector<bool> hidden;
    for (const IControl* c : pageMembers) hidden.push_back(c->IsHidden());
    return hidden;
  }
  int Red(int x, int y) { return static_cast<int>(LICE_GETR(editor->PixelAt(x, y))); }

  TextStyle style{"Tahoma", 14, Color(255, 0, 0, 0), kStyleBold};
  std::vector<IControl*> pageMembers;
};

TEST_F(Panels, ATabClickSelectsItsPageReportsItAndHidesTheOthers) {
  auto* panel = MainPanel();
  panel->SetScrollMode(true);
  // A scroll of 12 is left behind on purpose: the later check for 0 then proves a reset, not just
  // a position that never moved.
  panel->SetScroll(12);
  panel->SetScrollMode(false);
  editor->Tick();
  EXPECT_EQ(Hidden(), (std::vector<bool>{false, true, true, true}));

  // y = 210 falls in the third tab. The panel's value is the page index over the last index, so
  // page 2 of 0 to 3 gives 2/3.
  editor->Click(350, 50 + 75 * 2 + 10);
  EXPECT_DOUBLE_EQ(Normalized(kPanel), 2.0 / 3.0);
  EXPECT_EQ(plug->changes.back(), kPanel);
  EXPECT_EQ(plug->resized.back(), std::make_pair(640, 400));
  EXPECT_EQ(panel->ScrollPosition(), 0.0);
  // The panel's next frame shows the page: members after the panel in the list are never drawn hidden.
  editor->Tick();
  EXPECT_EQ(Hidden(), (std::vector<bool>{true, true, false, true}));
  EXPECT_EQ(Red(415, 70), 25);  // the panel's own fill
  EXPECT_EQ(Red(495, 70), 255);

  // Outside every tab nothing happens.
  const size_t changes = plug->changes.size();
  // This point is inside the panel but right of the tab column, which ends at x = 400, and below
  // the members.
  editor->Click(500, 300);
  EXPECT_EQ(plug->changes.size(), changes);
}

TEST_F(Panels, ScrollModeShowsEveryPageAndIgnoresTabs) {
  auto* panel = MainPanel();
  // This first frame hides three members, so the next check shows that scroll mode brings them
  // back rather than finding them still visible.
  editor->Tick();
  panel->SetScrollMode(true);
  editor->Tick();
  EXPECT_EQ(Hidden(), (std::vector<bool>{false, false, false, false}));
  editor->Click(350, 50 + 75 * 3 + 10);
  EXPECT_EQ(Normalized(kPanel), 0.0);
  // Scroll mode refuses a page chosen from code just as it refuses a tab click, so the value stays
  // at page 0.
  panel->SelectPage(3);
  EXPECT_EQ(panel->GetValue(), 0.0);
}

TEST_F(Panels, SelectPageShowsAPageWithoutReportingIt) {
  auto* panel = MainPanel();
  const size_t resized = plug->resized.size();
  // Unlike a tab click, this adds nothing to the reported changes, yet it still asks for one
  // layout.
  panel->SelectPage(1);
  EXPECT_DOUBLE_EQ(panel->GetValue(), 1.0 / 3.0);
  EXPECT_EQ(plug->resized.size(), resized + 1);
  EXPECT_TRUE(plug->changes.empty());
  editor->Tick();
  EXPECT_EQ(Hidden(), (std::vector<bool>{true, false, true, true}));
  // With four pages the valid indexes are 0 to 3. Either side of that the call is ignored, not
  // clamped, so page 1 stays selected.
  panel->SelectPage(4);
  panel->SelectPage(-1);
  EXPECT_DOUBLE_EQ(panel->GetValue(), 1.0 / 3.0);
}

TEST_F(Panels, ThumbAndTravelFollowTheWidth) {
  // Travel is width - thumb - 2, as in 300 - 24 - 2 = 274, and the thumb never gets shorter than
  // 20. Below a width of 22 the travel turns negative, so code that divides by it must handle zero
  // and less.
  const struct {
    int width, thumb, travel;
  } cases[] = {{300, 24, 274}, {1000, 36, 962}, {22, 20, 0}, {10, 20, -12}, {2, 20, -20}};
  for (const auto& c : cases) {
    KQMultiPanel panel(plug.get(), Rect(0, 0, c.width, 100), style, Color(), Color(), 0, Look());
    const KQMultiPanel::ScrollBar bar = panel.Bar();
    EXPECT_EQ(bar.thumbWidth, c.thumb) << c.width;
    EXPECT_EQ(bar.travel, c.travel) << c.width;
  }
}

TEST_F(Panels, TheScrollBarFollowsClicksDragsAndTheWheel) {
  auto* panel = Add(new KQMultiPanel(plug.get(), Rect(20, 100, 320, 200), style, Color(), Color(255, 25, 25, 25), 0,
                                     Look()));
  panel->SetScrollMode(true);
  const int barY = 195;  // within bottom - 10 .. bottom - 2
  // A click in the track jumps there: (x - x0) x 60 / travel, in integers.
  editor->MouseDown(21 + 137, barY);
  EXPECT_EQ(panel->ScrollPosition(), 30.0);
  editor->MouseMove(21 + 137 + 50, barY);
  // Dragging keeps the fraction that a click drops: 50 pixels add about 10.95 to the 30.
  EXPECT_DOUBLE_EQ(panel->ScrollPosition(), 30.0 + 50.0 * 60 / 274);
  editor->MouseUp(21 + 137 + 50, barY);

  panel->SetScroll(0);
  editor->MouseMove(100, barY);
  const size_t layouts = plug->resized.size();
  editor->Wheel(100, barY, 120);
  // One notch moves the thumb 5 pixels, about 1.09 on the scale of 0 to 60.
  EXPECT_DOUBLE_EQ(panel->ScrollPosition(), 5.0 * 60 / 274);
  EXPECT_EQ(plug->resized.size(), layouts + 1);
  // A hundred notches would overshoot, so the position stops at 60. That still counts as a change
  // and brings the second layout.
  editor->Wheel(100, barY, 120 * 100);
  EXPECT_EQ(panel->ScrollPosition(), 60.0);
  editor->Wheel(100, barY, 120 * 100);
  EXPECT_EQ(plug->resized.size(), layouts + 2);  // no change, no layout
  // As a plain track click this would land on (100 - 21) * 60 / 274 = 17, so the 0 shows that a
  // double click resets.
  editor->DoubleClick(100, barY);
  editor->MouseUp(100, barY);
  EXPECT_EQ(panel->ScrollPosition(), 0.0);

  // Away from the bar the wheel does nothing.
  editor->MouseMove(100, 150);
  editor->Wheel(100, 150, 120 * 3);
  EXPECT_EQ(panel->ScrollPosition(), 0.0);
}

TEST_F(Panels, ANarrowPanelOrASinglePageNeverDividesByZero) {
  // These widths give a travel of 0, -12 and -20. Press, drag and wheel must all leave the
  // position at 0.
  for (const int width : {22, 10, 2}) {
    auto* panel = Add(new KQMultiPanel(plug.get(), Rect(20, 20, 20 + width, 120), style, Color(), Color(), 0, Look()));
    panel->SetScrollMode(true);
    editor->MouseMove(20 + width / 2, 115);
    editor->MouseDown(20 + width / 2, 115);
    editor->MouseMove(20 + width / 2 + 5, 115);
    editor->MouseUp(20 + width / 2 + 5, 115);
    editor->Wheel(20 + width / 2, 115, 120);
    editor->Tick();
    EXPECT_EQ(panel->ScrollPosition(), 0.0) << width;
    // The next panel takes the same place, so the finished one is hidden to keep it out of the way
    // of the mouse.
    panel->Hide(true);
  }

  // With one page the last index is 0, so index over last index would be 0 / 0. A NaN never equals
  // 0, so the value checks below would catch it.
  auto* single = Add(new KQMultiPanel(plug.get(), Rect(300, 50, 600, 350), style, Color(), Color(), 100, Look()));
  auto page = std::make_unique<TabPage>();
  page->tab = Rect(300, 50, 400, 100);
  page->title = "ONLY";
  page->params = {kGuiGain};
  single->AddPage(std::move(page));
  editor->Click(350, 60);
  EXPECT_EQ(single->GetValue(), 0.0);
  EXPECT_EQ(single->SelectedPage(), 0);
  single->SelectPage(0);
  EXPECT_EQ(single->GetValue(), 0.0);
  editor->Tick();
}

class MenuHeaders : public Panels {
 protected:
  KQMenuSplitter* Header(int bit) {
    return Add(new KQMenuSplitter(plug.get(), Rect(20, 20, 45, 103), kTab1, bit, style, "EQ", Look()));
  }
  int Mask() const { return static_cast<int>(Value(kMenuMask)); }
};

TEST_F(MenuHeaders, AClickFlipsTheSectionBitReportsItAndAsksForALayout) {
  // A set bit means an open section. Clicking bit 2 of 0x7B81FAF4 clears it, giving 0x7B81FAF0 and
  // a closed section. Bit 30 is tried both ways because it is the highest below the sign bit of an
  // int.
  const struct {
    int bit;
    int start;
  } cases[] = {{0, 0x7B81FAF4}, {2, 0x7B81FAF4}, {30, 0x7B81FAF4}, {30, 0x3B81FAF4}, {5, 0}, {17, 0x7FFFFFFF}};
  for (const auto& c : cases) {
    plug->GetParam(kMenuMask)->Set(c.start);
    auto* header = Header(c.bit);
    const int layouts = plug->layoutUpdates;
    editor->Click(30, 50);
    EXPECT_EQ(Mask(), c.start ^ (1 << c.bit)) << c.bit << " " << c.start;
    EXPECT_EQ(plug->changes.back(), kMenuMask);
    EXPECT_EQ(plug->layoutUpdates, layouts + 1);
    // The start value is tested, not the new one: a bit that was clear before the click is an open
    // section after it.
    EXPECT_EQ(header->IsOpen(), ((c.start >> c.bit) & 1) == 0);
    header->Hide(true);
  }
}

TEST_F(MenuHeaders, GreyLevelAndMarkerShowOpenClosedAndPointerOver) {
  auto* header = Header(3);
  // The grey starts at 25 and gains 25 for a closed section and another 25 for the pointer, so
  // closed under the pointer gives 75.
  const struct {
    bool open, over;
    int grey;
  } cases[] = {{true, false, 25}, {true, true, 50}, {false, false, 50}, {false, true, 75}};
  for (const auto& c : cases) {
    const int mask = c.open ? (1 << 3) : 0;
    plug->GetParam(kMenuMask)->Set(mask);
    editor->MouseMove(c.over ? 30 : 200, c.over ? 30 : 200);
    // The mask was written straight to the parameter, so the header is marked dirty to have the
    // tick redraw it.
    header->MarkDirty(false);
    editor->Tick();
    EXPECT_EQ(Red(27, 23), c.grey) << c.open << c.over;
    // The marker: a filled triangle for a closed section, its outline for an open one.
    EXPECT_EQ(Red(32, 95), c.open ? c.grey : Look()->main.R) << c.open << c.over;
  }
  EXPECT_LT(header->Bit(), 31);
}

}  // namespace
