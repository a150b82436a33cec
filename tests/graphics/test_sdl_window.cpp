// The SDL2 window on SDL's dummy video driver: SDL events become editor events, the timer ticks, pop-up
// menus are answered from the keyboard, and closing the window ends the loop.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "GraphicsFixture.h"
#include "editorhost/sdl/SdlEditorWindow.h"
#include "framework/PlugParam.h"

namespace {

// Puts a FakePlug's editor into a real SdlEditorWindow. Tests push events onto SDL's own queue,
// call Pump to have the window translate and deliver them, and then read the log of the knob or
// the state of the editor.
class SdlWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // SDL reads this variable when its video part starts, so it has to be set before the window is
    // opened. The 1 overrides a value already in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    plug = std::make_unique<FakePlug>(kAPISA, &host, 400, 300);
    g = plug->GetGUI();
    // This control fills the editor and is attached first, so the knob attached after it lies on
    // top and takes the mouse inside its own rectangle.
    g->AttachControl(new ProbeControl(plug.get(), Rect(0, 0, 400, 300)));
    knob = new ProbeControl(plug.get(), Rect(10, 10, 60, 60), kMode);
    knob->SetEntryDisabled(false);
    knob->takesKeys = true;
    g->AttachControl(knob);
    std::string error;
    window = SdlEditorWindow::Open("test", [this](const VmdEditorHost* h) { return g->OpenEditor(h); }, &error);
    ASSERT_TRUE(window) << error;
  }
  void TearDown() override {
    // The window goes first because it shows an editor that belongs to the plug; after the second
    // reset, g and knob must not be used.
    window.reset();
    plug.reset();
  }
  // SDL_PushEvent returns 1 only when the event was queued. A failed ASSERT here leaves this
  // helper, not the test that called it.
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }
  // The click count is what tells a double click from a single one: a press with clicks at 2
  // arrives at the control as "dbl".
  void Button(Uint32 type, Uint8 button, int x, int y, Uint8 clicks = 1) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = clicks;
    e.button.windowID = 1;
    Push(e);
  }
  void Key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    Push(e);
  }

  // Members are destroyed in reverse order, so the host, whose address the plug was given,
  // outlives the plug, and the plug outlives the window.
  RecordingHost host;
  std::unique_ptr<FakePlug> plug;
  IGraphics* g = nullptr;
  ProbeControl* knob = nullptr;
  std::unique_ptr<SdlEditorWindow> window;
};

TEST_F(SdlWindow, MouseEventsReachTheControls) {
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 20);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 20);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 20, 2);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 20, 20, 2);
  // The event is given no position, yet the wheel is expected at the knob, where the button events
  // before it took place.
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = -2.0f;
  wheel.wheel.y = -2;
  Push(wheel);
  ASSERT_TRUE(window->Pump());
  EXPECT_EQ(knob->log, (std::vector<std::string>{"down 20,20 L", "up 20,20", "dbl 20,20", "up 20,20", "wheel -2"}));
}

TEST_F(SdlWindow, ATooltipIsDrawnOnceTheMouseHasRested) {
  g->EnableTooltips(true);
  knob->SetHelpText("Mode\nWhich way.");
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 20;
  e.motion.y = 20;
  Push(e);
  // Taken before the move is delivered, so the measured wait can't come out shorter than the real
  // one.
  const uint64_t start = SDL_GetTicks64();
  ASSERT_TRUE(window->Pump());
  const IGraphicsWin* win = g->GetWindow();
  EXPECT_EQ(g->HoveredControlIdx(), g->GetControlIdx(knob));
  while (!win->TooltipShown() && SDL_GetTicks64() < start + 3000) ASSERT_TRUE(window->Pump());
  ASSERT_TRUE(win->TooltipShown());
  // The lower bound proves that the tooltip waited for the mouse to rest; the loop above gives up
  // after 3000 ms, so a tooltip that never comes fails the test instead of hanging it.
  EXPECT_GE(SDL_GetTicks64() - start, 400u);
  EXPECT_EQ(win->TooltipText(), "Mode\nWhich way.");
  // What the window presents has the tooltip over the layer, just below the mouse.
  int32_t w = 0, h = 0, stride = 0;
  VmdEditor* handle = g->GetWindow()->Handle();
  const uint8_t* pixels = handle->ops->getPicture(handle, &w, &h, &stride);
  ASSERT_NE(pixels, nullptr);
  // The stride is in bytes, so the row is found on the byte pointer before the cast to pixels. Row
  // 45, column 30 is 25 below and 10 to the right of the mouse.
  const auto* row = reinterpret_cast<const LICE_pixel*>(pixels + static_cast<size_t>(45) * stride);
  // Screen() is the picture without the tooltip, so a difference at this point shows that the
  // tooltip was laid over what is presented and not drawn into the layer.
  EXPECT_NE(row[30], LICE_GetPixel(&g->GetWindow()->Screen(), 30, 45));
}

TEST_F(SdlWindow, KeysBecomeKeyCodesAndCharacters) {
  // Keys go to the control under the mouse, so the pointer has to be over the knob before the
  // first key.
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 30;
  move.motion.y = 30;
  Push(move);
  Key(SDL_KEYDOWN, SDLK_a);
  Key(SDL_KEYDOWN, SDLK_ESCAPE);
  Key(SDL_KEYDOWN, SDLK_KP_5);
  Key(SDL_KEYDOWN, SDLK_EQUALS);
  ASSERT_TRUE(window->Pump());
  // A, then Escape as its character; the keypad has no code; the main keyboard's plus does.
  EXPECT_EQ(knob->log, (std::vector<std::string>{"key 15", "key 42", "key 43"}));
  // SDL names letter keys by their lower-case character while the editor expects capitals, so
  // SDLK_z must give 'Z'. A key without an equivalent, such as Caps Lock, gives 0.
  const struct {
    SDL_Keycode sym;
    int32_t key;
  } map[] = {{SDLK_z, 'Z'},       {SDLK_7, '7'},           {SDLK_SPACE, VMD_KEY_SPACE}, {SDLK_LEFT, VMD_KEY_LEFT},
             {SDLK_F1, VMD_KEY_F1}, {SDLK_KP_0, VMD_KEY_NUMPAD0}, {SDLK_MINUS, VMD_KEY_MINUS}, {SDLK_CAPSLOCK, 0}};
  for (const auto& m : map) EXPECT_EQ(SdlEditorWindow::KeyFromSdl(m.sym), m.key) << m.sym;
}

TEST_F(SdlWindow, TheTimerTicksTheEditor) {
  const int before = knob->ticks;
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(window->Pump());
  // Asks for only half as many ticks as pumps, so a Pump that returns without a tick does not fail
  // the test.
  EXPECT_GE(knob->ticks, before + 2);
}

TEST_F(SdlWindow, MenusAreAnsweredFromTheKeyboard) {
  // A known start makes the result traceable: from 0, two Downs lead to 1 and then 2, and Return
  // takes 2.
  plug->GetParam(kMode)->Set(0.0);
  // Queued behind the right click, the keys reach the menu it opens.
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, 20);
  Key(SDL_KEYDOWN, SDLK_DOWN);
  Key(SDL_KEYDOWN, SDLK_DOWN);
  Key(SDL_KEYDOWN, SDLK_RETURN);
  ASSERT_TRUE(window->Pump());
  EXPECT_DOUBLE_EQ(plug->GetParam(kMode)->Value(), 2.0);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, 20);
  // Escape leaves the menu without choosing, so the value stays at the 2 picked before.
  Key(SDL_KEYDOWN, SDLK_ESCAPE);
  ASSERT_TRUE(window->Pump());
  EXPECT_DOUBLE_EQ(plug->GetParam(kMode)->Value(), 2.0);
}

TEST_F(SdlWindow, TypingGoesIntoTheEntryBox) {
  // Bound to kGain, this control answers a right click with a text box, where the knob bound to
  // kMode opens a menu.
  auto* gain = new ProbeControl(plug.get(), Rect(100, 10, 160, 60), kGain);
  gain->SetEntryDisabled(false);
  g->AttachControl(gain);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 110, 20);
  Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 110, 20);
  ASSERT_TRUE(window->Pump());
  ASSERT_TRUE(g->GetWindow()->EntryOpen());
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // The trailing x is there to be refused: the box must end up with "-7.5". The event's text field
  // is a fixed array, which this short string fits with its terminator.
  std::strcpy(text.text.text, "-7.5x");
  Push(text);
  Key(SDL_KEYDOWN, SDLK_RETURN);
  ASSERT_TRUE(window->Pump());
  EXPECT_EQ(g->GetWindow()->EntryText(), "-7.5");
  // The box may still be open after Return, so a few more pumps let it close before the parameter
  // is read.
  for (int i = 0; i < 4 && g->GetWindow()->EntryOpen(); ++i) window->Pump();
  EXPECT_NEAR(plug->GetParam(kGain)->Value(), -7.5, 1e-9);
}

TEST_F(SdlWindow, ClosingTheWindowEndsTheLoop) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_FALSE(window->Pump());
  // No second quit event is queued, so this checks that the window remembers it was closed.
  EXPECT_FALSE(window->Pump());
}

TEST_F(SdlWindow, TheWindowFollowsTheEditorsSize) {
  g->Resize(500, 350);
  ASSERT_TRUE(window->Pump());
  SDL_Window* w = nullptr;
  // The SDL window is not reachable through the fixture, so ids are tried upwards until one
  // exists. This relies on the test's window being the only one open.
  for (Uint32 id = 1; id < 1000 && !w; ++id) w = SDL_GetWindowFromID(id);
  ASSERT_NE(w, nullptr);
  int width = 0, height = 0;
  SDL_GetWindowSize(w, &width, &height);
  EXPECT_EQ(width, 500);
  EXPECT_EQ(height, 350);
}

// What the window shows, colour only, against the editor's whole picture: "" when they agree, else the first
// pixel that differs.
std::string ShownAgainstPicture(const SdlEditorWindow& window, IGraphics* g) {
  SDL_Surface* shown = window.ShownSurface();
  if (!shown) return "no surface";
  VmdEditor* handle = g->GetWindow()->Handle();
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* pixels = handle->ops->getPicture(handle, &w, &h, &stride);
  // Has to come before the loops, which read both pictures as rows of four-byte pixels of the same
  // width and height.
  if (!pixels || shown->w != w || shown->h != h || shown->format->BytesPerPixel != 4) return "another size";
  for (int y = 0; y < h; ++y) {
    const auto* want = reinterpret_cast<const uint32_t*>(pixels + static_cast<size_t>(y) * stride);
    // Each side has its own row length in bytes, so the two rows are located separately.
    const auto* got = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(shown->pixels) + static_cast<size_t>(y) * shown->pitch);
    for (int x = 0; x < w; ++x) {
      // The mask drops the top byte, so 0xFF010203 and 0x00010203 count as equal.
      if ((want[x] & 0xFFFFFFu) != (got[x] & 0xFFFFFFu)) return std::to_string(x) + "," + std::to_string(y);
    }
  }
  return "";
}

TEST_F(SdlWindow, PresentingOnlyTheChangesKeepsTheWindowEqualToThePicture) {
  // Lies well apart from the knob, so the two changes make separate areas. The last step's 330 by
  // 250 cuts through it.
  auto* far = new ProbeControl(plug.get(), Rect(300, 200, 380, 260), -1, Color(255, 40, 200, 40));
  g->AttachControl(far);
  g->EnableTooltips(true);
  knob->SetHelpText("Mode\nWhich way, in a help text long enough to wrap onto a second line.");
  // The first frames draw what the window opened with.
  for (int i = 0; i < 3; ++i) window->TickAndPresent();
  const struct {
    const char* what;
    std::function<void()> step;
    // Whether the step must make the window present at least one rectangle; the picture has to
    // agree in either case.
    bool shownAnew;
  } steps[] = {
      {"nothing changed", [] {}, false},
      {"two controls far apart change", [&] {
         knob->color = Color(255, 1, 2, 3);
         knob->MarkDirty(false);
         far->color = Color(255, 4, 5, 6);
         far->MarkDirty(false);
       }, true},
      {"a menu came and went", [&] {
         // Both events are queued before the Pump, so the menu opens and is dismissed within that
         // one call.
         Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 20, 20);
         Key(SDL_KEYDOWN, SDLK_ESCAPE);
         ASSERT_TRUE(window->Pump());
       }, true},
      {"the editor grew", [&] { g->Resize(500, 350); }, true},
      {"a tooltip shows", [&] {
         SDL_Event move{};
         move.type = SDL_MOUSEMOTION;
         move.motion.x = 30;
         move.motion.y = 30;
         Push(move);
         ASSERT_TRUE(window->Pump());
         // Sent straight to the editor, which spares the test the wait for the window's own rest
         // time.
         VmdEditorEvent hover{VMD_EDITOR_MOUSE_HOVER, 30, 30, 0, 0, 0, 0};
         VmdEditor* handle = g->GetWindow()->Handle();
         handle->ops->event(handle, &hover);
         ASSERT_TRUE(g->GetWindow()->TooltipShown());
       }, true},
      {"the control under the tooltip changes", [&] {
         knob->color = Color(255, 7, 8, 9);
         knob->MarkDirty(false);
       }, true},
      {"the editor shrank", [&] { g->Resize(330, 250); }, true},
  };
  // The steps build on each other: each starts from the size, colours and tooltip the one before
  // left, so their order matters.
  for (const auto& s : steps) {
    s.step();
    window->TickAndPresent();
    EXPECT_EQ(window->LastPresentedRects() > 0, s.shownAnew) << s.what;
    EXPECT_EQ(ShownAgainstPicture(*window, g), "") << s.what;
  }
}

TEST_F(SdlWindow, AnOlderPluginWithoutPaintChangedIsShownWholeEveryTime) {
  window.reset();
  // The window calls through this table until it is closed. As a local it is gone before TearDown
  // runs, which is why the test closes the window itself at the end.
  std::unique_ptr<OlderEditorTable> older;
  std::string error;
  window = SdlEditorWindow::Open("test", [&](const VmdEditorHost* h) {
    older = std::make_unique<OlderEditorTable>(g->OpenEditor(h));
    return &older->editor;
  }, &error);
  ASSERT_TRUE(window) << error;
  // The counter is static, so it is cleared of whatever an earlier use left in it.
  OlderEditorTable::callsPastTheEnd = 0;
  for (int frame = 0; frame < 3; ++frame) {
    // A new colour each time makes every frame a real change, with red going 0, 1, 2.
    knob->color = Color(255, frame, 2, 3);
    knob->MarkDirty(false);
    window->TickAndPresent();
    EXPECT_EQ(window->LastPresentedRects(), 1) << frame;
    EXPECT_EQ(ShownAgainstPicture(*window, g), "") << frame;
  }
  // Zero means the window noticed that the table ends early and never called an entry beyond it.
  EXPECT_EQ(OlderEditorTable::callsPastTheEnd, 0);
  // Closed through the older table while it still exists.
  window.reset();
}

}  // namespace
