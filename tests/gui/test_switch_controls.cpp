// The switches, driven through the headless editor: steps of 1-, 2- and 3-frame strips and the frame drawn
// for each, double clicks, the contact's release, the caption's room, host pushes and the solo switch.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ControlEvents.h"
#include "GuiFixture.h"
#include "framework/PlugParam.h"
#include "gui/KQSwitchControls.h"
#include "tests/common/PictureChecks.h"

namespace {

// Size of one strip frame. The caption cases count on it: a switch at 20, 20 covers 20 to 32
// across and, without a caption, 20 to 30 down.
constexpr int kSwitchFrameW = 12, kSwitchFrameH = 10;

// Frame k of the strip is one flat colour, so one pixel tells which frame was drawn.
LICE_pixel SwitchFrameColor(int frame) { return LICE_RGBA(40 * frame, 200 - 30 * frame, 90, 255); }

class Switches : public GuiFixture {
 protected:
  void SetUp() override { Open(); }
  BitmapRef Strip(int frames) {
    auto bm = std::make_unique<LICE_MemBitmap>(kSwitchFrameW, kSwitchFrameH * frames);
    for (int f = 0; f < frames; ++f) {
      LICE_FillRect(bm.get(), 0, f * kSwitchFrameH, kSwitchFrameW, kSwitchFrameH, SwitchFrameColor(f + 1), 1.0f, LICE_BLIT_MODE_COPY);
    }
    // BitmapRef gets a raw pointer, so the fixture keeps the bitmap. Growth of the vector moves
    // only the unique_ptrs, and pointers handed out earlier stay valid.
    strips.push_back(std::move(bm));
    return BitmapRef(strips.back().get(), frames);
  }
  LICE_pixel Centre(const Rect& r) { return editor->PixelAt((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  std::vector<std::unique_ptr<LICE_MemBitmap>> strips;
  ControlEventLog log;
};

TEST_F(Switches, EachClickStepsToTheNextFrameAndWraps) {
  // A click adds 1 / (frames - 1) and goes back to 0 after 1.0: halves for three frames, on and
  // off for two. A single frame toggles its value as well, with the same picture.
  const struct {
    int frames;
    std::vector<double> values;  // after each click
    std::vector<int> drawn;      // frame after each click
  } cases[] = {
      {3, {0.5, 1.0, 0.0, 0.5}, {2, 3, 1, 2}},
      {2, {1.0, 0.0, 1.0}, {2, 1, 2}},
      {1, {1.0, 0.0, 1.0}, {1, 1, 1}},
  };
  int x = 20;
  for (const auto& c : cases) {
    KQSwitchControl* sw = Add(new KQSwitchControl(plug.get(), x, 20, -1, Strip(c.frames), nullptr, Look(), ""));
    // The switches stay in the editor side by side, 40 apart, so a click meets only the newest
    // one.
    x += 40;
    sw->SetTag(c.frames);
    sw->SetCallback(log.Callback());
    log.Clear();
    for (size_t i = 0; i < c.values.size(); ++i) {
      editor->Click(sw->GetRECT().left + 1, sw->GetRECT().top + 1);
      editor->Tick();
      EXPECT_DOUBLE_EQ(sw->GetValue(), c.values[i]) << c.frames << " frames, click " << i + 1;
      EXPECT_EQ(Centre(sw->GetRECT()), SwitchFrameColor(c.drawn[i])) << c.frames << " frames, click " << i + 1;
    }
    EXPECT_EQ(log.Count(IControl::kValueChanged), static_cast<int>(c.values.size()));
    EXPECT_EQ(log.events.back().tag, c.frames);
  }
}

TEST_F(Switches, ADoubleClickTogglesTwiceAndReportsEachClick) {
  KQSwitchControl* sw = Add(new KQSwitchControl(plug.get(), 20, 20, kGuiSwitch, Strip(2), nullptr, Look(), ""));
  sw->SetCallback(log.Callback());
  // The window's sequence: down, up, double click, up.
  editor->Click(21, 21);
  // The second press of a quick pair arrives as a double click, so it has to toggle like a plain
  // press: 0 to 1 and back to 0.
  editor->DoubleClick(21, 21);
  editor->MouseUp(21, 21);
  EXPECT_DOUBLE_EQ(sw->GetValue(), 0.0);
  EXPECT_EQ(plug->GetParam(kGuiSwitch)->Value(), 0.0);
  EXPECT_EQ(plug->changes, (std::vector<int>{kGuiSwitch, kGuiSwitch}));
  EXPECT_EQ(log.Count(IControl::kValueChanged), 2);
}

TEST_F(Switches, AContactIsOnWhileHeldAndReportsZeroOnRelease) {
  KQContactControl* contact = Add(new KQContactControl(plug.get(), 20, 20, kGuiSwitch, Strip(2), nullptr, Look(), ""));
  contact->SetCallback(log.Callback());
  editor->MouseDown(21, 21);
  EXPECT_EQ(plug->GetParam(kGuiSwitch)->Value(), 1.0);
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0], (ControlEvent{-1, IControl::kValueChanged, 21, 21}));
  editor->Tick();
  EXPECT_EQ(Centre(contact->GetRECT()), SwitchFrameColor(2));
  editor->MouseUp(21, 21);
  EXPECT_EQ(plug->GetParam(kGuiSwitch)->Value(), 0.0);
  EXPECT_EQ(plug->changes, (std::vector<int>{kGuiSwitch, kGuiSwitch}));
  // The release sets the parameter to 0 and adds a second entry to changes, but makes no second
  // callback: the log still holds just the press.
  EXPECT_EQ(log.events.size(), 1u);
  editor->Tick();
  EXPECT_EQ(Centre(contact->GetRECT()), SwitchFrameColor(1));
}

TEST_F(Switches, ACaptionMakesRoomAboveTheBitmap) {
  const TextStyle style("Tahoma", 12, Look()->main, kStyleBold);
  const struct {
    const char* caption;
    const TextStyle* style;
    Rect rect, bitmap;
  } cases[] = {
      {"", &style, Rect(20, 20, 32, 30), Rect(20, 20, 32, 30)},
      {"FRZ A", &style, Rect(20, 20, 32, 46), Rect(20, 36, 32, 46)},
      {"SYNC R", nullptr, Rect(20, 20, 32, 46), Rect(20, 36, 32, 46)},  // the base style is 12 too
  };
  for (const auto& c : cases) {
    // Only the rectangles matter here, so the switch lives on the stack and is not added to the
    // editor. A caption adds the text size + 4, here 16, above the 10-pixel frame: the bottom
    // moves from 30 to 46 and the bitmap starts at 36.
    KQSwitchControl sw(plug.get(), 20, 20, -1, Strip(2), c.style, Look(), c.caption);
    EXPECT_EQ(sw.GetRECT(), c.rect) << c.caption;
    EXPECT_EQ(sw.GetTargetRECT(), c.rect) << c.caption;
    EXPECT_EQ(sw.BitmapRect(), c.bitmap) << c.caption;
  }
  KQSwitchControl* sw = Add(new KQSwitchControl(plug.get(), 20, 20, -1, Strip(2), &style, Look(), "FRZ A"));
  editor->Tick();
  EXPECT_EQ(Centre(sw->BitmapRect()), SwitchFrameColor(1));
  EXPECT_EQ(editor->PixelAt(20, 20), LICE_RGBA(0, 0, 0, 255));  // no bitmap under the caption
  // The pointer over it is tracked but changes nothing drawn.
  const LICE_MemBitmap before = editor->Picture();
  // The point lies on the bitmap, below the caption. The switch does mark itself dirty, so the
  // next tick draws it anew, and the result must match the copy taken before.
  editor->MouseMove(25, 40);
  EXPECT_TRUE(sw->PointerOver());
  EXPECT_TRUE(sw->IsDirty());
  editor->Tick();
  EXPECT_TRUE(SameInside(editor->Picture(), before, sw->GetRECT()));
}

TEST_F(Switches, AHostChangeIsDrawnOnTheNextFrame) {
  KQSwitchControl* sw = Add(new KQSwitchControl(plug.get(), 20, 20, kGuiSwitch, Strip(2), nullptr, Look(), ""));
  // Lets the first drawing pass, so that the pending redraw below comes from the host's change.
  editor->Tick(2);
  HostSets(kGuiSwitch, 1.0);
  EXPECT_TRUE(sw->IsPendingRedraw());
  editor->Tick();
  EXPECT_EQ(Centre(sw->GetRECT()), SwitchFrameColor(2));
  // A value that came from the host is not reported back to it.
  EXPECT_TRUE(plug->changes.empty());
}

TEST_F(Switches, TheSoloSwitchIsBoundToTheFirstTabAndDrawsTheSoloStrip) {
  KQSoloSwitchControl* solo = Add(new KQSoloSwitchControl(plug.get(), Look()));
  const BitmapRef& strip = Look()->Bitmap(kLookSwitchSolo);
  EXPECT_EQ(solo->ParamIdx(), KQSoloSwitchControl::kBoundParam);
  EXPECT_EQ(solo->GetRECT(), Rect(0, 0, strip.W, strip.FrameHeight()));
  solo->SetCallback(log.Callback());
  const Rect placed(50, 50, 50 + strip.W, 50 + strip.FrameHeight());
  // The constructor takes no position and starts at 0, 0. Both rectangles are moved, so that
  // picture and mouse area stay together.
  solo->SetRECT(placed);
  solo->SetTargetRECT(placed);
  // The cases run on one switch and build on each other: on, off, then a click and a double click
  // that end at off again. That makes 1 + 1 + 2 = 4 events.
  const struct {
    bool doubleClick;
    double value;
    int frame;
  } cases[] = {{false, 1.0, 2}, {false, 0.0, 1}, {true, 0.0, 1}};
  for (const auto& c : cases) {
    editor->Click(52, 52);
    if (c.doubleClick) {
      editor->DoubleClick(52, 52);
      editor->MouseUp(52, 52);
    }
    editor->Tick();
    EXPECT_DOUBLE_EQ(solo->GetValue(), c.value);
    EXPECT_TRUE(ShowsFrame(editor->Picture(), strip, placed, c.frame)) << c.value;
  }
  EXPECT_EQ(log.Count(IControl::kValueChanged), 4);
}

}  // namespace
