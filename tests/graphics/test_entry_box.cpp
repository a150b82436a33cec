// The value-entry box: opening from a control, what it lets through, when and how its text is applied,
// and the pop-up menu for parameters with display texts.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"
#include "framework/PlugParam.h"

namespace {

class EntryBox : public EditorFixture {
 protected:
  void SetUp() override {
    Open();
    gain = Add(Rect(100, 100, 160, 140), kGain);
    order = Add(Rect(200, 100, 240, 120), kOrder);
    mode = Add(Rect(10, 200, 60, 220), kMode);
    text = Add(Rect(10, 10, 150, 30));
    for (ProbeControl* c : {gain, order, mode}) c->SetEntryDisabled(false);
    editor->Tick();
  }
  // Right click opens the numeric box of a parameter control.
  void OpenEntry(ProbeControl* c) {
    const Rect& r = c->GetRECT();
    editor->Click(r.left + 1, r.top + 1, VMD_MOUSE_RIGHT);
    ASSERT_TRUE(Win()->EntryOpen());
  }
  void OpenText(const char* initial, bool multiline = false, int length = 40) {
    text->SetTextEntryLength(length);
    g->CreateTextEntry(text, text->GetTextStyle(), text->GetRECT(), initial, nullptr, multiline);
    ASSERT_TRUE(Win()->EntryOpen());
  }
  double Real(int idx) const { return plug->GetParam(idx)->Value(); }

 public:
  ProbeControl *gain = nullptr, *order = nullptr, *mode = nullptr, *text = nullptr;
};

TEST_F(EntryBox, OpensCentredOnTheControlWithTheCurrentTextSelected) {
  plug->GetParam(kGain)->Set(3.5);
  OpenEntry(gain);
  // 60 × 20 around the middle, the edit box one pixel wider and taller.
  EXPECT_EQ(Win()->EntryRect(), Rect(100, 110, 161, 131));
  EXPECT_EQ(Win()->EntryText(), "3.50");
  EXPECT_EQ(Win()->EntryState(), IGraphicsWin::kEntryEditing);
  EXPECT_TRUE(gain->IsPendingRedraw());
  // The release of the press that opened it freed the mouse.
  EXPECT_FALSE(editor->captured);
  // Typing replaces the selection.
  editor->Type("7");
  EXPECT_EQ(Win()->EntryText(), "7");
  // The box is drawn over the picture, not into the layer.
  EXPECT_EQ(editor->PixelAt(105, 112), LICE_RGBA(255, 255, 255, 255));
  EXPECT_EQ(LICE_GetPixel(g->DrawLayer(), 105, 112), LICE_RGBA(200, 100, 50, 255));
}

TEST_F(EntryBox, EntryIsRefusedWhenDisabledOrUnbound) {
  gain->SetEntryDisabled(true);
  editor->Click(101, 101, VMD_MOUSE_RIGHT);
  EXPECT_FALSE(Win()->EntryOpen());
  text->SetEntryDisabled(false);
  editor->Click(11, 11, VMD_MOUSE_RIGHT);
  EXPECT_FALSE(Win()->EntryOpen());
}

TEST_F(EntryBox, CharacterFilter) {
  const struct {
    ProbeControl* EntryBox::*control;
    const char* typed;
    const char* kept;
  } cases[] = {
      {&EntryBox::order, "1.5", "15"}, {&EntryBox::order, "-3a+", "-3+"},        {&EntryBox::gain, "-1.5e", "-1.5"},
      {&EntryBox::order, "B2", "2"},   {&EntryBox::gain, "12345678", "1234567"},
  };
  for (const auto& c : cases) {
    OpenEntry(this->*c.control);
    editor->Type(c.typed);
    EXPECT_EQ(Win()->EntryText(), c.kept) << c.typed;
    editor->Char(27);
    editor->Tick();
    ASSERT_FALSE(Win()->EntryOpen());
  }
  // Without a parameter everything printable passes, up to the control's entry length.
  OpenText("", false, 6);
  editor->Type("a1.5 éx!");
  EXPECT_EQ(Win()->EntryText(), "a1.5 é");
}

TEST_F(EntryBox, EditingKeys) {
  OpenText("hello");
  editor->KeyDown(VMD_KEY_END);
  editor->Char(8);
  editor->KeyDown(VMD_KEY_HOME);
  editor->Type(">");
  editor->KeyDown(VMD_KEY_RIGHT);
  editor->KeyDown(VMD_KEY_DELETE);
  EXPECT_EQ(Win()->EntryText(), ">hll");
  editor->KeyDown(VMD_KEY_END, VMD_MOD_SHIFT);
  editor->Type("X");
  EXPECT_EQ(Win()->EntryText(), ">hX");
}

// The press that opened the box is over once it is released: after the box, the pointer hovers other controls.
TEST_F(EntryBox, AfterTheBoxThePointerHoversOtherControls) {
  OpenEntry(gain);
  ASSERT_FALSE(host.log.empty());
  EXPECT_EQ(host.log.back(), "end " + std::to_string(kGain)) << "the press's gesture is closed";
  editor->Char(27);
  editor->Tick();
  ASSERT_FALSE(Win()->EntryOpen());
  editor->MouseMove(210, 110);
  EXPECT_EQ(g->HoveredControlIdx(), g->GetControlIdx(order));
}

TEST_F(EntryBox, EnterCommitsOnTheNextTickEscapeCancels) {
  OpenEntry(gain);
  editor->Type("12.5");
  editor->Char(13);
  EXPECT_EQ(Win()->EntryState(), IGraphicsWin::kEntryCommit);
  EXPECT_TRUE(Win()->EntryOpen());
  EXPECT_DOUBLE_EQ(Real(kGain), 0.0);
  editor->Tick();
  EXPECT_FALSE(Win()->EntryOpen());
  EXPECT_NEAR(Real(kGain), 12.5, 1e-9);
  EXPECT_EQ(plug->changes.back(), kGain);

  OpenEntry(gain);
  editor->Type("3");
  editor->Char(27);
  EXPECT_EQ(Win()->EntryState(), IGraphicsWin::kEntryCancel);
  editor->Tick();
  EXPECT_FALSE(Win()->EntryOpen());
  EXPECT_NEAR(Real(kGain), 12.5, 1e-9);
}

TEST_F(EntryBox, WhileTypingTheEditorStandsStill) {
  OpenEntry(gain);
  const int ticks = gain->ticks;
  const int64_t draws = g->DrawCount();
  text->MarkDirty(false);
  editor->Tick(5);
  editor->MouseMove(12, 12);
  editor->Wheel(12, 12, 120);
  EXPECT_EQ(gain->ticks, ticks);
  EXPECT_EQ(g->DrawCount(), draws);
  EXPECT_TRUE(text->log.empty());
  EXPECT_EQ(text->overs, 0);
  EXPECT_EQ(Win()->EntryState(), IGraphicsWin::kEntryEditing);
}

TEST_F(EntryBox, PressingOutsideTheBoxCommitsAndReachesNoControl) {
  OpenEntry(gain);
  editor->Type("-4");
  editor->Click(12, 12);
  EXPECT_TRUE(text->log.empty());
  EXPECT_EQ(Win()->EntryState(), IGraphicsWin::kEntryCommit);
  editor->Tick();
  EXPECT_NEAR(Real(kGain), -4.0, 1e-9);
  // A press inside the box keeps editing.
  OpenEntry(gain);
  editor->Type("9");
  editor->Click(110, 115);
  EXPECT_EQ(Win()->EntryState(), IGraphicsWin::kEntryEditing);
  // Losing the focus commits as well.
  editor->FocusLost();
  editor->Tick();
  EXPECT_NEAR(Real(kGain), 9.0, 1e-9);
}

TEST_F(EntryBox, CommittedTextBecomesAValue) {
  const struct {
    ProbeControl* EntryBox::*control;
    int param;
    bool negated;
    const char* typed;
    double expected;
  } cases[] = {
      {&EntryBox::gain, kGain, false, "99", 30.0},     // clamped to the range
      {&EntryBox::gain, kGain, false, "", 0.0},        // no number: 0
      {&EntryBox::gain, kGain, false, "-", 0.0},
      {&EntryBox::gain, kGain, true, "6", -6.0},       // shown negated, typed negated
      {&EntryBox::order, kOrder, false, "-3", 1.0},    // 0 clamped up to the minimum
      {&EntryBox::order, kOrder, false, "1.5", 15.0},  // the point never made it into the box
  };
  for (const auto& c : cases) {
    plug->GetParam(c.param)->SetDisplayNegated(c.negated);
    plug->GetParam(c.param)->Set(plug->GetParam(c.param)->GetMax());
    (this->*c.control)->SetValueFromParam(1.0);
    OpenEntry(this->*c.control);
    // Replace whatever the box starts with.
    editor->KeyDown(VMD_KEY_HOME);
    editor->KeyDown(VMD_KEY_END, VMD_MOD_SHIFT);
    editor->Char(8);
    editor->Type(c.typed);
    editor->Char(13);
    editor->Tick();
    EXPECT_NEAR(Real(c.param), c.expected, 1e-9) << c.typed;
    plug->GetParam(c.param)->SetDisplayNegated(false);
  }
}

TEST_F(EntryBox, BoolAndEnumTextMustMatchExactly) {
  auto* flag = Add(Rect(300, 200, 340, 220), kFlag);
  const struct {
    int param;
    IControl* control;
    const char* text;
    double expected;
  } cases[] = {{kMode, mode, "B", 1.0},  {kMode, mode, "b", 0.0},  {kMode, mode, "C ", 0.0},
               {kMode, mode, "2", 0.0},  {kFlag, flag, "on", 1.0}, {kFlag, flag, "ON", 0.0}};
  for (const auto& c : cases) {
    // These parameters get a menu from the prompt; a box for them starts from a text, and the filter lets
    // no letter in, so the text is committed as it came.
    plug->GetParam(c.param)->Set(plug->GetParam(c.param)->GetMax());
    c.control->SetValueFromParam(1.0);
    g->CreateTextEntry(c.control, c.control->GetTextStyle(), c.control->GetRECT(), c.text, plug->GetParam(c.param),
                       false);
    ASSERT_TRUE(Win()->EntryOpen());
    editor->KeyDown(VMD_KEY_END);
    editor->Type("x");
    EXPECT_EQ(Win()->EntryText(), c.text);
    editor->Char(13);
    editor->Tick();
    EXPECT_DOUBLE_EQ(Real(c.param), c.expected) << c.text;
  }
}

TEST_F(EntryBox, TextWithoutParameterGoesToOnTextEntered) {
  OpenText("name");
  editor->KeyDown(VMD_KEY_END);
  editor->Type("d");
  editor->Char(13);
  editor->Tick();
  EXPECT_EQ(text->entered, std::vector<std::string>{"named"});
}

TEST_F(EntryBox, EnterAddsALineInAMultiLineBox) {
  OpenText("one", true);
  editor->KeyDown(VMD_KEY_END);
  editor->Char(13);
  editor->Type("two");
  EXPECT_EQ(Win()->EntryState(), IGraphicsWin::kEntryEditing);
  EXPECT_EQ(Win()->EntryText(), "one\ntwo");
  editor->FocusLost();
  editor->Tick();
  EXPECT_EQ(text->entered, std::vector<std::string>{"one\ntwo"});
}

TEST_F(EntryBox, OnlyOneBoxAtATime) {
  OpenText("first");
  g->CreateTextEntry(gain, gain->GetTextStyle(), gain->GetRECT(), "x", plug->GetParam(kGain), false);
  EXPECT_EQ(Win()->EntryControl(), text);
  EXPECT_EQ(Win()->EntryText(), "first");
}

TEST_F(EntryBox, AppliedTextIsCutTo255Bytes) {
  OpenText(std::string(300, 'x').c_str(), false, 400);
  editor->Char(13);
  editor->Tick();
  ASSERT_EQ(text->entered.size(), 1u);
  EXPECT_EQ(text->entered[0].size(), 255u);
}

TEST_F(EntryBox, ClosingTheEditorDropsAnOpenBox) {
  OpenText("keep?");
  editor.reset();
  EXPECT_TRUE(text->entered.empty());
}

TEST_F(EntryBox, DisplayTextsArePickedFromAMenu) {
  plug->GetParam(kMode)->Set(1.0);
  editor->menuAnswers.push_back(2);
  editor->Click(11, 201, VMD_MOUSE_RIGHT);
  ASSERT_EQ(editor->menus.size(), 1u);
  const HeadlessEditor::MenuRequest& m = editor->menus[0];
  EXPECT_EQ(m.items, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(m.checked, 1);
  EXPECT_EQ(std::vector<int>({m.left, m.top, m.right, m.bottom}), std::vector<int>({10, 200, 60, 220}));
  EXPECT_DOUBLE_EQ(Real(kMode), 2.0);
  EXPECT_FALSE(Win()->EntryOpen());
  // Nothing chosen: nothing changes.
  editor->Click(11, 201, VMD_MOUSE_RIGHT);
  EXPECT_DOUBLE_EQ(Real(kMode), 2.0);
}

}  // namespace
