// Mouse, wheel and keys from the window's messages to the controls: hit testing, capture, the solo filter,
// the key catcher and the key map, host gestures and the host's parameter menu, and tooltips.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"

namespace {

class Routing : public EditorFixture {
 protected:
  void SetUp() override { Open(); }
};

TEST_F(Routing, TheTopMostEnabledVisibleControlTakesThePress) {
  ProbeControl* under = Add(Rect(10, 10, 100, 100));
  ProbeControl* over = Add(Rect(50, 50, 150, 150));
  editor->Click(60, 60);
  EXPECT_EQ(over->log.size(), 2u);
  EXPECT_TRUE(under->log.empty());
  const struct {
    const char* what;
    std::function<void()> change;
  } throughCases[] = {
      {"greyed out", [&] { over->GreyOut(true); }},
      {"hidden", [&] { over->GreyOut(false), over->Hide(true); }},
  };
  for (const auto& c : throughCases) {
    under->log.clear();
    over->log.clear();
    c.change();
    editor->Click(60, 60);
    EXPECT_EQ(under->log.size(), 2u) << c.what;
    EXPECT_TRUE(over->log.empty()) << c.what;
  }
  // Hit tests are half-open: the right and bottom edges are outside.
  under->log.clear();
  background->log.clear();
  editor->Click(100, 50);
  EXPECT_TRUE(under->log.empty());
  EXPECT_FALSE(background->log.empty());
}

TEST_F(Routing, ADragStaysWithTheCapturedControl) {
  ProbeControl* c = Add(Rect(10, 10, 50, 50));
  editor->MouseDown(20, 20);
  editor->MouseMove(25, 18);
  editor->MouseMove(25, 18);  // no movement, no drag
  editor->MouseMove(300, 200);
  editor->MouseUp(300, 200);
  EXPECT_EQ(c->log, (std::vector<std::string>{"down 20,20 L", "drag 25,18 5,-2", "drag 300,200 275,182", "up 300,200"}));
  EXPECT_TRUE(background->log.empty());
  EXPECT_FALSE(editor->captured);
}

TEST_F(Routing, TheWheelGivesWholeNotchesToTheControlUnderTheMouse) {
  ProbeControl* c = Add(Rect(10, 10, 50, 50));
  for (int delta : {60, 120, 240, -119, -120, 359}) editor->Wheel(20, 20, delta);
  EXPECT_EQ(c->log, (std::vector<std::string>{"wheel 0", "wheel 1", "wheel 2", "wheel 0", "wheel -1", "wheel 2"}));
}

TEST_F(Routing, DoubleClickGoesAsAPressWhenTheControlAsksForIt) {
  ProbeControl* plain = Add(Rect(10, 10, 50, 50));
  ProbeControl* asClick = Add(Rect(100, 10, 150, 50));
  asClick->SetDblAsSingleClick(true);
  for (ProbeControl* c : {plain, asClick}) {
    const int x = c->GetRECT().left + 5;
    editor->Click(x, 20);
    editor->DoubleClick(x, 20);
    editor->MouseMove(x + 3, 20);
    editor->MouseUp(x + 3, 20);
  }
  EXPECT_EQ(plain->log, (std::vector<std::string>{"down 15,20 L", "up 15,20", "dbl 15,20", "up 18,20"}));
  // Taken as a press, the double click captures: the move is a drag.
  EXPECT_EQ(asClick->log,
            (std::vector<std::string>{"down 105,20 L", "up 105,20", "down 105,20 L", "drag 108,20 3,0", "up 108,20"}));
}

// A double click's first press can close the control it went to (a window's OK, a picker's check mark); the
// second click and its release then belong to that closed control and reach nothing else.
TEST_F(Routing, ADoubleClickWhoseFirstPressClosedItsControlReachesNothingBeneath) {
  const struct {
    const char* what;
    bool closesOnPress;
    bool asClick;  // the pressed control takes double clicks as presses
    std::vector<std::string> top, beneath;
  } cases[] = {
      {"stays open", false, false, {"down 20,20 L", "up 20,20", "dbl 20,20", "up 20,20"}, {}},
      {"stays open, double as press", false, true, {"down 20,20 L", "up 20,20", "down 20,20 L", "up 20,20"}, {}},
      {"closes on the press", true, false, {"down 20,20 L", "up 20,20"}, {}},
      {"closes on the press, double as press", true, true, {"down 20,20 L", "up 20,20"}, {}},
  };
  for (const auto& c : cases) {
    TearDown();
    Open();
    ProbeControl* beneath = Add(Rect(10, 10, 50, 50));
    ProbeControl* top = Add(Rect(10, 10, 50, 50));
    top->SetDblAsSingleClick(c.asClick);
    top->onDown = [&] {
      if (c.closesOnPress) top->Hide(true);
    };
    editor->Click(20, 20);
    editor->DoubleClick(20, 20);
    editor->MouseUp(20, 20);
    EXPECT_EQ(top->log, c.top) << c.what;
    EXPECT_EQ(beneath->log, c.beneath) << c.what;
    EXPECT_TRUE(background->log.empty()) << c.what;
    // The next press is an ordinary one again.
    editor->Click(20, 20);
    EXPECT_EQ(beneath->log.size(), c.closesOnPress ? 2u : 0u) << c.what;
  }
}

// A press that opens a modal window (a confirmation shown while a button is held) still ends at its own control;
// a press on the blocked rest of the editor starts nothing and ends nothing.
TEST_F(Routing, AReleaseEndsThePressItsControlTookEvenAfterAModalWindowOpened) {
  ProbeControl* held = Add(Rect(10, 10, 50, 50));
  ProbeControl* modal = Add(Rect(200, 100, 300, 200));
  editor->MouseDown(20, 20);
  g->SetSoloControl(modal);
  editor->MouseUp(20, 20);
  EXPECT_EQ(held->log, (std::vector<std::string>{"down 20,20 L", "up 20,20"}));
  held->log.clear();
  editor->Click(20, 20);
  EXPECT_TRUE(held->log.empty());
  EXPECT_TRUE(modal->log.empty());
}

TEST_F(Routing, AMiddlePressCapturesNothingAndStartsNothing) {
  ProbeControl* c = Add(Rect(10, 10, 50, 50));
  editor->MouseDown(20, 20, VMD_MOUSE_MIDDLE);
  editor->MouseMove(30, 30);
  editor->Tick(30);
  editor->MouseUp(30, 30, VMD_MOUSE_MIDDLE);
  EXPECT_TRUE(c->log.empty());
  EXPECT_EQ(g->CapturedControlIdx(), -1);
  EXPECT_FALSE(editor->captured);
  // The mouse moved over it with no left or right button: that was hover, not a drag.
  EXPECT_GT(c->overs, 0);
}

TEST_F(Routing, KeysGoToTheControlUnderTheMouseThenToTheKeyCatcher) {
  ProbeControl* c = Add(Rect(10, 10, 50, 50));
  auto* catcher = new ProbeControl(plug.get(), Rect(0, 0, 400, 300));
  g->SetKeyCatcher(catcher);
  editor->MouseMove(20, 20);
  EXPECT_FALSE(editor->KeyDown('A'));
  EXPECT_EQ(c->log, std::vector<std::string>{"key 15"});
  EXPECT_EQ(catcher->log, std::vector<std::string>{"key 15"});
  // Handled by the control: the catcher hears nothing and nothing goes to the host.
  c->takesKeys = true;
  editor->passedKeys.clear();
  EXPECT_TRUE(editor->KeyDown(VMD_KEY_SPACE));
  EXPECT_EQ(catcher->log.size(), 1u);
  EXPECT_TRUE(editor->passedKeys.empty());
  // With a modal window, keys typed outside it reach the catcher only.
  ProbeControl* modal = Add(Rect(200, 100, 300, 200));
  g->SetSoloControl(modal);
  c->log.clear();
  editor->KeyDown('B');
  EXPECT_TRUE(c->log.empty());
  EXPECT_EQ(catcher->log.back(), "key 16");
  // Handled by the catcher: not passed on.
  catcher->takesKeys = true;
  editor->passedKeys.clear();
  EXPECT_TRUE(editor->KeyDown('C'));
  EXPECT_TRUE(editor->passedKeys.empty());
}

TEST_F(Routing, KeyMap) {
  ProbeControl* c = Add(Rect(0, 0, 400, 300));
  editor->MouseMove(20, 20);
  const struct {
    int vk;
    int code;  // -1: no code, passed to the host
  } cases[] = {
      {VMD_KEY_SPACE, 0}, {VMD_KEY_UP, 1},     {VMD_KEY_DOWN, 2},   {VMD_KEY_LEFT, 3},   {VMD_KEY_RIGHT, 4},
      {'0', 5},           {'9', 14},           {'A', 15},           {'Z', 40},           {VMD_KEY_PLUS, 43},
      {VMD_KEY_MINUS, 44}, {VMD_KEY_NUMPAD0, -1}, {VMD_KEY_NUMPAD0 + 11, -1}, {VMD_KEY_F1, -1},
      {VMD_KEY_F1 + 10, -1}, {VMD_KEY_RETURN, -1}, {VMD_KEY_ESCAPE, -1}, {VMD_KEY_TAB, -1},
  };
  for (const auto& k : cases) {
    c->log.clear();
    editor->passedKeys.clear();
    editor->KeyDown(k.vk);
    if (k.code >= 0) {
      EXPECT_EQ(c->log, std::vector<std::string>{"key " + std::to_string(k.code)}) << k.vk;
    } else {
      EXPECT_TRUE(c->log.empty()) << k.vk;
    }
    // Nobody handled it, so it goes on to the host either way.
    ASSERT_EQ(editor->passedKeys.size(), 1u) << k.vk;
    EXPECT_EQ(editor->passedKeys[0].key, k.vk);
  }
  // Enter and Escape reach controls as characters; other characters go to the host.
  c->log.clear();
  editor->Char(13);
  editor->Char(27);
  editor->Char('a');
  EXPECT_EQ(c->log, (std::vector<std::string>{"key 41", "key 42"}));
  // Key releases always go to the host.
  editor->passedKeys.clear();
  editor->KeyUp('A');
  ASSERT_EQ(editor->passedKeys.size(), 1u);
  EXPECT_EQ(editor->passedKeys[0].type, VMD_EDITOR_KEY_UP);
}

struct HostKeys {
  EAPI api;
  const char* hostName;
  bool takes;
};

class KeysByHost : public EditorFixture, public ::testing::WithParamInterface<HostKeys> {};

TEST_P(KeysByHost, OnlySomeHostsLetTheEditorTakeKeys) {
  host.hostName = GetParam().hostName;
  Open(GetParam().api);
  ProbeControl* c = Add(Rect(0, 0, 400, 300));
  c->takesKeys = true;
  editor->MouseMove(20, 20);
  editor->KeyDown('A');
  editor->Char(13);
  EXPECT_EQ(c->log.size(), GetParam().takes ? 2u : 0u);
  EXPECT_EQ(editor->passedKeys.size(), GetParam().takes ? 0u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Hosts, KeysByHost,
                         ::testing::Values(HostKeys{kAPIVST3, "", false}, HostKeys{kAPIVST2, "Some DAW", false},
                                           HostKeys{kAPIVST3, "Bitwig Studio", true},
                                           HostKeys{kAPIVST2, "Cakewalk by BandLab", true},
                                           HostKeys{kAPIAAX, "", true}, HostKeys{kAPISA, "", true}));

TEST_F(Routing, HostGesturesPairUpAroundPressesOnBoundControls) {
  ProbeControl* bound = Add(Rect(10, 10, 50, 50), kGain);
  bound->SetDblAsSingleClick(true);
  ProbeControl* unbound = Add(Rect(100, 10, 150, 50));
  editor->Click(20, 20);
  EXPECT_EQ(host.log, (std::vector<std::string>{"begin 0", "end 0"}));
  // A double click taken as a press, and a release with no press of its own, end nothing extra.
  editor->DoubleClick(20, 20);
  editor->MouseUp(20, 20);
  editor->MouseUp(20, 20);
  editor->Click(120, 20);
  EXPECT_EQ(host.Count("begin"), host.Count("end"));
  EXPECT_EQ(host.Count("begin"), 1);
  (void)unbound;
}

class HostMenu : public EditorFixture, public ::testing::WithParamInterface<EAPI> {};

TEST_P(HostMenu, RightClickOpensTheHostsMenuOnlyInVst3) {
  Open(GetParam());
  ProbeControl* knob = Add(Rect(10, 10, 50, 50), kGain);
  ProbeControl* own = Add(Rect(100, 10, 150, 50), kGain);
  own->DisableHostMenu();
  editor->Click(20, 20, VMD_MOUSE_RIGHT);
  editor->Click(120, 20, VMD_MOUSE_RIGHT);
  const bool vst3 = GetParam() == kAPIVST3;
  EXPECT_EQ(host.Count("menu 0 20 20"), vst3 ? 1 : 0);
  EXPECT_EQ(knob->log.size(), vst3 ? 1u : 2u);  // in VST3 only the release arrives
  EXPECT_EQ(own->log.size(), 2u);
  EXPECT_EQ(own->log[0], "down 120,20 R");
}

INSTANTIATE_TEST_SUITE_P(Interfaces, HostMenu, ::testing::Values(kAPIVST2, kAPIVST3, kAPIAAX));

TEST_F(Routing, TooltipsFollowTheHoveredControl) {
  g->EnableTooltips(true);
  ProbeControl* a = Add(Rect(10, 10, 50, 50));
  a->SetHelpText("Gain\nHow loud it is.");
  ProbeControl* b = Add(Rect(100, 10, 150, 50));
  b->SetHelpText("Mode\nWhich way.");
  // Hovering before anything is armed shows nothing.
  editor->Hover();
  EXPECT_FALSE(Win()->TooltipShown());
  editor->MouseMove(20, 20);
  EXPECT_EQ(g->HoveredControlIdx(), g->GetControlIdx(a));
  editor->Hover();
  ASSERT_TRUE(Win()->TooltipShown());
  EXPECT_EQ(Win()->TooltipText(), "Gain\nHow loud it is.");
  // Drawn over the picture near the mouse, not into the layer.
  EXPECT_NE(editor->PixelAt(30, 45), LICE_GetPixel(g->DrawLayer(), 30, 45));
  // Moving within the same control keeps it; moving to another hides it until the next hover.
  editor->MouseMove(22, 20);
  EXPECT_TRUE(Win()->TooltipShown());
  editor->MouseMove(120, 20);
  EXPECT_FALSE(Win()->TooltipShown());
  EXPECT_EQ(a->outs, 1);
  editor->Hover();
  EXPECT_EQ(Win()->TooltipText(), "Mode\nWhich way.");
  // A press hides it; a second hover on the same control shows nothing (hover was not re-armed).
  editor->Click(120, 20);
  EXPECT_FALSE(Win()->TooltipShown());
  editor->Hover();
  EXPECT_FALSE(Win()->TooltipShown());
  // Leaving the window: every control hears OnMouseOut, nothing is hovered.
  editor->Leave();
  EXPECT_EQ(g->HoveredControlIdx(), -1);
  EXPECT_EQ(b->outs, 1);
  EXPECT_EQ(a->outs, 2);
}

// A control that closes when the mouse goes elsewhere must know where it went: by the time it hears OnMouseOut
// the hovered control is the new one, or none.
TEST_F(Routing, TheControlTheMouseLeavesSeesWhereItWent) {
  struct Leaving : ProbeControl {
    using ProbeControl::ProbeControl;
    void OnMouseOut() override { seen.push_back(GetGUI()->HoveredControlIdx()); }
    std::vector<int> seen;
  };
  auto* a = new Leaving(plug.get(), Rect(10, 10, 50, 50));
  g->AttachControl(a);
  ProbeControl* b = Add(Rect(100, 10, 150, 50));
  editor->MouseMove(20, 20);
  editor->MouseMove(120, 20);
  EXPECT_EQ(a->seen, std::vector<int>{g->GetControlIdx(b)});
  // Onto no control at all (the background hidden), or onto one that a solo control blocks.
  editor->MouseMove(20, 20);
  background->Hide(true);
  editor->MouseMove(300, 200);
  EXPECT_EQ(a->seen.back(), -1);
  EXPECT_EQ(g->HoveredControlIdx(), -1);
  editor->MouseMove(20, 20);
  g->SetSoloControl(a);
  background->Hide(false);
  editor->MouseMove(120, 20);
  EXPECT_EQ(a->seen.back(), -1);
  EXPECT_EQ(b->overs, 1);
  // Out of the editor.
  g->SetSoloControl(nullptr);
  editor->MouseMove(20, 20);
  editor->Leave();
  EXPECT_EQ(a->seen.back(), -1);
  EXPECT_EQ(a->seen.size(), 4u);
}

TEST_F(Routing, WithoutMouseOverNothingIsHovered) {
  g->EnableMouseOver(false);
  ProbeControl* a = Add(Rect(10, 10, 50, 50));
  editor->MouseMove(20, 20);
  EXPECT_EQ(a->overs, 0);
  // Switching tooltips on switches mouse-over on.
  g->EnableTooltips(true);
  editor->MouseMove(21, 20);
  EXPECT_EQ(a->overs, 1);
}

TEST_F(Routing, AGreyedControlIsNotHovered) {
  ProbeControl* a = Add(Rect(10, 10, 50, 50));
  a->GreyOut(true);
  editor->MouseMove(20, 20);
  EXPECT_EQ(a->overs, 0);
}

}  // namespace
