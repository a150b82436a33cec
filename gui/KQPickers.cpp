/*
 * Pop-up grids write a bitmap frame or a colour into the control that opened them. An OpenFor call
 * places and shows the picker, remembers the owner's present value for undoing, highlights the
 * matching cell and stores the owner as target last. The base class then turns presses, drags and
 * keys into SelectAt, Restore and Close, asking the subclass for its grid and button areas. These
 * areas and the drawing are both worked out from mRECT, so a change to cell sizes or gaps has to
 * be made in the drawing, the hit test and the grid together.
 */
#include "gui/KQPickers.h"

#include <algorithm>
#include <cmath>

#include "framework/IPlugBase.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQControlHelpers.h"

namespace {

// Packed white, 255 + 256 x 255 + 65536 x 255; dividing a packed colour by it gives the normalised
// value the owner takes.
constexpr double kMaxPacked = 16777215.0;
constexpr Color kBlack(255, 0, 0, 0);
constexpr Color kWhite(255, 255, 255, 255);
constexpr Color kCrossRed(255, 255, 0, 0);
constexpr Color kCheckGreen(255, 0, 255, 0);
constexpr float kMarkWidth = 3.0f;

// Red sits in the lowest byte, so (255, 51, 0) packs to 255 + 256 x 51 = 13311. Alpha is dropped
// here and comes back as 255 in Unpack, which lets an unpacked colour compare equal to a palette
// entry.
int32_t Pack(const Color& c) { return c.R + 256 * c.G + 65536 * c.B; }
Color Unpack(int32_t packed) { return Color(255, packed & 255, (packed >> 8) & 255, (packed >> 16) & 255); }

void ThickLine(IGraphics* g, const Color& c, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  g->DrawThickLine(c, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2),
                   kMarkWidth);
}

// The two strokes of the red cross between (l, t) and (r, b).
void DrawCross(IGraphics* g, int32_t l, int32_t t, int32_t r, int32_t b) {
  ThickLine(g, kCrossRed, l, t, r, b);
  ThickLine(g, kCrossRed, r, t, l, b);
}

// The green check mark: a short stroke from (sx, sy) and a long one from (lx, ly), meeting at (bx, by).
void DrawCheck(IGraphics* g, int32_t sx, int32_t sy, int32_t lx, int32_t ly, int32_t bx, int32_t by) {
  ThickLine(g, kCheckGreen, sx, sy, bx, by);
  ThickLine(g, kCheckGreen, lx, ly, bx, by);
}

}  // namespace

// ---- KQPickerControl --------------------------------------------------------------------------------------

KQPickerControl::KQPickerControl(IPlugBase* plug, const Rect& rect, const GuiLook* look)
    : IControl(plug, rect), mLook(look) {
  mHide = 1;
}

double KQPickerControl::OwnerValue(const IControl* owner, double unboundRange) {
  if (const PlugParam* p = owner->GetParam()) return p->Value();
  return owner->GetValue() * unboundRange;
}

// The fit size only limits the position and may differ from the picker's own size. Without a GUI
// there is no right or bottom limit.
void KQPickerControl::PlaceClamped(int32_t x, int32_t y, int32_t fitW, int32_t fitH) {
  int32_t left = x, top = y;
  IGraphics* g = GetGUI();
  if (g) {
    left = std::min(left, g->Width() - fitW);
    top = std::min(top, g->Height() - fitH);
  }
  // Must follow the limits above: in an editor 200 wide, a fit width of 306 gives left = -106, and
  // this step brings it back to 0 so that the top-left corner stays visible.
  left = std::max(0, left);
  top = std::max(0, top);
  const Rect moved(left, top, left + mRECT.W(), top + mRECT.H());
  // Moving an open picker leaves its old place to be painted over by what lies beneath.
  if (g && !IsHidden() && moved != mRECT) g->SetAllDirty();
  mRECT = moved;
  mTargetRECT = moved;
  MarkDirty(false);
}

void KQPickerControl::Close() { Hide(true); }

void KQPickerControl::OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) {
  // A flag left over from an earlier double click would make the release of this press close the
  // picker.
  mDoubleClick = 0;
  if (mod.L) {
    if (SelectAt(x, y)) {
      // Set only for a press on a cell, so a drag that began on the button column or the border
      // selects nothing.
      mPressed = 1;
      return;
    }
    const ButtonColumn b = Buttons();
    if (!b.column.Contains(x, y)) return;
    // Between upperEnd and lowerStart lies a five-pixel gap where a press does nothing.
    if (y < b.upperEnd) {
      Restore();
      Close();
    } else if (y >= b.lowerStart) {
      Close();
    }
  } else if (mod.R) {
    Restore();
    Close();
  }
}

void KQPickerControl::OnMouseUp(int32_t, int32_t, const MouseMod&) {
  mPressed = 0;
  if (mDoubleClick) {
    mDoubleClick = 0;
    Close();
  }
}

void KQPickerControl::OnMouseDrag(int32_t x, int32_t y, int32_t, int32_t, const MouseMod& mod) {
  if (!mod.L || !mPressed) return;
  const Rect grid = Grid();
  // The grid is half-open, hence the - 1. In the colour picker the largest x becomes left + 184,
  // and (184 - 5) / 10 = 17 is the last column; without it SelectAt would refuse the point.
  x = std::max(grid.left, std::min(x, grid.right - 1));
  y = std::max(grid.top, std::min(y, grid.bottom - 1));
  SelectAt(x, y);
}

void KQPickerControl::OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod&) {
  // The first click of the pair has already selected; the release that follows closes.
  if (Grid().Contains(x, y)) mDoubleClick = 1;
}

bool KQPickerControl::OnKeyDown(int32_t, int32_t, int32_t key) {
  if (key == kKeyEscape) {
    Restore();
    Close();
    return true;
  }
  if (key == kKeyEnter) {
    Close();
    return true;
  }
  return false;
}

void KQPickerControl::OnMouseOver(int32_t, int32_t, const MouseMod&) { MarkDirty(false); }

void KQPickerControl::OnMouseOut() { MarkDirty(false); }

// ---- KQBitmapPickerControl --------------------------------------------------------------------------------

KQBitmapPickerControl::KQBitmapPickerControl(IPlugBase* plug, const Rect& rect, const GuiLook* look,
                                             const BitmapRef& bitmap)
    : KQPickerControl(plug, rect, look), mBitmap(bitmap), mFrameW(bitmap.W), mFrameH(bitmap.FrameHeight()),
      mFrames(bitmap.N), mRows((bitmap.N + kColumns - 1) / kColumns), mPickerWidth(kColumns * mFrameW + 50),
      mPickerHeight(mRows * (mFrameH + 5) + 5) {
  // The 50 in the width is the left margin of 5, a gap of 5 after each of the four columns, 20 for
  // the buttons and 5 at the right. The size thus follows from the bitmap, and only the corner of
  // the given rectangle counts.
  mRECT = Rect(rect.left, rect.top, rect.left + mPickerWidth, rect.top + mPickerHeight);
  mTargetRECT = mRECT;
}

void KQBitmapPickerControl::OpenFor(IControl* owner, int32_t x, int32_t y) {
  MoveClamped(x, y);
  Hide(false);
  const int32_t frame = KQRoundToInt(OwnerValue(owner, mFrames - 1));
  mOpeningFrame = frame;
  // Frame 5 lands in column 1, row 1. A value outside the strip leaves no highlight, and Restore
  // then leaves the owner as it is.
  if (frame >= 0 && frame < mFrames) {
    Select(frame % kColumns, frame / kColumns);
  } else {
    Select(-1, -1);
  }
  MarkDirty(false);
  mTarget = owner;
}

void KQBitmapPickerControl::MoveClamped(int32_t x, int32_t y) { PlaceClamped(x, y, mPickerWidth, mPickerHeight); }

Rect KQBitmapPickerControl::Grid() const {
  return Rect(mRECT.left + 5, mRECT.top + 5, mRECT.right - 30, mRECT.bottom - 5);
}

bool KQBitmapPickerControl::SelectAt(int32_t x, int32_t y) {
  if (!Grid().Contains(x, y)) return false;
  // The pitch includes the gap, so the five pixels after a frame count as part of its cell: with
  // 64-pixel frames, offsets 0 to 68 give column 0 and 69 gives column 1.
  const int32_t column = (x - mRECT.left - 5) / (mFrameW + 5);
  const int32_t row = (y - mRECT.top - 5) / (mFrameH + 5);
  Select(column, row);
  const int32_t frame = column + kColumns * row;
  // The empty cells of the last row only move the highlight.
  if (mTarget && frame < mFrames) SetTargetFrame(frame);
  MarkDirty(false);
  return true;
}

void KQBitmapPickerControl::SetTargetFrame(int32_t frame) {
  // Callers check mTarget first. Frame 3 of 8 is sent as 3 / 7; a strip with one frame sends 0
  // instead of dividing by zero.
  mTarget->SetValueFromUser(mFrames > 1 ? static_cast<double>(frame) / (mFrames - 1) : 0.0);
}

void KQBitmapPickerControl::Restore() {
  if (mTarget && mOpeningFrame >= 0 && mOpeningFrame < mFrames) SetTargetFrame(mOpeningFrame);
}

// The 15 is the top margin, the gap between the halves and the bottom margin, 5 each. A picker 143
// high gets halves of (143 - 15) / 2 = 64 pixels.
KQBitmapPickerControl::ButtonGeometry KQBitmapPickerControl::Geometry() const {
  // From the rectangle rather than stored by the last Draw, so a press right after opening or moving hits
  // where the buttons will be drawn.
  return {mRECT.left + 5 + kColumns * (mFrameW + 5), mRECT.top + 5, (mRECT.bottom - mRECT.top - 15) / 2};
}

KQPickerControl::ButtonColumn KQBitmapPickerControl::Buttons() const {
  const ButtonGeometry b = Geometry();
  return {Rect(b.bx, b.by, mRECT.right - 5, mRECT.bottom - 5), b.by + b.bh, b.by + b.bh + 5};
}

bool KQBitmapPickerControl::Draw(IGraphics* g) {
  const int32_t L = mRECT.left, T = mRECT.top;
  g->FillRect(kBlack, mRECT);
  for (int32_t i = 0; i < mFrames; ++i) {
    const int32_t x = L + 5 + (i % kColumns) * (mFrameW + 5), y = T + 5 + (i / kColumns) * (mFrameH + 5);
    // Each start is rounded from the full strip height, so errors don't add up: three frames in
    // 100 rows start at 0, 33 and 67.
    const int32_t srcY = static_cast<int32_t>(std::floor(static_cast<double>(mBitmap.H) * i / mFrames + 0.5));
    g->DrawBitmap(mBitmap, Rect(x, y, x + mFrameW, y + mFrameH), 0, srcY, &mBlend);
  }
  if (SelectedColumn() >= 0 && SelectedRow() >= 0) {
    const int32_t x = L + 4 + SelectedColumn() * (mFrameW + 5), y = T + 4 + SelectedRow() * (mFrameH + 5);
    g->DrawRoundRect(kWhite, Rect(x, y, x + mFrameW, y + mFrameH), 7.0f, nullptr, true);
  }
  const ButtonGeometry b = Geometry();
  const int32_t q = b.bh / 4;
  DrawCross(g, b.bx, b.by + q, b.bx + 20, b.by + b.bh - q);
  // The short stroke starts a little above the middle of the lower half, which puts it where the 143-pixel
  // filter-type picker has it and keeps it inside pickers of other heights.
  const int32_t tipY = b.by + 2 * b.bh + 5 - q;
  // In a picker 143 high, bh is 64 and q is 16: the short stroke starts at T + 102, the long one
  // at T + 90, and they meet at T + 122.
  DrawCheck(g, b.bx, b.by + b.bh + 5 + b.bh / 2 - q / 4, b.bx + 20, b.by + b.bh + 5 + q, b.bx + 10, tipY);
  return true;
}

// ---- PickerPalette ----------------------------------------------------------------------------------------

PickerPalette::PickerPalette() {
  for (int32_t c = 0; c < kColumns; ++c) {
    for (int32_t r = 0; r < kRows - 1; ++r) {
      // The block number 0 to 5 sets red. Green climbs in the upper blocks and falls in the lower
      // ones, so rows 5 and 6 both have 255; blue runs backwards in the middle blocks, so columns
      // 5 and 6 both have 255, and columns 11 and 12 both 0. Column 7, row 8 is block 4 with j = 1
      // and k = 2: red 204, green 153, blue 204.
      const int32_t block = c / 6 + (r >= 6 ? 3 : 0), j = c % 6, k = r % 6;
      const bool mirrored = block == 1 || block == 4;
      const int32_t green = r < 6 ? 51 * k : 51 * (5 - k);
      entries[static_cast<size_t>(c * kRows + r)] = Color(255, 51 * block, green, mirrored ? 51 * (5 - j) : 51 * j);
    }
    entries[static_cast<size_t>(c * kRows + kRows - 1)] = Color(255, 15 * c, 15 * c, 15 * c);
  }
}

// ---- KQColorPickerControl ---------------------------------------------------------------------------------

KQColorPickerControl::KQColorPickerControl(IPlugBase* plug, const Rect& rect, const GuiLook* look)
    : KQPickerControl(plug, rect, look) {}

void KQColorPickerControl::OpenFor(IControl* owner, int32_t x, int32_t y, int32_t linkedSendParamIdx) {
  MoveClamped(x, y);
  Hide(false);
  // Clamped before unpacking, because Unpack keeps just the low 24 bits and a larger number would
  // wrap to an unrelated colour.
  const int32_t packed = std::clamp(KQRoundToInt(OwnerValue(owner, kMaxPacked)), 0, static_cast<int32_t>(kMaxPacked));
  mCurrent = mOpening = Unpack(packed);
  // Black and white each occur twice, among the blocks and in the grey row, and the first match
  // wins: white is found at index 227, which is column 17, row 6, not at the end of the grey row.
  const auto found = std::find(mPalette.entries.begin(), mPalette.entries.end(), mOpening);
  if (found == mPalette.entries.end()) {
    Select(-1, -1);
  } else {
    const int32_t index = static_cast<int32_t>(found - mPalette.entries.begin());
    Select(index / PickerPalette::kRows, index % PickerPalette::kRows);
  }
  MarkDirty(false);
  mTarget = owner;
  // Replaced at each opening, so an owner that passes no link doesn't write to the channel of the
  // one before it.
  mLinkedSendParamIdx = linkedSendParamIdx;
}

void KQColorPickerControl::MoveClamped(int32_t x, int32_t y) { PlaceClamped(x, y, kFitWidth, kFitHeight); }

Rect KQColorPickerControl::Grid() const {
  return Rect(mRECT.left + 5, mRECT.top + 5, mRECT.left + 185, mRECT.top + 135);
}

bool KQColorPickerControl::SelectAt(int32_t x, int32_t y) {
  if (!Grid().Contains(x, y)) return false;
  // A cell is 10 pixels wide and high, though Draw fills only 9 of them; the black line to its
  // right and below still selects it.
  const int32_t column = (x - mRECT.left - 5) / 10, row = (y - mRECT.top - 5) / 10;
  Select(column, row);
  ApplyColor(mPalette.At(column, row));
  MarkDirty(false);
  return true;
}

// The target is set before the channel is written, since the channel gets the value read back from
// the target's parameter, and the callback runs last, when both are up to date.
void KQColorPickerControl::ApplyColor(const Color& color) {
  mCurrent = color;
  if (!mTarget) return;
  const int32_t packed = Pack(color);
  mTarget->SetValueFromUser(packed / kMaxPacked);
  mTarget->MarkDirty(true);
  // The channel number is read anew for each colour, so a change made while the picker is open
  // counts from the next selection. Zero or less means no channel is written.
  const PlugParam* send = mPlug && mLinkedSendParamIdx >= 0 ? mPlug->GetParam(mLinkedSendParamIdx) : nullptr;
  const int32_t channel = send ? KQRoundToInt(send->Value()) : 0;
  if (channel > 0 && mChannelWriter) {
    // What the parameter now holds, which is what the owner's instance publishes with its filters.
    const PlugParam* own = mTarget->GetParam();
    mChannelWriter(channel, own ? KQRoundToInt(own->Value()) : packed);
  }
  mTarget->Notify(kValueChanged, 0, 0);
}

// Takes the same path as a selection, so the linked channel and the target's callback receive the
// opening colour too, even one the palette lacks.
void KQColorPickerControl::Restore() { ApplyColor(mOpening); }

void KQColorPickerControl::Close() {
  KQPickerControl::Close();
  if (IGraphics* g = GetGUI()) g->SetAllDirty();
}

KQPickerControl::ButtonColumn KQColorPickerControl::Buttons() const {
  return {Rect(mRECT.left + 190, mRECT.top + 5, mRECT.right - 5, mRECT.bottom - 5), mRECT.top + 65, mRECT.top + 70};
}

bool KQColorPickerControl::Draw(IGraphics* g) {
  const int32_t L = mRECT.left, T = mRECT.top;
  g->FillRect(kBlack, mRECT);
  for (int32_t c = 0; c < PickerPalette::kColumns; ++c) {
    for (int32_t r = 0; r < PickerPalette::kRows; ++r) {
      const int32_t x = L + 5 + 10 * c, y = T + 5 + 10 * r;
      g->FillRect(mPalette.At(c, r), Rect(x, y, x + 9, y + 9));
    }
  }
  if (SelectedColumn() >= 0 && SelectedRow() >= 0) {
    const int32_t x = L + 4 + 10 * SelectedColumn(), y = T + 4 + 10 * SelectedRow();
    g->DrawRect(kWhite, Rect(x, y, x + 10, y + 10));
  }
  // These fixed offsets centre the cross in the upper area given by Buttons, T + 5 to T + 65, and
  // keep the check mark inside the lower one from T + 70; move them together.
  DrawCross(g, L + 190, T + 20, L + 210, T + 50);
  DrawCheck(g, L + 190, T + 100, L + 210, T + 85, L + 200, T + 115);
  return true;
}
