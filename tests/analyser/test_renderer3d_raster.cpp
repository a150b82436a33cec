// The 3D rasteriser pixel for pixel: face spans and their depth, plain and antialiased lines with their
// clipping, and drawing by row bands giving the very pixels one pass over the whole target gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Render3DTestUtil.h"

namespace {

// Draws single triangles, lines and mixed scenes into small bitmaps and compares the result with
// expected values. Simple shapes are checked as text pictures, where equal colour means equal
// character; depths and blended colours are read back pixel by pixel. Larger random scenes have no
// hand-written answer, so they are compared either with the same operations drawn in one pass or
// with a slow reference that computes each row by its own division. Scenes come from a generator
// with a fixed seed, so a failure repeats from run to run. Coordinates may lie outside the target,
// since clamping and clipping are part of what is checked.
const LICE_pixel kInk = LICE_RGBA(255, 255, 255, 255);
const LICE_pixel kRed = LICE_RGBA(255, 0, 0, 255);
const LICE_pixel kBlue = LICE_RGBA(0, 0, 255, 255);

// Only these three colours have a character of their own. Antialiased lines produce blended greys,
// so their tests read single pixels instead of using a picture.
std::string Ink(const RasterBench& b) { return Picture(b.bm, {{kInk, '#'}, {kRed, 'r'}, {kBlue, 'b'}}); }

struct FaceCase {
  const char* what;
  int w, h;
  ScreenVertex a, b, c;
  const char* picture;
};

// A span runs from the floor of one edge's x to the floor of the other's, both included. In the
// split case, row 3 has the short edge at 5 - 1.5 = 3.5, so 3, and the long edge at 1.75, so 1:
// columns 1 to 3 are painted. Moving a vertex by one can therefore change rows far from it.
TEST(Raster3DFaces, TrianglesFillTheRowsOfTheirEdges) {
  const FaceCase cases[] = {
      {"flat bottom: from the apex row down to the flat row, both included", 7, 4, {3, 0}, {0, 3}, {6, 3},
       "...#...\n"
       "..###..\n"
       ".#####.\n"
       "#######\n"},
      {"split at the middle row; the lower part follows the long edge", 6, 5, {2, 4}, {1, 0}, {5, 2},
       ".#....\n"
       ".###..\n"
       ".#####\n"
       ".###..\n"
       "..#...\n"},
      {"flat top: the apex at the bottom", 5, 4, {0, 0}, {4, 0}, {2, 3},
       "#####\n"
       "####.\n"
       ".##..\n"
       "..#..\n"},
      {"partly left of the target: every span is clamped, so rows wholly outside paint column 0", 4, 5,
       {-5, 0}, {1, 2}, {-5, 4},
       "#...\n"
       "#...\n"
       "##..\n"
       "#...\n"
       "#...\n"},
      {"rows above and below the target are skipped", 5, 3, {2, -4}, {0, 4}, {4, 4},
       ".###.\n"
       "####.\n"
       "####.\n"},
  };
  for (const FaceCase& c : cases) {
    RasterBench bench(c.w, c.h);
    bench.Triangle(c.a, c.b, c.c, kInk);
    EXPECT_EQ(Ink(bench), c.picture) << c.what;
  }
}

// Depth is not interpolated across a row, so one expected number serves for all painted pixels of
// that row. In the split case, row 3 lies one of two rows up from the bottom apex at 8000 towards
// the mean of 3000: 8000 - 2500 = 5500.
TEST(Raster3DFaces, EachRowHasOneDepthFromTheApexTowardsTheMeanOfTheFlatSide) {
  struct Case {
    const char* what;
    ScreenVertex a, b, c;
    int32_t rowDepth[5];
  };
  const Case cases[] = {
      {"flat bottom: the flat side's mean is 7000", {0, 0, 1000}, {0, 4, 5000}, {4, 4, 9000},
       {1000, 2500, 4000, 5500, 7000}},
      // The long edge is at 4000 where the parts meet; the middle vertex at 2000: the flat side's mean is 3000.
      {"split: both parts head for the mean at the middle row", {0, 0, 0}, {4, 2, 2000}, {0, 4, 8000},
       {0, 1500, 3000, 5500, 8000}},
  };
  for (const Case& c : cases) {
    RasterBench bench(5, 5);
    bench.Triangle(c.a, c.b, c.c, kInk);
    for (int32_t y = 0; y < 5; ++y) {
      for (int32_t x = 0; x < 5; ++x) {
        // Pixels outside the face have no row depth to compare with, so the colour decides which
        // ones count.
        if (bench.Pixel(x, y) != kInk) continue;
        EXPECT_EQ(bench.Depth(x, y), c.rowDepth[y]) << c.what << " at " << x << "," << y;
      }
    }
  }
}

// A smaller depth is nearer, and the test is strictly less-than: between faces of equal depth the
// drawing order decides, and the first one stays.
TEST(Raster3DFaces, ANearerFaceCoversAndAFartherOrEqualOneDoesNot) {
  struct Case {
    const char* what;
    int32_t secondDepth;
    LICE_pixel expected;
  };
  const Case cases[] = {
      {"nearer face drawn later covers", 3000, kBlue},
      {"farther face drawn later is hidden", 7000, kRed},
      {"a face at the same depth leaves the first", 5000, kRed},
  };
  for (const Case& c : cases) {
    RasterBench bench(6, 6);
    bench.Triangle({0, 0, 5000}, {5, 0, 5000}, {0, 5, 5000}, kRed);
    bench.Triangle({0, 0, c.secondDepth}, {5, 0, c.secondDepth}, {0, 5, c.secondDepth}, kBlue);
    EXPECT_EQ(bench.Pixel(1, 1), c.expected) << c.what;
    // The buffer must end with the nearer of the two depths. For the equal case this holds
    // whichever face won, so there only the colour check tells them apart.
    EXPECT_EQ(bench.Depth(1, 1), std::min(5000, c.secondDepth)) << c.what;
  }
}

struct LineCase {
  const char* what;
  int w, h;
  ScreenVertex a, b;
  const char* picture;
};

// Taking the array by reference keeps its length, which the range-based loop needs; passed as a
// pointer, the table would lose it.
template <std::size_t N>
void ExpectLinePictures(const LineCase (&cases)[N]) {
  for (const LineCase& c : cases) {
    RasterBench bench(c.w, c.h);
    bench.Line(c.a, c.b, kInk);
    EXPECT_EQ(Ink(bench), c.picture) << c.what;
  }
}

// A line takes one pixel per step along its longer axis and rounds the other coordinate, halves
// upwards. In the shallow case y grows by 0.5 a column: 0, 0.5, 1, 1.5, 2, 2.5 give rows 0, 1, 1,
// 2, 2, 3, and column 6 is the far end, which stays empty.
TEST(Raster3DLines, PlainLinesRoundTheMinorStepAndLeaveOutTheFarEnd) {
  const LineCase cases[] = {
      {"shallow", 7, 5, {0, 0}, {6, 3},
       "#......\n"
       ".##....\n"
       "...##..\n"
       ".....#.\n"
       ".......\n"},
      {"drawn backwards: from the end with the smaller x, so the other end is left out", 7, 5, {6, 3}, {0, 0},
       "#......\n"
       ".##....\n"
       "...##..\n"
       ".....#.\n"
       ".......\n"},
      {"steep", 5, 7, {1, 0}, {3, 5},
       ".#...\n"
       ".#...\n"
       "..#..\n"
       "..#..\n"
       "...#.\n"
       ".....\n"
       ".....\n"},
      {"a single point draws nothing", 3, 3, {1, 1}, {1, 1},
       "...\n"
       "...\n"
       "...\n"},
  };
  ExpectLinePictures(cases);
}

// Clipping happens before the far end is left out, so a clipped line also loses the pixel its end
// was moved to. From (-4, 0) to (4, 4) the start moves to (0, 2); columns 0 to 3 then land on rows
// 2, 3, 3, 4, and column 4 is left out.
TEST(Raster3DLines, ClippingMovesEndsOntoTheTargetAndNeverDrawsItsBottomRow) {
  const LineCase cases[] = {
      {"both ends on the bottom row: nothing", 6, 5, {0, 4}, {5, 4},
       "......\n......\n......\n......\n......\n"},
      {"both ends below: nothing", 6, 5, {0, 5}, {5, 9},
       "......\n......\n......\n......\n......\n"},
      {"the row above the bottom one is drawn", 6, 5, {0, 3}, {5, 3},
       "......\n......\n......\n#####.\n......\n"},
      {"through the bottom: the end moves to the second-last row, which is then the far end", 5, 6, {2, 0}, {2, 10},
       "..#..\n"
       "..#..\n"
       "..#..\n"
       "..#..\n"
       ".....\n"
       ".....\n"},
      {"through the right side: the end moves to the last column", 6, 3, {0, 1}, {20, 1},
       "......\n"
       "#####.\n"
       "......\n"},
      {"through the left side", 6, 7, {-4, 0}, {4, 4},
       "......\n"
       "......\n"
       "#.....\n"
       ".##...\n"
       "...#..\n"
       "......\n"
       "......\n"},
      {"through the top", 5, 6, {3, -3}, {3, 3},
       "...#.\n"
       "...#.\n"
       "...#.\n"
       ".....\n"
       ".....\n"
       ".....\n"},
      {"wholly left of the target: nothing", 4, 4, {-9, 0}, {-1, 2},
       "....\n....\n....\n....\n"},
  };
  ExpectLinePictures(cases);
}

TEST(Raster3DLines, LinesInterpolateTheirDepthAndStoreIt) {
  RasterBench bench(6, 3);
  bench.Line({0, 1, 1000}, {5, 1, 6000}, kInk);
  // The loop stops at column 4 because column 5 is the far end and gets neither colour nor depth.
  // The 5000 of depth spread over 5 steps gives 1000 a column.
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(bench.Depth(x, 1), 1000 + 1000 * x) << x;
  // Behind what is there already, a line draws nothing.
  RasterBench hidden(6, 3);
  // The flat top of this face fills row 0 at depth 500, so the line at depth 1000 on that row
  // fails the depth test at the pixel read below.
  hidden.Triangle({0, 0, 500}, {5, 0, 500}, {0, 2, 500}, kRed);
  hidden.Line({0, 0, 1000}, {5, 0, 1000}, kInk);
  EXPECT_EQ(hidden.Pixel(2, 0), kRed);
}

// White over black: each channel of the pixel keeps (k + 129) / 256 of black, its neighbour (128 − k) / 256,
// k being the line's 16.16 fraction >> 9 at that pixel.
TEST(Raster3DLines, AntialiasedLinesSplitTheirColourBetweenAPixelAndItsNeighbour) {
  // For k = 16 the pixel keeps 145/256 of black: 255 * 145 / 256 is 144.4, cut to 144, and 255 -
  // 144 = 111. The neighbour keeps 112/256: 111.6 is cut to 111, which leaves 144. Unlike a plain
  // line, the main pixel does not move on once the fraction passes one half: at 7/8 it is still on
  // row 1, and only the weights shift towards the neighbour.
  struct Case {
    const char* what;
    int w, h;
    ScreenVertex a, b;
    int32_t x, y, nx, ny;  // one pixel of the line and its neighbour
    int main, neighbour;   // their channel values
  };
  const Case cases[] = {
      {"fraction 0: 129/256 and 128/256 of the old value stay", 9, 4, {0, 1}, {8, 2}, 0, 1, 0, 2, 127, 128},
      {"fraction 1/8 (k = 16)", 9, 4, {0, 1}, {8, 2}, 1, 1, 1, 2, 111, 144},
      {"fraction 7/8 (k = 112): the neighbour takes nearly all", 9, 4, {0, 1}, {8, 2}, 7, 1, 7, 2, 15, 240},
      {"a line going up has its neighbour above", 9, 5, {0, 3}, {8, 2}, 1, 3, 1, 2, 111, 144},
      {"a horizontal line has its neighbour below", 9, 4, {0, 1}, {8, 1}, 4, 1, 4, 2, 127, 128},
      {"a steep line has its neighbour beside it", 5, 10, {2, 0}, {3, 8}, 2, 1, 3, 1, 111, 144},
  };
  for (const Case& c : cases) {
    RasterBench bench(c.w, c.h);
    bench.Line(c.a, c.b, kInk, true);
    // The alpha channel is blended like the colours. The ink is 255 and the background 0 in all
    // four channels, so one number describes the whole pixel.
    EXPECT_EQ(bench.Pixel(c.x, c.y), LICE_RGBA(c.main, c.main, c.main, c.main)) << c.what;
    EXPECT_EQ(bench.Pixel(c.nx, c.ny), LICE_RGBA(c.neighbour, c.neighbour, c.neighbour, c.neighbour)) << c.what;
  }
}

TEST(Raster3DLines, AnAntialiasedNeighbourIsWrittenOnlyBesideAVisiblePixelAndInFrontOfWhatIsThere) {
  struct Case {
    const char* what;
    // A negative value means that no face is drawn.
    int32_t faceRow;  // a face at depth 100 over this row, drawn first
    LICE_pixel mainAfter, neighbourAfter;
  };
  const LICE_pixel aaMain = LICE_RGBA(127, 127, 127, 127), aaNeighbour = LICE_RGBA(128, 128, 128, 128);
  const Case cases[] = {
      {"no face: both written", -1, aaMain, aaNeighbour},
      {"face over the neighbour's row: the neighbour is left alone", 2, aaMain, kRed},
      {"face over the pixel's row: the pixel fails, and so its neighbour is not drawn", 1, kRed, 0},
  };
  for (const Case& c : cases) {
    RasterBench bench(6, 5);
    if (c.faceRow >= 0) {
      // With its three vertices on one row, the face degenerates to a single span over columns 0
      // to 5, which covers exactly one of the two rows the line writes to.
      bench.Triangle({0, c.faceRow, 100}, {5, c.faceRow, 100}, {0, c.faceRow, 100}, kRed);
    }
    bench.Line({0, 1, 5000}, {5, 1, 5000}, kInk, true);
    EXPECT_EQ(bench.Pixel(2, 1), c.mainAfter) << c.what;
    EXPECT_EQ(bench.Pixel(2, 2), c.neighbourAfter) << c.what;
  }
  // The neighbour's depth is not stored.
  RasterBench bench(6, 5);
  bench.Line({0, 1, 5000}, {5, 1, 5000}, kInk, true);
  // Only the main pixel stores its depth. The blended neighbour leaves the cleared value, so
  // something drawn later behind the line can still cover that neighbour.
  EXPECT_EQ(bench.Depth(2, 1), 5000);
  EXPECT_EQ(bench.Depth(2, 2), Renderer3D::kDepthClear);
}

TEST(Raster3DClip, ATargetLargerThanTheBitmapIsDrawnUpToTheBitmapsEdge) {
  // The target is one column and one row larger than the bitmap, as a view measured with both edges included.
  RasterBench bench(6, 5, 7, 6);
  // The sloping side is at x = 20 - y, beyond column 6 on each target row, so the spans are
  // clamped to column 6. The bitmap ends at column 5, and its own last column and row must still
  // be filled.
  bench.Triangle({-10, -10, 100}, {30, -10, 100}, {-10, 30, 100}, kInk);
  EXPECT_EQ(Ink(bench), "######\n######\n######\n######\n######\n");
  // Spans that collapse onto the target's last column (one past the bitmap) are dropped, not moved inside.
  RasterBench beyond(6, 5, 7, 6);
  beyond.Triangle({20, 0, 100}, {30, 0, 100}, {20, 4, 100}, kInk);
  EXPECT_EQ(Ink(beyond), "......\n......\n......\n......\n......\n");
}

// A dense scene: faces and lines of every slope and depth across the whole surface.
std::vector<RasterOp> DenseScene(const RasterSurface& s) {
  std::vector<RasterOp> ops;
  uint32_t seed = 12345;
  auto next = [&seed](int32_t lo, int32_t hi) {
    // Unsigned arithmetic wraps by definition, which the generator relies on. The low bits of such
    // a sequence repeat after short periods, so the lowest eight are dropped before the remainder
    // is taken; the result covers lo to hi, both included.
    seed = seed * 1664525u + 1013904223u;
    return lo + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
  };
  for (int i = 0; i < 400; ++i) {
    RasterOp op;
    const LICE_pixel colour = LICE_RGBA(next(0, 255), next(0, 255), next(0, 255), 255);
    // Kind 0 is a face, 1 a plain line and 2 an antialiased line.
    const int32_t kind = next(0, 2);
    if (kind == 0) {
      // Braces evaluate their values from left to right, so x, y and depth are drawn in that
      // order. The margin of 5 around the surface makes some shapes cross its edges.
      const ScreenVertex a{next(-5, s.width + 5), next(-5, s.height + 5), next(1000, 9000)};
      const ScreenVertex b{next(-5, s.width + 5), next(-5, s.height + 5), next(1000, 9000)};
      const ScreenVertex c{next(-5, s.width + 5), next(-5, s.height + 5), next(1000, 9000)};
      if (BuildTriangleOp(s, a, b, c, colour, &op)) ops.push_back(op);
    } else {
      const ScreenVertex a{next(-3, s.width + 3), next(-3, s.height + 3), next(500, 9500)};
      const ScreenVertex b{next(-3, s.width + 3), next(-3, s.height + 3), next(500, 9500)};
      if (BuildLineOp(s, a, b, colour, kind == 2, &op)) ops.push_back(op);
    }
  }
  return ops;
}

TEST(Raster3DBands, DrawingBandByBandInAnyOrderGivesTheSamePixelsAndDepth) {
  RasterBench whole(37, 29, 0xFF203040u);
  // One list of operations serves the whole drawing and the banded ones. They were built for this
  // surface, so the banded benches must have the same size.
  const std::vector<RasterOp> ops = DenseScene(whole.surface);
  whole.Draw(ops);
  // 29 rows do not divide evenly by 2, 3, 5 or 8, so those heights end with a shorter band. Height
  // 1 makes each row a band of its own, with a border on both sides.
  for (int32_t height : {1, 2, 3, 5, 8}) {
    RasterBench banded(37, 29, 0xFF203040u);
    std::vector<RasterBand> bands;
    for (int32_t y = 0; y < 29; y += height) {
      RasterBand band;
      band.y0 = y;
      // y1 is the last row of the band, not one past it: for height 8 the bands are 0 to 7, 8 to
      // 15, 16 to 23 and 24 to 28.
      band.y1 = std::min(y + height, 29) - 1;
      bands.push_back(band);
    }
    // Every band takes its halo rows before any band draws, as the threads do.
    std::vector<int32_t> halo(bands.size() * 2 * 37);
    for (std::size_t k = 0; k < bands.size(); ++k) {
      SnapshotHalo(banded.surface, &bands[k], &halo[k * 74], &halo[k * 74 + 37]);
    }
    // Bands are drawn from the bottom up, so a band that relied on the one above being finished
    // would show up as a difference. The decrement inside the condition lets the unsigned index
    // stop at 0 without wrapping.
    for (std::size_t k = bands.size(); k-- > 0;) RasteriseOps(banded.surface, bands[k], ops.data(), ops.size());
    EXPECT_TRUE(std::equal(banded.bm.getBits(), banded.bm.getBits() + 37 * 29, whole.bm.getBits()))
        << "bands of " << height;
    EXPECT_EQ(banded.depth, whole.depth) << "bands of " << height;
  }
}

}  // namespace

// The face rule written out plainly, row by row, for the rasteriser's walks to be checked against: the span ends
// of every row are the floors of the edges' x at that row, each found by its own division.
struct PlainFaces {
  int32_t w, h;
  std::vector<LICE_pixel> pixels;
  std::vector<int32_t> depth;
  PlainFaces(int32_t width, int32_t height)
      : w(width), h(height), pixels(static_cast<std::size_t>(width) * height, 0),
        depth(pixels.size(), Renderer3D::kDepthClear) {}

  // Integer division truncates towards zero, so negative offsets need their own branch to get a
  // floor. From x = 4 to x = 2 over 3 rows, row 1 has n = -2, and -((2 + 2) / 3) = -1 gives x = 3,
  // where plain division would give 4. At least one row is assumed, which avoids dividing by zero
  // on a flat edge, and 64 bits hold the products of the very large faces.
  static int64_t EdgeX(const ScreenVertex& a, const ScreenVertex& b, int64_t y) {
    const int64_t rows = std::max<int64_t>(int64_t{b.y} - a.y, 1), n = (int64_t{b.x} - a.x) * (y - a.y);
    return a.x + (n >= 0 ? n / rows : -((-n + rows - 1) / rows));
  }
  void Row(int64_t y, int64_t xa, int64_t xb, int32_t d, LICE_pixel colour) {
    if (y < 0 || y >= h) return;
    // The ends may come in either order. A span wholly outside collapses onto the border column
    // instead of vanishing: with w = 97, ends -9 and -3 give column 0 alone, and ends 120 and 130
    // give column 96 alone.
    const int64_t x0 = std::max<int64_t>(std::min({xa, xb, int64_t{w} - 1}), 0);
    const int64_t x1 = std::min<int64_t>(std::max({xa, xb, int64_t{0}}), w - 1);
    for (int64_t x = x0; x <= x1; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * w + x);
      if (d < depth[i]) {
        depth[i] = d;
        pixels[i] = colour;
      }
    }
  }
  void Triangle(ScreenVertex t, ScreenVertex m, ScreenVertex b, LICE_pixel colour) {
    // Three conditional swaps sort the vertices by row. The vertices are passed by value, so the
    // caller's stay as they were. Vertices on equal rows are not swapped, which the single-row
    // case below depends on for which two it uses.
    if (m.y < t.y) std::swap(t, m);
    if (b.y < m.y) std::swap(m, b);
    if (m.y < t.y) std::swap(t, m);
    // When all three share a row, only the second and third vertex, as passed in, set the span and
    // its depth; the first takes no part.
    if (t.y == b.y) {
      Row(t.y, m.x, b.x, static_cast<int32_t>((double(m.depth) + b.depth) / 2.0), colour);
      return;
    }
    const double longDepth =
        t.depth + (double(b.depth) - t.depth) * (double(m.y) - t.y) / (double(b.y) - t.y);
    const double flat = (m.depth + longDepth) / 2.0;
    // The upper part includes the middle row. The test on m.y skips this loop for a flat top,
    // which also keeps the step from dividing by zero.
    for (int64_t y = t.y; m.y > t.y && y <= m.y; ++y) {
      const double step = (flat - t.depth) / (double(m.y) - t.y);
      Row(y, EdgeX(t, m, y), EdgeX(t, b, y), static_cast<int32_t>(t.depth + step * static_cast<int32_t>(y - t.y)),
          colour);
    }
    // Starts one row below the middle if the upper part has already painted that row, and on the
    // middle row itself for a flat top. Depth is counted from the bottom apex upwards, because the
    // cast cuts off fractions and counting from the other end could differ by one in an exact
    // comparison.
    for (int64_t y = m.y > t.y ? m.y + 1 : m.y; b.y > m.y && y <= b.y; ++y) {
      const double step = (flat - b.depth) / (double(b.y) - m.y);
      Row(y, EdgeX(m, b, y), EdgeX(t, b, y), static_cast<int32_t>(b.depth + step * static_cast<int32_t>(b.y - y)),
          colour);
    }
  }
};

TEST(Raster3DFaces, EveryKindOfFaceFillsTheRowsThePlainRuleGives) {
  struct Case {
    const char* what;
    int32_t count;            // faces, drawn in order over each other
    int32_t width, lean;      // horizontal extent of a face, and how far its sides move across its height
    int32_t height;           // rows of a face
    int32_t depthRange;       // depths drawn from 0 … depthRange at each vertex
    bool oneDepth = false;    // one depth for all three vertices of a face
  };
  const Case cases[] = {
      {"columns one pixel wide, upright, at one depth: filled in runs", 300, 1, 0, 80, 0},
      {"columns one and two pixels wide, upright, each at a depth of its own", 400, 2, 1, 50, 6, true},
      {"columns two pixels wide, leaning a little, depth along them", 300, 2, 3, 120, 50000},
      {"slivers leaning far: row by row", 200, 2, 60, 40, 50000},
      {"spans of 3, 4, 5, 7, 15, 17, 31 and 95 pixels", 160, 95, 20, 30, 50000},
      {"large faces over much of the target and past its sides", 40, 200, 100, 150, 50000},
      {"faces far off the target: edges too tall for the fixed-point walk", 20, 1 << 20, 1 << 20, 1 << 18, 50000},
  };
  const int32_t w = 97, h = 61;
  // Each case also with the farthest depth of every whole tile row kept, the tile rows starting 0 … 7 rows
  // above the target's top.
  for (int32_t tileY0 = -1; tileY0 < RasterTiles::kTileRows; ++tileY0) {
    for (const Case& c : cases) {
      RasterBench bench(w, h);
      std::vector<int32_t> farthest;
      if (tileY0 >= 0) {
        bench.surface.tileY0 = tileY0;
        // Only tile rows that end inside the target are counted. With 61 rows and tile rows of 8,
        // an offset of 0 gives 7, and an offset of 3 gives 64 / 8 = 8.
        bench.surface.farthestBlocks = (h + tileY0) / RasterTiles::kTileRows;
        farthest.assign(static_cast<std::size_t>(w) * bench.surface.farthestBlocks, Renderer3D::kDepthClear);
        // The surface keeps a bare pointer into the vector, so the vector must neither be resized
        // nor go away before Draw has run. It starts at the cleared depth to agree with the still
        // empty depth buffer.
        bench.surface.farthest = farthest.data();
        bench.surface.farthestSpan = w;
      }
      PlainFaces plain(w, h);
      // The seed restarts for each case, so a case draws the same faces for each tile offset, and
      // a failure at only some offsets points to the tile bookkeeping.
      uint32_t seed = 777;
      auto next = [&seed](int32_t lo, int32_t hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(int64_t{hi} - lo + 1));
      };
      std::vector<RasterOp> ops;
      for (int32_t i = 0; i < c.count; ++i) {
        // The top may lie up to half a face height above the target, so many faces come into view
        // partway down their edges.
        const int32_t x = next(-10, w + 10), y = next(-c.height / 2, h);
        // A width of 95 acts as a marker: those faces cycle through the eight listed spans, 20
        // faces each for the 160 of that case.
        const int32_t span = c.width == 95 ? std::array<int32_t, 8>{3, 4, 5, 7, 15, 17, 31, 95}[i % 8] : c.width;
        const ScreenVertex a{x, y, next(0, c.depthRange)};
        const ScreenVertex b{x + next(-c.lean, c.lean), y + c.height, c.oneDepth ? a.depth : next(0, c.depthRange)};
        // The -1 is there because both span ends are painted: a span of 1 puts this vertex in the
        // same column as the first. Its row lies anywhere from the top to the bottom vertex, so
        // flat tops and flat bottoms can occur too.
        const ScreenVertex d{x + span - 1 + next(-c.lean, c.lean), y + next(0, c.height),
                             c.oneDepth ? a.depth : next(0, c.depthRange)};
        const LICE_pixel colour = LICE_RGBA(next(0, 255), next(0, 255), 200, 255);
        RasterOp op;
        if (BuildTriangleOp(bench.surface, a, b, d, colour, &op)) ops.push_back(op);
        // The reference draws each face, even one for which no operation was built, so a face
        // wrongly rejected by the builder shows up as missing pixels.
        plain.Triangle(a, b, d, colour);
      }
      bench.Draw(ops);
      // Reads the bitmap as one unbroken run of pixels, which matches the reference only while its
      // rows follow each other without padding.
      EXPECT_TRUE(std::equal(plain.pixels.begin(), plain.pixels.end(), bench.bm.getBits()))
          << c.what << ", tile rows from " << tileY0;
      EXPECT_EQ(bench.depth, plain.depth) << c.what << ", tile rows from " << tileY0;
    }
  }
}

TEST(Raster3DFaces, SpanEndsStepAtTheRowsTheirEdgesReachTheNextColumn) {
  // Single faces whose edges reach a whole column exactly on a row, or just short of it after hundreds of
  // thousands of rows above the target.
  struct Case {
    const char* what;
    ScreenVertex a, b, c;
  };
  const int32_t tall = 300007;
  // Three columns over 57 rows means one every 19, so that edge steps exactly at rows 21, 40 and
  // 59. In the tall case the edge has covered 299997 of 300007 rows at the target's last row, 60,
  // so it must still be in column 10; a slightly too large step per row would reach column 11
  // early.
  const Case cases[] = {
      {"one column over 64 rows: the last row moves over", {10, -4, 0}, {11, 60, 0}, {14, 60, 0}},
      {"two columns over 60 rows, leaning left", {40, 0, 0}, {38, 60, 0}, {44, 60, 0}},
      {"three columns over 57 rows, depth along it", {20, 2, 100}, {23, 59, 4000}, {27, 59, 900}},
      {"one column over 300007 rows, the rows in view just short of it", {10, 70 - tall, 0}, {11, 70, 0},
       {40, 70, 0}},
  };
  for (const Case& c : cases) {
    RasterBench bench(61, 61);
    PlainFaces plain(61, 61);
    bench.Triangle(c.a, c.b, c.c, kInk);
    plain.Triangle(c.a, c.b, c.c, kInk);
    EXPECT_TRUE(std::equal(plain.pixels.begin(), plain.pixels.end(), bench.bm.getBits())) << c.what;
  }
}

TEST(Raster3DLines, AnAntialiasedLineMixesEachChannelTowardItsColourByTheFraction) {
  // Pixel k = 0: the pixel keeps 129/256 of the old value, the neighbour 128/256; truncated toward zero both
  // where the ink is darker and where it is brighter than what is there.
  struct Case {
    const char* what;
    LICE_pixel background, ink, main, neighbour;
  };
  // The ink is added to the truncated share of the difference. For 200 under ink 10, 190 * 129 /
  // 256 is 95.7, cut to 95, giving 105. For 3 under ink 250, -247 * 129 / 256 is -124.5, cut to
  // -124, giving 126; rounding down instead would give 125. A difference of one truncates to
  // nothing, so 20 under 21 becomes 21 in both pixels.
  const Case cases[] = {
      {"dark ink over a bright background", LICE_RGBA(200, 100, 255, 1), LICE_RGBA(10, 0, 255, 0),
       LICE_RGBA(105, 50, 255, 0), LICE_RGBA(105, 50, 255, 0)},
      {"bright ink over a dark background", LICE_RGBA(3, 0, 20, 255), LICE_RGBA(250, 255, 21, 0),
       LICE_RGBA(126, 127, 21, 128), LICE_RGBA(127, 128, 21, 127)},
  };
  for (const Case& c : cases) {
    RasterBench bench(9, 4, c.background);
    // On a horizontal line the fraction stays 0, so column 3 stands for the others that the line
    // draws.
    bench.Line({0, 1}, {8, 1}, c.ink, true);
    EXPECT_EQ(bench.Pixel(3, 1), c.main) << c.what;
    EXPECT_EQ(bench.Pixel(3, 2), c.neighbour) << c.what;
  }
}
