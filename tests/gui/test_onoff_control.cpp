// The on/off control through the headless editor: clicks and double clicks toggle and report, the wheel
// toggles once per burst of more than three notches, the caption follows the value, greying dims it.
#include <gtest/gtest.h>

#include "ControlEvents.h"
#include "GuiFixture.h"
#include "PictureChecks.h"
#include "gui/KQOnOffControl.h"

namespace {

class OnOff : public GuiFixture {
 protected:
  void SetUp() override { Open(); }
  KQOnOffControl* Make(int param = -1) {
    auto* c = Add(new KQOnOffControl(plug.get(), Rect(20, 20, 120, 35), param, style, Look()));
    c->SetCallback(log.Callback());
    return c;
  }
  TextStyle style{"Tahoma", 12, Color(255, 0, 0, 0), kStyleBold, kAlignCenter};
  ControlEventLog log;
};

TEST_F(OnOff, ClicksToggleTheBoundParameterAndReportEachChange) {
  KQOnOffControl* c = Make(kGuiSwitch);
  c->SetCaptions("UI LOCK ON", "UI LOCK OFF");
  EXPECT_EQ(c->Caption(), "UI LOCK OFF");
  editor->Click(30, 25);
  EXPECT_TRUE(c->IsOn());
  EXPECT_EQ(c->Caption(), "UI LOCK ON");
  EXPECT_TRUE(plug->GetParam(kGuiSwitch)->Bool());
  EXPECT_EQ(log.events, (std::vector<ControlEvent>{{-1, IControl::kValueChanged, 30, 25}}));
  // Each press of a double click toggles.
  editor->Click(30, 25);
  editor->DoubleClick(30, 25);
  editor->MouseUp(30, 25);
  EXPECT_TRUE(c->IsOn());
  EXPECT_EQ(log.Count(IControl::kValueChanged), 3);
  // A value set from outside that is neither 0 nor 1 shows off, and a click turns it to 0.
  c->SetValue(0.5);
  EXPECT_EQ(c->Caption(), "UI LOCK OFF");
  editor->Click(30, 25);
  EXPECT_EQ(c->GetValue(), 0.0);
}

TEST_F(OnOff, TheWheelTogglesOnceForEachBurstBeyondThreeNotches) {
  const struct {
    std::vector<int> notches;
    bool on;
    int accumulator;
  } cases[] = {
      {{3}, false, 3},          // three do nothing
      {{3, 1}, true, 0},        // a fourth toggles once and clears the count
      {{7}, true, 0},           // seven at once toggle only once
      {{2, -2}, false, 0},      // there and back
      {{-5}, true, 0},          // either direction toggles
      {{-3, -1, -4}, false, 0}, // two bursts
  };
  for (const auto& c : cases) {
    KQOnOffControl* control = Make();
    for (int n : c.notches) control->OnMouseWheel(30, 25, MouseMod(), n);
    EXPECT_EQ(control->IsOn(), c.on) << ::testing::PrintToString(c.notches);
    EXPECT_EQ(control->WheelAccumulator(), c.accumulator) << ::testing::PrintToString(c.notches);
    control->Hide(true);
  }
}

TEST_F(OnOff, OnAddsAFillAndGreyingDimsTheCaption) {
  KQOnOffControl* c = Make();
  const Rect r = c->GetRECT();
  const Rect inner(r.left + 3, r.top + 3, r.right - 3, r.bottom - 3);
  auto fill = [&] { return LICE_GETR(editor->PixelAt(r.left + 3, r.top + 3)); };
  editor->Tick();
  EXPECT_EQ(fill(), 25);
  const int caption = Brightest(editor->Picture(), inner);
  EXPECT_EQ(caption, Look()->main.G);
  c->SetValue(1.0);
  c->MarkDirty(false);
  editor->Tick();
  EXPECT_EQ(fill(), 50);
  Sheet("onoff");
  c->GreyOut(true);
  editor->Tick();
  // The caption at a quarter over the two fills.
  EXPECT_LT(Brightest(editor->Picture(), inner), 50 + (caption - 50) / 3);
}

}  // namespace
