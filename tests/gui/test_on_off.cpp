// The on/off control driven through the headless editor: what a click and a double click do to any value,
// how wheel notches gather, what the plug-in and the callback hear, and the fills, caption and greying drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ControlEvents.h"
#include "GuiFixture.h"
#include "framework/PlugParam.h"
#include "gui/KQOnOffControl.h"
#include "tests/common/PictureChecks.h"

namespace {

const Rect kRect(20, 20, 120, 36);

class OnOff : public GuiFixture {
 protected:
  void SetUp() override { Open(); }
  KQOnOffControl* AddOnOff(int param, const Rect& r = kRect) {
    auto* c = Add(new KQOnOffControl(plug.get(), r, param, TextStyle("Tahoma", 12, Look()->main, kStyleBold), Look()));
    c->SetTag(5);
    c->SetCallback(log.Callback());
    return c;
  }
  // Red of a pixel inside the control clear of the frame and the centred caption: 25 per box fill.
  int Fill(const Rect& r) { return LICE_GETR(editor->PixelAt(r.left + 5, r.top + 5)); }
  ControlEventLog log;
};

TEST_F(OnOff, AClickTurnsOnlyAnExactOffOnAndReportsIt) {
  const struct {
    double before, after;
  } cases[] = {{0.0, 1.0}, {1.0, 0.0}, {0.5, 0.0}};
  KQOnOffControl* c = AddOnOff(-1);
  for (const auto& k : cases) {
    c->SetValue(k.before);
    log.Clear();
    editor->Click(30, 25);
    EXPECT_DOUBLE_EQ(c->GetValue(), k.after) << k.before;
    EXPECT_EQ(log.events, (std::vector<ControlEvent>{{5, IControl::kValueChanged, 30, 25}})) << k.before;
  }
  EXPECT_TRUE(plug->changes.empty());  // unbound: the owner reads the value

  KQOnOffControl* bound = AddOnOff(kGuiSwitch, Rect(20, 50, 120, 66));
  editor->Click(30, 55);
  EXPECT_EQ(plug->GetParam(kGuiSwitch)->Value(), 1.0);
  EXPECT_EQ(plug->changes, std::vector<int>{kGuiSwitch});
  EXPECT_TRUE(bound->IsOn());
}

TEST_F(OnOff, ADoubleClickTogglesTwiceAndLeavesNoHostGestureOpen) {
  KQOnOffControl* c = AddOnOff(kGuiSwitch);
  editor->Click(30, 25);
  editor->DoubleClick(30, 25);
  editor->MouseUp(30, 25);
  EXPECT_FALSE(c->IsOn());
  EXPECT_EQ(log.Count(IControl::kValueChanged), 2);
  EXPECT_EQ(plug->changes, (std::vector<int>{kGuiSwitch, kGuiSwitch}));
  const auto begins = std::count(host.log.begin(), host.log.end(), "begin 5");
  EXPECT_GE(begins, 1);
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "end 5"), begins);
  // Called directly, as a window routes it, a double click is a press as well.
  c->OnMouseDoubleClick(30, 25, MouseMod());
  EXPECT_TRUE(c->IsOn());
}

TEST_F(OnOff, WheelNotchesGatherUntilMoreThanThreeThenToggleOnce) {
  const struct {
    std::vector<int> turns;  // notches per wheel event
    int toggles;
    int left;  // the accumulator afterwards
  } cases[] = {
      {{3}, 0, 3},           {{3, 1}, 1, 0},   {{1, 1, 1, 1}, 1, 0}, {{7}, 1, 0},    {{4, 4}, 2, 0},
      {{2, -2}, 0, 0},       {{-3}, 0, -3},    {{-4}, 1, 0},         {{-3, 6}, 0, 3}, {{0, 0}, 0, 0},
  };
  for (const auto& k : cases) {
    KQOnOffControl* c = AddOnOff(-1);
    log.Clear();
    for (int n : k.turns) editor->Wheel(30, 25, 120 * n);
    EXPECT_EQ(log.Count(IControl::kValueChanged), k.toggles) << ::testing::PrintToString(k.turns);
    EXPECT_EQ(c->IsOn(), k.toggles % 2 == 1) << ::testing::PrintToString(k.turns);
    EXPECT_EQ(c->WheelAccumulator(), k.left) << ::testing::PrintToString(k.turns);
    c->Hide(true);
  }
}

TEST_F(OnOff, OnAndHoverEachAddAFillAndTheCaptionFollowsTheValue) {
  KQOnOffControl* c = AddOnOff(-1);
  const struct {
    double value;
    bool hover;
    int fill;
  } cases[] = {{0.0, false, 25}, {0.0, true, 50}, {1.0, false, 50}, {1.0, true, 75}, {0.5, false, 25}};
  for (const auto& k : cases) {
    c->SetValue(k.value);
    if (k.hover) {
      editor->MouseMove(30, 25);
    } else {
      editor->Leave();
    }
    EXPECT_EQ(c->PointerOver(), k.hover);
    g->SetAllDirty();
    editor->Tick();
    EXPECT_EQ(Fill(kRect), k.fill) << k.value << (k.hover ? " hovered" : "");
  }
  // Only the caption of the state shown is drawn: an empty one leaves the middle bare.
  const Rect middle(kRect.left + 30, kRect.top + 3, kRect.right - 30, kRect.bottom - 3);
  const struct {
    const char *on, *off;
    double value;
    bool ink;
  } captions[] = {{"ON", "", 1.0, true}, {"ON", "", 0.0, false}, {"", "OFF", 1.0, false},
                  {"", "OFF", 0.0, true}, {"", "OFF", 0.5, true}, {"UI LOCK ON", "UI LOCK OFF", 0.0, true}};
  editor->Leave();
  for (const auto& k : captions) {
    c->SetCaptions(k.on, k.off);
    c->SetValue(k.value);
    g->SetAllDirty();
    editor->Tick();
    const int base = k.value == 1.0 ? 50 : 25;
    EXPECT_EQ(Brightest(editor->Picture(), middle) > base, k.ink) << k.on << "/" << k.off << " at " << k.value;
  }
}

TEST_F(OnOff, GreyedTheFrameAndCaptionDimButTheFillsStay) {
  KQOnOffControl* lit = AddOnOff(-1);
  const Rect greyRect(20, 50, 120, 66);
  KQOnOffControl* grey = AddOnOff(-1, greyRect);
  lit->SetValue(1.0);
  grey->SetValue(1.0);
  grey->GreyOut(true);
  editor->Tick();
  EXPECT_EQ(Fill(kRect), 50);
  EXPECT_EQ(Fill(greyRect), 50);
  const Rect top(kRect.left + 4, kRect.top, kRect.right - 4, kRect.top + 1);
  const Rect greyTop(greyRect.left + 4, greyRect.top, greyRect.right - 4, greyRect.top + 1);
  EXPECT_LT(Brightest(editor->Picture(), greyTop), Brightest(editor->Picture(), top) / 2);
  const Rect middle(kRect.left + 30, kRect.top + 3, kRect.right - 30, kRect.bottom - 3);
  const Rect greyMiddle(greyRect.left + 30, greyRect.top + 3, greyRect.right - 30, greyRect.bottom - 3);
  EXPECT_LT(Brightest(editor->Picture(), greyMiddle), Brightest(editor->Picture(), middle));
  EXPECT_GT(Brightest(editor->Picture(), greyMiddle), 50);
}

}  // namespace
