#include "framework/graphics/DirtyRects.h"

#include <algorithm>
#include <limits>

namespace {
int64_t Area(const Rect& r) { return static_cast<int64_t>(std::max(r.W(), 0)) * std::max(r.H(), 0); }
bool HasPixels(const Rect& r) { return !r.Empty() && r.W() > 0 && r.H() > 0; }

// Pixels the bounding box of a and b holds beyond a and b themselves (an overlap counts once per rectangle).
int64_t MergeWaste(const Rect& a, const Rect& b) { return Area(a.Union(b)) - Area(a) - Area(b); }
}  // namespace

void DirtyRects::Add(const Rect& r) {
  if (!r.Empty()) Append(r);
}

void DirtyRects::Append(Rect r) {
  // A merge can bring the grown rectangle near another one, so merging goes on until none is near.
  for (bool merged = true; merged;) {
    merged = false;
    for (int32_t i = 0; i < mCount; ++i) {
      const Rect& e = mRects[static_cast<size_t>(i)];
      if (e.Overlaps(r) || MergeWaste(e, r) <= kMergeSlack) {
        r = r.Union(e);
        RemoveAt(i);
        merged = true;
        break;
      }
    }
  }
  if (mCount == kMaxRects) {
    // Full: the new one joins the rectangle it wastes least with, or the two old ones that waste least make room.
    int32_t bestI = 0, bestJ = -1;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int32_t i = 0; i < mCount; ++i) {
      const Rect& a = mRects[static_cast<size_t>(i)];
      if (const int64_t w = MergeWaste(a, r); w < best) {
        best = w;
        bestI = i;
        bestJ = -1;
      }
      for (int32_t j = i + 1; j < mCount; ++j) {
        if (const int64_t w = MergeWaste(a, mRects[static_cast<size_t>(j)]); w < best) {
          best = w;
          bestI = i;
          bestJ = j;
        }
      }
    }
    // Either way the list shrinks before the joined rectangles come back, so this ends.
    const Rect joined = mRects[static_cast<size_t>(bestI)].Union(bestJ < 0 ? r : mRects[static_cast<size_t>(bestJ)]);
    if (bestJ >= 0) RemoveAt(bestJ);
    RemoveAt(bestI);
    Append(joined);
    if (bestJ >= 0) Append(r);
    return;
  }
  mRects[static_cast<size_t>(mCount++)] = r;
}

void DirtyRects::RemoveAt(int32_t i) {
  mRects[static_cast<size_t>(i)] = mRects[static_cast<size_t>(mCount - 1)];
  --mCount;
}

Rect DirtyRects::Bounds() const {
  Rect u;
  for (const Rect& r : *this) u = u.Union(r);
  return u;
}

bool DirtyRects::Overlaps(const Rect& c) const {
  for (const Rect& r : *this) {
    if (r.Overlaps(c)) return true;
  }
  return false;
}

bool DirtyRects::Covers(const Rect& c) const {
  if (!HasPixels(c)) return true;
  // The rectangles never overlap, so their shares of c add up to all of c exactly when they hold it.
  int64_t held = 0;
  for (const Rect& r : *this) {
    const Rect shared = r.Intersection(c);
    if (shared.W() > 0 && shared.H() > 0) held += Area(shared);
  }
  return held == Area(c);
}

bool DirtyRects::Touch(const Rect& c) const {
  if (c.Empty()) return false;
  for (const Rect& r : *this) {
    // Controls draw their right column and bottom row too (outlines, bevels): a control ending where the rectangle
    // begins reaches into it, and must be drawn for the rectangle to look as a full repaint does.
    if (!r.Empty() && r.right >= c.left && r.left <= c.right && r.bottom >= c.top && r.top <= c.bottom) return true;
  }
  return false;
}

bool DirtyRects::Meets(const Rect& ink) const {
  if (!HasPixels(ink)) return false;
  for (const Rect& r : *this) {
    if (ink.left <= r.right && r.left < ink.right && ink.top <= r.bottom && r.top < ink.bottom) return true;
  }
  return false;
}

void DirtyRects::ClipTo(int32_t width, int32_t height) {
  for (int32_t i = 0; i < mCount;) {
    Rect& r = mRects[static_cast<size_t>(i)];
    r = r.Intersection(Rect(0, 0, width, height));
    if (HasPixels(r)) {
      ++i;
    } else {
      RemoveAt(i);
    }
  }
}

void UpdateCover::Add(int32_t control, const Rect& r) {
  if (mCount >= kMaxRects) return;
  mRects[static_cast<size_t>(mCount)] = r;
  mControls[static_cast<size_t>(mCount)] = control;
  ++mCount;
}

bool UpdateCover::Holds(int32_t control) const {
  for (int32_t k = 0; k < mCount; ++k) {
    if (mControls[static_cast<size_t>(k)] == control) return true;
  }
  return false;
}

int32_t UpdateCover::Subtract(const Rect& piece, const Rect& cut, std::array<Rect, kMaxPieces>& out, int32_t at) {
  const auto put = [&](const Rect& r) { out[static_cast<size_t>(at++)] = r; };
  if (!piece.Overlaps(cut)) {
    put(piece);
    return at;
  }
  // At most four parts: above, below, and left and right of the cut.
  if (at + 4 > kMaxPieces) {
    put(piece);
    return at;
  }
  if (cut.top > piece.top) put(Rect(piece.left, piece.top, piece.right, cut.top));
  if (cut.bottom < piece.bottom) put(Rect(piece.left, cut.bottom, piece.right, piece.bottom));
  const int32_t top = std::max(piece.top, cut.top), bottom = std::min(piece.bottom, cut.bottom);
  if (cut.left > piece.left) put(Rect(piece.left, top, cut.left, bottom));
  if (cut.right < piece.right) put(Rect(cut.right, top, piece.right, bottom));
  return at;
}
