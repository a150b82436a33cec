// The in-editor window: moving within limits, opening and closing, the title bar and close box, the mouse
// routed to its children, Escape, and the grey-out around it while it is modal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiFixture.h"
#include "gui/KQWindow.h"

namespace {

// A child that writes what reaches it into a shared log and fills its rectangle.
class Probe : public IControl {
 public:
  // The log belongs to the fixture and is shared by its probes, so one list shows the order of
  // calls across children, told apart by the name in front. A param of -1 binds no parameter; a
  // bound probe also makes the window open host gestures.
  Probe(IPlugBase* plug, const Rect& r, int param, std::vector<std::string>* log, const char* name)
      : IControl(plug, r, param), mLog(log), mName(name) {}
  void OnMouseDown(int32_t x, int32_t y, const MouseMod&) override { Say("down " + Pos(x, y)); }
  void OnMouseUp(int32_t, int32_t, const MouseMod&) override { Say("up"); }
  void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod&) override {
    // Writes the position first and then the distance from the previous mouse event: a press at
    // 160,160 dragged to 250,240 reads "250,240 90,80".
    Say("drag " + Pos(x, y) + " " + Pos(dx, dy));
  }
  void OnMouseDoubleClick(int32_t, int32_t, const MouseMod&) override { Say("double"); }
  void OnMouseWheel(int32_t, int32_t, const MouseMod&, int32_t n) override { Say("wheel " + std::to_string(n)); }
  void OnMouseOver(int32_t, int32_t, const MouseMod&) override { Say("over"); }
  void OnMouseOut() override { Say("out"); }
  // A fixed opaque colour, which the drawing tests look for to tell whether a child was painted.
  bool Draw(IGraphics* g) override { return g->FillRect(Color(255, 200, 120, 40), mRECT); }

 private:
  static std::string Pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
  void Say(const std::string& what) { mLog->push_back(mName + " " + what); }
  std::vector<std::string>* mLog;
  std::string mName;
};

// Keys nobody else took.
class KeyLog : public IControl {
 public:
  // The empty rectangle gives the mouse nothing to hit, so this control sees keys only when the
  // editor hands them over as its key catcher.
  KeyLog(IPlugBase* plug, std::vector<int>* keys) : IControl(plug, Rect()), mKeys(keys) {}
  bool OnKeyDown(int32_t, int32_t, int32_t key) override {
    mKeys->push_back(key);
    return true;
  }
  bool Draw(IGraphics*) override { return true; }

 private:
  std::vector<int>* mKeys;
};

// There is no SetUp here: each test calls Open itself, because the editor's size and the plug-in
// API are part of what is tested. Open has to come before MakeWindow, which needs the plug-in and
// the look.
class WindowTest : public GuiFixture {
 protected:
  KQWindow* MakeWindow(const Rect& r, const char* title = "WINDOW") {
    const TextStyle style("Tahoma", 12, Look()->main, kStyleNormal, kAlignNear);
    return Add(new KQWindow(plug.get(), r, style, Look(), title));
  }
  // Rectangles are in editor coordinates, not relative to the window. The order of the calls
  // matters: it gives the child its index, as reported by CapturedChild, and puts later children
  // on top.
  Probe* AddProbe(KQWindow* w, const Rect& r, int param, const char* name) {
    auto* p = new Probe(plug.get(), r, param, &events, name);
    w->AddChild(p);
    return p;
  }
  std::vector<std::string> events;
};

// The window is shifted and then pulled back inside the editor, narrowed by the limit rectangle if
// that is in use. When it is too wide to fit, its left edge wins and the right one overhangs: 500
// pixels in a 400-pixel editor end at 0 to 500. MoveBy returns whether the rectangle changed, so a
// zero offset can still return true.
TEST_F(WindowTest, MovesStayWithinTheEditorAndTheLimitRectangle) {
  struct Case {
    const char* name;
    Rect window;
    bool useLimit;
    Rect limit;
    int dx, dy;
    Rect expected;
    bool moved;
  };
  const Case cases[] = {
      {"inside, no offset", {50, 50, 150, 100}, false, {}, 0, 0, {50, 50, 150, 100}, false},
      {"inside", {50, 50, 150, 100}, false, {}, 10, -20, {60, 30, 160, 80}, true},
      {"pulled back after the editor shrank", {350, 260, 450, 310}, false, {}, 0, 0, {300, 250, 400, 300}, true},
      {"never above or left of the editor", {10, 10, 110, 60}, false, {}, -50, -50, {0, 0, 100, 50}, true},
      {"wider than the editor", {20, 0, 520, 50}, false, {}, 0, 0, {0, 0, 500, 50}, true},
      {"within the limit", {120, 120, 170, 150}, true, {100, 100, 300, 250}, 200, 200, {250, 220, 300, 250}, true},
      {"limit beyond the editor", {10, 10, 60, 40}, true, {-50, -50, 1000, 1000}, -100, 500, {0, 270, 50, 300}, true},
      {"wider than the limit", {150, 0, 300, 50}, true, {100, 0, 200, 300}, 0, 0, {100, 0, 250, 50}, true},
  };
  for (const Case& c : cases) {
    Open(400, 300);
    KQWindow* w = MakeWindow(c.window);
    w->useLimitRect = c.useLimit ? 1 : 0;
    w->limitRect = c.limit;
    const Rect child(c.window.left + 5, c.window.top + 20, c.window.left + 25, c.window.top + 30);
    Probe* p = AddProbe(w, child, -1, "child");
    EXPECT_EQ(w->MoveBy(c.dx, c.dy), c.moved) << c.name;
    EXPECT_EQ(w->GetRECT(), c.expected) << c.name;
    EXPECT_EQ(w->GetTargetRECT(), c.expected) << c.name;
    // The shift the window really made, after clamping. The child must follow this one and not the
    // offset asked for, or it would drift out of place at the edges.
    const int dx = c.expected.left - c.window.left, dy = c.expected.top - c.window.top;
    EXPECT_EQ(p->GetRECT(), Rect(child.left + dx, child.top + dy, child.right + dx, child.bottom + dy)) << c.name;
    EXPECT_EQ(p->GetTargetRECT(), p->GetRECT()) << c.name;
  }
}

TEST_F(WindowTest, ShowingOpensClosingHidesAndAPositionCentresIt) {
  Open(400, 300);
  KQWindow* w = MakeWindow(Rect(10, 20, 111, 71));
  EXPECT_FALSE(w->IsShown());
  EXPECT_TRUE(w->IsHidden());
  w->Show(true);
  EXPECT_TRUE(w->IsShown());
  EXPECT_FALSE(w->IsHidden());
  EXPECT_EQ(w->GetRECT(), Rect(10, 20, 111, 71)) << "no position: stays where it is";
  // The given point becomes the middle: 200 - 101 / 2 = 150 and 100 - 51 / 2 = 75.
  w->Show(true, 200, 100);  // halves of 101 and 51 truncate
  EXPECT_EQ(w->GetRECT(), Rect(150, 75, 251, 126));
  w->Show(true, 390, 5);  // clamped into the editor
  // The middle at 390, 5 would put the corner at 340, -20. The clamp makes that 400 - 101 = 299
  // and 0.
  EXPECT_EQ(w->GetRECT(), Rect(299, 0, 400, 51));
  w->Centre();
  // Centre halves the free space instead of the window's size: (400 - 101) / 2 = 149 and (300 -
  // 51) / 2 = 124. Show with the editor's middle would give 150 and 125, one pixel more on each
  // axis.
  EXPECT_EQ(w->GetRECT(), Rect(149, 124, 250, 175));
  w->Close();
  EXPECT_FALSE(w->IsShown());
  EXPECT_TRUE(w->IsHidden());
  w->Close();  // closing a closed window changes nothing
  EXPECT_TRUE(w->IsHidden());
}

TEST_F(WindowTest, OpacityIsClampedToOneAndZero) {
  Open(400, 300);
  KQWindow* w = MakeWindow(Rect(10, 10, 100, 100));
  EXPECT_DOUBLE_EQ(w->opacity, 0.9);
  // Only the first pair names its type; the other braces take theirs from it. SetOpacity returns
  // the value it stored, not the one passed in.
  for (auto [in, stored] : {std::pair{1.7, 1.0}, {-3.0, 0.0}, {0.25, 0.25}}) {
    EXPECT_DOUBLE_EQ(w->SetOpacity(in), stored);
    EXPECT_DOUBLE_EQ(w->opacity, stored);
  }
}

TEST_F(WindowTest, TheTitleBarDragsTheWindowAndTheCloseBoxClosesIt) {
  Open(400, 300);
  KQWindow* w = MakeWindow(Rect(100, 100, 300, 250));
  Probe* p = AddProbe(w, Rect(120, 140, 170, 170), -1, "child");
  w->Show(true);
  ASSERT_EQ(w->TitleBarHeight(), 16);
  // Five pixels below the window's top, so inside the 16-pixel title bar and clear of the close
  // box at its right end.
  editor->MouseDown(150, 105);
  EXPECT_TRUE(w->Dragging());
  editor->MouseMove(170, 125);
  editor->MouseMove(400, 140);  // past the right edge: clamped
  editor->MouseUp(400, 140);
  EXPECT_FALSE(w->Dragging());
  // The first move shifts the window by 20, 20 and the second asks for 230, 15 more. The left edge
  // stops at 400 - 200 = 200 while the top still follows to 135, since each axis is clamped
  // separately.
  EXPECT_EQ(w->GetRECT(), Rect(200, 135, 400, 285));
  EXPECT_EQ(p->GetRECT(), Rect(220, 175, 270, 205));
  EXPECT_TRUE(events.empty()) << "a drag of the window is not the child's";
  // The close box has moved along with the window: this is its last column, 6 pixels below the new
  // top.
  editor->Click(399, 141);
  EXPECT_FALSE(w->IsShown());
}

TEST_F(WindowTest, HiddenCloseBoxOrTitleBarNeitherClosesNorDrags) {
  Open(400, 300);
  KQWindow* w = MakeWindow(Rect(100, 100, 300, 250));
  w->closeBoxHidden = 1;
  w->Show(true);
  // This is where the close box would be. With the box hidden the spot does not turn into title
  // bar either, so the press drags nothing.
  editor->MouseDown(290, 105);
  editor->MouseMove(250, 130);
  editor->MouseUp(250, 130);
  EXPECT_TRUE(w->IsShown());
  EXPECT_EQ(w->GetRECT(), Rect(100, 100, 300, 250));
  w->titleBarHidden = 1;
  editor->MouseDown(150, 105);
  EXPECT_FALSE(w->Dragging());
  editor->MouseMove(170, 130);
  editor->MouseUp(170, 130);
  EXPECT_EQ(w->GetRECT(), Rect(100, 100, 300, 250));
}

TEST_F(WindowTest, ThePressedChildKeepsTheMouseAndItsHostGestureIsBalanced) {
  Open(400, 300);
  KQWindow* w = MakeWindow(Rect(100, 100, 300, 250));
  AddProbe(w, Rect(120, 140, 170, 170), kGuiGain, "low");
  AddProbe(w, Rect(150, 150, 200, 200), kGuiFreq, "high");  // later children lie on top
  w->Show(true);
  // The point lies in both children, which overlap from 150 to 170 on each axis. The one added
  // last gets the press, and only its parameter gets a gesture.
  editor->MouseDown(160, 160);
  editor->MouseMove(250, 240);  // leaves the child: still its drag
  editor->MouseUp(250, 240);
  EXPECT_EQ(events, (std::vector<std::string>{"high down 160,160", "high drag 250,240 90,80", "high up"}));
  EXPECT_EQ(host.log, (std::vector<std::string>{"begin 1", "end 1"}));
  EXPECT_EQ(w->CapturedChild(), -1);

  // A drag repeated at the same position is dropped.
  events.clear();
  const MouseMod left{1, 0, 0, 0, 0};
  // Called on the window directly, so that the repeated position is sure to reach its handler.
  // These calls open and close gestures too, which is why the host log is cleared before the next
  // part.
  w->OnMouseDown(130, 145, left);
  w->OnMouseDrag(135, 145, 5, 0, left);
  w->OnMouseDrag(135, 145, 0, 0, left);
  w->OnMouseUp(135, 145, left);
  EXPECT_EQ(events, (std::vector<std::string>{"low down 130,145", "low drag 135,145 5,0", "low up"}));

  // A double click opens one gesture and closes it once; the release after the double click ends nothing.
  events.clear();
  host.log.clear();
  editor->Click(130, 145);
  editor->DoubleClick(130, 145);
  editor->MouseUp(130, 145);
  EXPECT_EQ(events, (std::vector<std::string>{"low down 130,145", "low up", "low double", "low up"}));
  EXPECT_EQ(host.log, (std::vector<std::string>{"begin 0", "end 0"}));

  // Wheel to the child under the mouse; nothing where no child is.
  events.clear();
  w->OnMouseWheel(130, 145, MouseMod{}, 2);
  w->OnMouseWheel(280, 230, MouseMod{}, 2);
  EXPECT_EQ(events, (std::vector<std::string>{"low wheel 2"}));
}

// Each of the three steps yields one event. As a press, the double click captures "over", child 1.
// Once "over" is greyed, the next press goes to "under", and once it is hidden, so does the double
// click, which "under" receives as such because it lacks the setting.
TEST_F(WindowTest, DoubleClicksAsPressesAndHiddenOrGreyedChildrenAreClickThrough) {
  Open(400, 300);
  KQWindow* w = MakeWindow(Rect(100, 100, 300, 250));
  Probe* under = AddProbe(w, Rect(120, 140, 200, 200), -1, "under");
  Probe* over = AddProbe(w, Rect(120, 140, 200, 200), -1, "over");
  w->Show(true);
  over->SetDblAsSingleClick(true);
  w->OnMouseDoubleClick(150, 150, MouseMod{});
  EXPECT_EQ(w->CapturedChild(), 1);
  over->GreyOut(true);
  w->OnMouseDown(150, 150, MouseMod{1, 0, 0, 0, 0});
  // Undone before hiding, so that the last step tests hiding alone.
  over->GreyOut(false);
  over->Hide(true);
  w->OnMouseDoubleClick(150, 150, MouseMod{});
  EXPECT_EQ(events, (std::vector<std::string>{"over down 150,150", "under down 150,150", "under double"}));
  (void)under;
}

TEST_F(WindowTest, Vst3RightClickOnABoundChildOpensTheHostMenu) {
  Open(400, 300, kAPIVST3);
  KQWindow* w = MakeWindow(Rect(100, 100, 300, 250));
  AddProbe(w, Rect(120, 140, 170, 170), kGuiGain, "bound");
  Probe* own = AddProbe(w, Rect(200, 140, 250, 170), kGuiFreq, "own");
  own->DisableHostMenu();
  w->Show(true);
  editor->MouseDown(130, 150, VMD_MOUSE_RIGHT);
  editor->MouseUp(130, 150, VMD_MOUSE_RIGHT);
  editor->MouseDown(210, 150, VMD_MOUSE_RIGHT);
  editor->MouseUp(210, 150, VMD_MOUSE_RIGHT);
  // The first right click opens the menu for parameter 0 instead of pressing the child, so no
  // gesture begins. The child that declined the menu gets an ordinary press with a balanced
  // gesture.
  EXPECT_EQ(host.log, (std::vector<std::string>{"menu 0", "begin 1", "end 1"}));
  // The release after the menu reaches the child but ends no gesture.
  EXPECT_EQ(events, (std::vector<std::string>{"bound up", "own down 210,150", "own up"}));
}

TEST_F(WindowTest, HoverFollowsTheChildrenAndGivesTheirHelpText) {
  Open(400, 300);
  KQWindow* w = MakeWindow(Rect(100, 100, 300, 250));
  w->SetHelpText("The window");
  Probe* a = AddProbe(w, Rect(120, 140, 170, 170), -1, "a");
  Probe* b = AddProbe(w, Rect(200, 140, 250, 170), -1, "b");
  a->SetHelpText("Child A");
  b->SetHelpText("Child B");
  w->Show(true);
  editor->MouseMove(130, 150);
  EXPECT_STREQ(w->GetHelpText(), "Child A");
  editor->MouseMove(210, 150);
  EXPECT_STREQ(w->GetHelpText(), "Child B");
  editor->MouseMove(280, 230);
  EXPECT_EQ(w->HoverChild(), -1);
  EXPECT_STREQ(w->GetHelpText(), "The window");
  editor->MouseMove(130, 150);
  editor->Leave();
  // Going straight from one child to the next sends no "out" to the first. Moving to an empty part
  // of the window, or leaving it, sends "out" to both children, whether or not each was the one
  // last hovered.
  EXPECT_EQ(events, (std::vector<std::string>{"a over", "b over", "a out", "b out", "a over", "a out", "b out"}));
}

TEST_F(WindowTest, EscapeClosesAnOpenWindowAndOtherKeysFallThrough) {
  Open(400, 300);
  std::vector<int> keys;
  // The catcher receives the keys that the window does not use. 'A' lands here, while Escape
  // closes the window and never arrives.
  g->SetKeyCatcher(new KeyLog(plug.get(), &keys));
  KQWindow* w = MakeWindow(Rect(100, 100, 300, 250));
  w->Show(true);
  editor->MouseMove(150, 150);
  editor->KeyDown('A');
  EXPECT_TRUE(w->IsShown());
  EXPECT_EQ(keys, std::vector<int>{kKeyA});
  editor->Char(27);
  EXPECT_FALSE(w->IsShown());
  EXPECT_EQ(keys, std::vector<int>{kKeyA});
}

TEST_F(WindowTest, AModalWindowTakesAllInputAndTheRestIsGreyed) {
  Open(400, 300);
  Look()->SetBackgroundColor(40, 80, 120);
  std::vector<std::string> outside;
  Add(new Probe(plug.get(), Rect(10, 10, 60, 60), -1, &outside, "outside"));
  KQWindow* w = MakeWindow(Rect(100, 100, 300, 250));
  AddProbe(w, Rect(120, 140, 170, 170), -1, "child");
  w->Show(true);
  // This is what makes the window modal; showing it is not enough. From here on the probe outside
  // gets no clicks, and the area around the window is drawn grey.
  g->SetSoloControl(w);
  editor->Tick();
  editor->Click(30, 30);
  editor->Click(130, 150);
  EXPECT_TRUE(outside.empty());
  EXPECT_EQ(events, (std::vector<std::string>{"child down 130,150", "child up"}));
  // Outside: (r + g + b) / 8 in every channel; inside: the window's own colours.
  const LICE_pixel grey = editor->PixelAt(350, 20);
  // From the background colour set above: (40 + 80 + 120) / 8 = 30.
  EXPECT_EQ(LICE_GETR(grey), 30u);
  EXPECT_EQ(LICE_GETB(grey), 30u);
  // The alpha byte is forced to 255 on the picture's side, so that only the colour channels are
  // compared.
  EXPECT_EQ(editor->PixelAt(130, 150) | 0xFF000000u, LICE_RGBA(200, 120, 40, 255));
  // The body is the background over what lies below at the window's opacity, here the same colour.
  const LICE_pixel body = editor->PixelAt(250, 220);
  EXPECT_NEAR(LICE_GETB(body), 120, 1);
}

TEST_F(WindowTest, DrawsTitleCloseBoxAndChildrenOnlyWhileOpen) {
  Open(400, 300);
  // On black, a pixel's red shows just what the translucent fills added: about 20 for each one, so
  // 40 in the hovered title bar, 20 in the close box and 0 in the body.
  Look()->SetBackgroundColor(0, 0, 0);
  KQWindow* w = MakeWindow(Rect(100, 100, 300, 250), "SETTINGS");
  AddProbe(w, Rect(120, 140, 170, 170), -1, "child");
  editor->Tick();
  EXPECT_EQ(editor->PixelAt(130, 150) & 0xFFFFFFu, 0u) << "closed: nothing drawn";
  w->Show(true);
  // The hover has to be in place before the tick, since it causes the second fill of the title
  // bar.
  editor->MouseMove(150, 105);  // over the title
  editor->Tick();
  EXPECT_EQ(editor->PixelAt(130, 150) | 0xFF000000u, LICE_RGBA(200, 120, 40, 255));
  // The title bar is filled twice while hovered, the close box once, the body not at all.
  EXPECT_NEAR(LICE_GETR(editor->PixelAt(110, 110)), 40, 2);
  EXPECT_NEAR(LICE_GETR(editor->PixelAt(283, 103)), 20, 1);
  EXPECT_EQ(LICE_GETR(editor->PixelAt(110, 200)), 0u);
  // The title line under the title and the close box's vertical line are in the main colour.
  EXPECT_EQ(editor->PixelAt(150, 116) | 0xFF000000u, Look()->main.Pixel());
  EXPECT_EQ(editor->PixelAt(280, 108) | 0xFF000000u, Look()->main.Pixel());
}

}  // namespace
