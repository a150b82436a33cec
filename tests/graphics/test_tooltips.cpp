// Tooltips as the window shows them: placed beside the mouse and kept inside the window at every edge, and the
// tooltip switch the key catcher flips.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"

namespace {

// The longest help texts are about 330 characters; this one wraps as often.
constexpr const char* kLongText =
    "Solo and invert filter\nDeactivates all other filters than the selected one. And instead of hearing the "
    "selected filter itself, the filter will be inverted to recognize the affected spectrum range of it e.g. what "
    "will be cutted away by a high cut filter or to find a resonance with a notch filter.";

class Tooltips : public EditorFixture {
 protected:
  void SetUp() override { Open(kAPISA, 320, 240); }

  // The rectangle where the picture differs from what the window shows of the layer: the tooltip's.
  Rect OverlayBounds() {
    const LICE_IBitmap& picture = editor->Picture();
    const LICE_IBitmap& screen = Win()->Screen();
    Rect r;
    for (int y = 0; y < picture.getHeight(); ++y) {
      for (int x = 0; x < picture.getWidth(); ++x) {
        if (LICE_GetPixel(&picture, x, y) == LICE_GetPixel(&screen, x, y)) continue;
        r = r.Empty() ? Rect(x, y, x + 1, y + 1) : r.Union(Rect(x, y, x + 1, y + 1));
      }
    }
    return r;
  }
};

TEST_F(Tooltips, ShowBesideTheMouseAndStayInsideTheWindowAtEveryEdge) {
  g->EnableTooltips(true);
  background->SetHelpText(kLongText);
  // Resting on another control in between arms the background's tooltip again.
  Add(Rect(150, 150, 152, 152));
  editor->Tick();
  struct Case {
    const char* where;
    int x, y;
  };
  const Case cases[] = {
      {"top left", 2, 2}, {"top right", 317, 2}, {"bottom left", 2, 237}, {"bottom right", 317, 237},
      {"middle", 160, 100},
  };
  for (const Case& c : cases) {
    editor->MouseMove(151, 151);
    editor->MouseMove(c.x, c.y);
    editor->Hover();
    ASSERT_TRUE(Win()->TooltipShown()) << c.where;
    const Rect r = OverlayBounds();
    ASSERT_FALSE(r.Empty()) << c.where;
    EXPECT_GE(r.left, 0) << c.where;
    EXPECT_GE(r.top, 0) << c.where;
    EXPECT_LE(r.right, 320) << c.where;
    EXPECT_LE(r.bottom, 240) << c.where;
    EXPECT_LE(r.W(), IGraphicsWin::kTooltipMaxWidth) << c.where;
    // Several lines, and never over the point the mouse rests on.
    EXPECT_GT(r.H(), 60) << c.where;
    EXPECT_FALSE(r.Contains(c.x, c.y)) << c.where;
    // Beside the mouse: below it unless there is no room, then above it.
    EXPECT_TRUE(r.top > c.y || r.bottom <= c.y) << c.where;
    EXPECT_LT(std::min(std::abs(r.top - c.y), std::abs(r.bottom - c.y)), 30) << c.where;
  }
}

TEST_F(Tooltips, TheSwitchTakesAShownTooltipAwayAndBringsTooltipsBack) {
  g->EnableTooltips(true);
  ProbeControl* a = Add(Rect(10, 10, 50, 50));
  a->SetHelpText("Gain\nHow loud it is.");
  editor->MouseMove(20, 20);
  editor->Hover();
  ASSERT_TRUE(Win()->TooltipShown());

  EXPECT_FALSE(g->ToggleTooltips());
  EXPECT_FALSE(g->TooltipsEnabled());
  EXPECT_FALSE(Win()->TooltipShown());
  EXPECT_TRUE(OverlayBounds().Empty());
  // Off: moving and resting shows nothing, and mouse-over stays on.
  editor->MouseMove(21, 20);
  editor->Hover();
  EXPECT_FALSE(Win()->TooltipShown());
  EXPECT_TRUE(g->MouseOverEnabled());
  EXPECT_EQ(a->overs, 2);

  // On again: the next move over the same control arms it.
  g->EnableMouseOver(false);
  EXPECT_TRUE(g->ToggleTooltips());
  EXPECT_TRUE(g->MouseOverEnabled());
  editor->MouseMove(22, 20);
  editor->Hover();
  ASSERT_TRUE(Win()->TooltipShown());
  EXPECT_EQ(Win()->TooltipText(), "Gain\nHow loud it is.");
}

}  // namespace
