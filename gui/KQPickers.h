#pragma once
// The two pop-up selectors an owner control opens at the pointer: KQBitmapPickerControl shows every frame of
// a bitmap strip in a grid of four columns (the filter-type selector's), KQColorPickerControl a fixed palette
// of 234 colours (the colour swatches'). Both write the choice straight into the owner while the mouse is
// pressed or dragged over the grid, and close with a red cross, Escape or the right button (the owner gets
// back the value it had when the picker opened) or with a green check mark, Enter or a double click in the
// grid (the choice stays). They are ordinary controls attached after the rest of the editor, so they lie on
// top; they are not modal. Each starts hidden.
//
// How an owner uses a picker: on its mouse down at (x, y) it calls OpenFor(this, x, y); the colour swatch of
// "Color" also passes the index of "Channel send", so the colour reaches the channel it sends on. The picker
// keeps the owner as its target after closing, until the next OpenFor.
//
// Everything here runs on the editor's thread. The channel writer, when set, is called on that thread too
// and must take the channel's record lock itself.
#include <array>
#include <cstdint>
#include <functional>

#include "framework/graphics/IControl.h"

class GuiLook;

// What the two pickers share: the target, the highlighted cell, the press and double-click flags, and the
// mouse and key handling. A subclass gives its grid, its button column, selection and restore.
class KQPickerControl : public IControl {
 public:
  int32_t SelectedColumn() const { return mSelectedColumn; }
  int32_t SelectedRow() const { return mSelectedRow; }

  // Selects the grid cell under (x, y) and hands it to the target. False, changing nothing, outside the grid.
  virtual bool SelectAt(int32_t x, int32_t y) = 0;

  // Left button: a cell selects (and a drag keeps selecting); the upper part of the button column restores
  // and closes, the lower part closes. Right button, anywhere: restores and closes.
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  // Closes after a double click in the grid.
  void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) override;
  // A drag from a cell sweeps the selection, clamped to the grid's edge cells.
  void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) override;
  void OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) override;
  // Escape restores and closes, Enter closes; no other key is taken.
  bool OnKeyDown(int32_t x, int32_t y, int32_t key) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;

 protected:
  KQPickerControl(IPlugBase* plug, const Rect& rect, const GuiLook* look);

  // The cells, half-open: where SelectAt succeeds and where drags are clamped to.
  virtual Rect Grid() const = 0;
  // The column of the cross (above `upperEnd`) and the check mark (from `lowerStart`), half-open.
  struct ButtonColumn {
    Rect column;
    int32_t upperEnd = 0, lowerStart = 0;
  };
  virtual ButtonColumn Buttons() const = 0;
  // Gives the target back the value it had at opening.
  virtual void Restore() = 0;
  virtual void Close();

  // Moves the picker to (x, y), then left and up as far as needed for a fitW × fitH area to lie inside the
  // editor, never beyond its top-left corner. The rectangle keeps its size.
  void PlaceClamped(int32_t x, int32_t y, int32_t fitW, int32_t fitH);
  void Select(int32_t column, int32_t row) {
    mSelectedColumn = column;
    mSelectedRow = row;
  }
  // The owner's value in its parameter's units; an unbound owner's normalised value times unboundRange.
  static double OwnerValue(const IControl* owner, double unboundRange);

  const GuiLook* mLook;
  IControl* mTarget = nullptr;

 private:
  int32_t mSelectedColumn = -1, mSelectedRow = -1;
  uint8_t mDoubleClick = 0;
  uint8_t mPressed = 0;
};

class KQBitmapPickerControl : public KQPickerControl {
 public:
  static constexpr int32_t kColumns = 4;

  // The rectangle takes the picker's size at rect's top-left corner: 4 × frame width + 50 wide,
  // rows × (frame height + 5) + 5 high, with rows = frames / 4 rounded up (the 64 × 512, 8-frame filter-type
  // strip gives 306 × 143). Frames are stacked vertically.
  KQBitmapPickerControl(IPlugBase* plug, const Rect& rect, const GuiLook* look, const BitmapRef& bitmap);

  // Shows the picker at (x, y) for owner, whose current frame is its parameter's value (an unbound owner's
  // normalised value spread over the frames); that frame is highlighted and is what restoring gives back.
  void OpenFor(IControl* owner, int32_t x, int32_t y);
  void MoveClamped(int32_t x, int32_t y);
  // The cell becomes the highlight; a cell holding a frame sets the target to frame / (frames - 1).
  bool SelectAt(int32_t x, int32_t y) override;
  bool Draw(IGraphics* g) override;

  int32_t Rows() const { return mRows; }
  int32_t OpeningFrame() const { return mOpeningFrame; }

 protected:
  Rect Grid() const override;
  ButtonColumn Buttons() const override;
  void Restore() override;

 private:
  // The button column's left edge, top and half height: bx, by, bh.
  struct ButtonGeometry {
    int32_t bx, by, bh;
  };
  ButtonGeometry Geometry() const;
  void SetTargetFrame(int32_t frame);

  BitmapRef mBitmap;
  int32_t mFrameW, mFrameH, mFrames;
  int32_t mRows;
  int32_t mPickerWidth, mPickerHeight;
  int32_t mOpeningFrame = -1;
};

// 18 columns × 13 rows, stored column by column (index = column × 13 + row). Rows 0 to 11 hold the 216
// colours whose components are multiples of 51, as six 6 × 6 blocks (three across, two down) mirrored so
// that neighbouring cells differ in one component only; row 12 holds greys 0, 15, … 255.
struct PickerPalette {
  static constexpr int32_t kColumns = 18, kRows = 13, kSize = kColumns * kRows;
  PickerPalette();
  const Color& At(int32_t column, int32_t row) const { return entries[static_cast<size_t>(column * kRows + row)]; }
  std::array<Color, kSize> entries;
};

class KQColorPickerControl : public KQPickerControl {
 public:
  // Where the picker must fit inside the editor (a little narrower than the 220 × 140 rectangle the editor
  // gives it, so the picker may overhang the right edge by 5 pixels of black).
  static constexpr int32_t kFitWidth = 215, kFitHeight = 140;
  // (channel, packed colour): gives a send channel in use its new colour; false when the channel is free.
  using ChannelColorWriter = std::function<bool(int32_t channel, int32_t packed)>;

  KQColorPickerControl(IPlugBase* plug, const Rect& rect, const GuiLook* look);

  // Shows the picker at (x, y) for owner, whose colour parameter (red + 256 green + 65536 blue) gives the
  // opening colour; the first palette cell of that colour is highlighted, none when the palette lacks it.
  // linkedSendParamIdx: the parameter holding the channel number the owner's colour is also sent with, or -1.
  void OpenFor(IControl* owner, int32_t x, int32_t y, int32_t linkedSendParamIdx = -1);
  void MoveClamped(int32_t x, int32_t y);
  bool SelectAt(int32_t x, int32_t y) override;
  // Hands the colour to the target (reported to the plug-in), to the linked send channel when that is a
  // channel in use, and to the target's callback as (tag, kValueChanged, 0, 0). Nothing without a target.
  void ApplyColor(const Color& color);
  // Set by the editor: how a colour reaches a send channel. Without one, channels are left alone.
  void SetChannelColorWriter(ChannelColorWriter writer) { mChannelWriter = std::move(writer); }
  bool Draw(IGraphics* g) override;
  // Drawn on every frame while open; closed, only when marked.
  bool IsDirty() const override { return !IsHidden() || KQPickerControl::IsDirty(); }

  const PickerPalette& Palette() const { return mPalette; }
  const Color& CurrentColor() const { return mCurrent; }
  const Color& OpeningColor() const { return mOpening; }

 protected:
  Rect Grid() const override;
  ButtonColumn Buttons() const override;
  void Restore() override;
  // Also redraws the whole editor.
  void Close() override;

 private:
  PickerPalette mPalette;
  Color mCurrent, mOpening;
  int32_t mLinkedSendParamIdx = -1;
  ChannelColorWriter mChannelWriter;
};
