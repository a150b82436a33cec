#pragma once
// Where the editor changed: a few rectangles rather than one union, so that two small changes far apart (a meter
// and a value box across the window) cost two small repaints and copies, not everything between them.
// Rectangles that overlap or lie close together are merged as they come in (so none overlaps another), and the
// count stays bounded, so whoever walks the list does a small, fixed amount of work per frame. Never allocates.
// Editor thread.
#include <array>
#include <cstdint>

#include "framework/graphics/GraphicsTypes.h"

class DirtyRects {
 public:
  static constexpr int32_t kMaxRects = 8;
  // Two rectangles become one when their bounding box wastes no more than this many pixels beyond the two:
  // below that, one larger copy is cheaper than the bookkeeping and the second present of a separate one.
  static constexpr int64_t kMergeSlack = 64 * 64;

  // Empty rectangles are left out; one without pixels (no width or height) is kept, as the controls it touches
  // are still drawn into the layer.
  void Add(const Rect& r);
  void Clear() { mCount = 0; }
  bool Empty() const { return mCount == 0; }
  int32_t Count() const { return mCount; }
  const Rect& operator[](int32_t i) const { return mRects[static_cast<size_t>(i)]; }
  const Rect* begin() const { return mRects.data(); }
  const Rect* end() const { return mRects.data() + mCount; }
  // The bounding box of every rectangle; empty when there is none.
  Rect Bounds() const;
  // Whether any of the rectangles shares a pixel with `c`.
  bool Overlaps(const Rect& c) const;
  // Whether the rectangles together hold every pixel of `c` (half-open); true for one without pixels.
  bool Covers(const Rect& c) const;
  // Whether a control with rectangle `c` is drawn for any of the rectangles: when it shares a pixel with one or
  // its right column or bottom row lies in one.
  bool Touch(const Rect& c) const;
  // Whether `ink` (half-open) shares a pixel with what the rectangles clear: each with its right column and bottom
  // row.
  bool Meets(const Rect& ink) const;
  // Every rectangle cut to 0 … width, 0 … height; those left without pixels go.
  void ClipTo(int32_t width, int32_t height);

 private:
  void Append(Rect r);
  void RemoveAt(int32_t i);

  std::array<Rect, kMaxRects> mRects{};
  int32_t mCount = 0;
};

// The rectangles (half-open) that controls drawn for an update paint over whole, with those controls' indices: the
// clear before drawing leaves them out. A few are held; a control past that is cleared under as any other.
// Editor thread.
class UpdateCover {
 public:
  static constexpr int32_t kMaxRects = 8;

  void Add(int32_t control, const Rect& r);
  bool Holds(int32_t control) const;
  // fn(piece) for pieces of `area` (half-open) that together hold exactly what no cover rectangle holds. Where
  // the pieces would grow too many, a piece is handed on whole: clearing under a control that paints over it
  // anyway costs time, not pixels.
  template <class Fn>
  void ForEachUncovered(const Rect& area, Fn&& fn) const {
    std::array<Rect, kMaxPieces> pieces{}, next{};
    int32_t count = 0;
    if (area.right > area.left && area.bottom > area.top) pieces[static_cast<size_t>(count++)] = area;
    for (int32_t k = 0; k < mCount; ++k) {
      int32_t kept = 0;
      for (int32_t i = 0; i < count; ++i) {
        kept = Subtract(pieces[static_cast<size_t>(i)], mRects[static_cast<size_t>(k)], next, kept);
      }
      pieces.swap(next);
      count = kept;
    }
    for (int32_t i = 0; i < count; ++i) fn(pieces[static_cast<size_t>(i)]);
  }

 private:
  static constexpr int32_t kMaxPieces = 32;
  // Appends piece less cut to out from index `at`; returns the new count.
  static int32_t Subtract(const Rect& piece, const Rect& cut, std::array<Rect, kMaxPieces>& out, int32_t at);

  std::array<Rect, kMaxRects> mRects{};
  std::array<int32_t, kMaxRects> mControls{};
  int32_t mCount = 0;
};
