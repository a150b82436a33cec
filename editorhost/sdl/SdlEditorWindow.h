#pragma once
// The editor in an SDL2 window, for people: the real mouse, wheel and keyboard become editor events, the
// editor timer ticks every timerMs, the window can be resized within the editor's limits, and pop-up menus
// are drawn over the editor. Only what the editor changed is copied and shown: into the window's own surface
// and out to the display rectangle by rectangle (a renderer showing the whole window on every frame costs a
// software-GL display more than the editor's drawing). Only the host program links this; plug-in files never
// see SDL.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/PluginEntry.h"
#include "lice/lice.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;
union SDL_Event;

class SdlEditorWindow {
 public:
  using OpenProc = std::function<VmdEditor*(const VmdEditorHost*)>;

  // Opens a window titled `title` and the editor in it; null with `error` set when there is no display or
  // the plug-in gives no editor.
  static std::unique_ptr<SdlEditorWindow> Open(const std::string& title, const OpenProc& open, std::string* error);
  ~SdlEditorWindow();
  SdlEditorWindow(const SdlEditorWindow&) = delete;
  SdlEditorWindow& operator=(const SdlEditorWindow&) = delete;

  // Handles what happened since the last call, waiting at most until the next timer tick; false once the
  // user closed the window.
  bool Pump();
  // Pumps until the window is closed.
  void Run();
  // One timer tick and the presentation it brings, at once: for benchmarks, which drive the frames by hand.
  void TickAndPresent();

  // The editor's key number for an SDL key, 0 for keys it has none for.
  static int32_t KeyFromSdl(int32_t sdlKey);

  // What the window shows, when it shows the editor through its own surface (null when a renderer stands in).
  SDL_Surface* ShownSurface() const { return mSurface; }
  // How many rectangles the last Pump or TickAndPresent sent out, 0 when there was nothing new to show.
  int32_t LastPresentedRects() const { return mLastRects; }

 private:
  SdlEditorWindow() = default;
  void Handle(const SDL_Event& e);
  void Send(int32_t type, int32_t x, int32_t y, int32_t button = 0, int32_t wheelDelta = 0, int32_t key = 0);
  int32_t Modifiers() const;
  void FollowEditorSize();
  void Present();
  // Where the picture changed since the window last showed it, and the picture itself; 0 rectangles when
  // nothing changed, -1 when there is no picture.
  int32_t ChangedRects(int32_t width, int32_t height, SDL_Rect* rects, const uint8_t** pixels, int32_t* stride);
  // A whole frame of the window's size straight to the display (the menus).
  void ShowFrame(const LICE_IBitmap& frame);
  bool UseRenderer(std::string* error);
  int32_t RunMenu(const char* const* items, int32_t count, int32_t checked, int32_t left, int32_t top, int32_t right,
                  int32_t bottom);

  static double CbNow(void* ctx);
  static int32_t CbMenu(void* ctx, const char* const* items, int32_t count, int32_t checked, int32_t l, int32_t t,
                        int32_t r, int32_t b);
  static void CbCapture(void* ctx, int32_t captured);
  static void CbInvalidate(void* ctx, int32_t l, int32_t t, int32_t r, int32_t b);

  SDL_Window* mWindow = nullptr;
  // The window's surface (from SDL, valid until the window's size changes), or when the video driver has none a
  // renderer and a texture of the picture's size.
  SDL_Surface* mSurface = nullptr;
  SDL_Renderer* mRenderer = nullptr;
  SDL_Texture* mTexture = nullptr;
  int32_t mTextureW = 0, mTextureH = 0;
  VmdEditor* mEditor = nullptr;
  VmdEditorHost mHost{};
  bool mClosed = false;
  bool mDirty = true;
  // The display holds nothing of the picture (a new surface or texture, a menu shown over it, an exposed
  // window): the next present sends all of it.
  bool mWhole = true;
  int32_t mLastRects = 0;
  uint64_t mNextTick = 0;
  int32_t mTimerMs = 40;
  // Hover: sent once when the mouse has rested inside the window for the hover time.
  uint64_t mLastMove = 0;
  bool mInside = false;
  bool mHoverSent = true;
  int32_t mMouseX = 0, mMouseY = 0;
};
