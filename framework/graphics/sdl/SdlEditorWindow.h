#pragma once
// The editor in an SDL2 window, for people: the real mouse, wheel and keyboard become editor events, the
// editor timer ticks every timerMs, the window can be resized within the editor's limits, and pop-up menus
// are drawn over the editor. Only the host program links this; plug-in files never see SDL.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/PluginEntry.h"
#include "lice/lice.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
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

 private:
  SdlEditorWindow() = default;
  void Handle(const SDL_Event& e);
  void Send(int32_t type, int32_t x, int32_t y, int32_t button = 0, int32_t wheelDelta = 0, int32_t key = 0);
  int32_t Modifiers() const;
  void FollowEditorSize();
  void Present();
  int32_t RunMenu(const char* const* items, int32_t count, int32_t checked, int32_t left, int32_t top, int32_t right,
                  int32_t bottom);

  static double CbNow(void* ctx);
  static int32_t CbMenu(void* ctx, const char* const* items, int32_t count, int32_t checked, int32_t l, int32_t t,
                        int32_t r, int32_t b);
  static void CbCapture(void* ctx, int32_t captured);
  static void CbInvalidate(void* ctx, int32_t l, int32_t t, int32_t r, int32_t b);

  SDL_Window* mWindow = nullptr;
  SDL_Renderer* mRenderer = nullptr;
  SDL_Texture* mTexture = nullptr;
  int32_t mTextureW = 0, mTextureH = 0;
  VmdEditor* mEditor = nullptr;
  VmdEditorHost mHost{};
  bool mClosed = false;
  bool mDirty = true;
  uint64_t mNextTick = 0;
  int32_t mTimerMs = 40;
  // Hover: sent once when the mouse has rested inside the window for the hover time.
  uint64_t mLastMove = 0;
  bool mInside = false;
  bool mHoverSent = true;
  int32_t mMouseX = 0, mMouseY = 0;
};
