// The control base and the framework's switch, knob and text controls: values, defaults, reports to the
// plug-in, and the arithmetic of switching, dragging and the wheel.
#include <gtest/gtest.h>

#include <cmath>

#include "GraphicsFixture.h"
#include "framework/PlugParam.h"

namespace {

// The host is declared before the plug-in because the plug-in receives its address on
// construction. Controls created inside a test are destroyed before both.
class Controls : public ::testing::Test {
 protected:
  Controls() : plug(kAPISA, &host) {}
  RecordingHost host;
  FakePlug plug;
  std::vector<std::pair<int, int>> events;  // (event, tag)
  // The callback captures the fixture and appends to events, so it is valid only while the test
  // runs.
  IControl::ControlCallback Recorder() {
    return [this](int32_t tag, IControl::ECallbackEvent e, int32_t, int32_t) { events.emplace_back(e, tag); };
  }
};

// The framework's knob draws nothing itself.
class Knob : public IKnobControl {
 public:
  using IKnobControl::IKnobControl;
  bool Draw(IGraphics*) override { return true; }
};

// Frames of a strip: enough for the switch's step.
BitmapRef Strip(int frames) {
  // Only the dimensions are filled in, with frames of 10 by 10 stacked vertically; no pixels are
  // loaded.
  BitmapRef r;
  r.W = 10;
  r.H = 10 * frames;
  r.N = frames;
  return r;
}

// Gain runs from -30 to 30, so 15 normalises to 45 / 60 = 0.75 and its default of 0 to 0.5. An
// index beyond the four parameters behaves like no parameter at all, and -1 stands for having no
// default.
TEST_F(Controls, ABoundControlStartsFromItsParameter) {
  plug.GetParam(kGain)->Set(15.0);
  ProbeControl c(&plug, Rect(0, 0, 10, 10), kGain);
  EXPECT_DOUBLE_EQ(c.GetValue(), 0.75);
  EXPECT_DOUBLE_EQ(c.GetDefaultValue(), 0.5);
  ProbeControl unbound(&plug, Rect(0, 0, 10, 10));
  EXPECT_DOUBLE_EQ(unbound.GetDefaultValue(), -1.0);
  ProbeControl beyond(&plug, Rect(0, 0, 10, 10), 99);
  EXPECT_EQ(beyond.GetParam(), nullptr);
  EXPECT_DOUBLE_EQ(beyond.GetDefaultValue(), -1.0);
}

// A press advances by 1 / (frames - 1) and returns to 0 after 1: three frames give 0.5, 1, 0, 0.5.
// With a single frame that divisor would be zero, so the switch has to toggle between 0 and 1 as
// it does with two.
TEST_F(Controls, SwitchSteps) {
  const struct {
    int frames;
    std::vector<double> values;
  } cases[] = {{3, {0.5, 1.0, 0.0, 0.5}}, {2, {1.0, 0.0}}, {1, {1.0, 0.0, 1.0}}};
  for (const auto& c : cases) {
    ISwitchControl sw(&plug, 0, 0, -1, Strip(c.frames));
    sw.SetCallback(Recorder());
    sw.SetTag(7);
    events.clear();
    for (double expected : c.values) {
      sw.OnMouseDown(1, 1, MouseMod());
      EXPECT_DOUBLE_EQ(sw.GetValue(), expected) << c.frames << " frames";
    }
    EXPECT_EQ(events.size(), c.values.size());
    EXPECT_EQ(events.back(), std::make_pair(static_cast<int>(IControl::kValueChanged), 7));
  }
}

TEST_F(Controls, SwitchReportsToThePlugin) {
  ISwitchControl sw(&plug, 0, 0, kFlag, Strip(2));
  EXPECT_EQ(sw.GetRECT(), Rect(0, 0, 10, 10));
  sw.OnMouseDown(1, 1, MouseMod());
  EXPECT_EQ(plug.GetParam(kFlag)->Value(), 1.0);
  EXPECT_EQ(plug.changes, std::vector<int>{kFlag});
}

TEST_F(Controls, KnobDragIsGearedAndSlowedTenfoldByShiftOrCtrl) {
  // The travel is divided by the knob's height and by the gearing: 20 / 100 / 2 = 0.1. Up is
  // negative in y, so a negative dy raises the value.
  Knob knob(&plug, Rect(0, 0, 50, 100), kGain, IKnobControl::kVertical, 2.0);
  const struct {
    MouseMod mod;
    int dy;
    double change;
  } cases[] = {
      {MouseMod{}, -20, 0.1},                      // 20 px up of a 100 px knob geared 2
      {MouseMod{0, 0, 1, 0, 0}, -20, 0.01},         // Shift
      {MouseMod{0, 0, 0, 1, 0}, 20, -0.01},         // Ctrl, down
  };
  for (const auto& c : cases) {
    knob.SetValue(0.5);
    knob.OnMouseDrag(0, 0, 0, c.dy, c.mod);
    EXPECT_NEAR(knob.GetValue(), 0.5 + c.change, 1e-12);
  }
  Knob horizontal(&plug, Rect(0, 0, 100, 20), kGain, IKnobControl::kHorizontal, 1.0);
  horizontal.SetValue(0.5);
  // A horizontal knob uses its width and only dx: 30 / 100 gives 0.3, and the -50 in y has no
  // effect.
  horizontal.OnMouseDrag(0, 0, 30, -50, MouseMod());
  EXPECT_NEAR(horizontal.GetValue(), 0.8, 1e-12);
  horizontal.OnMouseDrag(0, 0, 500, 0, MouseMod());
  EXPECT_DOUBLE_EQ(horizontal.GetValue(), 1.0);  // clamped by the dirty mark
}

TEST_F(Controls, KnobWheelInParameterUnitsSnapsToTheStepFirst) {
  Knob knob(&plug, Rect(0, 0, 50, 50), kGain);
  // Sets a coarse step of 1 and a fine step of 0.1, both in the parameter's units here.
  knob.SetWheelSteps(1.0, 0.1, false);
  const PlugParam* p = plug.GetParam(kGain);
  const struct {
    double from;
    MouseMod mod;
    int notches;
    double to;
  } cases[] = {
      {0.37, MouseMod{}, 1, 1.0},                  // 0.37 → 0, then +1
      {0.37, MouseMod{0, 0, 0, 1, 0}, -1, 0.3},    // Ctrl: 0.37 → 0.4, then -0.1
      {0.37, MouseMod{}, 0, 0.37},                 // no notch: neither moved nor snapped
      {29.6, MouseMod{}, 2, 30.0},                 // clamped to the range
  };
  // The value is first rounded to the nearest multiple of the active step and then moved by the
  // notches. From 29.6 that gives 30 + 2 = 32, which the range cuts to 30. With zero notches the
  // rounding must be skipped too, or an idle wheel event would change the value.
  for (const auto& c : cases) {
    knob.SetValue(p->ToNormalized(c.from));
    knob.OnMouseWheel(0, 0, c.mod, c.notches);
    // Maps the normalised value back linearly, because the expected results are in the parameter's
    // units.
    EXPECT_NEAR(p->GetMin() + (p->GetMax() - p->GetMin()) * knob.GetValue(), c.to, 1e-9) << c.from;
  }
}

// Without a parameter a notch is worth 0.01, and 0.001 with Shift: three notches lead from 0.5 to
// 0.53, and ten fine ones down to 0.52. No rounding takes place, as 0.52 + 0.05 = 0.57 shows.
TEST_F(Controls, KnobWheelInNormalisedStepsWithoutParameter) {
  Knob knob(&plug, Rect(0, 0, 50, 50), -1);
  knob.SetValue(0.5);
  knob.OnMouseWheel(0, 0, MouseMod(), 3);
  EXPECT_NEAR(knob.GetValue(), 0.53, 1e-12);
  knob.OnMouseWheel(0, 0, MouseMod{0, 0, 1, 0, 0}, -10);
  EXPECT_NEAR(knob.GetValue(), 0.52, 1e-12);
  // The fine step is in parameter units after SetWheelSteps, but without a parameter it stays a fraction.
  knob.SetWheelSteps(0.1, 0.05, true);
  knob.OnMouseWheel(0, 0, MouseMod{0, 0, 1, 0, 0}, 1);
  EXPECT_NEAR(knob.GetValue(), 0.57, 1e-12);
}

TEST_F(Controls, DoubleClickResetsToTheDefault) {
  ProbeControl bound(&plug, Rect(0, 0, 10, 10), kGain);
  bound.SetCallback(Recorder());
  bound.SetValue(0.9);
  // The qualified call reaches the base class, since ProbeControl's override only logs. The
  // default of 0.5 corresponds to 0 in the middle of Gain's range.
  bound.IControl::OnMouseDoubleClick(1, 1, MouseMod());
  EXPECT_DOUBLE_EQ(bound.GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(plug.GetParam(kGain)->Value(), 0.0);
  EXPECT_EQ(events.size(), 1u);
  // No parameter and no pushed value: no default, nothing happens.
  ProbeControl unbound(&plug, Rect(0, 0, 10, 10));
  unbound.SetCallback(Recorder());
  unbound.SetValue(0.3);
  unbound.IControl::OnMouseDoubleClick(1, 1, MouseMod());
  EXPECT_DOUBLE_EQ(unbound.GetValue(), 0.3);
  EXPECT_EQ(events.size(), 1u);
  // The first pushed value becomes the default.
  unbound.SetValueFromParam(0.2);
  unbound.SetValue(0.8);
  unbound.IControl::OnMouseDoubleClick(1, 1, MouseMod());
  EXPECT_DOUBLE_EQ(unbound.GetValue(), 0.2);
}

TEST_F(Controls, ValuesAreClampedAndANanNeverSurvivesTheDirtyMark) {
  ProbeControl c(&plug, Rect(0, 0, 10, 10), kGain);
  const struct {
    double in, out;
  } cases[] = {{1.7, 1.0}, {-0.2, 0.0}, {0.25, 0.25}, {std::nan(""), 0.0}, {INFINITY, 1.0}};
  // Out-of-range values go to the nearer bound, infinity included. A NaN has no nearer bound and
  // takes the lower one, which is 0 here and 0.2 once the range is narrowed below.
  for (const auto& k : cases) {
    c.SetValueFromParam(k.in);
    EXPECT_DOUBLE_EQ(c.GetValue(), k.out) << k.in;
  }
  c.SetClampRange(0.2, 0.6);
  c.SetValueFromUser(0.9);
  EXPECT_DOUBLE_EQ(c.GetValue(), 0.6);
  c.SetValueFromUser(std::nan(""));
  EXPECT_DOUBLE_EQ(c.GetValue(), 0.2);
}

TEST_F(Controls, UserChangesReportToThePluginPushedOnesDoNot) {
  ProbeControl c(&plug, Rect(0, 0, 10, 10), kOrder);
  // Pushing 1.0 first makes the later 0.0 a real change. It must not be reported, because sending
  // a pushed value back would echo it to its source.
  c.SetValueFromParam(1.0);
  EXPECT_TRUE(plug.changes.empty());
  EXPECT_TRUE(c.IsPendingRedraw());
  c.SetValueFromUser(0.0);
  EXPECT_EQ(plug.changes, std::vector<int>{kOrder});
  // Order runs from 1 to 20, so the normalised 0.0 is the value 1.
  EXPECT_DOUBLE_EQ(plug.GetParam(kOrder)->Value(), 1.0);
  // The same value again changes nothing.
  c.SetValueFromUser(0.0);
  EXPECT_EQ(plug.changes.size(), 1u);
}

TEST_F(Controls, HideAndGreyOutMarkPendingAndGreyingDimsTheBlend) {
  ProbeControl c(&plug, Rect(0, 0, 10, 10));
  c.MarkDrawn();
  c.GreyOut(true);
  // Greying acts on the blend weight alone, and lifting it has to bring back the full 1.0.
  EXPECT_FLOAT_EQ(c.GetBlend().weight, 0.25f);
  EXPECT_TRUE(c.IsDirty());
  EXPECT_TRUE(c.IsPendingRedraw());
  c.MarkDrawn();
  c.MarkDrawn();
  c.GreyOut(true);  // unchanged: nothing to redraw
  EXPECT_FALSE(c.IsDirty());
  c.GreyOut(false);
  EXPECT_FLOAT_EQ(c.GetBlend().weight, 1.0f);
  c.Hide(true);
  EXPECT_TRUE(c.IsHidden());
  EXPECT_TRUE(c.IsPendingRedraw());
}

TEST_F(Controls, TextControlMarksDirtyOnlyWhenTheTextChanges) {
  ITextControl t(&plug, Rect(0, 0, 50, 10), TextStyle(), "a");
  t.MarkDrawn();
  t.SetText("a");
  EXPECT_FALSE(t.IsDirty());
  // A null text is stored as an empty string, so GetText still returns a valid pointer. It counts
  // as a change because the text was "a".
  t.SetText(nullptr);
  EXPECT_TRUE(t.IsDirty());
  EXPECT_STREQ(t.GetText(), "");
}

TEST_F(Controls, EmptyCallbackIsNeverCalledAndCallbacksCarryTheTag) {
  ISwitchControl sw(&plug, 0, 0, -1, Strip(2));
  // The press must get through with no callback set; calling an empty std::function would throw.
  sw.OnMouseDown(3, 4, MouseMod());  // no callback: nothing to call
  int calls = 0;
  sw.SetTag(12);
  sw.SetCallback([&](int32_t tag, IControl::ECallbackEvent e, int32_t x, int32_t y) {
    ++calls;
    EXPECT_EQ(tag, 12);
    EXPECT_EQ(e, IControl::kValueChanged);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
  });
  sw.OnMouseDown(3, 4, MouseMod());
  EXPECT_EQ(calls, 1);
}

}  // namespace
