#include "analyser/Raster3D.h"

#include <smmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "analyser/MixTowards.h"

namespace {

int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
  const int64_t q = n / d;
  return (n % d != 0 && n < 0) ? q - 1 : q;
}

// An edge from vertex a down to vertex b: x advances by dx / rows per row.
struct EdgeShape {
  int64_t x0, y0, dx, rows;
};

inline EdgeShape Shape(const ScreenVertex& a, const ScreenVertex& b) {
  return {a.x, a.y, int64_t{b.x} - a.x, std::max<int64_t>(int64_t{b.y} - a.y, 1)};
}

// The edges of a triangle (RasterTriangle::step): top–middle, middle–bottom, top–bottom.
[[gnu::always_inline]] inline EdgeShape Edge(const RasterTriangle& t, int e) {
  return e == 0 ? Shape(t.v[0], t.v[1]) : e == 1 ? Shape(t.v[1], t.v[2]) : Shape(t.v[0], t.v[2]);
}

// x of an edge at successive rows, floored, by whole numbers: the quotient and remainder of dx · k / rows.
// Floor and truncation differ only below 0, where every span end is clamped to column 0 anyway.
class ExactWalk {
 public:
  ExactWalk(const EdgeShape& e, int32_t y)
      : mX0(e.x0), mRows(e.rows), mStep(FloorDiv(e.dx, e.rows)), mRest(e.dx - mStep * e.rows) {
    const int64_t n = e.dx * (int64_t{y} - e.y0);
    mQ = FloorDiv(n, e.rows);
    mR = n - mQ * e.rows;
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

// The same floors with one add per row: x in 32.32 fixed point, the step rounded up. After k rows the sum runs
// ahead of the true x by less than k · 2^-32, while a true x short of a whole number is at least 1 / rows
// short of it; so the floor is exact for every row of an edge of at most 2^16 rows (FixedExact). The sum is
// unsigned so that a step past the edge's end cannot overflow.
constexpr int64_t kFixedRows = int64_t{1} << 16;
constexpr int64_t kFixedDx = int64_t{1} << 31;

bool FixedExact(const EdgeShape& e) { return e.rows <= kFixedRows && e.dx < kFixedDx && e.dx > -kFixedDx; }

uint64_t FixedStep(const EdgeShape& e) {
  return static_cast<uint64_t>(-FloorDiv(-(e.dx * (int64_t{1} << 32)), e.rows));
}

class FixedWalk {
 public:
  FixedWalk(const EdgeShape& e, uint64_t step, int32_t y)
      : mAcc((static_cast<uint64_t>(e.x0) << 32) + static_cast<uint64_t>(int64_t{y} - e.y0) * step), mStep(step) {}
  int64_t X() const { return static_cast<int64_t>(mAcc) >> 32; }
  void Step() { mAcc += mStep; }
  void Skip(int64_t rows) { mAcc += static_cast<uint64_t>(rows) * mStep; }
  // Rows, this one included, before x changes (INT64_MAX when it never does).
  int64_t RowsLeft() const {
    const int64_t step = static_cast<int64_t>(mStep);
    const uint64_t inRow = mAcc & 0xFFFFFFFFu;  // how far into its whole number x is
    if (step > 0) return static_cast<int64_t>(((uint64_t{1} << 32) - inRow + mStep - 1) / mStep);
    if (step < 0) return static_cast<int64_t>(inRow / static_cast<uint64_t>(-step)) + 1;
    return std::numeric_limits<int64_t>::max();
  }

 private:
  uint64_t mAcc, mStep;
};

// What one pass may do in a row: write pixels and depth (owned), keep its private depth copy (halo), or nothing.
// It holds copies of what the row loops need, so that they stay in registers while pixels are stored.
class BandTarget {
 public:
  BandTarget(const RasterSurface& s, const RasterBand& b)
      : mPixels(s.pixels), mPixelBase(s.pixelBase), mPixelSpan(s.pixelSpan), mDepth(s.depth),
        mDepthBase(s.depthBase), mDepthSpan(s.depthSpan), mHaloAbove(b.haloAbove), mHaloBelow(b.haloBelow),
        mY0(b.y0), mY1(b.y1), mLo(b.haloAbove ? b.y0 - 1 : b.y0), mHi(b.haloBelow ? b.y1 + 1 : b.y1),
        mLastX(s.width - 1), mClipX0(s.clipX0), mClipX1(s.clipX1), mTiles(s.tiles), mTileSpan(s.tileSpan),
        mTileX0(s.tileX0), mTileY0(s.tileY0), mFarthest(s.farthest), mFarthestSpan(s.farthestSpan),
        mFarthestBlocks(s.farthestBlocks) {}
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
  std::ptrdiff_t PixelSpan() const { return mPixelSpan; }
  std::ptrdiff_t DepthSpan() const { return mDepthSpan; }
  // Marks the depth tiles over columns x0 … x1 (clamped to the clip) of the owned rows among y0 … y1.
  void Mark(int64_t x0, int64_t x1, int32_t y0, int32_t y1) const {
    if (!mTiles) return;
    y0 = std::max(y0, mY0);
    y1 = std::min(y1, mY1);
    x0 = std::clamp<int64_t>(x0, mClipX0, mClipX1 - 1);
    x1 = std::clamp<int64_t>(x1, mClipX0, mClipX1 - 1);
    if (y0 > y1 || x0 > x1) return;
    const int64_t c0 = (x0 + mTileX0) / RasterTiles::kTileColumns, c1 = (x1 + mTileX0) / RasterTiles::kTileColumns;
    const int32_t r0 = (y0 + mTileY0) / RasterTiles::kTileRows, r1 = (y1 + mTileY0) / RasterTiles::kTileRows;
    // Locals: the marks are atomic, and the members would be read again after each.
    uint8_t* const tiles = mTiles;
    const std::ptrdiff_t span = mTileSpan;
    for (int32_t r = r0; r <= r1; ++r) {
      for (int64_t c = c0; c <= c1; ++c) MarkTile(tiles, r * span + c);
    }
  }
  // The whole tile rows among `count` owned rows from row y: rows before the first (*head), how many
  // (*blocks) and the farthest depth of the first at column x inside the clip (null when none are kept).
  int32_t* FarthestBlocks(int32_t x, int32_t y, int64_t count, int64_t* head, int64_t* blocks) const {
    *head = count;
    *blocks = 0;
    if (!mFarthest) return nullptr;
    const int32_t row = y + mTileY0;  // row of the depth buffer
    const int32_t first = (row + RasterTiles::kTileRows - 1) / RasterTiles::kTileRows;
    const int64_t skip = int64_t{first} * RasterTiles::kTileRows - row;
    if (skip >= count || first >= mFarthestBlocks) return nullptr;
    *head = skip;
    *blocks = std::min<int64_t>((count - skip) / RasterTiles::kTileRows, mFarthestBlocks - first);
    return mFarthest + (first * mFarthestSpan + x + mTileX0);
  }
  std::ptrdiff_t FarthestSpan() const { return mFarthestSpan; }
  // The tile of one owned pixel inside the clip.
  void MarkPixel(int32_t x, int32_t y) const {
    if (mTiles) {
      MarkTile(mTiles,
               ((y + mTileY0) / RasterTiles::kTileRows) * mTileSpan + (x + mTileX0) / RasterTiles::kTileColumns);
    }
  }

 private:
  static void MarkTile(uint8_t* tiles, std::ptrdiff_t i) {
    if (!std::atomic_ref<uint8_t>(tiles[i]).load(std::memory_order_relaxed)) {
      std::atomic_ref<uint8_t>(tiles[i]).store(1, std::memory_order_relaxed);
    }
  }

  LICE_pixel* mPixels;
  std::ptrdiff_t mPixelBase, mPixelSpan;
  int32_t* mDepth;
  std::ptrdiff_t mDepthBase, mDepthSpan;
  int32_t* mHaloAbove;
  int32_t* mHaloBelow;
  int32_t mY0, mY1, mLo, mHi, mLastX, mClipX0, mClipX1;
  uint8_t* mTiles;
  std::ptrdiff_t mTileSpan;
  int32_t mTileX0, mTileY0;
  int32_t* mFarthest;
  std::ptrdiff_t mFarthestSpan;
  int32_t mFarthestBlocks;
};

// One filled row from xa to xb, both included, of any row in Lo … Hi.
void Span(const BandTarget& rows, int32_t y, int64_t xa, int64_t xb, int32_t depth, LICE_pixel color) {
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

// Depth and colour of the columns x0 … x1 of an owned row (dz and px at column 0 of the row) where the depth
// test passes. Spans of a face seen edge-on are one or two pixels wide; longer ones go four at a time.
[[gnu::always_inline]] inline void OwnedSpan(int32_t* dz, LICE_pixel* px, int32_t x0, int32_t x1, int32_t depth,
                                             LICE_pixel color) {
  const auto pixel = [&](int32_t x) {
    if (depth < dz[x]) {
      dz[x] = depth;
      px[x] = color;
    }
  };
  if (x1 - x0 < 4) {
    for (int32_t x = x0; x <= x1; ++x) pixel(x);
    return;
  }
  const __m128i near = _mm_set1_epi32(depth), colour = _mm_set1_epi32(static_cast<int32_t>(color));
  int32_t x = x0;
  for (; x + 3 <= x1; x += 4) {
    auto* d = reinterpret_cast<__m128i*>(dz + x);
    auto* p = reinterpret_cast<__m128i*>(px + x);
    const __m128i old = _mm_loadu_si128(d);
    const __m128i pass = _mm_cmpgt_epi32(old, near);
    _mm_storeu_si128(d, _mm_blendv_epi8(old, near, pass));
    _mm_storeu_si128(p, _mm_blendv_epi8(_mm_loadu_si128(p), colour, pass));
  }
  for (; x <= x1; ++x) pixel(x);
}

// The rows of a triangle part that this pass owns, and how its depth runs: row y has depth
// apexDepth + depthStep · k, k counting from the apex row (by kStep per row down).
struct PartRows {
  int32_t y0, y1;
  int32_t k, kStep;
  double apexDepth, depthStep;
  LICE_pixel color;
  int32_t Depth(int32_t at) const { return static_cast<int32_t>(apexDepth + depthStep * at); }
};

// Owned rows, the span ends walked row by row.
template <class Walk>
void FillRows(const BandTarget& rows, Walk a, Walk b, const PartRows& part) {
  int32_t* dz = rows.Depth(0, part.y0);
  LICE_pixel* px = rows.Pixel(0, part.y0);
  const std::ptrdiff_t depthSpan = rows.DepthSpan(), pixelSpan = rows.PixelSpan();
  // Copies: the loop stores through int32_t pointers, which could otherwise be taken to change `rows`.
  const int32_t lastX = rows.SpanStart(std::numeric_limits<int64_t>::max());
  const int32_t clipX0 = rows.SpanStart(std::numeric_limits<int64_t>::min());
  const int32_t clipLast = rows.SpanEnd(std::numeric_limits<int64_t>::max());
  int32_t k = part.k;
  for (int32_t y = part.y0; y <= part.y1; ++y, k += part.kStep) {
    const int64_t xa = a.X(), xb = b.X();
    const int32_t x0 = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(std::min(xa, xb), lastX), clipX0));
    const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(std::max(xa, xb), 0), clipLast));
    OwnedSpan(dz, px, x0, x1, part.Depth(k), part.color);
    dz += depthSpan;
    px += pixelSpan;
    a.Step();
    b.Step();
  }
}

// One column run: the same span x0 … x1 over `count` rows from dz and px down. A narrow span goes column by
// column: each pixel still meets the same depths in the same order, and down one column the depth test tends
// to pass or fail for many rows in a row, where across a span it changes from pixel to pixel.
// A flat run keeps to the farthest depth of each whole tile row it crosses: the rows of a column whose values
// are all nearer than or as near as the run are skipped, and after the run none of them is farther than it.
template <bool kFlat>
void FillRun(const BandTarget& rows, int32_t y, int32_t* dz, LICE_pixel* px, std::ptrdiff_t depthSpan,
             std::ptrdiff_t pixelSpan, int32_t x0, int32_t x1, int64_t count, int32_t k, const PartRows& part) {
  const int32_t flat = part.Depth(0);
  const LICE_pixel color = part.color;
  if (x1 - x0 >= 4) {
    for (int64_t i = 0; i < count; ++i, k += part.kStep, dz += depthSpan, px += pixelSpan) {
      OwnedSpan(dz, px, x0, x1, kFlat ? flat : part.Depth(k), color);
    }
    return;
  }
  const std::ptrdiff_t farthestSpan = rows.FarthestSpan();
  // Rows i0 … i1 − 1 of the column from d and p.
  const auto column = [&](int32_t* d, LICE_pixel* p, int64_t i0, int64_t i1) {
    int32_t at = k + static_cast<int32_t>(i0) * part.kStep;
    d += i0 * depthSpan;
    p += i0 * pixelSpan;
    for (int64_t i = i0; i < i1; ++i, at += part.kStep, d += depthSpan, p += pixelSpan) {
      const int32_t depth = kFlat ? flat : part.Depth(at);
      if (depth < *d) {
        *d = depth;
        *p = color;
      }
    }
  };
  for (int32_t x = x0; x <= x1; ++x) {
    int32_t* d = dz + x;
    LICE_pixel* p = px + x;
    int64_t head = count, blocks = 0;
    int32_t* f = kFlat ? rows.FarthestBlocks(x, y, count, &head, &blocks) : nullptr;
    if (!f) {
      column(d, p, 0, count);
      continue;
    }
    column(d, p, 0, head);
    int64_t i = head;
    for (int64_t b = 0; b < blocks; ++b, i += RasterTiles::kTileRows, f += farthestSpan) {
      if (flat >= *f) continue;
      column(d, p, i, i + RasterTiles::kTileRows);
      *f = flat;
    }
    column(d, p, i, count);
  }
}

// Owned rows of a part whose edges lean little, so that both span ends stay in one column for runs of rows:
// each run is found from the walks and filled with its columns fixed.
void FillRuns(const BandTarget& rows, FixedWalk a, FixedWalk b, const PartRows& part) {
  int32_t* dz = rows.Depth(0, part.y0);
  LICE_pixel* px = rows.Pixel(0, part.y0);
  const std::ptrdiff_t depthSpan = rows.DepthSpan(), pixelSpan = rows.PixelSpan();
  // A depth step of ±0 leaves every row at the apex depth.
  const bool flat = part.depthStep == 0.0;
  int32_t k = part.k;
  for (int32_t y = part.y0; y <= part.y1;) {
    const int64_t count = std::min({a.RowsLeft(), b.RowsLeft(), int64_t{part.y1} - y + 1});
    const int64_t xa = a.X(), xb = b.X();
    const int32_t x0 = rows.SpanStart(std::min(xa, xb)), x1 = rows.SpanEnd(std::max(xa, xb));
    if (x0 <= x1) {
      if (flat) {
        FillRun<true>(rows, y, dz, px, depthSpan, pixelSpan, x0, x1, count, k, part);
      } else {
        FillRun<false>(rows, y, dz, px, depthSpan, pixelSpan, x0, x1, count, k, part);
      }
    }
    a.Skip(count);
    b.Skip(count);
    y += static_cast<int32_t>(count);
    k += static_cast<int32_t>(count) * part.kStep;
    dz += count * depthSpan;
    px += count * pixelSpan;
  }
}

// Rows y0 … y1 of one part of a triangle between edges ea and eb, the depth moving by depthStep per row away
// from the apex row. A halo row (one at most above and below the owned ones) goes through Span.
void FillPart(const BandTarget& rows, const RasterTriangle& t, int ea, int eb, int32_t y0, int32_t y1,
              int32_t apexY, double apexDepth, double depthStep, LICE_pixel color) {
  const EdgeShape a = Edge(t, ea), b = Edge(t, eb);
  const auto x = [&](const EdgeShape& e, int edge, int32_t y) {
    return t.fixed ? FixedWalk(e, t.step[edge], y).X() : ExactWalk(e, y).X();
  };
  const auto halo = [&](int32_t y) {
    Span(rows, y, x(a, ea, y), x(b, eb, y), static_cast<int32_t>(apexDepth + depthStep * std::abs(y - apexY)), color);
  };
  if (!rows.Owned(y0)) halo(y0++);
  const bool below = y1 >= y0 && !rows.Owned(y1);
  const PartRows part{y0, below ? y1 - 1 : y1, std::abs(y0 - apexY), y0 >= apexY ? 1 : -1, apexDepth, depthStep,
                      color};
  if (part.y0 <= part.y1) {
    if (!t.fixed) {
      FillRows(rows, ExactWalk(a, part.y0), ExactWalk(b, part.y0), part);
    } else {
      const FixedWalk wa(a, t.step[ea], part.y0), wb(b, t.step[eb], part.y0);
      // Runs pay off when they are several rows long on average.
      if ((std::abs(a.dx) + std::abs(b.dx) + 1) * 4 <= int64_t{part.y1} - part.y0 + 1) {
        FillRuns(rows, wa, wb, part);
      } else {
        FillRows(rows, wa, wb, part);
      }
    }
  }
  if (below) halo(y1);
}

void FillTriangle(const BandTarget& rows, const RasterOp& op) {
  const RasterTriangle& tri = op.triangle;
  const ScreenVertex& t = tri.v[0];
  const ScreenVertex& m = tri.v[1];
  const ScreenVertex& b = tri.v[2];
  const int32_t from = std::max(op.rowMin, rows.Lo());
  const int32_t to = std::min(op.rowMax, rows.Hi());
  if (from > to) return;
  rows.Mark(std::min({t.x, m.x, b.x}), std::max({t.x, m.x, b.x}), from, to);
  if (t.y == b.y) {
    // All on one row: only the flat side's row, whose depth is the mean of its two ends.
    Span(rows, t.y, m.x, b.x, static_cast<int32_t>(tri.flatDepth), op.color);
    return;
  }
  // Upper part: from the top apex down to the middle row, both included. Lower part: up from the bottom apex
  // to the middle row, which the upper part has filled when there is one.
  if (m.y > t.y) {
    const int32_t y0 = std::max(from, t.y), y1 = std::min(to, m.y);
    if (y0 <= y1) FillPart(rows, tri, 0, 2, y0, y1, t.y, t.depth, tri.upperDepthStep, op.color);
  }
  if (b.y > m.y) {
    const int32_t y0 = std::max(from, m.y > t.y ? m.y + 1 : m.y), y1 = std::min(to, b.y);
    if (y0 <= y1) FillPart(rows, tri, 1, 2, y0, y1, b.y, b.depth, tri.lowerDepthStep, op.color);
  }
}

template <bool kXMajor, bool kAntiAlias>
void DrawLineAs(const BandTarget& rows, const RasterOp& op) {
  const RasterLine& line = op.line;
  const int64_t lo = rows.Lo(), hi = rows.Hi();
  int32_t iFrom = 0, iTo = line.steps - 1;
  if (!kXMajor) {
    // One row per step: only the steps on this pass's rows.
    iFrom = static_cast<int32_t>(std::max<int64_t>(0, lo - line.start.y));
    iTo = static_cast<int32_t>(std::min<int64_t>(iTo, hi - line.start.y));
  }
  const std::uintptr_t ahead = 8 * sizeof(int32_t) * static_cast<std::uintptr_t>(rows.DepthSpan());
  for (int32_t i = iFrom; i <= iTo; ++i) {
    const int64_t acc = int64_t{i} * line.slope;
    // Plain lines round the minor position (it moves at half a pixel); antialiased ones floor it and spread
    // the fraction over the pixel and its neighbour.
    const int64_t offset = kAntiAlias ? (acc >> 16) : ((acc + 0x8000) >> 16);
    const int64_t minor = (kXMajor ? line.start.y : line.start.x) + line.minorDir * offset;
    const int64_t x = kXMajor ? line.start.x + i : minor;
    const int64_t y = kXMajor ? minor : line.start.y + i;
    if (kXMajor && (y < lo || y > hi)) {
      // An x-major line leaves the pass's rows for good once it is past them.
      if ((line.minorDir > 0 && y > hi) || (line.minorDir < 0 && y < lo)) break;
      continue;
    }
    if (!rows.InClipX(x)) continue;
    const int32_t xi = static_cast<int32_t>(x), yi = static_cast<int32_t>(y);
    const int32_t depth = static_cast<int32_t>(line.depthStart + line.depthStep * i);
    int32_t* dz = rows.Depth(xi, yi);
    // A line down the rows reads a new stretch of depth at every pixel: ask for the one a few rows on early.
    if (!kXMajor) __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(dz) + ahead));
    if (!(depth < *dz)) continue;
    *dz = depth;
    const bool owned = rows.Owned(yi);
    if (owned) rows.MarkPixel(xi, yi);
    if (!kAntiAlias) {
      if (owned) *rows.Pixel(xi, yi) = op.color;
      continue;
    }
    const int k = static_cast<int>((acc & 0xFFFF) >> 9);
    if (owned) *rows.Pixel(xi, yi) = MixTowards(*rows.Pixel(xi, yi), op.color, k + 129);
    const int64_t nx = kXMajor ? x : x + line.minorDir;
    const int64_t ny = kXMajor ? y + line.minorDir : y;
    // Owned rows lie inside the clip; a neighbour in another pass's row is drawn by that pass.
    if (!rows.InClipX(nx) || !rows.Owned(static_cast<int32_t>(ny))) continue;
    const int32_t nxi = static_cast<int32_t>(nx), nyi = static_cast<int32_t>(ny);
    if (depth < *rows.Depth(nxi, nyi)) *rows.Pixel(nxi, nyi) = MixTowards(*rows.Pixel(nxi, nyi), op.color, 128 - k);
  }
}

void DrawLine(const BandTarget& rows, const RasterOp& op) {
  if (op.line.xMajor) {
    op.antiAlias ? DrawLineAs<true, true>(rows, op) : DrawLineAs<true, false>(rows, op);
  } else {
    op.antiAlias ? DrawLineAs<false, true>(rows, op) : DrawLineAs<false, false>(rows, op);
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
  RasterTriangle& t = op->triangle;
  std::copy(v, v + 3, t.v);
  op->rowMin = std::max({v[0].y, int32_t{0}, surface.clipY0});
  op->rowMax = std::min({v[2].y, surface.height - 1, surface.clipY1 - 1});
  if (op->rowMin > op->rowMax) return false;
  const ScreenVertex& top = v[0];
  const ScreenVertex& mid = v[1];
  const ScreenVertex& bot = v[2];
  t.upperDepthStep = t.lowerDepthStep = 0.0;
  t.fixed = true;
  for (int e = 0; e < 3; ++e) {
    const EdgeShape shape = Edge(t, e);
    t.fixed = t.fixed && FixedExact(shape);
    t.step[e] = FixedExact(shape) ? FixedStep(shape) : 0;
  }
  if (top.y == bot.y) {
    t.flatDepth = (double(mid.depth) + bot.depth) / 2.0;
    return true;
  }
  // The long edge's depth at the middle row, where a split triangle's two parts meet; each part's rows head
  // for the mean of it and the middle vertex's depth.
  const double longDepth =
      top.depth + (double(bot.depth) - top.depth) * (double(mid.y) - top.y) / (double(bot.y) - top.y);
  t.flatDepth = (mid.depth + longDepth) / 2.0;
  if (mid.y > top.y) t.upperDepthStep = (t.flatDepth - top.depth) / (double(mid.y) - top.y);
  if (bot.y > mid.y) t.lowerDepthStep = (t.flatDepth - bot.depth) / (double(bot.y) - mid.y);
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
  RasterLine& line = op->line;
  line.start = ScreenVertex{static_cast<int32_t>(x[s]), static_cast<int32_t>(y[s]), static_cast<int32_t>(d[s])};
  line.steps = static_cast<int32_t>(steps);
  line.xMajor = xMajor;
  line.minorDir = minorDelta < 0 ? -1 : 1;
  line.slope = std::llabs(minorDelta) * 65536 / steps;
  line.depthStart = static_cast<double>(d[s]);
  line.depthStep = static_cast<double>(d[f] - d[s]) / static_cast<double>(steps);

  // Rows touched: the minor coordinate's range, plus the antialiased neighbour one step further.
  int64_t rowA = y[s], rowB = y[s];
  if (xMajor) {
    const int64_t acc = (steps - 1) * line.slope;
    rowB = y[s] + line.minorDir * (antiAlias ? (acc >> 16) + 1 : (acc + 0x8000) >> 16);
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
