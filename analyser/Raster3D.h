#pragma once
// The pixel end of the 3D renderer: depth-tested triangles and lines in screen coordinates, written straight
// into a 32-bit layer and an integer depth buffer (smaller is nearer).
//
// Work is described first (RasterOp, built on the editor's thread) and drawn afterwards, band by band. A band
// owns a run of rows: drawing an op into a band writes pixels and depth values of those rows only, so bands
// can be drawn on different threads at once without locks. Drawing every op into every band gives the very
// pixels one band over the whole target gives: the only thing a band reads outside its rows is the depth of
// the row just above and just below it (an antialiased line's neighbour pixel is written only when the line
// passes the depth test one row away), and it keeps a private copy of those two rows that it brings up to
// date from the same ops in the same order (RasterBand::haloAbove, haloBelow).
//
// Ops are built on the editor's thread; RasteriseOps runs there or on a helper thread of the 3D renderer, each
// pass on a band no other pass writes. None of this allocates, locks or throws.
#include <cstddef>
#include <cstdint>

#include "lice/lice.h"

// Where the ops land. Coordinates are relative to the target rectangle (x 0 … width − 1, y 0 … height − 1);
// only the part inside [clipX0, clipX1) × [clipY0, clipY1) is written, the part of the target that lies in
// the layer and in the depth buffer. width and height are the target's own size, which spans and line
// clipping are measured against even where the layer is smaller.
struct RasterSurface {
  LICE_pixel* pixels = nullptr;  // pixel (x, y) is pixels[pixelBase + y · pixelSpan + x]
  std::ptrdiff_t pixelBase = 0;
  std::ptrdiff_t pixelSpan = 0;
  int32_t* depth = nullptr;      // its depth is depth[depthBase + y · depthSpan + x]
  std::ptrdiff_t depthBase = 0;
  std::ptrdiff_t depthSpan = 0;
  int32_t width = 0, height = 0;
  int32_t clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
  // Marks of the depth tiles written (RasterTiles), so that clearing the depth later clears those alone; null
  // when the caller clears the whole buffer. (x, y) lies in tile row (y + tileY0) / kTileRows, column
  // (x + tileX0) / kTileColumns, its mark at tiles[row · tileSpan + column].
  uint8_t* tiles = nullptr;
  std::ptrdiff_t tileSpan = 0;
  int32_t tileX0 = 0, tileY0 = 0;
  // Per column of each whole tile row (kTileRows rows, counted as the tiles are), a depth that none of those
  // values exceeds: a face at one depth skips the rows of a column where it could not pass anywhere. (x, y)
  // lies at farthest[((y + tileY0) / kTileRows) · farthestSpan + x + tileX0] for the first farthestBlocks tile
  // rows (the last, partial one has none); null when not kept. Every depth value ever stored is at most the
  // cleared one, so filling these with it after a clear is always right; drawing only lowers depth, so they
  // stay right until a face at one depth lowers them.
  int32_t* farthest = nullptr;
  std::ptrdiff_t farthestSpan = 0;
  int32_t farthestBlocks = 0;

  bool Drawable() const { return clipX1 > clipX0 && clipY1 > clipY0; }
};

// The depth tiles a surface's marks stand for: blocks of depth values that a pass marks (sets to 1) when it
// stores a depth in them. Passes mark with relaxed atomic byte stores, as two passes may mark one tile.
struct RasterTiles {
  static constexpr int32_t kTileColumns = 32;
  static constexpr int32_t kTileRows = 8;
  static constexpr int32_t Columns(int32_t width) { return (width + kTileColumns - 1) / kTileColumns; }
  static constexpr int32_t Rows(int32_t height) { return (height + kTileRows - 1) / kTileRows; }
};

// The rows y0 … y1 (inclusive, inside the surface's clip) that one drawing pass owns. haloAbove and haloBelow
// (clipX1 − clipX0 values each, indexed by x − clipX0) hold the depth of rows y0 − 1 and y1 + 1 as they
// were when the pass began; null when that row is outside the clip or another pass does not own it (a single
// band over the whole clip needs neither).
struct RasterBand {
  int32_t y0 = 0, y1 = -1;
  int32_t* haloAbove = nullptr;
  int32_t* haloBelow = nullptr;
};

// A projected vertex: screen position and depth value.
struct ScreenVertex {
  int32_t x = 0, y = 0;
  int32_t depth = 0;
};

// A triangle: its vertices ordered by row, top first; for each of its edges top–middle, middle–bottom and
// top–bottom the x it moves per row in 32.32 fixed point, rounded up (set when `fixed`: see Raster3D.cpp); the
// depth of the rows from the top vertex down (upper part) and from the bottom vertex up (lower part).
struct RasterTriangle {
  ScreenVertex v[3];
  uint64_t step[3];
  bool fixed;
  double upperDepthStep, lowerDepthStep, flatDepth;
};

// A line, drawn from `start` over `steps` pixels along its major axis (x when xMajor), the minor coordinate
// moving by minorDir as the 16.16 fraction slope accumulates; depth start + i · depthStep.
struct RasterLine {
  ScreenVertex start;
  int32_t steps;
  bool xMajor;
  int32_t minorDir;
  int64_t slope;
  double depthStart, depthStep;
};

struct RasterOp {
  enum Kind : uint8_t { kTriangle, kLine };
  Kind kind = kTriangle;
  bool antiAlias = false;
  LICE_pixel color = 0;
  // The rows the op can touch, for skipping it quickly in a band.
  int32_t rowMin = 0, rowMax = -1;
  union {
    RasterTriangle triangle;
    RasterLine line;
  };
  RasterOp() : triangle{} {}
};

// A triangle filled row by row with one depth per row. Nothing to draw (every row off the target) gives false.
bool BuildTriangleOp(const RasterSurface& surface, const ScreenVertex& a, const ScreenVertex& b,
                     const ScreenVertex& c, LICE_pixel color, RasterOp* op);
// A line from a to b, clipped to the target; the far end's own pixel is not drawn. False when nothing of it
// remains.
bool BuildLineOp(const RasterSurface& surface, const ScreenVertex& a, const ScreenVertex& b, LICE_pixel color,
                 bool antiAlias, RasterOp* op);

// Draws ops in order into the band's rows (editor's thread or a render helper; no allocation, no lock).
void RasteriseOps(const RasterSurface& surface, const RasterBand& band, const RasterOp* ops, std::size_t count);
// An op's rowMin and rowMax kept apart from it, so that a pass skips the ops off its rows reading a few bytes
// each instead of a whole op.
struct RasterRows {
  int32_t min = 0, max = -1;
};
// The same, where rows[i] holds the rows of ops[i].
void RasteriseOps(const RasterSurface& surface, const RasterBand& band, const RasterOp* ops, const RasterRows* rows,
                  std::size_t count);

// One band over every row of the clip.
RasterBand WholeSurface(const RasterSurface& surface);
// Copies the depth of the rows bordering band (when they are inside the clip) into its halo rows, which the
// caller provides with room for clipX1 − clipX0 values each. Editor's thread, before any pass over the
// surface starts.
void SnapshotHalo(const RasterSurface& surface, RasterBand* band, int32_t* above, int32_t* below);
