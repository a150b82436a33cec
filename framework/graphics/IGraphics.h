#pragma once
// The editor's graphics object: it owns the controls and the drawing layer, runs the frame cycle, routes
// mouse and keys to the controls, and draws. It knows nothing of windows: a window back-end opens it
// through OpenEditor (the editor part of framework/PluginEntry.h) and drives it with messages.
//
// The framework core reaches it only through IEditorGraphics.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/DirtyRects.h"
#include "framework/graphics/GraphicsTypes.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IEditorGraphics.h"

class IPlugBase;
class PlugParam;
class IGraphicsWin;
struct VmdEditor;
struct VmdEditorHost;

class IGraphics : public IEditorGraphics {
 public:
  static constexpr int32_t kMinWidth = 320, kMinHeight = 240;
  static constexpr int32_t kMaxWidth = 5120, kMaxHeight = 2880;

  IGraphics(IPlugBase* plug, int32_t width = 1024, int32_t height = 600, int32_t fps = 25);
  ~IGraphics() override;
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  IPlugBase* GetPlug() const { return mPlug; }
  int32_t Width() const { return mWidth; }
  int32_t Height() const { return mHeight; }
  int32_t FPS() const { return mFPS; }

  // ---- Controls -----------------------------------------------------------------------------------
  // Takes ownership; returns the control's index (0 is the background).
  int32_t AttachControl(IControl* control);
  int32_t NControls() const { return static_cast<int32_t>(mControls.size()); }
  IControl* GetControl(int32_t idx) const;
  // -1 when the control is not in the list.
  int32_t GetControlIdx(const IControl* control) const;
  // The last control bound to the parameter, or null.
  IControl* FindControlByParam(int32_t paramIdx) const;
  // Pushes a normalised value into every control bound to the parameter.
  void SetControlsFromParam(int32_t paramIdx, double normalized) override;
  void SetAllDirty();
  // Null, the background or a control not in the list leave no solo control.
  void SetSoloControl(IControl* control);
  IControl* GetSoloControl() const { return mSoloControl > 0 ? GetControl(mSoloControl) : nullptr; }
  int32_t SoloControlIdx() const { return mSoloControl; }
  // Takes ownership of the control that receives the keys no other control takes.
  void SetKeyCatcher(IControl* control);
  IControl* GetKeyCatcher() const { return mKeyCatcher.get(); }

  // ---- Layers and size ----------------------------------------------------------------------------
  // The drawing layer at the current size, every pixel 0.
  void CreateLayers() override;
  LICE_IBitmap* DrawLayer() const { return mDrawLayer.get(); }
  // Clamped to kMinWidth × kMinHeight … kMaxWidth × kMaxHeight.
  void Resize(int32_t width, int32_t height);

  // ---- Frame cycle --------------------------------------------------------------------------------
  // The rectangles of every dirty control, hidden ones included, with what each drew when last drawn (see
  // ControlInk), kept apart where they lie apart (merged where they overlap or lie close); false when none is dirty.
  bool CollectDirty(DirtyRects* update) const;
  // Builds the frame for the update rectangles: clear them (less what a control drawn for them paints over
  // whole, see IControl::PaintsOver), draw the controls whose ink meets them (a dirty control, and one whose ink
  // is not known at its rectangle, also when its rectangle touches them), settle the dirty flags, grey around the
  // solo control. A control that draws past what the update holds and past what it drew before grows the update
  // by that, and the update is drawn again: the window copies the grown rectangles (LastUpdateRects) afterwards.
  void Draw(const DirtyRects& update);
  // The bounding box of what the last Draw covered, its rectangles, and how many Draws there were.
  Rect LastUpdateRect() const { return mLastUpdateRects.Bounds(); }
  const DirtyRects& LastUpdateRects() const { return mLastUpdateRects; }
  int64_t DrawCount() const { return mDrawCount; }

  // ---- Routing (editor pixels) --------------------------------------------------------------------
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod);
  void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod);
  // The drag of the captured control, when the position changed.
  void OnMouseDrag(int32_t x, int32_t y, const MouseMod& mod);
  // Answers whether mouse-over is switched on. The control the mouse leaves (for another one, for no control, or
  // for one a solo control blocks) gets OnMouseOut after the hovered control became the new one (-1 for none).
  bool OnMouseOver(int32_t x, int32_t y, const MouseMod& mod);
  // Every control gets OnMouseOut, with nothing hovered any more.
  void OnMouseOut();
  // True when the control took the double click as a press (and is captured now).
  bool OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod);
  void OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches);
  bool OnKeyDown(int32_t x, int32_t y, int32_t key);
  int32_t CapturedControlIdx() const { return mCaptured; }
  int32_t HoveredControlIdx() const { return mHovered; }
  void EnableMouseOver(bool on) { mMouseOver = on; }
  bool MouseOverEnabled() const { return mMouseOver; }
  // The editor's tooltip switch. Switching tooltips on switches mouse-over on too; switching them off leaves
  // mouse-over as it is and takes a tooltip on show away at once. Editor thread.
  void EnableTooltips(bool on);
  // Flips the tooltip switch as EnableTooltips does and answers the new state. Editor thread.
  bool ToggleTooltips();
  bool TooltipsEnabled() const { return mTooltips; }

  // ---- Prompts, menus, clock ----------------------------------------------------------------------
  // A menu of the parameter's display texts, or the numeric entry box over the control.
  void PromptParamEntry(IControl* control);
  // Opens the window's entry box; nothing while the editor is closed.
  void CreateTextEntry(IControl* control, const TextStyle& style, const Rect& rect, const char* text,
                       PlugParam* param, bool multiline);
  // The chosen item, or -1 (closed editor, no choice).
  int32_t PopupMenu(const std::vector<std::string>& items, int32_t checked, const Rect& rect);
  // Milliseconds of a monotonic clock: the window's while it is open, else the process's steady clock.
  double NowMs() const;

  // ---- Bitmaps ------------------------------------------------------------------------------------
  // The image of a resource number from the process-wide cache (decoded once); an empty record when
  // there is none.
  BitmapRef LoadBitmap(int32_t resId, const char* name, int32_t frames = 1, bool horizontal = false);

  // ---- Drawing (into the drawing layer; every call clips) ------------------------------------------
  // A null blend draws as a plain copy at weight 1.
  bool DrawBitmap(const BitmapRef& bitmap, const Rect& dest, int32_t srcX, int32_t srcY, const Blend* blend = nullptr);
  bool DrawBitmapRegion(const BitmapRef& bitmap, const Rect& dest, int32_t srcX, int32_t srcY,
                        const Blend* blend = nullptr) {
    return DrawBitmap(bitmap, dest, srcX, srcY, blend);
  }
  // Frame `frame` (1-based) of the strip at dest's top-left corner.
  bool DrawBitmapFrameIndex(const BitmapRef& bitmap, const Rect& dest, int32_t frame, const Blend* blend = nullptr);
  // The frame trunc((N - 1) · value + 0.5) + 1 for a value 0 .. 1.
  bool DrawBitmapFrame(const BitmapRef& bitmap, const Rect& dest, double value, const Blend* blend = nullptr);
  bool DrawPoint(const Color& color, int32_t x, int32_t y, const Blend* blend = nullptr);
  bool DrawLine(const Color& color, float x1, float y1, float x2, float y2, const Blend* blend = nullptr,
                bool antiAlias = false);
  // Outline covering left … right and top … bottom.
  bool DrawRect(const Color& color, const Rect& rect, const Blend* blend = nullptr);
  // Fill covering left … right - 1 and top … bottom - 1.
  bool FillRect(const Color& color, const Rect& rect, const Blend* blend = nullptr);
  bool DrawRoundRect(const Color& color, const Rect& rect, float radius, const Blend* blend = nullptr,
                     bool antiAlias = false);
  bool FillRoundRect(const Color& color, const Rect& rect, float radius, const Blend* blend = nullptr,
                     bool antiAlias = false);
  bool DrawCircle(const Color& color, float cx, float cy, float r, const Blend* blend = nullptr, bool antiAlias = false);
  bool FillCircle(const Color& color, float cx, float cy, float r, const Blend* blend = nullptr, bool antiAlias = false);
  bool FillTriangle(const Color& color, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                    const Blend* blend = nullptr);
  bool FillConvexPolygon(const Color& color, const int32_t* x, const int32_t* y, int32_t n, const Blend* blend = nullptr);
  // Antialiased line of the given width with its own scan converter; the colour's alpha is blended into
  // the pixels like the other channels. With a clip, only the pixels inside it are touched, each as without it.
  bool DrawThickLine(const Color& color, float x1, float y1, float x2, float y2, float width,
                     const Rect* clip = nullptr);
  // Bevelled rounded frame over left … right, top … bottom, with a drop line below and right of it.
  bool DrawBevelRect(const Color& color, const Rect& rect, const Blend* blend = nullptr);
  // For a control whose drawing, through these calls or straight into the layer, stays inside `bounds`: bounds is
  // taken as its ink (see ControlInk), and the calls stop working out their own until its Draw returns. Editor
  // thread, inside a control's Draw.
  void InkWithin(const Rect& bounds);
  // Draws the text into rect, or with measure only measures it and updates rect. True for an empty text,
  // false when no font could be made.
  bool DrawText(const TextStyle& style, const char* text, Rect& rect, bool measure = false);
  bool MeasureText(const TextStyle& style, const char* text, Rect& rect) { return DrawText(style, text, rect, true); }
  LICE_CachedFont* FindOrCreateFont(const TextStyle& style);

  // ---- The window ---------------------------------------------------------------------------------
  // Opens the editor window on a back-end; null while one is open.
  VmdEditor* OpenEditor(const VmdEditorHost* host) override;
  IGraphicsWin* GetWindow() const { return mWindow; }
  bool WindowIsOpen() const { return mWindow != nullptr; }

 private:
  friend class IGraphicsWin;
  // Index of the top-most visible, enabled control under the point.
  int32_t HitControl(int32_t x, int32_t y) const;
  bool BlockedBySolo(int32_t idx) const { return mSoloControl > 0 && idx != mSoloControl; }
  void GreyOutsideSolo();
  // Whether control i, shown, is drawn for the update.
  bool DrawnFor(int32_t i, const DirtyRects& update) const;
  // Clears the update less the cover and draws the controls DrawnFor it; false (and stopped) when a control of
  // the cover turned out hidden at its turn.
  bool DrawControls(const DirtyRects& update, const UpdateCover& cover);
  // One pass of Draw over the update; true when a control drew past both the update and its earlier ink, with
  // the update grown by what it drew.
  bool DrawPass(DirtyRects* update);
  // Widens the ink of the control being drawn by r (half-open), cut to the layer; nothing after InkWithin.
  void Ink(const Rect& r);
  // The box from (x0, y0) to (x1, y1) with a pixel around it: where shapes drawn at those coordinates,
  // antialiased or not, can reach. Empty for a coordinate that is not finite.
  Rect InkBox(double x0, double y0, double x1, double y1) const;
  void InkAround(double x0, double y0, double x1, double y1);
  void OnWindowClosed() { mWindow = nullptr; }

  struct EdgeCell {
    int32_t x, cover;
  };
  void AddEdge(double xs, double ys, double xe, double ye);

  IPlugBase* mPlug;
  int32_t mWidth, mHeight, mFPS;
  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<IControl> mKeyCatcher;
  std::unique_ptr<LICE_SysBitmap> mDrawLayer;
  int32_t mSoloControl = 0;

  int32_t mCaptured = -1;
  // The control that took the last press, kept past its release so the double click that follows can tell
  // whether that control has closed since.
  int32_t mPressed = -1;
  bool mSwallowRelease = false;
  int32_t mHovered = -1;
  int32_t mMouseX = -1, mMouseY = -1;
  // The parameter whose host edit gesture is open, so a release ends only a gesture that began.
  int32_t mEditParam = -1;
  bool mMouseOver = false;
  bool mTooltips = false;

  // Per control, parallel to mControls: what its drawing covered when it was last drawn whole (`kept`: the
  // bounding box, half-open and inside the layer, of what it drew through the drawing calls or declared with
  // InkWithin; empty before its first drawing), the rectangle it had then (`at`; kept is known only while the
  // control stays there), and what it covered in the pass under way, drawn while dirty or not.
  struct ControlInk {
    Rect kept, pass, at;
    bool known = false;
    bool drawn = false, dirty = false;
  };
  std::vector<ControlInk> mInk;
  // What the control being drawn has covered so far, and whether it declared that with InkWithin.
  Rect mDrawing;
  bool mInkDeclared = false;

  DirtyRects mLastUpdateRects;
  int64_t mDrawCount = 0;
  IGraphicsWin* mWindow = nullptr;  // owned by its editor handle

  // Thick lines: per row the cells of the current line, kept between lines so they only grow.
  std::vector<std::vector<EdgeCell>> mEdgeRows;
};
