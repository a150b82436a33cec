// The drawing wrappers of the graphics object: the kit's primitives on the drawing layer, and the thick
// line, bevelled frame and text drawing of the editor.
#include <algorithm>
#include <cmath>

#include "framework/graphics/DrawBevel.h"
#include "framework/graphics/IGraphics.h"

namespace {
float WeightOf(const Blend* blend) { return blend ? blend->weight : 1.0f; }
int ModeOf(const Blend* blend) { return blend ? blend->kind : LICE_BLIT_MODE_COPY; }

// Halves away from zero.
int64_t RoundAway(double v) { return static_cast<int64_t>(std::round(v)); }
}  // namespace

// Grows mDrawing, the box of what the current control has drawn. The cut to the layer comes first,
// and an empty result is skipped, so a shape wholly off the layer cannot stretch the box towards
// it.
void IGraphics::Ink(const Rect& r) {
  if (!mDrawLayer || mInkDeclared) return;
  const Rect cut = r.Intersection(Rect(0, 0, mDrawLayer->getWidth(), mDrawLayer->getHeight()));
  if (cut.W() > 0 && cut.H() > 0) mDrawing = mDrawing.Union(cut);
}

// Floors the low edges and takes 1 off, ceils the high edges and adds 2, because the result is
// half-open: x from 10.2 to 20.5 gives 9 to 23, which is pixels 9 to 22. The corners may come in
// either order.
Rect IGraphics::InkBox(double x0, double y0, double x1, double y1) const {
  // NaN would pass through the clamp, and converting it to an integer is undefined, so such
  // coordinates give the empty box before any arithmetic.
  if (!mDrawLayer || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return {};
  // Cut to the layer (and a pixel beyond) before the conversion, so far coordinates stay in range.
  const auto at = [](double v, int32_t size) { return static_cast<int32_t>(std::clamp(v, -2.0, size + 2.0)); };
  const int32_t W = mDrawLayer->getWidth(), H = mDrawLayer->getHeight();
  return Rect(at(std::floor(std::min(x0, x1)), W) - 1, at(std::floor(std::min(y0, y1)), H) - 1,
              at(std::ceil(std::max(x0, x1)), W) + 2, at(std::ceil(std::max(y0, y1)), H) + 2);
}

void IGraphics::InkAround(double x0, double y0, double x1, double y1) { Ink(InkBox(x0, y0, x1, y1)); }

void IGraphics::InkWithin(const Rect& bounds) {
  // Ink ignores its argument while the flag is set, so the flag is cleared for this one call.
  // Whatever the control drew before stays in mDrawing, and a second declaration adds to the
  // first.
  mInkDeclared = false;
  Ink(bounds);
  mInkDeclared = true;
}

// The ink is the smaller of dest and what the bitmap has left. With a dest 100 wide, a bitmap 64
// wide and srcX 16, the ink is 48 wide. A negative source offset counts as 0 there.
bool IGraphics::DrawBitmap(const BitmapRef& bitmap, const Rect& dest, int32_t srcX, int32_t srcY, const Blend* blend) {
  if (!bitmap.bitmap || !mDrawLayer) return false;
  // Never more than the bitmap holds from (srcX, srcY) on.
  Ink(Rect(dest.left, dest.top, dest.left + std::min(dest.W(), bitmap.W - std::max(srcX, 0)),
           dest.top + std::min(dest.H(), bitmap.H - std::max(srcY, 0))));
  LICE_Blit(mDrawLayer.get(), bitmap.bitmap, dest.left, dest.top, srcX, srcY, dest.W(), dest.H(), WeightOf(blend),
            ModeOf(blend));
  return true;
}

// Turns the frame number into a source offset and leaves the copy to DrawBitmap. The copy is as
// large as dest, so a dest larger than one frame also takes in part of the next one.
bool IGraphics::DrawBitmapFrameIndex(const BitmapRef& bitmap, const Rect& dest, int32_t frame, const Blend* blend) {
  if (!bitmap.bitmap) return false;
  // The inner max keeps the upper bound at 1 or more when N is 0, since std::clamp needs its
  // bounds in order.
  frame = std::clamp(frame, 1, std::max(1, bitmap.N));
  int32_t srcX = 0, srcY = 0;
  if (bitmap.N > 1 && frame > 1) {
    // The frame size rounded, as the strips are cut.
    if (bitmap.framesAreHorizontal) {
      // The rounded size is multiplied, not the exact one: a strip 101 wide with 3 frames has
      // frames of 34, so frame 3 starts at 68.
      srcX = static_cast<int32_t>(0.5 + static_cast<double>(bitmap.W) / bitmap.N) * (frame - 1);
    } else {
      srcY = static_cast<int32_t>(0.5 + static_cast<double>(bitmap.H) / bitmap.N) * (frame - 1);
    }
  }
  return DrawBitmap(bitmap, dest, srcX, srcY, blend);
}

bool IGraphics::DrawBitmapFrame(const BitmapRef& bitmap, const Rect& dest, double value, const Blend* blend) {
  if (!(value >= 0.0)) value = 0.0;  // NaN too
  value = std::min(value, 1.0);
  // Rounds to the nearest frame: with N = 5, value 0.5 gives trunc(2.5) + 1 = 3, and value 1 gives
  // 5. A single-frame bitmap gives 1 for each value.
  const int32_t frame = static_cast<int32_t>((bitmap.N - 1) * value + 0.5) + 1;
  return DrawBitmapFrameIndex(bitmap, dest, frame, blend);
}

bool IGraphics::DrawPoint(const Color& color, int32_t x, int32_t y, const Blend* blend) {
  if (!mDrawLayer) return false;
  Ink(Rect(x, y, x + 1, y + 1));
  LICE_PutPixel(mDrawLayer.get(), x, y, color.Pixel(), WeightOf(blend), ModeOf(blend));
  return true;
}

bool IGraphics::DrawLine(const Color& color, float x1, float y1, float x2, float y2, const Blend* blend,
                         bool antiAlias) {
  if (!mDrawLayer) return false;
  InkAround(x1, y1, x2, y2);
  LICE_Line(mDrawLayer.get(), x1, y1, x2, y2, color.Pixel(), WeightOf(blend), ModeOf(blend), antiAlias);
  return true;
}

bool IGraphics::DrawRect(const Color& color, const Rect& rect, const Blend* blend) {
  if (!mDrawLayer) return false;
  // The outline includes the right column and the bottom row, so the rectangle itself, read as
  // half-open, would be too small an ink.
  Ink(OutlineInk(rect.left, rect.top, rect.W(), rect.H()));
  LICE_DrawRect(mDrawLayer.get(), rect.left, rect.top, rect.W(), rect.H(), color.Pixel(), WeightOf(blend),
                ModeOf(blend));
  return true;
}

bool IGraphics::FillRect(const Color& color, const Rect& rect, const Blend* blend) {
  if (!mDrawLayer) return false;
  // The fill stops before right and bottom, which is just what a half-open ink rectangle means, so
  // no margin is added.
  Ink(rect);
  LICE_FillRect(mDrawLayer.get(), rect.left, rect.top, rect.W(), rect.H(), color.Pixel(), WeightOf(blend),
                ModeOf(blend));
  return true;
}

bool IGraphics::DrawRoundRect(const Color& color, const Rect& rect, float radius, const Blend* blend, bool antiAlias) {
  if (!mDrawLayer) return false;
  InkAround(rect.left, rect.top, rect.right, rect.bottom);
  LICE_RoundRect(mDrawLayer.get(), rect.left, rect.top, rect.W(), rect.H(), radius, color.Pixel(), WeightOf(blend),
                 ModeOf(blend), antiAlias);
  return true;
}

bool IGraphics::FillRoundRect(const Color& color, const Rect& rect, float radius, const Blend* blend, bool antiAlias) {
  if (!mDrawLayer) return false;
  InkAround(rect.left, rect.top, rect.right, rect.bottom);
  LICE_FillRoundRect(mDrawLayer.get(), rect.left, rect.top, rect.W(), rect.H(), radius, color.Pixel(),
                     WeightOf(blend), ModeOf(blend), antiAlias);
  return true;
}

bool IGraphics::DrawCircle(const Color& color, float cx, float cy, float r, const Blend* blend, bool antiAlias) {
  if (!mDrawLayer) return false;
  // The square around the centre holds the whole circle, and InkBox adds the margin that
  // antialiased edges need.
  InkAround(cx - r, cy - r, cx + r, cy + r);
  LICE_Circle(mDrawLayer.get(), cx, cy, r, color.Pixel(), WeightOf(blend), ModeOf(blend), antiAlias);
  return true;
}

bool IGraphics::FillCircle(const Color& color, float cx, float cy, float r, const Blend* blend, bool antiAlias) {
  if (!mDrawLayer) return false;
  InkAround(cx - r, cy - r, cx + r, cy + r);
  LICE_FillCircle(mDrawLayer.get(), cx, cy, r, color.Pixel(), WeightOf(blend), ModeOf(blend), antiAlias);
  return true;
}

bool IGraphics::FillTriangle(const Color& color, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                             int32_t y3, const Blend* blend) {
  if (!mDrawLayer) return false;
  InkAround(std::min({x1, x2, x3}), std::min({y1, y2, y3}), std::max({x1, x2, x3}), std::max({y1, y2, y3}));
  LICE_FillTriangle(mDrawLayer.get(), x1, y1, x2, y2, x3, y3, color.Pixel(), WeightOf(blend), ModeOf(blend));
  return true;
}

bool IGraphics::FillConvexPolygon(const Color& color, const int32_t* x, const int32_t* y, int32_t n,
                                  const Blend* blend) {
  if (!mDrawLayer) return false;
  // The element searches need a non-empty range, as their results are dereferenced. A convex
  // polygon lies inside the box of its corners, so that box is enough as ink.
  if (x && y && n > 0) {
    InkAround(*std::min_element(x, x + n), *std::min_element(y, y + n), *std::max_element(x, x + n),
              *std::max_element(y, y + n));
  }
  LICE_FillConvexPolygon(mDrawLayer.get(), x, y, n, color.Pixel(), WeightOf(blend), ModeOf(blend));
  return true;
}

// ---- Thick line ----------------------------------------------------------------------------------------
// Positions in 1/512 pixel. Each row collects edge cells (x, signed cover); summed from the left they give
// the coverage between one cell and the next.

namespace {
// Positions are split with both % kSub and shifts by 9, so this value and those shifts must change
// together.
constexpr int kSub = 512;
// Highest coverage level. A pixel covered over its full width at this level collects an area of
// 511 · 512.
constexpr int kMaxLevel = 511;

struct Pt {
  double x, y;
};

// F is the share of the old value p out of 256: 256 keeps p and 0 gives c. With p = 100, c = 200
// and F = 64 the result is 200 - 25 = 175.
inline int Blend1(int p, int c, int F) { return c + ((p - c) * F) / 256; }

inline void BlendPixel(LICE_pixel* px, LICE_pixel col, int F) {
  const LICE_pixel p = *px;
  *px = LICE_RGBA(Blend1(LICE_GETR(p), LICE_GETR(col), F), Blend1(LICE_GETG(p), LICE_GETG(col), F),
                  Blend1(LICE_GETB(p), LICE_GETB(col), F), Blend1(LICE_GETA(p), LICE_GETA(col), F));
}

// Blends a pixel by its collected area, which is level times width in 1/512 pixel. Half a pixel at
// full level is 511 · 256 = 130816, shifted down to 127, so F is 129. Full area stores the colour
// directly.
inline void BlendArea(LICE_pixel* px, LICE_pixel col, int64_t a) {
  if (a <= kMaxLevel) return;
  if (a >= static_cast<int64_t>(kMaxLevel) * kSub) {
    *px = col;
    return;
  }
  BlendPixel(px, col, 256 - static_cast<int>(a >> 10));
}

// For a pixel with one level across its whole width. At level 511 F is 1, and the remaining (p -
// c) / 256 truncates to 0, so full coverage gives the exact colour.
inline void BlendLevel(LICE_pixel* px, LICE_pixel col, int level) { BlendPixel(px, col, 256 - (level >> 1)); }
}  // namespace

// Cuts one edge into short vertical steps and stores each as a cell in its row: the x at the
// middle of the step, and the step's height as cover, positive going down and negative going up.
// DrawThickLine must have sized mEdgeRows and cleared the rows first.
void IGraphics::AddEdge(double xs, double ys, double xe, double ye) {
  const int64_t ys2 = RoundAway(ys * kSub), ye2 = RoundAway(ye * kSub);
  // An edge without height adds no cover, and leaving here also keeps the slope below from
  // dividing by zero.
  if (ys2 == ye2) return;
  const double s = (xe - xs) / (ye - ys);
  // Flat edges get smaller steps, so that x moves by less than a pixel per step: for a slope of
  // 3.2 the step is 512 / 4 = 128, which moves x by about 410 units. The step is never below 1, or
  // the loop would not advance.
  const int64_t o = std::max<int64_t>(1, kSub / (static_cast<int64_t>(std::fabs(s)) + 1));
  const bool upward = ye2 < ys2;
  const int64_t W = mDrawLayer->getWidth(), H = mDrawLayer->getHeight();
  int64_t u = std::max<int64_t>(std::min(ys2, ye2), 0);
  const int64_t v = std::min<int64_t>(std::max(ys2, ye2), (H - 1) * kSub);
  while (u < v) {
    // A step also ends at the row boundary, so a cell belongs to one row only. From u = 500 with o
    // = 128 the first step is 12, and the next starts the new row.
    const int64_t w = std::min({kSub - (u % kSub), v - u, o});
    int64_t x = RoundAway(static_cast<double>((w >> 1) + u - ys2) * s + xs * kSub);
    // Keeps the pixel index x >> 9 within the layer's row, which the blending relies on.
    x = std::clamp<int64_t>(x, 0, (W - 1) * kSub);
    mEdgeRows[static_cast<size_t>(u >> 9)].push_back(
        EdgeCell{static_cast<int32_t>(x), static_cast<int32_t>(upward ? -w : w)});
    u += w;
  }
}

// Builds the line as a four-cornered outline, collects its edges per row through AddEdge, turns
// the cells into coverage levels and then blends each row from left to right. It answers true even
// when nothing is drawn.
bool IGraphics::DrawThickLine(const Color& color, float x1, float y1, float x2, float y2, float width,
                              const Rect* clip) {
  if (!mDrawLayer) return true;
  LICE_IBitmap* bm = mDrawLayer.get();
  const int W = bm->getWidth(), H = bm->getHeight();
  if (W < 1 || H < 1) return true;
  // Sized once for the largest height Resize allows, so that a row index is valid at every layer
  // size.
  if (mEdgeRows.size() < static_cast<size_t>(kMaxHeight)) mEdgeRows.resize(kMaxHeight);

  const double h = width / 2.0;
  // Moves p sideways by d, at right angles to the direction towards q, and holds it inside the
  // layer. For a line of no length all corners fall on one point, so no edge has height and
  // nothing is blended.
  auto offset = [&](Pt p, Pt q, double d) {
    const double L = std::hypot(q.x - p.x, q.y - p.y);
    Pt r = p;
    if (L != 0.0) r = Pt{p.x - (q.y - p.y) * d / L, p.y + (q.x - p.x) * d / L};
    r.x = std::clamp(r.x, 0.0, static_cast<double>(W - 1));
    r.y = std::clamp(r.y, 0.0, static_cast<double>(H - 1));
    return r;
  };
  const Pt P1{x1, y1}, P2{x2, y2};
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) || !std::isfinite(h))
    return true;
  // Swapping the end points turns the side around, so the corners follow the outline. From (10,
  // 10) to (20, 10) with width 4 they are (10, 8), (10, 12), (20, 12) and (20, 8).
  const Pt quad[4] = {offset(P1, P2, -h), offset(P1, P2, h), offset(P2, P1, -h), offset(P2, P1, h)};
  double minX = quad[0].x, maxX = quad[0].x, minY = quad[0].y, maxY = quad[0].y;
  for (const Pt& p : quad) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const Rect box = InkBox(minX, minY, maxX, maxY);
  Ink(clip ? box.Intersection(*clip) : box);
  const int first = static_cast<int>(minY);
  const int last = std::min(static_cast<int>(maxY) + 1, H - 1);
  // These rows still hold the cells of earlier lines. Row last is cleared too: it gets no cells
  // from this line, but the blending loop visits it.
  for (int r = first; r <= last; ++r) mEdgeRows[static_cast<size_t>(r)].clear();

  // The outline is closed, so the signed covers of each row add up to zero and coverage ends at
  // the row's last cell.
  for (int e = 0; e < 4; ++e) {
    const Pt& a = quad[e];
    const Pt& b = quad[(e + 1) % 4];
    AddEdge(a.x, a.y, b.x, b.y);
  }

  for (int r = first; r < last; ++r) {
    std::vector<EdgeCell>& cells = mEdgeRows[static_cast<size_t>(r)];
    std::stable_sort(cells.begin(), cells.end(), [](const EdgeCell& a, const EdgeCell& b) { return a.x < b.x; });
    size_t n = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
      // Cells at the same x are merged in place, leaving strictly rising positions.
      if (n > 0 && cells[n - 1].x == cells[i].x) {
        cells[n - 1].cover += cells[i].cover;
      } else {
        cells[n++] = cells[i];
      }
    }
    cells.resize(n);
    int64_t sum = 0;
    for (EdgeCell& c : cells) {
      // From here on cover means something else: not the signed height of a step but the level
      // from this cell to the next. Covers of -512 and 512 become levels 511 and 0. The absolute
      // value makes the direction of the outline irrelevant.
      sum += c.cover;
      c.cover = static_cast<int32_t>(std::min<int64_t>(sum < 0 ? -sum : sum, kMaxLevel));
    }
  }

  // The coverage is found for the whole line and only its blending held to the clip, so that a pixel inside
  // gets what it gets unclipped.
  const int64_t clipLeft = clip ? std::max(clip->left, 0) : 0, clipRight = clip ? std::min(clip->right, W) : W;
  const int clipTop = clip ? std::max(clip->top, first) : first;
  // The row loop includes its last row while the clip is half-open, hence the 1 taken off.
  const int clipBottom = clip ? std::min(clip->bottom - 1, last) : last;
  const auto inside = [&](int64_t x) { return x >= clipLeft && x < clipRight; };
  const LICE_pixel col = color.Pixel();
  for (int r = clipTop; r <= clipBottom; ++r) {
    const std::vector<EdgeCell>& cells = mEdgeRows[static_cast<size_t>(r)];
    if (cells.size() < 2) continue;
    LICE_pixel* row = bm->row(r);
    // t is the position reached, level the coverage from t to the next cell, and a the area
    // collected so far in t's pixel.
    int64_t t = cells[0].x;
    int level = cells[0].cover;
    int64_t a = 0;
    for (size_t i = 1; i < cells.size(); ++i) {
      const int64_t n = cells[i].x;
      if ((n >> 9) == (t >> 9)) {
        a += static_cast<int64_t>(level) * (n - t);
      } else {
        // The span leaves t's pixel: finish that one, fill the whole pixels between, and start n's
        // pixel with the part left of n. From t = 5248 to n = 6400 at level 511, pixel 10 gets 511
        // · 384, pixel 11 the plain level, and pixel 12 starts with 511 · 256.
        a += static_cast<int64_t>(level) * (kSub - (t % kSub));
        if (inside(t >> 9)) BlendArea(&row[t >> 9], col, a);
        if (level > 0) {
          const int64_t from = std::max((t >> 9) + 1, clipLeft), to = std::min(n >> 9, clipRight);
          for (int64_t x = from; x < to; ++x) BlendLevel(&row[x], col, level);
        }
        a = static_cast<int64_t>(level) * (n % kSub);
      }
      t = n;
      level = cells[i].cover;
    }
    // The pixel of the last cell is still pending when the loop ends.
    if (inside(t >> 9)) BlendArea(&row[t >> 9], col, a);
  }
  return true;
}

// ---- Bevelled frame ------------------------------------------------------------------------------------

bool IGraphics::DrawBevelRect(const Color& color, const Rect& rect, const Blend* blend) {
  if (!mDrawLayer) return false;
  int r = color.R, g = color.G, b = color.B;
  // The blend weight scales the brightness of the colour here, not its opacity: the frame itself
  // is drawn at weight 1.
  if (blend) {
    r = std::min(255, static_cast<int>(r * blend->weight));
    g = std::min(255, static_cast<int>(g * blend->weight));
    b = std::min(255, static_cast<int>(b * blend->weight));
  }
  // The light edge is 1.2 times the colour and the dark one 0.8 times: a channel of 200 gives 240
  // and 160, and one of 230 is capped at 255 on the light side.
  const LICE_pixel light = LICE_RGBA(std::min(255, static_cast<int>(r * 1.2)), std::min(255, static_cast<int>(g * 1.2)),
                                     std::min(255, static_cast<int>(b * 1.2)), 255);
  const LICE_pixel dark = LICE_RGBA(std::min(255, static_cast<int>(r * 0.8)), std::min(255, static_cast<int>(g * 0.8)),
                                    std::min(255, static_cast<int>(b * 0.8)), 255);
  Ink(BevelRoundRectInk(rect.left, rect.top, rect.W(), rect.H()));
  DrawBevelRoundRect(mDrawLayer.get(), rect.left, rect.top, rect.W(), rect.H(), light, dark, 1.0f, ModeOf(blend));
  return true;
}

// ---- Text ----------------------------------------------------------------------------------------------

LICE_CachedFont* IGraphics::FindOrCreateFont(const TextStyle& style) { return style.font.Get(style.Desc()); }

// Measuring needs a font but no drawing layer, and changes rect. Drawing works on a copy, so the
// caller's rect stays as it was. An empty text leaves rect alone in both modes.
bool IGraphics::DrawText(const TextStyle& style, const char* text, Rect& rect, bool measure) {
  if (!text || !*text) return true;
  LICE_CachedFont* font = FindOrCreateFont(style);
  if (!font) return false;
  if (measure) {
    int w = 0, h = 0;
    font->MeasureText(text, -1, &w, &h);
    rect.bottom = rect.top + h;
    switch (style.align) {
      case kAlignCenter:
        // Centres the measured width on the old middle: for 0 to 100 and a width of 31, left
        // becomes 50 - 15 = 35 and right 66.
        rect.left = (rect.left + rect.right) / 2 - w / 2;
        rect.right = rect.left + w;
        break;
      case kAlignFar:
        rect.left = rect.right - w;
        break;
      default:
        // Left-aligned text keeps its left edge; the right edge is where the text ends.
        rect.right = rect.left + w;
        break;
    }
    return true;
  }
  if (!mDrawLayer) return false;
  int flags = style.align == kAlignCenter ? LICE_DT_CENTER : (style.align == kAlignFar ? LICE_DT_RIGHT : LICE_DT_LEFT);
  if (!style.clip) flags |= LICE_DT_NOCLIP;
  if (style.color.A < 255) flags |= LICE_DT_USEFGALPHA;
  LICE_Rect r{rect.left, rect.top, rect.right, rect.bottom};
  LICE_Rect inked;
  // The font reports the box it inked, which is asked for only while it counts: after InkWithin,
  // Ink would drop it.
  font->DrawText(mDrawLayer.get(), text, -1, &r, flags, style.color.Pixel(), mInkDeclared ? nullptr : &inked);
  if (!mInkDeclared) Ink(Rect(inked.left, inked.top, inked.right, inked.bottom));
  return true;
}
