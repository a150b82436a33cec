// The value box and the number box, driven through the headless editor: wheel and drag steps in
// normalised and real units, the alternative-text zone, double clicks, the entry box, host pushes, and
// the number box's 25-pixel steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ControlEvents.h"
#include "GuiFixture.h"
#include "framework/PlugParam.h"
#include "gui/KQValueControls.h"

namespace {

// Plays mouse, wheel and keyboard input into a headless editor and checks what a value box and a
// number box make of it: the parameter's value, the events they send, their text and their pixels.
// Each of the two fixtures opens an editor, adds its controls and points their callbacks at one
// log. The table-driven tests put the parameter or control into a known state before a case acts,
// and clear the log where they count events, so that earlier input is not counted. Tests that
// change hover, press or entry state undo it before the next case.
class ValueBoxes : public GuiFixture {
 protected:
  void SetUp() override {
    Open();
    TextStyle style("Tahoma", 12, Look()->main, kStyleBold);
    gain = Add(new KQValueControl(plug.get(), Rect(100, 100, 180, 114), kGuiGain, style, Look(), "dB"));
    // Coarse step 1.0 and fine step 0.1, both in dB: the cases below go from a snapped 0 to 1.0
    // without a key and from 0.4 to 0.3 with Ctrl.
    gain->SetWheelSteps(1.0, 0.1, false);
    gain->SetTag(1);
    gain->SetCallback(log.Callback());
    freq = Add(new KQValueControl(plug.get(), Rect(100, 130, 180, 144), kGuiFreq, style, Look(), "Hz"));
    // The flag turns only the coarse step into a share of the normalised range, here 0.005. The
    // fine step stays in real units, so Shift moves the frequency by 1 Hz.
    freq->SetWheelSteps(0.005, 1.0, true);
    freq->SetTag(2);
    freq->SetCallback(log.Callback());
    editor->Tick();
  }
  // For both boxes this gives x = (100 + 180) / 2 = 140, well left of the alternative-text zone
  // that begins at 166, so input here reaches the value itself.
  int Mid(const KQValueControl* c) const { return (c->GetRECT().left + c->GetRECT().right) / 2; }
  int MidY(const KQValueControl* c) const { return (c->GetRECT().top + c->GetRECT().bottom) / 2; }
  // Sends Escape (27) and ticks before checking that the entry is gone. A failed ASSERT leaves
  // only this helper, not the test that called it.
  void CloseEntry() {
    editor->Char(27);
    editor->Tick();
    ASSERT_FALSE(g->GetWindow()->EntryOpen());
  }

  KQValueControl* gain = nullptr;
  KQValueControl* freq = nullptr;
  ControlEventLog log;
};

// A wheel delta of 120 is one notch. The value first snaps to a multiple of the step in use, then
// moves: with Shift and 240, 0.37 becomes 0.4 and then 0.4 + 2 x 0.1 = 0.6. A delta of 60
// truncates to no notch, and then the snap is skipped as well.
TEST_F(ValueBoxes, WheelStepsInNormalisedOrRealUnits) {
  const PlugParam* f = plug->GetParam(kGuiFreq);
  const struct {
    int param;
    double from;
    int keys, delta;
    double to;
    const char* why;
  } cases[] = {
      {kGuiGain, 0.37, 0, 120, 1.0, "snaps to 0 dB, then +1"},
      {kGuiGain, 0.37, kCtrl, -120, 0.3, "fine: snaps to 0.4, then -0.1"},
      {kGuiGain, 0.37, kShift, 240, 0.6, "Shift is fine too"},
      {kGuiGain, 0.37, 0, 60, 0.37, "half a notch neither moves nor snaps"},
      {kGuiGain, 29.6, 0, 240, 30.0, "clamped to the maximum"},
      {kGuiGain, 30.0, 0, 120, 30.0, "at the maximum it stays"},
      {kGuiFreq, 440.37, kShift, 120, 441.0, "1 Hz fine step after the snap"},
      {kGuiFreq, 1000.0, 0, 120, f->FromNormalized(f->ToNormalized(1000.0) + 0.005),
       "coarse step of the normalised range"},
  };
  for (const auto& c : cases) {
    KQValueControl* box = c.param == kGuiGain ? gain : freq;
    // The host push comes before the log is cleared, so that the single event expected below can
    // only come from the wheel.
    HostSets(c.param, c.from);
    log.Clear();
    editor->Wheel(Mid(box), MidY(box), c.delta, c.keys);
    EXPECT_NEAR(Value(c.param), c.to, 1e-6) << c.why;
    // Every wheel event reports, whether or not the value moved.
    ASSERT_EQ(log.events.size(), 1u) << c.why;
    EXPECT_EQ(log.events[0], (ControlEvent{box->GetTag(), IControl::kValueChanged, Mid(box), MidY(box)})) << c.why;
  }
}

TEST_F(ValueBoxes, VerticalDragsTurnHalfANotchPerPixel) {
  const struct {
    int moves, dyPerMove, keys;
    double to;
  } cases[] = {
      {1, -1, 0, 0.37},     // one pixel: no notch, only a report
      {6, -1, 0, 0.37},     // one pixel at a time never adds up
      {1, -4, 0, 2.0},      // four pixels up in one event: two notches from the snapped 0
      {1, -9, 0, 4.0},      // 4.5 notches truncated
      {1, 3, 0, -1.0},      // down
      {1, -4, kCtrl, 0.6},  // fine step while Ctrl is held: 0.4 + 0.2
  };
  for (const auto& c : cases) {
    HostSets(kGuiGain, 0.37);
    log.Clear();
    const int x = Mid(gain), y0 = MidY(gain);
    editor->MouseDown(x, y0);
    EXPECT_TRUE(gain->Dragging());
    int y = y0;
    // The modifier keys go with the moves and not with the press, so the fine step is chosen while
    // the drag runs. y keeps the last position for the release.
    for (int i = 0; i < c.moves; ++i) editor->MouseMove(x, y += c.dyPerMove, c.keys);
    editor->MouseUp(x, y);
    EXPECT_FALSE(gain->Dragging());
    EXPECT_NEAR(Value(kGuiGain), c.to, 1e-9) << c.moves << " x " << c.dyPerMove;
    // One report per move, including moves too short for a notch. The press and the release add
    // none.
    EXPECT_EQ(log.Count(IControl::kValueChanged), c.moves);
  }
}

// The right edge, 180, is exclusive, so the zone covers x = 166 to 179: 14 from the right is still
// inside and 15 is not. With an empty alternative text there is no zone, even in the last column.
TEST_F(ValueBoxes, TheAlternativeTextZoneIsTheRightmostFourteenColumns) {
  const struct {
    const char* alt;
    int fromRight;  // x = right - fromRight
    bool inZone;
  } cases[] = {{"CC 7", 1, true}, {"CC 7", 14, true}, {"CC 7", 15, false}, {"", 1, false}};
  const int right = gain->GetRECT().right, y = MidY(gain);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.alt) + " at right - " + std::to_string(c.fromRight));
    gain->SetAltText(c.alt);
    HostSets(kGuiGain, 0.0);
    const int x = right - c.fromRight;
    // The pointer has to be moved there first, because the shown text switches to the alternative
    // while the pointer is in the zone.
    editor->MouseMove(x, y);
    EXPECT_EQ(gain->PointerInZone(), c.inZone);
    EXPECT_EQ(gain->ShownText(), c.inZone ? std::string("CC 7") : std::string("0.00dB"));
    log.Clear();
    editor->Wheel(x, y, 120);
    EXPECT_NEAR(Value(kGuiGain), c.inZone ? 0.0 : 1.0, 1e-9);
    EXPECT_EQ(log.events.size(), c.inZone ? 0u : 1u);
    // In the zone a press starts no drag, just as the wheel above neither changes the value nor
    // reports. A double click there is still passed on, as an event of its own kind.
    editor->MouseDown(x, y);
    EXPECT_EQ(gain->Dragging(), !c.inZone);
    editor->MouseUp(x, y);
    log.Clear();
    editor->DoubleClick(x, y);
    editor->MouseUp(x, y);
    if (c.inZone) {
      ASSERT_EQ(log.events.size(), 1u);
      EXPECT_EQ(log.events[0], (ControlEvent{1, IControl::kReadOnlyDoubleClicked, x, y}));
      EXPECT_FALSE(g->GetWindow()->EntryOpen());
    } else {
      // The prompt option is on by default.
      EXPECT_TRUE(log.events.empty());
      EXPECT_TRUE(g->GetWindow()->EntryOpen());
      CloseEntry();
    }
    editor->Leave();
    EXPECT_FALSE(gain->PointerInZone());
  }
}

TEST_F(ValueBoxes, ACornerTickMarksABoxWithAnAlternativeText) {
  const Rect& r = gain->GetRECT();
  // Taken from the frame drawn in SetUp, before there is an alternative text. The last check
  // compares with it again to show that the tick disappears with the text.
  const LICE_pixel plain = editor->PixelAt(r.right - 3, r.bottom - 4);
  gain->SetAltText("CC 7");
  editor->Tick();
  EXPECT_NE(editor->PixelAt(r.right - 3, r.bottom - 4), plain);
  gain->SetAltText("");
  editor->Tick();
  EXPECT_EQ(editor->PixelAt(r.right - 3, r.bottom - 4), plain);
}

// With prompting on, a plain double click opens the entry box. With it off, Ctrl still opens the
// box and a plain double click resets to the default, 0 dB. Opening the box leaves the 12 dB alone
// and sends nothing.
TEST_F(ValueBoxes, DoubleClickPromptsOrResetsToTheDefault) {
  const struct {
    bool prompts;
    int keys;
    bool entry;
  } cases[] = {{true, 0, true}, {false, kCtrl, true}, {false, 0, false}};
  for (const auto& c : cases) {
    gain->SetDoubleClickPrompts(c.prompts);
    HostSets(kGuiGain, 12.0);
    log.Clear();
    // A double click arrives as press, release, double click, release. The log is cleared before
    // the first press, so the checks also show that the single click reports nothing.
    editor->Click(Mid(gain), MidY(gain), VMD_MOUSE_LEFT, c.keys);
    editor->DoubleClick(Mid(gain), MidY(gain), VMD_MOUSE_LEFT, c.keys);
    editor->MouseUp(Mid(gain), MidY(gain), VMD_MOUSE_LEFT, c.keys);
    EXPECT_EQ(g->GetWindow()->EntryOpen(), c.entry);
    if (c.entry) {
      EXPECT_EQ(Value(kGuiGain), 12.0);
      EXPECT_TRUE(log.events.empty());
      CloseEntry();
    } else {
      EXPECT_EQ(Value(kGuiGain), 0.0);
      ASSERT_EQ(log.events.size(), 1u);
      EXPECT_EQ(log.events[0].event, IControl::kValueChanged);
    }
  }
}

TEST_F(ValueBoxes, RightClickOpensTheEntryBoxAndItsTextIsApplied) {
  editor->Click(Mid(gain), MidY(gain), VMD_MOUSE_RIGHT);
  ASSERT_TRUE(g->GetWindow()->EntryOpen());
  // A 61 by 21 rectangle around the box's middle (140, 107): it starts 30 pixels to the left and
  // 10 above, and so reaches beyond the 14-pixel-high box at top and bottom.
  EXPECT_EQ(g->GetWindow()->EntryRect(), Rect(110, 97, 171, 118));
  editor->Type("-12.5");
  editor->Char(13);
  EXPECT_EQ(Value(kGuiGain), 0.0);  // applied on the next tick
  editor->Tick();
  EXPECT_FALSE(g->GetWindow()->EntryOpen());
  EXPECT_DOUBLE_EQ(Value(kGuiGain), -12.5);
  EXPECT_EQ(gain->ShownText(), "-12.50dB");
}

TEST_F(ValueBoxes, SetRealValueClampsReportsAndSendsAtTheOrigin) {
  const struct {
    double in, out;
  } cases[] = {{12.34, 12.34}, {45.0, 30.0}, {-99.0, -30.0}};
  for (const auto& c : cases) {
    plug->changes.clear();
    log.Clear();
    // No mouse is involved, so the event carries the position 0, 0. An input beyond the range of
    // -30 to 30 is stored as the nearer limit and still gives one host change and one event.
    gain->SetRealValue(c.in);
    EXPECT_NEAR(Value(kGuiGain), c.out, 1e-9) << c.in;
    EXPECT_EQ(plug->changes, std::vector<int>{kGuiGain});
    ASSERT_EQ(log.events.size(), 1u);
    EXPECT_EQ(log.events[0], (ControlEvent{1, IControl::kValueChanged, 0, 0}));
  }
}

TEST_F(ValueBoxes, ShownTextsAreCapped) {
  gain->SetAltText("a learned controller with a long name");
  editor->MouseMove(gain->GetRECT().right - 2, MidY(gain));
  // Cut after 19 bytes. The pointer must be in the zone for this text to be the one shown.
  EXPECT_EQ(gain->ShownText(), "a learned controlle");
  EXPECT_EQ(gain->ShownText().size(), KQValueControl::kMaxAltText);
  const TextStyle style;
  // "1000.00" and a unit of two-byte characters: the cut never splits one.
  KQValueControl* wide = Add(new KQValueControl(plug.get(), Rect(0, 0, 80, 14), kGuiFreq, style, Look(),
                                                "\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5"));
  // "1000.00" takes 7 bytes and eight two-byte characters take 16, together 23. The ninth would
  // make 25 and is dropped whole.
  EXPECT_EQ(wide->ShownText(), "1000.00\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5\xC2\xB5");
  EXPECT_LE(wide->ShownText().size(), KQValueControl::kMaxValueText);
}

TEST_F(ValueBoxes, AHostChangeIsShownOnTheNextFrameAndStepsContinueFromIt) {
  // Lets the redraws left over from SetUp finish, so that the dirty flag seen below can only come
  // from the host's change.
  editor->Tick(2);
  ASSERT_FALSE(gain->IsDirty());
  const Rect& r = gain->GetRECT();
  // A copy, so that the frame drawn after the change cannot alter the picture it is compared with.
  const LICE_MemBitmap before = editor->Picture();
  HostSets(kGuiGain, 7.3);
  EXPECT_TRUE(gain->IsDirty());
  EXPECT_TRUE(gain->IsPendingRedraw());
  EXPECT_EQ(gain->ShownText(), "7.30dB");
  editor->Tick();
  bool changed = false;
  const LICE_IBitmap& after = editor->Picture();
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) changed |= LICE_GetPixel(&after, x, y) != LICE_GetPixel(&before, x, y);
  }
  EXPECT_TRUE(changed);
  editor->Wheel(Mid(gain), MidY(gain), 120);
  // 7.3 snaps to 7 and one notch makes 8. Had the box stepped from its earlier value, the result
  // would differ.
  EXPECT_NEAR(Value(kGuiGain), 8.0, 1e-9);
}

// One fill adds 25 to the red channel: idle 25, hovered 50, hovered and dragged 75. A greyed box
// keeps its single fill.
TEST_F(ValueBoxes, EachShownStateAddsOneFillAndGreyingKeepsTheBoxReadable) {
  const struct {
    bool over, drag, greyed;
    int red;
  } cases[] = {{false, false, false, 25}, {true, false, false, 50}, {true, true, false, 75}, {false, false, true, 25}};
  const Rect& r = gain->GetRECT();
  for (const auto& c : cases) {
    gain->GreyOut(c.greyed);
    if (c.over) gain->OnMouseOver(r.left + 1, r.top + 1, MouseMod());
    if (c.drag) gain->OnMouseDown(r.left + 1, r.top + 1, MouseMod{1, 0, 0, 0, 0});
    editor->Tick();
    EXPECT_EQ(LICE_GETR(editor->PixelAt(r.left, r.bottom - 1)), c.red) << c.over << c.drag << c.greyed;
    // Release and leave run for each row, also for those that never pressed or hovered, so that no
    // state is carried into the next row.
    gain->OnMouseUp(0, 0, MouseMod());
    gain->OnMouseOut();
  }
}

// ---- Number box -----------------------------------------------------------------------------------------

class NumberBox : public GuiFixture {
 protected:
  void SetUp() override {
    Open();
    TextStyle style("Tahoma", 12, Look()->main, kStyleBold);
    box = Add(new KQNumberControl(plug.get(), Rect(100, 100, 149, 115), kGuiOrder, style, Look()));
    box->SetTag(3);
    box->SetCallback(log.Callback());
    editor->Tick();
  }
  KQNumberControl* box = nullptr;
  ControlEventLog log;
};

// Up and right count as plus, down and left as minus. Each axis is divided by 25 and truncated
// before the two are added: 24 left and 49 up give 0 + 1, so 10 becomes 11. The sum is then
// clamped to 1 to 20.
TEST_F(NumberBox, DragsStepByOnePer25PixelsOnEachAxis) {
  const struct {
    int start, dx, dy, button, to;
  } cases[] = {
      {10, 0, -24, VMD_MOUSE_LEFT, 10},   // 24 px up: nothing yet
      {10, 0, -25, VMD_MOUSE_LEFT, 11},   // 25 px up: one more
      {10, -25, -25, VMD_MOUSE_LEFT, 10}, // up and left cancel
      {10, 25, 0, VMD_MOUSE_LEFT, 11},    // right adds too
      {10, -24, -49, VMD_MOUSE_LEFT, 11}, // each axis truncated on its own
      {10, 0, 50, VMD_MOUSE_RIGHT, 8},    // any button drags
      {1, 0, 200, VMD_MOUSE_LEFT, 1},     // not below the minimum
      {19, 0, -200, VMD_MOUSE_LEFT, 20},  // not above the maximum
  };
  for (const auto& c : cases) {
    HostSets(kGuiOrder, c.start);
    log.Clear();
    editor->MouseDown(120, 107, c.button);
    EXPECT_TRUE(box->Dragging());
    // Long drags end far outside the box, for example at y = 107 - 200, and still count because
    // the pressed box keeps the drag.
    editor->MouseMove(120 + c.dx, 107 + c.dy);
    editor->MouseUp(120 + c.dx, 107 + c.dy, c.button);
    EXPECT_FALSE(box->Dragging());
    EXPECT_EQ(Value(kGuiOrder), c.to) << c.start << " moved " << c.dx << "," << c.dy;
    // The drag changes the parameter as a user change and sends nothing.
    EXPECT_TRUE(log.events.empty());
  }
}

// Three wheel notches and a double click with Ctrl both leave the 9 alone, and no entry box opens.
// A plain double click sets the default, 2. The log is not cleared in between, so its single event
// also proves the earlier input silent.
TEST_F(NumberBox, TheWheelIsIgnoredAndADoubleClickResetsWithoutAPrompt) {
  HostSets(kGuiOrder, 9);
  editor->Wheel(120, 107, 360);
  EXPECT_EQ(Value(kGuiOrder), 9.0);
  EXPECT_TRUE(log.events.empty());
  editor->Click(120, 107, VMD_MOUSE_LEFT, kCtrl);
  editor->DoubleClick(120, 107, VMD_MOUSE_LEFT, kCtrl);
  editor->MouseUp(120, 107, VMD_MOUSE_LEFT, kCtrl);
  EXPECT_FALSE(g->GetWindow()->EntryOpen());
  EXPECT_EQ(Value(kGuiOrder), 9.0);
  editor->Click(120, 107);
  editor->DoubleClick(120, 107);
  editor->MouseUp(120, 107);
  EXPECT_EQ(Value(kGuiOrder), 2.0);
  ASSERT_EQ(log.events.size(), 1u);
  EXPECT_EQ(log.events[0], (ControlEvent{3, IControl::kValueChanged, 120, 107}));
}

TEST_F(NumberBox, FillsInsideItsFrameOnePerState) {
  const struct {
    bool over, drag;
    int red;
  } cases[] = {{false, false, 25}, {true, false, 50}, {true, true, 75}};
  for (const auto& c : cases) {
    if (c.over) editor->MouseMove(102, 103);
    if (c.drag) editor->MouseDown(102, 103);
    editor->Tick();
    EXPECT_EQ(LICE_GETR(editor->PixelAt(103, 103)), c.red) << c.over << c.drag;
    // The frame sits on the rectangle's edge, outside the fill.
    EXPECT_NE(LICE_GETR(editor->PixelAt(100, 107)), c.red);
    // The button is released before the pointer leaves, which ends the drag and then the hover.
    if (c.drag) editor->MouseUp(102, 103);
    editor->Leave();
  }
}

}  // namespace
