/*
 * Shows a plug-in's editor in an SDL window and turns SDL's events into VmdEditorEvents for it.
 * Open creates the editor first and sizes the window to it; Run then repeats Pump, which ticks the
 * editor, follows its size, presents its picture and waits for events. The editor's invalidate
 * callback only sets mDirty; Present later copies the changed rectangles, or everything when
 * mWhole is set. Pixels go to the window's surface, or through a texture when a renderer had to be
 * made. Pop-up menus run a modal loop of their own inside the editor's callback.
 */
#include "editorhost/sdl/SdlEditorWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "editorhost/TypedText.h"
#include "lice/lice_text.h"

namespace {
// How long the mouse rests before a tooltip may show.
constexpr uint64_t kHoverMs = 400;

// Returns -1 for a button the editor has no code for, such as the side buttons; Handle drops those
// events.
int32_t ButtonFromSdl(uint8_t b) {
  switch (b) {
    case SDL_BUTTON_LEFT: return VMD_MOUSE_LEFT;
    case SDL_BUTTON_RIGHT: return VMD_MOUSE_RIGHT;
    case SDL_BUTTON_MIDDLE: return VMD_MOUSE_MIDDLE;
    default: return -1;
  }
}

// Rectangles of a picture (`stride` bytes a row) into the same places of the window's surface; false when the
// surface cannot be locked.
bool CopyToSurface(SDL_Surface* surface, const uint8_t* pixels, int32_t stride, const SDL_Rect* rects, int32_t n) {
  // Some surfaces may only be written while locked. One lock covers all the rectangles and is
  // released after the last.
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
  const uint32_t format = surface->format->format;
  const int bytes = surface->format->BytesPerPixel;
  for (int32_t i = 0; i < n; ++i) {
    const SDL_Rect& r = rects[i];
    // Picture and surface each have their own row length, and the surface its own pixel size too.
    // With a stride of 400, the pixel at x 10, y 2 starts 2 * 400 + 10 * 4 = 840 bytes into the
    // picture.
    const uint8_t* from = pixels + static_cast<ptrdiff_t>(r.y) * stride + static_cast<ptrdiff_t>(r.x) * 4;
    auto* to = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(r.y) * surface->pitch +
               static_cast<ptrdiff_t>(r.x) * bytes;
    // The picture's bytes are B, G, R, A: the window's usual layout, whose fourth byte no display shows.
    if (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) {
      for (int y = 0; y < r.h; ++y) {
        // Copied row by row, because a rectangle may be narrower than the picture and the two row
        // lengths may differ.
        std::memcpy(to + static_cast<ptrdiff_t>(y) * surface->pitch, from + static_cast<ptrdiff_t>(y) * stride,
                    static_cast<size_t>(r.w) * 4);
      }
    } else {
      // The source is named as the format without alpha, so the picture's fourth byte has no
      // effect on the converted colours.
      SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, from, stride, format, to, surface->pitch);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  return true;
}
}  // namespace

// Translates an SDL key symbol to the editor's key code; 0 means there is none, and Handle then
// sends no key event. Letters give their capital whatever Shift does: SDLK_c becomes 'A' + 2 =
// 'C'.
int32_t SdlEditorWindow::KeyFromSdl(int32_t k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return k;
  if (k >= SDLK_F1 && k <= SDLK_F12) return VMD_KEY_F1 + (k - SDLK_F1);
  // SDL's codes for F13 and up do not follow on from F12, so they need a range of their own: F15
  // gives VMD_KEY_F1 + 12 + 2.
  if (k >= SDLK_F13 && k <= SDLK_F24) return VMD_KEY_F1 + 12 + (k - SDLK_F13);
  // SDL puts the keypad's 0 after its 9, so 0 is handled in the switch below. Keypad 3 gives
  // VMD_KEY_NUMPAD0 + 1 + 2.
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VMD_KEY_NUMPAD0 + 1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_SPACE: return VMD_KEY_SPACE;
    case SDLK_UP: return VMD_KEY_UP;
    case SDLK_DOWN: return VMD_KEY_DOWN;
    case SDLK_LEFT: return VMD_KEY_LEFT;
    case SDLK_RIGHT: return VMD_KEY_RIGHT;
    case SDLK_HOME: return VMD_KEY_HOME;
    case SDLK_END: return VMD_KEY_END;
    case SDLK_DELETE: return VMD_KEY_DELETE;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VMD_KEY_RETURN;
    case SDLK_ESCAPE: return VMD_KEY_ESCAPE;
    case SDLK_BACKSPACE: return VMD_KEY_BACKSPACE;
    case SDLK_TAB: return VMD_KEY_TAB;
    // On many keyboards plus is the shifted equals key, so both symbols count as plus.
    case SDLK_EQUALS: case SDLK_PLUS: return VMD_KEY_PLUS;
    case SDLK_MINUS: return VMD_KEY_MINUS;
    case SDLK_KP_0: return VMD_KEY_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VMD_KEY_NUMPAD0 + 10;
    case SDLK_KP_PLUS: return VMD_KEY_NUMPAD0 + 11;
    case SDLK_KP_MINUS: return VMD_KEY_NUMPAD0 + 13;
    case SDLK_KP_PERIOD: return VMD_KEY_NUMPAD0 + 14;
    case SDLK_KP_DIVIDE: return VMD_KEY_NUMPAD0 + 15;
    default: return 0;
  }
}

// Returns null and fills *error on failure; error is written without a test, so it must point to a
// string.
std::unique_ptr<SdlEditorWindow> SdlEditorWindow::Open(const std::string& title, const OpenProc& open, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("no display: ") + SDL_GetError();
    return nullptr;
  }
  // Without a display SDL falls back to windows nobody sees; only a driver asked for by name is taken.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && !std::getenv("SDL_VIDEODRIVER") &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    // No object exists yet whose destructor would do this, so the successful start above is
    // balanced by hand.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *error = "no display to open a window on";
    return nullptr;
  }
  // The window's surface goes out through the display's own image calls, rectangle by rectangle, rather than through
  // a texture that a renderer shows whole. An SDL_FRAMEBUFFER_ACCELERATION the user set still decides.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // From here on a failure only has to return: the destructor of w closes and destroys whatever
  // was made so far and leaves the video subsystem.
  std::unique_ptr<SdlEditorWindow> w(new SdlEditorWindow());
  w->mHost.structSize = sizeof(VmdEditorHost);
  // The raw pointer stays valid when w is returned, since moving a unique_ptr does not move the
  // object.
  w->mHost.context = w.get();
  w->mHost.nowMs = CbNow;
  w->mHost.popupMenu = CbMenu;
  w->mHost.setMouseCapture = CbCapture;
  w->mHost.invalidate = CbInvalidate;
  // Keys the editor does not take have no host window to go to here; the window size follows the editor.
  w->mEditor = open ? open(&w->mHost) : nullptr;
  if (!w->mEditor) {
    *error = "the plug-in has no editor to open";
    return nullptr;
  }
  VmdEditorInfo info{};
  w->mEditor->ops->getInfo(w->mEditor, &info);
  // A reported interval of 0 or less counts as 1 ms.
  w->mTimerMs = std::max(1, info.timerMs);
  w->mWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, info.width, info.height,
                                SDL_WINDOW_RESIZABLE);
  if (!w->mWindow) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->mWindow, info.minWidth, info.minHeight);
  SDL_SetWindowMaximumSize(w->mWindow, info.maxWidth, info.maxHeight);
  w->mSurface = SDL_GetWindowSurface(w->mWindow);
  // A renderer is tried only when there is no surface. From then on a non-null mRenderer is what
  // makes Present and ShowFrame take the texture path.
  if (!w->mSurface && !w->UseRenderer(error)) return nullptr;
  SDL_StartTextInput();
  // Makes the first tick due at once.
  w->mNextTick = SDL_GetTicks64();
  return w;
}

// Video drivers without a window surface of their own get a renderer.
bool SdlEditorWindow::UseRenderer(std::string* error) {
  // The index -1 lets SDL pick a driver; if that fails, the software renderer is asked for before
  // giving up.
  mRenderer = SDL_CreateRenderer(mWindow, -1, 0);
  if (!mRenderer) mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
  if (!mRenderer) {
    *error = std::string("cannot draw into the window: ") + SDL_GetError();
    return false;
  }
  return true;
}

SdlEditorWindow::~SdlEditorWindow() {
  // The editor goes first, while the window it draws for still exists.
  if (mEditor) mEditor->ops->close(mEditor);
  mEditor = nullptr;
  // The texture belongs to the renderer and the renderer draws into the window, hence this order.
  // The null tests serve an object that Open gave up halfway.
  if (mTexture) SDL_DestroyTexture(mTexture);
  if (mRenderer) SDL_DestroyRenderer(mRenderer);
  if (mWindow) SDL_DestroyWindow(mWindow);
  // Ends a capture the editor may have left switched on.
  SDL_CaptureMouse(SDL_FALSE);
  // Balances the start in Open; SDL counts these calls, so another user of the video subsystem
  // keeps it.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Reads the state at the time of the call, not that of the moment an event was queued. Each KMOD
// mask covers the left and the right key.
int32_t SdlEditorWindow::Modifiers() const {
  const SDL_Keymod km = SDL_GetModState();
  int32_t m = 0;
  if (km & KMOD_SHIFT) m |= VMD_MOD_SHIFT;
  if (km & KMOD_CTRL) m |= VMD_MOD_CTRL;
  if (km & KMOD_ALT) m |= VMD_MOD_ALT;
  const uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
  if (buttons & SDL_BUTTON_LMASK) m |= VMD_MOD_LEFT_BUTTON;
  if (buttons & SDL_BUTTON_RMASK) m |= VMD_MOD_RIGHT_BUTTON;
  if (buttons & SDL_BUTTON_MMASK) m |= VMD_MOD_MIDDLE_BUTTON;
  return m;
}

void SdlEditorWindow::Send(int32_t type, int32_t x, int32_t y, int32_t button, int32_t wheelDelta, int32_t key) {
  // mEditor is used without a test: Open hands out no window that lacks an editor.
  VmdEditorEvent e{type, x, y, button, Modifiers(), wheelDelta, key};
  // The event's own button is held after a press and no longer after a release, whatever SDL's state says.
  if (type == VMD_EDITOR_MOUSE_DOWN || type == VMD_EDITOR_MOUSE_DOUBLE_CLICK || type == VMD_EDITOR_MOUSE_UP) {
    // Example: a left press handled only after the button went up again still arrives with the
    // left bit set, and its release arrives without it.
    const int32_t bit = button == VMD_MOUSE_LEFT ? VMD_MOD_LEFT_BUTTON
                        : button == VMD_MOUSE_RIGHT ? VMD_MOD_RIGHT_BUTTON
                                                    : VMD_MOD_MIDDLE_BUTTON;
    e.modifiers = type == VMD_EDITOR_MOUSE_UP ? (e.modifiers & ~bit) : (e.modifiers | bit);
  }
  mEditor->ops->event(mEditor, &e);
}

// Turns one SDL event into no, one or several editor events. Closing only sets mClosed, so that
// the loop around it ends in its own time.
void SdlEditorWindow::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      mClosed = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: mClosed = true; break;
        case SDL_WINDOWEVENT_ENTER: mInside = true; break;
        case SDL_WINDOWEVENT_LEAVE:
          mInside = false;
          // The leave event has no position of its own, so the last known one is sent.
          Send(VMD_EDITOR_MOUSE_LEAVE, mMouseX, mMouseY);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Send(VMD_EDITOR_FOCUS_LOST, mMouseX, mMouseY); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // Comes for a drag by the user as well as for a resize from FollowEditorSize. If the
          // editor settles on another size, the next Pump fits the window to it.
          mEditor->ops->setSize(mEditor, e.window.data1, e.window.data2);
          mDirty = mWhole = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED: mDirty = mWhole = true; break;
        default: break;
      }
      break;
    case SDL_MOUSEMOTION:
      mMouseX = e.motion.x;
      mMouseY = e.motion.y;
      mInside = true;
      // A move restarts the rest period and allows one more hover event after it.
      mLastMove = SDL_GetTicks64();
      mHoverSent = false;
      Send(VMD_EDITOR_MOUSE_MOVE, mMouseX, mMouseY);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int32_t button = ButtonFromSdl(e.button.button);
      if (button < 0) break;
      mMouseX = e.button.x;
      mMouseY = e.button.y;
      // Clicks 1, 2, 3 and 4 of a fast series arrive as down, double click, down, double click;
      // each release arrives as up.
      int32_t type = VMD_EDITOR_MOUSE_UP;
      // Every second click of a series is the double click.
      if (e.type == SDL_MOUSEBUTTONDOWN) type = e.button.clicks % 2 == 0 ? VMD_EDITOR_MOUSE_DOUBLE_CLICK : VMD_EDITOR_MOUSE_DOWN;
      Send(type, mMouseX, mMouseY, button);
      break;
    }
    case SDL_MOUSEWHEEL: {
      float notches = e.wheel.preciseY;
      // A flipped wheel reports its direction reversed, which is undone here.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      // One notch is 120 units, and fractions from fine wheels are kept: 0.5 notches give 60. The
      // position is the last one a move or click left behind.
      Send(VMD_EDITOR_MOUSE_WHEEL, mMouseX, mMouseY, 0, static_cast<int32_t>(std::lround(notches * 120.0f)));
      break;
    }
    case SDL_KEYDOWN: {
      const int32_t sym = e.key.keysym.sym;
      const int32_t key = KeyFromSdl(sym);
      // A key without a code is skipped here, but text it produces still arrives through
      // SDL_TEXTINPUT.
      if (key) Send(VMD_EDITOR_KEY_DOWN, mMouseX, mMouseY, 0, 0, key);
      // These keys bring no text input of their own; they still arrive as characters.
      if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) Send(VMD_EDITOR_CHAR, mMouseX, mMouseY, 0, 0, 13);
      if (sym == SDLK_ESCAPE) Send(VMD_EDITOR_CHAR, mMouseX, mMouseY, 0, 0, 27);
      if (sym == SDLK_BACKSPACE) Send(VMD_EDITOR_CHAR, mMouseX, mMouseY, 0, 0, 8);
      break;
    }
    case SDL_KEYUP: {
      const int32_t key = KeyFromSdl(e.key.keysym.sym);
      if (key) Send(VMD_EDITOR_KEY_UP, mMouseX, mMouseY, 0, 0, key);
      break;
    }
    case SDL_TEXTINPUT:
      // One text event may hold several characters, and each is sent on its own.
      for (uint32_t cp : TypedCodePoints(e.text.text)) Send(VMD_EDITOR_CHAR, mMouseX, mMouseY, 0, 0, static_cast<int32_t>(cp));
      break;
    default:
      break;
  }
}

// Makes the window follow the editor, whose size decides. Comparing first avoids asking for a
// resize on each pass.
void SdlEditorWindow::FollowEditorSize() {
  VmdEditorInfo info{};
  mEditor->ops->getInfo(mEditor, &info);
  int w = 0, h = 0;
  SDL_GetWindowSize(mWindow, &w, &h);
  if (w != info.width || h != info.height) SDL_SetWindowSize(mWindow, info.width, info.height);
}

// Fills rects with the places to copy and returns their number: 0 when nothing changed, negative
// when there is nothing to copy from. rects needs room for VMD_EDITOR_MAX_CHANGED_RECTS entries.
// *pixels and *stride are meant for use only after a positive result.
int32_t SdlEditorWindow::ChangedRects(int32_t width, int32_t height, SDL_Rect* rects, const uint8_t** pixels,
                                      int32_t* stride) {
  const VmdEditorOps* ops = mEditor->ops;
  VmdEditorRect changed[VMD_EDITOR_MAX_CHANGED_RECTS];
  int32_t n = 0;
  // An older plug-in without paintChanged has its picture shown whole every time.
  const bool partial =
      ops->structSize >= offsetof(VmdEditorOps, paintChanged) + sizeof ops->paintChanged && ops->paintChanged;
  if (partial) {
    // Asked even when all is sent, so that the plug-in's record of what changed starts anew.
    n = ops->paintChanged(mEditor, nullptr, width, height, 0, changed, VMD_EDITOR_MAX_CHANGED_RECTS);
    // With no change and no full copy due, the picture is not even fetched.
    if (n < 0 || (n == 0 && !mWhole)) return n;
  }
  int32_t w = 0, h = 0;
  *pixels = ops->getPicture(mEditor, &w, &h, stride);
  if (!*pixels || w <= 0 || h <= 0) return -1;
  // Target and editor can differ in size for a moment during a resize; the smaller measure stays
  // inside both.
  w = std::min(w, width);
  h = std::min(h, height);
  if (mWhole || !partial) {
    // Cleared only once a picture is at hand, so that the early returns above leave the full copy
    // due.
    mWhole = false;
    rects[0] = SDL_Rect{0, 0, w, h};
    return 1;
  }
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    const VmdEditorRect& c = changed[i];
    // Cuts off what reaches past the shared area: with w = 100, a rectangle from 90 to 130 keeps a
    // width of 10, and one that starts at 100 is dropped.
    const int32_t right = std::min(c.right, w), bottom = std::min(c.bottom, h);
    if (right > c.left && bottom > c.top) rects[kept++] = SDL_Rect{c.left, c.top, right - c.left, bottom - c.top};
  }
  return kept;
}

void SdlEditorWindow::Present() {
  // Cleared before the editor is called, so that an invalidate during the calls below marks the
  // next pass.
  mDirty = false;
  SDL_Rect rects[VMD_EDITOR_MAX_CHANGED_RECTS];
  const uint8_t* pixels = nullptr;
  int32_t stride = 0;
  if (!mRenderer) {
    // Asked for each time, because a resize makes the earlier surface invalid.
    SDL_Surface* surface = SDL_GetWindowSurface(mWindow);
    if (!surface) return;
    // A new size brings a new surface, which holds nothing yet.
    if (surface != mSurface) mWhole = true;
    mSurface = surface;
    const int32_t n = ChangedRects(surface->w, surface->h, rects, &pixels, &stride);
    if (n <= 0) return;
    if (!CopyToSurface(surface, pixels, stride, rects, n)) return;
    SDL_UpdateWindowSurfaceRects(mWindow, rects, n);
    mLastRects = n;
    return;
  }
  VmdEditorInfo info{};
  mEditor->ops->getInfo(mEditor, &info);
  if (info.width <= 0 || info.height <= 0) return;
  // A texture has a fixed size, so a new editor size needs a new one.
  if (!mTexture || info.width != mTextureW || info.height != mTextureH) {
    if (mTexture) SDL_DestroyTexture(mTexture);
    mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, info.width, info.height);
    if (!mTexture) return;
    // Untouched pixels have alpha 0; the window shows colour only.
    SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
    mTextureW = info.width;
    mTextureH = info.height;
    // The new texture holds nothing of the picture yet.
    mWhole = true;
  }
  const int32_t n = ChangedRects(mTextureW, mTextureH, rects, &pixels, &stride);
  if (n <= 0) return;
  // Only the changed parts are uploaded; the texture keeps the rest from earlier passes.
  for (int32_t i = 0; i < n; ++i) {
    const SDL_Rect& r = rects[i];
    SDL_UpdateTexture(mTexture, &r, pixels + static_cast<ptrdiff_t>(r.y) * stride + static_cast<ptrdiff_t>(r.x) * 4,
                      stride);
  }
  // What the renderer drew before cannot be relied on after a present, so the whole texture is
  // drawn again even for a small change.
  SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
  SDL_RenderClear(mRenderer);
  const SDL_Rect dst{0, 0, mTextureW, mTextureH};
  SDL_RenderCopy(mRenderer, mTexture, nullptr, &dst);
  SDL_RenderPresent(mRenderer);
  mLastRects = n;
}

void SdlEditorWindow::ShowFrame(const LICE_IBitmap& frame) {
  // What the display shows is no longer the editor's picture.
  mWhole = true;
  const int w = frame.getWidth(), h = frame.getHeight();
  if (!mRenderer) {
    SDL_Surface* surface = SDL_GetWindowSurface(mWindow);
    if (!surface) return;
    mSurface = surface;
    // Limited to the surface, which may be smaller than the frame.
    const SDL_Rect r{0, 0, std::min(w, surface->w), std::min(h, surface->h)};
    if (!CopyToSurface(surface, reinterpret_cast<const uint8_t*>(frame.getBits()), frame.getRowSpan() * 4, &r, 1)) {
      return;
    }
    SDL_UpdateWindowSurface(mWindow);
    return;
  }
  if (!mTexture || w != mTextureW || h != mTextureH) return;
  SDL_UpdateTexture(mTexture, nullptr, frame.getBits(), frame.getRowSpan() * 4);
  SDL_RenderClear(mRenderer);
  SDL_RenderCopy(mRenderer, mTexture, nullptr, nullptr);
  SDL_RenderPresent(mRenderer);
}

// One pass of the window's loop; false once the window is closed, after which the caller should
// stop.
bool SdlEditorWindow::Pump() {
  if (mClosed) return false;
  uint64_t now = SDL_GetTicks64();
  // With a 20 ms timer and a tick due at 1000, running at 1005 sets the next to 1020, which keeps
  // the rhythm. Running at 1100 sets it to 1101, and the missed ticks are dropped.
  if (now >= mNextTick) {
    mEditor->ops->tick(mEditor);
    // A late tick does not make the next ones come faster.
    mNextTick = std::max(mNextTick + static_cast<uint64_t>(mTimerMs), now + 1);
  }
  // Sent once per rest of the mouse, and only while it is inside the window.
  if (mInside && !mHoverSent && now >= mLastMove + kHoverMs) {
    mHoverSent = true;
    Send(VMD_EDITOR_MOUSE_HOVER, mMouseX, mMouseY);
  }
  // After the tick, which may have changed the editor's size, and before Present, so that the
  // picture meets a window of the right size.
  FollowEditorSize();
  mLastRects = 0;
  if (mDirty) Present();
  now = SDL_GetTicks64();
  // A tick already due gives 0, and the call below then does not wait.
  const int timeout = mNextTick > now ? static_cast<int>(mNextTick - now) : 0;
  SDL_Event e;
  // The first event ends the wait and the rest of the queue is emptied with it, so a burst of
  // mouse moves costs one Present, not one each.
  if (SDL_WaitEventTimeout(&e, timeout)) {
    Handle(e);
    while (!mClosed && SDL_PollEvent(&e)) Handle(e);
  }
  return !mClosed;
}

// Ticks and shows the result at once, without regard to the clock; it handles no events and leaves
// mNextTick alone.
void SdlEditorWindow::TickAndPresent() {
  mEditor->ops->tick(mEditor);
  FollowEditorSize();
  mLastRects = 0;
  if (mDirty) Present();
}

void SdlEditorWindow::Run() {
  // The body can be empty, since Pump itself waits between ticks.
  while (Pump()) {
  }
}

// ---- Host callbacks --------------------------------------------------------------------------------------

double SdlEditorWindow::CbNow(void*) { return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 / SDL_GetPerformanceFrequency(); }

// While captured, SDL reports the mouse outside the window too, so a drag can go on past its edge.
void SdlEditorWindow::CbCapture(void*, int32_t captured) { SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE); }

// The rectangle is not needed, as ChangedRects asks the editor what changed. Drawing is left to
// Present, because here the editor is still in the middle of its own call.
void SdlEditorWindow::CbInvalidate(void* ctx, int32_t, int32_t, int32_t, int32_t) {
  static_cast<SdlEditorWindow*>(ctx)->mDirty = true;
}

int32_t SdlEditorWindow::CbMenu(void* ctx, const char* const* items, int32_t count, int32_t checked, int32_t l,
                                int32_t t, int32_t r, int32_t b) {
  auto* self = static_cast<SdlEditorWindow*>(ctx);
  // ShowFrame sets mWhole for each menu frame, so mDirty alone is enough afterwards to bring the
  // full picture back.
  const int32_t chosen = self->RunMenu(items, count, checked, l, t, r, b);
  // The menu is gone: the editor's picture is shown again, whole.
  self->mDirty = true;
  return chosen;
}

// A modal menu drawn over the editor's picture: a click on an item (or Enter) chooses it, a click elsewhere,
// Escape or closing the window chooses nothing.
int32_t SdlEditorWindow::RunMenu(const char* const* items, int32_t count, int32_t checked, int32_t left, int32_t top,
                                 int32_t, int32_t bottom) {
  // The editor's call does not return until the menu is done, and meanwhile it gets neither ticks
  // nor events. Without items there is nothing to choose.
  if (count <= 0) return -1;
  LICE_FontDesc desc;
  desc.SetFace("Verdana");
  desc.size = 13;
  LICE_CachedFont* font = LICE_FindOrCreateFont(desc);
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* pixels = mEditor->ops->getPicture(mEditor, &w, &h, &stride);
  if (!pixels || !font) return -1;
  // A copy of the picture, so that the menu is never drawn into the editor's own pixels. It goes
  // row by row because the stride is in bytes and may be longer than w pixels.
  LICE_MemBitmap base(w, h);
  for (int y = 0; y < h; ++y) std::copy_n(reinterpret_cast<const LICE_pixel*>(pixels + static_cast<size_t>(y) * stride), w, base.row(y));

  constexpr int kItemH = 20, kPadX = 22;
  int textW = 0;
  for (int i = 0; i < count; ++i) {
    int iw = 0, ih = 0;
    font->MeasureText(items[i] ? items[i] : "", -1, &iw, &ih);
    textW = std::max(textW, iw);
  }
  // As wide as the longest text plus padding on both sides, but no wider than the picture. Three
  // items give a height of 3 * 20 + 4 = 64, with 2 above and 2 below them.
  const int mw = std::min(w, textW + 2 * kPadX), mh = count * kItemH + 4;
  // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
  int mx = std::clamp(left, 0, std::max(0, w - mw));
  // Below the anchor if it fits, else above it, else against the picture's lower edge. With h =
  // 300, mh = 64, top 270 and bottom 290, 354 is too far down, so the menu starts at 270 - 64 =
  // 206.
  int my = bottom;
  if (my + mh > h) my = top - mh;
  if (my < 0) my = std::max(0, h - mh);
  // The checked item starts out lit; -1 lights none.
  int hover = checked;
  const uint32_t opened = SDL_GetTicks();

  LICE_MemBitmap frame;
  for (;;) {
    // Each frame starts from the untouched copy, which wipes the previous highlight.
    LICE_Copy(&frame, &base);
    LICE_FillRect(&frame, mx, my, mw, mh, LICE_RGBA(245, 245, 245, 255));
    LICE_DrawRect(&frame, mx, my, mw - 1, mh - 1, LICE_RGBA(120, 120, 120, 255));
    for (int i = 0; i < count; ++i) {
      const int iy = my + 2 + i * kItemH;
      const bool lit = i == hover;
      if (lit) LICE_FillRect(&frame, mx + 1, iy, mw - 2, kItemH, LICE_RGBA(0, 120, 215, 255));
      const LICE_pixel ink = lit ? LICE_RGBA(255, 255, 255, 255) : LICE_RGBA(0, 0, 0, 255);
      // The check mark, a short stroke down and a longer one up, fits into the padding left of the
      // text.
      if (i == checked) {
        LICE_Line(&frame, mx + 6.f, iy + 10.f, mx + 9.f, iy + 13.f, ink, 1.0f, LICE_BLIT_MODE_COPY, true);
        LICE_Line(&frame, mx + 9.f, iy + 13.f, mx + 15.f, iy + 6.f, ink, 1.0f, LICE_BLIT_MODE_COPY, true);
      }
      // Centres the text in its row: (20 - 13) / 2 gives 3 from the row's top.
      LICE_Rect tr{mx + kPadX, iy + (kItemH - desc.size) / 2, mx + mw - 4, iy + kItemH};
      font->DrawText(&frame, items[i] ? items[i] : "", -1, &tr, LICE_DT_LEFT, ink);
    }
    ShowFrame(frame);

    SDL_Event e;
    if (!SDL_WaitEvent(&e)) return -1;
    const auto itemAt = [&](int x, int y) {
      // Tested before the division, which rounds towards zero: y = my + 1 would give -1 / 20 = 0
      // and hit the first item.
      if (x < mx || x >= mx + mw || y < my + 2 || y >= my + 2 + count * kItemH) return -1;
      return (y - my - 2) / kItemH;
    };
    switch (e.type) {
      case SDL_QUIT:
        mClosed = true;
        return -1;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          mClosed = true;
          return -1;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) return -1;
        break;
      // Off the items this becomes -1, and nothing is lit.
      case SDL_MOUSEMOTION: hover = itemAt(e.motion.x, e.motion.y); break;
      case SDL_MOUSEBUTTONUP:
        // The release of the press that opened the menu chooses nothing.
        if (SDL_GetTicks() - opened < 250) break;
        [[fallthrough]];
      case SDL_MOUSEBUTTONDOWN: {
        // A release on an item chooses it, so press, drag and release works as well. A release
        // elsewhere keeps the menu open, while a press elsewhere closes it.
        const int i = itemAt(e.button.x, e.button.y);
        if (i >= 0) return i;
        if (e.type == SDL_MOUSEBUTTONDOWN) return -1;
        break;
      }
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE) return -1;
        // The arrows wrap around: Up from the first item, or from none, goes to the last, and Down
        // from the last, or from none, goes to the first.
        if (e.key.keysym.sym == SDLK_UP) hover = hover <= 0 ? count - 1 : hover - 1;
        if (e.key.keysym.sym == SDLK_DOWN) hover = hover < 0 || hover >= count - 1 ? 0 : hover + 1;
        // With nothing lit, Enter leaves the menu open.
        if ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && hover >= 0) return hover;
        break;
      default: break;
    }
  }
}
