#pragma once
// A window back-end without a window. Tests and the host program's render-editor open an editor through
// the plug-in interface's editor calls and drive it message by message: the timer is a call, the mouse
// and keys are injected, the clock is set by hand, pop-up menus answer from a script, and the picture is
// a bitmap.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/PluginEntry.h"
#include "lice/lice.h"

class HeadlessEditor {
 public:
  using OpenProc = std::function<VmdEditor*(const VmdEditorHost*)>;

  struct MenuRequest {
    std::vector<std::string> items;
    int32_t checked = -1;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
  };
  struct PassedKey {
    int32_t type = 0, key = 0, modifiers = 0;
  };
  struct WindowResize {
    int32_t level = 0, dw = 0, dh = 0;
  };

  // Opens the editor through `open` (for instance VmdPluginOps.openEditor); IsOpen tells whether it did.
  // `parentLevels`: how many resizable parent windows the pretended window has.
  explicit HeadlessEditor(const OpenProc& open, int32_t parentLevels = 0);
  ~HeadlessEditor();
  HeadlessEditor(const HeadlessEditor&) = delete;
  HeadlessEditor& operator=(const HeadlessEditor&) = delete;

  bool IsOpen() const { return mEditor != nullptr; }
  VmdEditor* Editor() const { return mEditor; }
  void Close();

  // ---- Messages (keys: VMD_MOD_SHIFT, _CTRL, _ALT; the held buttons are tracked here) -----------------
  void Tick(int32_t count = 1);
  bool MouseDown(int32_t x, int32_t y, int32_t button = VMD_MOUSE_LEFT, int32_t keys = 0);
  bool MouseUp(int32_t x, int32_t y, int32_t button = VMD_MOUSE_LEFT, int32_t keys = 0);
  void Click(int32_t x, int32_t y, int32_t button = VMD_MOUSE_LEFT, int32_t keys = 0);
  // The second press of a double click: down, up, DoubleClick, up.
  bool DoubleClick(int32_t x, int32_t y, int32_t button = VMD_MOUSE_LEFT, int32_t keys = 0);
  bool MouseMove(int32_t x, int32_t y, int32_t keys = 0);
  bool Wheel(int32_t x, int32_t y, int32_t delta, int32_t keys = 0);
  bool Hover();
  bool Leave();
  bool FocusLost();
  bool KeyDown(int32_t key, int32_t keys = 0);
  bool KeyUp(int32_t key, int32_t keys = 0);
  bool Char(uint32_t codepoint, int32_t keys = 0);
  // One character event per character of a UTF-8 text.
  void Type(const char* utf8);
  bool SetSize(int32_t width, int32_t height);
  VmdEditorInfo Info() const;

  // ---- What the editor shows ----------------------------------------------------------------------
  // Kept as a window keeps what it shows: after the first call only what changed is copied in (when the
  // plug-in can tell), the rest stays from before.
  const LICE_MemBitmap& Picture();
  LICE_pixel PixelAt(int32_t x, int32_t y) { return LICE_GetPixel(&Picture(), x, y); }

  // ---- Clock --------------------------------------------------------------------------------------
  void SetTimeMs(double ms) { mNow = ms; }
  void AdvanceMs(double ms) { mNow += ms; }

  // ---- What the editor asked of its window ---------------------------------------------------------
  std::deque<int32_t> menuAnswers;  // answers of the next pop-up menus; -1 (nothing chosen) when empty
  // When set, answers every pop-up menu in place of menuAnswers (the item, or -1 for nothing chosen).
  std::function<int32_t(const MenuRequest&)> answerMenu;
  std::vector<MenuRequest> menus;
  std::vector<PassedKey> passedKeys;
  std::vector<WindowResize> windowResizes;
  bool captured = false;
  // The rectangles the last Picture() copied: the whole picture on the first call.
  std::vector<VmdEditorRect> copied;

 private:
  bool Send(VmdEditorEvent e);
  int32_t Mods(int32_t keys) const;

  static double CbNow(void* ctx);
  static int32_t CbMenu(void* ctx, const char* const* items, int32_t count, int32_t checked, int32_t l, int32_t t,
                        int32_t r, int32_t b);
  static void CbPassKey(void* ctx, int32_t type, int32_t key, int32_t modifiers);
  static void CbCapture(void* ctx, int32_t captured);
  static void CbResize(void* ctx, int32_t level, int32_t dw, int32_t dh);

  VmdEditor* mEditor = nullptr;
  VmdEditorHost mHost{};
  LICE_MemBitmap mPicture;
  bool mPainted = false;  // mPicture holds a whole picture the editor painted
  double mNow = 0.0;
  int32_t mButtons = 0;
  int32_t mX = 0, mY = 0;
};
