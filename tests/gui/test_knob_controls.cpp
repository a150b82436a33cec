// The knob and the fader, driven through the headless editor: the strip frame drawn for a value and where,
// drags with gearing, the wheel, hover, the value line, the entry box, and the fader's geometry, clicks,
// wheel and groove.
#include <gtest/gtest.h>

#include <algorithm>

#include "ControlEvents.h"
#include "GuiFixture.h"
#include "framework/PlugParam.h"
#include "gui/KQKnobControls.h"
#include "tests/common/PictureChecks.h"

namespace {

class Knobs : public GuiFixture {
 protected:
  void SetUp() override {
    Open();
    style = TextStyle("Tahoma", 12, Look()->main, kStyleBold);
    // As the editor sizes them: knob size wide, knob size + text size + 1 tall, + text size with a value.
    captioned = Add(new KQKnobMultiControlText(plug.get(), Rect(100, 100, 164, 189), kGuiGain,
                                               KQKnobMultiControlText::kKnobBig, style, Look(), "GAIN", 5.0, "dB", true));
    captioned->SetWheelSteps(1.0, 0.1, false);
    captioned->SetCallback(log.Callback());
    plain = Add(new KQKnobMultiControlText(plug.get(), Rect(300, 100, 364, 164), kGuiQuality,
                                           KQKnobMultiControlText::kKnobBig, style, Look(), "", 1.0, "", false));
    plain->SetCallback(log.Callback());
    editor->Tick();
  }
  TextStyle style;
  KQKnobMultiControlText* captioned = nullptr;
  KQKnobMultiControlText* plain = nullptr;
  ControlEventLog log;
};

TEST_F(Knobs, TheStripFrameFollowsAHostChangeBelowTheCaptionOrAboveTheRectangle) {
  const BitmapRef& strip = Look()->Bitmap(kLookKnobBig);
  ASSERT_EQ(strip.N, 64);
  EXPECT_EQ(captioned->KnobRect(), Rect(100, 113, 164, 177));
  EXPECT_EQ(plain->KnobRect(), Rect(300, 96, 364, 160));
  const struct {
    double value;
    int frame;
  } cases[] = {{0.0, 1}, {1.0, 64}, {0.5, 33}, {0.49, 32}};
  for (const auto& c : cases) {
    for (KQKnobMultiControlText* knob : {captioned, plain}) {
      g->SetControlsFromParam(knob->ParamIdx(), c.value);
      EXPECT_TRUE(knob->IsPendingRedraw());
      EXPECT_EQ(knob->Frame(), c.frame) << c.value;
    }
    // The captionless knob draws above its own rectangle, so let the whole editor be repainted.
    g->SetAllDirty();
    editor->Tick();
    EXPECT_TRUE(ShowsFrame(editor->Picture(), strip, captioned->KnobRect(), c.frame)) << c.value;
    EXPECT_TRUE(ShowsFrame(editor->Picture(), strip, plain->KnobRect(), c.frame)) << c.value;
  }
}

TEST_F(Knobs, DragsAreGearedAndTenTimesFinerWithShiftOrCtrl) {
  const struct {
    bool captionedKnob;
    int dy, keys;
    double change;
  } cases[] = {
      {false, -32, 0, 0.5},        // half of a 64-pixel knob geared 1
      {false, -32, kShift, 0.05},  // ten times finer
      {false, 32, kCtrl, -0.05},
      {true, -89, 0, 0.2},         // a whole 89-pixel knob geared 5
  };
  for (const auto& c : cases) {
    KQKnobMultiControlText* knob = c.captionedKnob ? captioned : plain;
    g->SetControlsFromParam(knob->ParamIdx(), 0.25);
    log.Clear();
    const int x = knob->GetRECT().left + 20, y = knob->GetRECT().top + 50;
    editor->MouseDown(x, y);
    editor->MouseMove(x, y + c.dy, c.keys);
    editor->MouseUp(x, y + c.dy);
    EXPECT_NEAR(knob->GetValue(), 0.25 + c.change, 1e-12) << c.dy;
    EXPECT_NEAR(Normalized(knob->ParamIdx()), 0.25 + c.change, 1e-9) << c.dy;
    EXPECT_EQ(log.Count(IControl::kValueChanged), 1);
  }
}

// A knob on whole numbers: 19 steps over 64 pixels, so a pixel turns it less than a third of a step. The pixels add
// up over the moves of a drag, and the knob always shows the number the parameter holds.
TEST_F(Knobs, MovesSmallerThanAStepAddUpAndTheKnobShowsTheStoredStep) {
  auto* order = Add(new KQKnobMultiControlText(plug.get(), Rect(500, 100, 564, 164), kGuiOrder,
                                               KQKnobMultiControlText::kKnobBig, style, Look(), "", 1.0, "", false));
  const struct {
    const char* what;
    int moves, pixels;  // each move's pixels, down positive
    double order;
  } cases[] = {
      {"one pixel up", 1, -1, 2},           // 2 + 19 / 64
      {"two one-pixel moves up", 2, -1, 3},  // 2 + 38 / 64
      {"seven one-pixel moves up", 7, -1, 4},
      {"one seven-pixel move up", 1, -7, 4},
      {"seven one-pixel moves down", 7, 1, 1},
  };
  for (const auto& c : cases) {
    HostSets(kGuiOrder, 2);
    const int x = 530;
    int y = 130;
    editor->MouseDown(x, y);
    for (int i = 0; i < c.moves; ++i) {
      y += c.pixels;
      editor->MouseMove(x, y);
      EXPECT_DOUBLE_EQ(order->GetValue(), Normalized(kGuiOrder)) << c.what << ", move " << i;
    }
    editor->MouseUp(x, y);
    EXPECT_EQ(Value(kGuiOrder), c.order) << c.what;
  }
}

TEST_F(Knobs, TheWheelSnapsRealStepsAndAHalfNotchDoesNothing) {
  const struct {
    double from;
    int keys, delta;
    double to;
  } cases[] = {{0.37, 0, 120, 1.0}, {0.37, kCtrl, -120, 0.3}, {0.37, 0, 60, 0.37}};
  for (const auto& c : cases) {
    HostSets(kGuiGain, c.from);
    editor->Wheel(120, 150, c.delta, c.keys);
    EXPECT_NEAR(Value(kGuiGain), c.to, 1e-9) << c.from << " by " << c.delta;
  }
}

TEST_F(Knobs, HoverBrightensTheValueTextOnly) {
  HostSets(kGuiGain, 12.0);
  g->SetAllDirty();
  editor->Tick();
  const Rect& r = captioned->GetRECT();
  const Rect valueLine(r.left, r.bottom - 12, r.right, r.bottom);
  const Rect above(r.left, r.top, r.right, r.bottom - 12);
  const LICE_MemBitmap before = editor->Picture();
  // The main colour's brightest channel is green.
  const int green = Brightest(before, valueLine);
  EXPECT_EQ(green, Look()->main.G);
  editor->MouseMove(r.left + 5, r.top + 40);
  editor->Tick();
  EXPECT_EQ(Brightest(editor->Picture(), valueLine), green + 25);
  EXPECT_TRUE(SameInside(editor->Picture(), before, above));
  editor->Leave();
  editor->Tick();
  EXPECT_EQ(Brightest(editor->Picture(), valueLine), green);
}

TEST_F(Knobs, TheValueLineShowsADisplayTextOrTheNumberInItsPrecision) {
  // A double with step 1 has precision 0: its number is rounded, halves away from zero.
  plug->GetParam(kGuiMask)->InitDouble("Pan", 0.0, -100.0, 100.0, 1.0);
  const struct {
    int param;
    double real;
    const char* unit;
    const char* shown;
  } cases[] = {
      {kGuiType, 2, "", "BAND"},       // a display text, without the unit
      {kGuiOrder, 7, " ORD", "7 ORD"},
      {kGuiGain, 12.5, "dB", "12.50dB"},
      {kGuiMask, 12.6, "", "13"},
      {kGuiMask, -12.5, "", "-13"},
      {kGuiMask, -0.4, "", "0"},
  };
  for (const auto& c : cases) {
    plug->GetParam(c.param)->Set(c.real);
    KQKnobMultiControlText knob(plug.get(), Rect(0, 0, 32, 57), c.param, KQKnobMultiControlText::kKnobSmall, style,
                                Look(), "X", 1.0, c.unit, true);
    EXPECT_EQ(knob.ValueText(), c.shown) << c.real;
  }
}

TEST_F(Knobs, RightClickAndCtrlDoubleClickPromptAPlainDoubleClickResets) {
  const struct {
    int button, keys;
    bool doubleClick, entry;
  } cases[] = {
      {VMD_MOUSE_RIGHT, 0, false, true},
      {VMD_MOUSE_LEFT, kCtrl, true, true},
      {VMD_MOUSE_LEFT, 0, true, false},
  };
  for (const auto& c : cases) {
    HostSets(kGuiGain, 9.0);
    editor->Click(130, 150, c.button, c.keys);
    if (c.doubleClick) {
      editor->DoubleClick(130, 150, c.button, c.keys);
      editor->MouseUp(130, 150, c.button, c.keys);
    }
    EXPECT_EQ(g->GetWindow()->EntryOpen(), c.entry);
    EXPECT_EQ(Value(kGuiGain), c.entry ? 9.0 : 0.0);
    if (c.entry) {
      editor->Type("-4");
      editor->Char(13);
      editor->Tick();
      EXPECT_EQ(Value(kGuiGain), -4.0);
    }
  }
}

// ---- Fader ----------------------------------------------------------------------------------------------

class Faders : public GuiFixture {
 protected:
  void SetUp() override {
    Open();
    const BitmapRef& handle = Look()->Bitmap(kLookFader);
    ASSERT_EQ(handle.W, 20);
    ASSERT_EQ(handle.H, 12);
    vertical = Add(new KQFaderControl(plug.get(), 100, 50, 100, kGuiGain, handle, Look(), KQFaderControl::kVertical));
    horizontal = Add(new KQFaderControl(plug.get(), 200, 50, 150, kGuiQuality, handle, Look(), 7));
    for (KQFaderControl* f : {vertical, horizontal}) f->SetCallback(log.Callback());
    editor->Tick();
  }
  KQFaderControl* vertical = nullptr;
  KQFaderControl* horizontal = nullptr;
  ControlEventLog log;
};

TEST_F(Faders, GeometryAndHandlePositions) {
  EXPECT_TRUE(vertical->IsVertical());
  EXPECT_FALSE(horizontal->IsVertical());  // any direction but 0
  EXPECT_EQ(vertical->GetRECT(), Rect(100, 50, 120, 150));
  EXPECT_EQ(horizontal->GetRECT(), Rect(200, 50, 350, 62));
  const struct {
    bool vert;
    double value;
    Rect handle;
  } cases[] = {
      {true, 1.0, Rect(100, 50, 120, 62)},  {true, 0.0, Rect(100, 138, 120, 150)},
      {true, 0.5, Rect(100, 94, 120, 106)}, {false, 0.0, Rect(200, 50, 220, 62)},
      {false, 1.0, Rect(330, 50, 350, 62)}, {false, 0.33, Rect(242, 50, 262, 62)},  // trunc(130 × 0.33) = 42
  };
  for (const auto& c : cases) EXPECT_EQ((c.vert ? vertical : horizontal)->HandleRect(c.value), c.handle) << c.value;
  // The layout moves it; the target rectangle goes along.
  vertical->SetGeometry(10, 20, 60);
  EXPECT_EQ(vertical->GetRECT(), Rect(10, 20, 30, 80));
  EXPECT_EQ(vertical->GetTargetRECT(), vertical->GetRECT());
}

TEST_F(Faders, ALeftPressJumpsTheHandleCentreToThePointerAndDragsFollow) {
  const struct {
    bool vert;
    int x, y;
    double value;
  } cases[] = {
      {true, 110, 56, 1.0},    // top + extent / 2
      {true, 110, 100, 0.5},   // 1 - (50 - 6) / 88
      {true, 110, 149, 0.0},   // below the travel: clamped
      {false, 210, 55, 0.0},   // left + extent / 2
      {false, 275, 55, 0.5},   // (75 - 10) / 130
      {false, 349, 55, 1.0},   // clamped
  };
  for (const auto& c : cases) {
    KQFaderControl* f = c.vert ? vertical : horizontal;
    log.Clear();
    editor->MouseDown(c.x, c.y);
    EXPECT_NEAR(f->GetValue(), c.value, 1e-12) << c.x << "," << c.y;
    EXPECT_NEAR(Normalized(f->ParamIdx()), c.value, 1e-9);
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0], (ControlEvent{-1, IControl::kValueChanged, c.x, c.y}));
    // A drag follows the pointer.
    editor->MouseMove(c.vert ? c.x : 214, c.vert ? 60 : c.y);
    EXPECT_NEAR(f->GetValue(), c.vert ? 1.0 - 4.0 / 88 : 4.0 / 130, 1e-12);
    EXPECT_EQ(log.events.size(), 2u);
    editor->MouseUp(c.x, c.y);
  }
  // A drag with the right button held does not move it.
  const double before = vertical->GetValue();
  vertical->OnMouseDrag(110, 149, 0, 10, MouseMod{0, 1, 0, 0, 0});
  EXPECT_DOUBLE_EQ(vertical->GetValue(), before);
}

TEST_F(Faders, TheWheelStepsAHundredthOrAThousandthOfTheRange) {
  const struct {
    int keys, notches;
    double change;
  } cases[] = {{kCtrl, 3, 0.003}, {0, 2, 0.02}, {kShift, -1, -0.001}};
  for (const auto& c : cases) {
    g->SetControlsFromParam(kGuiGain, 0.5);
    log.Clear();
    editor->Wheel(110, 100, 120 * c.notches, c.keys);
    EXPECT_NEAR(vertical->GetValue(), 0.5 + c.change, 1e-12);
    EXPECT_EQ(log.Count(IControl::kValueChanged), 1);
  }
}

TEST_F(Faders, ARightPressOpensTheEntryBoxAndReports) {
  editor->MouseDown(110, 100, VMD_MOUSE_RIGHT);
  EXPECT_TRUE(g->GetWindow()->EntryOpen());
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0], (ControlEvent{-1, IControl::kValueChanged, 110, 100}));
  editor->MouseUp(110, 100, VMD_MOUSE_RIGHT);
  editor->Type("15");
  editor->Char(13);
  editor->Tick();
  EXPECT_EQ(Value(kGuiGain), 15.0);
  EXPECT_DOUBLE_EQ(vertical->GetValue(), 0.75);
}

TEST_F(Faders, TheGrooveLightensUnderThePointer) {
  g->SetControlsFromParam(kGuiGain, 1.0);  // handle at the top, out of the way
  const struct {
    bool over;
    int dark, light;
  } cases[] = {{false, 0, 80}, {true, 25, 105}};
  for (const auto& c : cases) {
    if (c.over) editor->MouseMove(110, 120);
    editor->Tick();
    EXPECT_EQ(LICE_GETR(editor->PixelAt(110, 120)), c.dark);
    EXPECT_EQ(LICE_GETR(editor->PixelAt(111, 120)), c.light);
    EXPECT_EQ(LICE_GETR(editor->PixelAt(109, 120)), 0);
    // The other fader is not under the pointer.
    EXPECT_EQ(LICE_GETR(editor->PixelAt(275, 57)), 80);
  }
}

}  // namespace
