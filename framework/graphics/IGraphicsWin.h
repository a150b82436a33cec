#pragma once
// The editor window as the plug-in sees it, whatever shows it: it turns the back-end's messages (timer,
// paint, mouse, keys, focus) into frame ticks, paints and routed events, owns the picture the back-end
// shows, and draws the value-entry box and tooltips over it. One exists while the editor is open; the
// back-end holds it through its VmdEditor handle.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/PluginEntry.h"
#include "framework/graphics/DirtyRects.h"
#include "framework/graphics/GraphicsTypes.h"

class IGraphics;
class IControl;
class PlugParam;

class IGraphicsWin {
 public:
  enum EEntryState : int32_t { kEntryNone = 0, kEntryEditing = 1, kEntryUpdating = 2, kEntryCancel = 3, kEntryCommit = 4 };
  static constexpr int32_t kTooltipMaxWidth = 250;

  IGraphicsWin(IGraphics* graphics, const VmdEditorHost* host);
  ~IGraphicsWin();
  IGraphicsWin(const IGraphicsWin&) = delete;
  IGraphicsWin& operator=(const IGraphicsWin&) = delete;

  VmdEditor* Handle() { return &mHandle; }
  static IGraphicsWin* FromHandle(VmdEditor* editor) { return static_cast<IGraphicsWin*>(editor->impl); }
  IGraphics* Graphics() const { return mGraphics; }

  // ---- Messages -----------------------------------------------------------------------------------
  // The editor timer.
  void OnTimer();
  // True when the editor took the event.
  bool OnEvent(const VmdEditorEvent& event);
  // The user resized the window.
  bool SetSize(int32_t width, int32_t height);
  void GetInfo(VmdEditorInfo* info) const;
  // The picture with the entry box and the tooltip over it, after any pending paint. Only what changed since
  // the last call is composed anew.
  const LICE_IBitmap& Picture();
  // What the window shows of the drawing layer (no entry box, no tooltip).
  const LICE_IBitmap& Screen() const { return mScreen; }
  // Where the picture changed since the host last took it, inside the picture; the record starts empty again.
  // The host copies these after Picture().
  DirtyRects TakeUnsent();

  // ---- From the graphics object -------------------------------------------------------------------
  void CreateTextEntry(IControl* control, const TextStyle& style, const Rect& rect, const char* text,
                       PlugParam* param, bool multiline);
  int32_t PopupMenu(const std::vector<std::string>& items, int32_t checked, const Rect& rect);
  bool HasHostClock() const { return mHost.nowMs != nullptr; }
  double HostNowMs() const { return mHost.nowMs(mHost.context); }
  // The editor's size changed by (dw, dh).
  void OnEditorResized(int32_t dw, int32_t dh);
  // Switched off, a tooltip on show goes and none is armed; switched on, the next move arms one.
  void OnTooltipsSwitched(bool on);

  // ---- State, for the back-ends and for tests -----------------------------------------------------
  bool EntryOpen() const { return mEntry.open; }
  int32_t EntryState() const { return mEntry.state; }
  const std::string& EntryText() const { return mEntry.text; }
  Rect EntryRect() const { return mEntry.box; }
  bool EntryMultiline() const { return mEntry.multiline; }
  IControl* EntryControl() const { return mEntry.control; }
  bool TooltipShown() const { return mTooltipShown; }
  const std::string& TooltipText() const { return mTooltipText; }
  int32_t TooltipControlIdx() const { return mTooltipControl; }

 private:
  struct Entry {
    bool open = false;
    bool focused = false;
    bool multiline = false;
    int32_t state = kEntryNone;
    IControl* control = nullptr;
    PlugParam* param = nullptr;
    Rect box;
    TextStyle style;
    int32_t limit = 7;
    std::string text;   // UTF-8
    size_t caret = 0;   // byte offsets on character boundaries
    size_t anchor = 0;  // the other end of the selection
    int32_t scrollX = 0, scrollY = 0;
  };

  bool Editing() const { return mEntry.open && mEntry.state == kEntryEditing; }
  void Invalidate(const Rect& r);
  void ShowOverlayChange(const Rect& r);
  // The picture must be composed anew there, and the host must copy it.
  void MarkPictureChanged(const Rect& r);
  // The paint message: draws the pending area and copies it to the screen.
  void Paint();
  void SetCapture(bool on);
  // The press is over for the controls: none stays captured, an open host gesture is ended.
  void EndPress();
  // One handler per kind of event; each answers whether the editor took it.
  bool PointerMoved(const VmdEditorEvent& event);
  bool ButtonPressed(const VmdEditorEvent& event);
  bool ButtonReleased(const VmdEditorEvent& event);
  bool DoubleClicked(const VmdEditorEvent& event);
  bool WheelTurned(const VmdEditorEvent& event);
  bool PointerRested();
  bool FocusLost();
  bool PointerLeft();
  // Key down, key up and typed characters: to the entry box while it has the focus, else to the controls when
  // the editor takes keys, else back to the host.
  bool KeyEvent(const VmdEditorEvent& event);
  bool TakesKeys() const;
  void PassKey(const VmdEditorEvent& event);
  void TrackTooltip();
  void ShowTooltip();
  void HideTooltip();

  bool EntryKey(const VmdEditorEvent& event);
  void EntryClick(int32_t x, int32_t y, bool extend);
  bool EntryAccepts(uint32_t codepoint) const;
  void EntryInsert(const std::string& utf8);
  void EntryDeleteSelection();
  void SettleEntry(bool commit);
  void CloseEntry();
  // Where each line of the box's text starts and its drawing origin.
  struct LineLayout {
    size_t begin, end;
    int32_t x, y;
  };
  std::vector<LineLayout> LayoutEntry();
  int32_t MeasureEntry(size_t begin, size_t end);

  void ComposeEntry(LICE_IBitmap* dest);
  // Where the tooltip goes in a picture of width × height, with its text wrapped into `lines`.
  Rect TooltipLayout(int32_t width, int32_t height, std::vector<std::string>* lines);
  void ComposeTooltip(LICE_IBitmap* dest);

  IGraphics* mGraphics;
  VmdEditorHost mHost{};
  VmdEditor mHandle{};
  LICE_MemBitmap mScreen;
  // The screen with the entry box and tooltip over it, kept only while one of them shows.
  LICE_MemBitmap mPicture;
  bool mPictureCurrent = false;
  DirtyRects mInvalid;  // the layer: to be drawn and copied to the screen
  DirtyRects mStale;    // the picture: to be composed anew from the screen and the overlays
  DirtyRects mUnsent;   // the picture: changed since the host last copied it
  bool mCapture = false;
  int32_t mSwallowRelease = 0;  // bit per button
  int32_t mCursorX = 0, mCursorY = 0;

  bool mHoverArmed = false;
  int32_t mTooltipControl = -1;
  bool mTooltipShown = false;
  std::string mTooltipText;
  int32_t mTooltipX = 0, mTooltipY = 0;
  Rect mTooltipRect;  // where the tooltip on show was last placed
  TextStyle mTooltipStyle;

  Entry mEntry;
};
