// The push buttons, driven through the headless editor: clicks without a hold time, long presses timed in
// frame ticks at several frame rates, a press that leaves the button, and the drawing of fills, captions,
// arrows and the corner tick.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ControlEvents.h"
#include "GuiFixture.h"
#include "gui/KQButtonControls.h"
#include "tests/common/PictureChecks.h"

namespace {

// Drives one button with tag 4 through mouse events and frame ticks, then checks the events its
// callback logged or the pixels of the picture. Hold times are counted in ticks, so a test moves
// time on only by calling Tick. Reopen replaces the editor, the plug-in and the button; any button
// pointer kept from before it is stale.
class Buttons : public GuiFixture {
 protected:
  void SetUp() override { Reopen(25); }
  // A fresh editor running at fps, with one button at (100, 100, 132, 115).
  void Reopen(int fps) {
    editor.reset();
    plug.reset();
    Open(640, 400, kAPISA, fps);
    const TextStyle style("Tahoma", 12, Look()->main, kStyleBold);
    button = Add(new KQTextButtonControl(plug.get(), Rect(100, 100, 132, 115), Look(), &style, "A"));
    button->SetTag(4);
    // The log belongs to the fixture and outlives each editor, so events from an earlier case are
    // dropped here.
    log.Clear();
    button->SetCallback(log.Callback());
    // The first frame paints the button, so tests can read its pixels straight away.
    editor->Tick();
  }
  KQTextButtonControl* button = nullptr;
  ControlEventLog log;
};

TEST_F(Buttons, WithoutAHoldTimeEveryPressClicks) {
  editor->MouseDown(110, 105);
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0], (ControlEvent{4, IControl::kClicked, 110, 105}));
  // Two seconds at 25 fps: without a hold time, neither the wait nor the release adds an event.
  editor->Tick(50);
  editor->MouseUp(110, 105);
  EXPECT_EQ(log.events.size(), 1u);
  log.Clear();
  editor->Click(110, 105);
  editor->DoubleClick(110, 105);
  editor->MouseUp(110, 105);
  // One click from Click and one from the second press of DoubleClick; the releases add none.
  EXPECT_EQ(log.Count(IControl::kClicked), 2);
  EXPECT_EQ(log.events.size(), 2u);
}

TEST_F(Buttons, ALongPressIsHeldOnItsTickThenClicksOnRelease) {
  const struct {
    int fps;
    double hold;
    // The hold time in ticks, rounded up: 25 fps times 0.5 s is 12.5, so the event comes on tick
    // 13.
    int heldOnTick;
  } cases[] = {{25, 1.0, 25}, {30, 1.0, 30}, {50, 1.0, 50}, {25, 0.5, 13}};
  for (const auto& c : cases) {
    Reopen(c.fps);
    button->SetHoldTime(c.hold);
    editor->MouseDown(110, 105);
    EXPECT_TRUE(log.events.empty());
    // Stops one tick short, so the single tick after the check must be the one that reports the
    // hold.
    editor->Tick(c.heldOnTick - 1);
    EXPECT_EQ(log.Count(IControl::kHeld), 0) << c.fps << " fps, hold " << c.hold;
    editor->Tick();
    ASSERT_EQ(log.events.size(), 1u) << c.fps << " fps, hold " << c.hold;
    // A hold is reported from a frame tick and not a mouse event, and carries 0, 0 as its
    // position.
    EXPECT_EQ(log.events[0], (ControlEvent{4, IControl::kHeld, 0, 0}));
    // Once per press.
    editor->Tick(2 * c.fps);
    EXPECT_EQ(log.events.size(), 1u);
    editor->MouseUp(300, 300);  // wherever the pointer is
    ASSERT_EQ(log.events.size(), 2u);
    EXPECT_EQ(log.events[1], (ControlEvent{4, IControl::kClicked, 300, 300}));
    // A short press only clicks, on release.
    log.Clear();
    editor->MouseDown(110, 105);
    // Released one tick before the hold is due, the press must yield a click and nothing else.
    editor->Tick(c.heldOnTick - 1);
    editor->MouseUp(110, 105);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0].event, IControl::kClicked);
  }
}

TEST_F(Buttons, APressDraggedOffTheButtonIsNotTimedButItsReleaseClicks) {
  // While the button is down the window routes moves to it as drags.
  const struct {
    const char* how;
    std::vector<std::pair<int, int>> moves;
    int held;
  } cases[] = {
      {"moved within", {{125, 112}, {101, 101}}, 1},
      {"dragged off", {{140, 105}}, 0},
      {"dragged off the bottom edge", {{110, 115}}, 0},
      {"dragged off and back", {{300, 200}, {110, 105}}, 0},
  };
  for (const auto& c : cases) {
    Reopen(25);
    button->SetHoldTime(1.0);
    editor->MouseDown(110, 105);
    for (const auto& [x, y] : c.moves) editor->MouseMove(x, y);
    EXPECT_EQ(button->Pressed(), c.held == 1) << c.how;
    // 60 ticks are well past the 25 that a one-second hold needs, so a missing event is not just a
    // late one.
    editor->Tick(60);
    EXPECT_EQ(log.Count(IControl::kHeld), c.held) << c.how;
    editor->MouseUp(400, 300);
    EXPECT_EQ(log.Count(IControl::kClicked), 1) << c.how;
  }
}

TEST_F(Buttons, FillsFrameAndCaptionDimWhileGreyed) {
  const Rect& r = button->GetRECT();
  const Rect caption(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
  const struct {
    bool over, greyed;
    // Greyed drawing scales the fill by 64/256: 25 becomes 6 in whole numbers.
    int fill;
  } cases[] = {{false, false, 25}, {true, false, 50}, {false, true, 25 * 64 / 256}};
  // Set by the first case and compared in the greyed one, so the resting case must stay ahead of
  // it.
  int normalCaption = 0;
  for (const auto& c : cases) {
    button->GreyOut(c.greyed);
    if (c.over) editor->MouseMove(101, 102);
    editor->Tick();
    // Sampled at (102, 112), near the bottom left corner, to read the fill and not the caption.
    EXPECT_EQ(LICE_GETR(editor->PixelAt(r.left + 2, r.bottom - 3)), c.fill) << c.over << c.greyed;
    const int brightest = Brightest(editor->Picture(), caption);
    if (!c.greyed && !c.over) normalCaption = brightest;
    if (c.greyed) {
      EXPECT_LT(brightest, normalCaption / 2);
    }
    // Takes the pointer off, so the hover fill does not carry over into the next case.
    editor->Leave();
  }
}

TEST_F(Buttons, ArrowsPointTheirWayInTheMainColour) {
  const struct {
    int direction;
    int inX, inY;    // inside the triangle, relative to the button's corner
    // For the up arrow in its 21 by 15 box, (10, 8) is in the body and (10, 2) is above the tip,
    // where the plain fill of 25 shows.
    int outX, outY;  // inside the box, outside the triangle
  } cases[] = {
      {KQArrowButtonControl::kUp, 10, 8, 10, 2},
      {KQArrowButtonControl::kDown, 10, 6, 10, 12},
      {KQArrowButtonControl::kLeft, 11, 7, 2, 7},
      {KQArrowButtonControl::kRight, 9, 7, 18, 7},
  };
  int x = 200;
  for (const auto& c : cases) {
    Add(new KQArrowButtonControl(plug.get(), Rect(x, 200, x + 21, 215), Look(), c.direction));
    editor->Tick();
    const Color m = Look()->main;
    EXPECT_EQ(editor->PixelAt(x + c.inX, 200 + c.inY), LICE_RGBA(m.R, m.G, m.B, 255)) << c.direction;
    EXPECT_EQ(LICE_GETR(editor->PixelAt(x + c.outX, 200 + c.outY)), 25) << c.direction;
    // Steps of 30 leave 9 pixels between the 21 wide buttons, so no arrow draws over another.
    x += 30;
  }
}

TEST_F(Buttons, TheCornerTickIsAnOption) {
  const Rect& r = button->GetRECT();
  // Read before the option is set, at (129, 111), where the tick will appear.
  const LICE_pixel without = editor->PixelAt(r.right - 3, r.bottom - 4);
  button->SetCornerTick(true);
  // Marked for redrawing, so that the next frame paints the button with its tick.
  button->MarkDirty(false);
  editor->Tick();
  EXPECT_NE(editor->PixelAt(r.right - 3, r.bottom - 4), without);
}

}  // namespace
