#include "analyser/Raster3D.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
  const int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

// x of an edge at successive rows, floored. Floor and truncation differ only below 0, where every span end is
// clamped to column 0 anyway.
class EdgeWalk {
 public:
  // Copies of the edge's numbers stay in registers while the row loop stores pixels and depth.
  EdgeWalk(const RasterEdge& e, int32_t y) : mX0(e.x0), mRows(e.rows), mStep(e.step), mRest(e.rest) {
    if (y != e.y0) {  // a band that starts part way down the edge
      const int64_t n = e.dx * (int64_t{y} - e.y0);
      mQ = FloorDiv(n, e.rows);
      mR = n - mQ * e.rows;
    }
  }
  int64_t X() const { return mX0 + mQ; }
  void Step() {
    mQ += mStep;
    mR += mRest;
    if (mR >= mRows) {
      ++mQ;
      mR -= mRows;
    }
  }

 private:
  int64_t mX0, mRows, mStep, mRest;
  int64_t mQ = 0, mR = 0;
};

RasterEdge MakeEdge(const ScreenVertex& a, const ScreenVertex& b) {
  RasterEdge e;
  e.x0 = a.x;
  e.y0 = a.y;
  e.dx = int64_t{b.x} - a.x;
  e.rows = std::max<int64_t>(int64_t{b.y} - a.y, 1);
  e.step = FloorDiv(e.dx, e.rows);
  e.rest = e.dx - e.step * e.rows;
  return e;
}

// Per channel, all four bytes: c + (old − c) · keep / 256, truncated toward zero.
LICE_pixel Mix(LICE_pixel old, LICE_pixel color, int keep) {
  LICE_pixel out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int o = static_cast<int>((old >> shift) & 255u);
    const int c = static_cast<int>((color >> shift) & 255u);
    out |= static_cast<LICE_pixel>(c + (o - c) * keep / 256) << shift;
  }
  return out;
}

// What one pass may do in a row: write pixels and depth (owned), keep its private depth copy (halo), or nothing.
// It holds copies of what the row loops need, so that they stay in registers while pixels are stored.
class BandTarget {
 public:
  BandTarget(const RasterSurface& s, const RasterBand& b)
      : mPixels(s.pixels), mPixelBase(s.pixelBase), mPixelSpan(s.pixelSpan), mDepth(s.depth),
        mDepthBase(s.depthBase), mDepthSpan(s.depthSpan), mHaloAbove(b.haloAbove), mHaloBelow(b.haloBelow),
        mY0(b.y0), mY1(b.y1), mLo(b.haloAbove ? b.y0 - 1 : b.y0), mHi(b.haloBelow ? b.y1 + 1 : b.y1),
        mLastX(s.width - 1), mClipX0(s.clipX0), mClipX1(s.clipX1) {}
  int32_t Lo() const { return mLo; }
  int32_t Hi() const { return mHi; }
  bool Owned(int32_t y) const { return y >= mY0 && y <= mY1; }
  bool InClipX(int64_t x) const { return x >= mClipX0 && x < mClipX1; }
  // A span's ends clamped to the target's columns (a span wholly beyond one side collapses onto that edge
  // column), then to the writable ones, which lie inside: one step each end.
  int32_t SpanStart(int64_t x) const {
    return static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(x, mLastX), mClipX0));
  }
  int32_t SpanEnd(int64_t x) const {
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(x, 0), mClipX1 - 1));
  }
  // Depth of (x, y) for a row in Lo … Hi with x inside the clip.
  int32_t* Depth(int32_t x, int32_t y) const {
    if (y < mY0) return mHaloAbove + (x - mClipX0);
    if (y > mY1) return mHaloBelow + (x - mClipX0);
    return mDepth + (mDepthBase + y * mDepthSpan + x);
  }
  LICE_pixel* Pixel(int32_t x, int32_t y) const { return mPixels + (mPixelBase + y * mPixelSpan + x); }

 private:
  LICE_pixel* mPixels;
  std::ptrdiff_t mPixelBase, mPixelSpan;
  int32_t* mDepth;
  std::ptrdiff_t mDepthBase, mDepthSpan;
  int32_t* mHaloAbove;
  int32_t* mHaloBelow;
  int32_t mY0, mY1, mLo, mHi, mLastX, mClipX0, mClipX1;
};

// One filled row from xa to xb, both included.
[[gnu::always_inline]] inline void Span(const BandTarget& rows, int32_t y, int64_t xa, int64_t xb, int32_t depth,
                                        LICE_pixel color) {
  if (xa > xb) std::swap(xa, xb);
  const int32_t x0 = rows.SpanStart(xa), x1 = rows.SpanEnd(xb);
  if (x0 > x1) return;
  int32_t* dz = rows.Depth(x0, y);
  if (rows.Owned(y)) {
    LICE_pixel* px = rows.Pixel(x0, y);
    for (int32_t i = 0, n = x1 - x0; i <= n; ++i) {
      if (depth < dz[i]) {
        dz[i] = depth;
        px[i] = color;
      }
    }
  } else {
    for (int32_t i = 0, n = x1 - x0; i <= n; ++i) dz[i] = std::min(dz[i], depth);
  }
}

// Rows y0 … y1 of one part of a triangle: the span ends walk edges ea and eb, the depth moves by depthStep per
// row away from the apex row.
void FillPart(const BandTarget& rows, const RasterEdge& ea, const RasterEdge& eb, int32_t y0, int32_t y1,
              int32_t apexY, double apexDepth, double depthStep, LICE_pixel color) {
  EdgeWalk a(ea, y0), b(eb, y0);
  for (int32_t y = y0; y <= y1; ++y) {
    Span(rows, y, a.X(), b.X(), static_cast<int32_t>(apexDepth + depthStep * std::abs(y - apexY)), color);
    a.Step();
    b.Step();
  }
}

void FillTriangle(const BandTarget& rows, const RasterOp& op) {
  const ScreenVertex& t = op.v[0];
  const ScreenVertex& m = op.v[1];
  const ScreenVertex& b = op.v[2];
  const int32_t from = std::max(op.rowMin, rows.Lo());
  const int32_t to = std::min(op.rowMax, rows.Hi());
  if (from > to) return;
  if (t.y == b.y) {
    // All on one row: only the flat side's row, whose depth is the mean of its two ends.
    Span(rows, t.y, m.x, b.x, static_cast<int32_t>(op.flatDepth), op.color);
    return;
  }
  // Upper part: from the top apex down to the middle row, both included. Lower part: up from the bottom apex
  // to the middle row, which the upper part has filled when there is one.
  if (m.y > t.y) {
    const int32_t y0 = std::max(from, t.y), y1 = std::min(to, m.y);
    if (y0 <= y1) FillPart(rows, op.edges[0], op.edges[2], y0, y1, t.y, t.depth, op.upperDepthStep, op.color);
  }
  if (b.y > m.y) {
    const int32_t y0 = std::max(from, m.y > t.y ? m.y + 1 : m.y), y1 = std::min(to, b.y);
    if (y0 <= y1) FillPart(rows, op.edges[1], op.edges[2], y0, y1, b.y, b.depth, op.lowerDepthStep, op.color);
  }
}

void DrawLine(const BandTarget& rows, const RasterOp& op) {
  const int64_t lo = rows.Lo(), hi = rows.Hi();
  int32_t iFrom = 0, iTo = op.steps - 1;
  if (!op.xMajor) {
    // One row per step: only the steps on this pass's rows.
    iFrom = static_cast<int32_t>(std::max<int64_t>(0, lo - op.start.y));
    iTo = static_cast<int32_t>(std::min<int64_t>(iTo, hi - op.start.y));
  }
  for (int32_t i = iFrom; i <= iTo; ++i) {
    const int64_t acc = int64_t{i} * op.slope;
    // Plain lines round the minor position (it moves at half a pixel); antialiased ones floor it and spread
    // the fraction over the pixel and its neighbour.
    const int64_t offset = op.antiAlias ? (acc >> 16) : ((acc + 0x8000) >> 16);
    const int64_t minor = (op.xMajor ? op.start.y : op.start.x) + op.minorDir * offset;
    const int64_t x = op.xMajor ? op.start.x + i : minor;
    const int64_t y = op.xMajor ? minor : op.start.y + i;
    if (y < lo || y > hi) {
      // An x-major line leaves the pass's rows for good once it is past them.
      if ((op.minorDir > 0 && y > hi) || (op.minorDir < 0 && y < lo)) break;
      continue;
    }
    if (!rows.InClipX(x)) continue;
    const int32_t xi = static_cast<int32_t>(x), yi = static_cast<int32_t>(y);
    const int32_t depth = static_cast<int32_t>(op.depthStart + op.depthStep * i);
    int32_t* dz = rows.Depth(xi, yi);
    if (!(depth < *dz)) continue;
    *dz = depth;
    const bool owned = rows.Owned(yi);
    if (!op.antiAlias) {
      if (owned) *rows.Pixel(xi, yi) = op.color;
      continue;
    }
    const int k = static_cast<int>((acc & 0xFFFF) >> 9);
    if (owned) *rows.Pixel(xi, yi) = Mix(*rows.Pixel(xi, yi), op.color, k + 129);
    const int64_t nx = op.xMajor ? x : x + op.minorDir;
    const int64_t ny = op.xMajor ? y + op.minorDir : y;
    // Owned rows lie inside the clip; a neighbour in another pass's row is drawn by that pass.
    if (!rows.InClipX(nx) || !rows.Owned(static_cast<int32_t>(ny))) continue;
    const int32_t nxi = static_cast<int32_t>(nx), nyi = static_cast<int32_t>(ny);
    if (depth < *rows.Depth(nxi, nyi)) *rows.Pixel(nxi, nyi) = Mix(*rows.Pixel(nxi, nyi), op.color, 128 - k);
  }
}

enum OutCode : int { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };

int Code(int64_t x, int64_t y, int32_t w, int32_t h) {
  int c = 0;
  if (x < 0) c |= kLeft;
  if (x >= w) c |= kRight;
  if (y < 0) c |= kTop;
  if (y >= h - 1) c |= kBottom;
  return c;
}

}  // namespace

bool BuildTriangleOp(const RasterSurface& surface, const ScreenVertex& a, const ScreenVertex& b,
                     const ScreenVertex& c, LICE_pixel color, RasterOp* op) {
  ScreenVertex v[3] = {a, b, c};
  // Ordered by row; vertices on one row keep their order.
  if (v[1].y < v[0].y) std::swap(v[0], v[1]);
  if (v[2].y < v[1].y) std::swap(v[1], v[2]);
  if (v[1].y < v[0].y) std::swap(v[0], v[1]);
  op->kind = RasterOp::kTriangle;
  op->antiAlias = false;
  op->color = color;
  std::copy(v, v + 3, op->v);
  op->rowMin = std::max({v[0].y, int32_t{0}, surface.clipY0});
  op->rowMax = std::min({v[2].y, surface.height - 1, surface.clipY1 - 1});
  if (op->rowMin > op->rowMax) return false;
  const ScreenVertex& top = v[0];
  const ScreenVertex& mid = v[1];
  const ScreenVertex& bot = v[2];
  if (top.y == bot.y) {
    op->flatDepth = (double(mid.depth) + bot.depth) / 2.0;
    return true;
  }
  op->edges[0] = MakeEdge(top, mid);
  op->edges[1] = MakeEdge(mid, bot);
  op->edges[2] = MakeEdge(top, bot);
  // The long edge's depth at the middle row, where a split triangle's two parts meet; each part's rows head
  // for the mean of it and the middle vertex's depth.
  const double longDepth =
      top.depth + (double(bot.depth) - top.depth) * (double(mid.y) - top.y) / (double(bot.y) - top.y);
  op->flatDepth = (mid.depth + longDepth) / 2.0;
  if (mid.y > top.y) op->upperDepthStep = (op->flatDepth - top.depth) / (double(mid.y) - top.y);
  if (bot.y > mid.y) op->lowerDepthStep = (op->flatDepth - bot.depth) / (double(bot.y) - mid.y);
  return true;
}

bool BuildLineOp(const RasterSurface& surface, const ScreenVertex& a, const ScreenVertex& b, LICE_pixel color,
                 bool antiAlias, RasterOp* op) {
  const int32_t w = surface.width, h = surface.height;
  if (w <= 0 || h <= 0) return false;
  int64_t x[2] = {a.x, b.x}, y[2] = {a.y, b.y}, d[2] = {a.depth, b.depth};
  // Cohen–Sutherland: move an outside end onto the boundary until both are inside. A few rounds settle any
  // line; one that keeps bouncing between boundaries through rounding is dropped.
  bool inside = false;
  for (int round = 0; round < 8; ++round) {
    const int c0 = Code(x[0], y[0], w, h), c1 = Code(x[1], y[1], w, h);
    if ((c0 | c1) == 0) {
      inside = true;
      break;
    }
    if (c0 & c1) return false;
    const int e = c0 ? 0 : 1;
    const int code = c0 ? c0 : c1;
    const int64_t dx = x[1] - x[0], dy = y[1] - y[0], dd = d[1] - d[0];
    int64_t nx, ny, nd;
    if (code & kBottom) {
      nx = x[0] + dx * (h - 1 - y[0]) / dy;
      nd = d[0] + dd * (h - 1 - y[0]) / dy;
      ny = h - 2;
    } else if (code & kTop) {
      nx = x[0] + dx * (0 - y[0]) / dy;
      nd = d[0] + dd * (0 - y[0]) / dy;
      ny = 0;
    } else if (code & kRight) {
      ny = y[0] + dy * (w - x[0]) / dx;
      nd = d[0] + dd * (w - x[0]) / dx;
      nx = w - 1;
    } else {
      ny = y[0] + dy * (0 - x[0]) / dx;
      nd = d[0] + dd * (0 - x[0]) / dx;
      nx = 0;
    }
    x[e] = nx;
    y[e] = ny;
    d[e] = nd;
  }
  if (!inside) return false;

  // The major axis is x unless y moves further; the line runs from the end with the smaller major coordinate.
  const bool xMajor = std::llabs(x[1] - x[0]) >= std::llabs(y[1] - y[0]);
  const int64_t* major = xMajor ? x : y;
  const int64_t* minor = xMajor ? y : x;
  const int s = major[0] <= major[1] ? 0 : 1, f = 1 - s;
  const int64_t steps = major[f] - major[s];
  if (steps == 0) return false;
  const int64_t minorDelta = minor[f] - minor[s];

  op->kind = RasterOp::kLine;
  op->antiAlias = antiAlias;
  op->color = color;
  op->start = ScreenVertex{static_cast<int32_t>(x[s]), static_cast<int32_t>(y[s]), static_cast<int32_t>(d[s])};
  op->steps = static_cast<int32_t>(steps);
  op->xMajor = xMajor;
  op->minorDir = minorDelta < 0 ? -1 : 1;
  op->slope = std::llabs(minorDelta) * 65536 / steps;
  op->depthStart = static_cast<double>(d[s]);
  op->depthStep = static_cast<double>(d[f] - d[s]) / static_cast<double>(steps);

  // Rows touched: the minor coordinate's range, plus the antialiased neighbour one step further.
  int64_t rowA = y[s], rowB = y[s];
  if (xMajor) {
    const int64_t acc = (steps - 1) * op->slope;
    rowB = y[s] + op->minorDir * (antiAlias ? (acc >> 16) + 1 : (acc + 0x8000) >> 16);
  } else {
    rowB = y[s] + steps - 1;
  }
  op->rowMin = static_cast<int32_t>(std::max<int64_t>(std::min(rowA, rowB), surface.clipY0));
  op->rowMax = static_cast<int32_t>(std::min<int64_t>(std::max(rowA, rowB), surface.clipY1 - 1));
  return op->rowMin <= op->rowMax;
}

namespace {

void Rasterise(const BandTarget& rows, const RasterOp& op) {
  if (op.rowMax < rows.Lo() || op.rowMin > rows.Hi()) return;
  if (op.kind == RasterOp::kTriangle) {
    FillTriangle(rows, op);
  } else {
    DrawLine(rows, op);
  }
}

}  // namespace

void RasteriseOps(const RasterSurface& surface, const RasterBand& band, const RasterOp* ops, std::size_t count) {
  if (!surface.Drawable() || band.y0 > band.y1) return;
  const BandTarget rows(surface, band);
  for (std::size_t i = 0; i < count; ++i) Rasterise(rows, ops[i]);
}

void RasteriseOps(const RasterSurface& surface, const RasterBand& band, const RasterOp* ops, const RasterRows* rows,
                  std::size_t count) {
  if (!surface.Drawable() || band.y0 > band.y1) return;
  const BandTarget pass(surface, band);
  for (std::size_t i = 0; i < count; ++i) {
    if (rows[i].max >= pass.Lo() && rows[i].min <= pass.Hi()) Rasterise(pass, ops[i]);
  }
}

RasterBand WholeSurface(const RasterSurface& surface) {
  RasterBand band;
  band.y0 = surface.clipY0;
  band.y1 = surface.clipY1 - 1;
  return band;
}

void SnapshotHalo(const RasterSurface& surface, RasterBand* band, int32_t* above, int32_t* below) {
  const std::size_t n = static_cast<std::size_t>(surface.clipX1 - surface.clipX0);
  auto row = [&](int32_t y) { return surface.depth + surface.depthBase + y * surface.depthSpan + surface.clipX0; };
  band->haloAbove = nullptr;
  band->haloBelow = nullptr;
  if (band->y0 - 1 >= surface.clipY0) {
    std::memcpy(above, row(band->y0 - 1), n * sizeof(int32_t));
    band->haloAbove = above;
  }
  if (band->y1 + 1 < surface.clipY1) {
    std::memcpy(below, row(band->y1 + 1), n * sizeof(int32_t));
    band->haloBelow = below;
  }
}
