// Shapes pixel for pixel, and clipping of every primitive against the target's edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "lice/lice.h"
#include "lice_test_util.h"

namespace {

// Draws lines, rectangles, circles, arcs, triangles and blits into small bitmaps and checks
// exactly which pixels change and by how much. Simple shapes are compared with text pictures, and
// antialiased lines with a second computation built from single pixels. Clipping is checked by
// drawing the same shape on a larger bitmap and comparing the overlapping window, and extreme
// coordinates by looking for stray ink. Frame-coded strips serve as blit sources, because each
// pixel's colour tells which frame it came from. The checks rely on new bitmaps starting out as
// all zeros.
const LICE_pixel kInk = LICE_RGBA(255, 255, 255, 255);

struct ShapeCase {
  const char* what;
  int w, h;
  // Receives a blank bitmap of w by h; std::function lets lambdas of different types share one
  // table.
  std::function<void(LICE_IBitmap*)> draw;
  // Needs h rows of w characters, each row ended by a newline, since the whole string is compared.
  // A pixel that is neither blank nor full ink shows as '?' and fails.
  const char* picture;
};

// Two size conventions meet here. A fill at x = 2 with w = 3 covers columns 2 to 4, while an
// outline at x = 1 with w = 4 covers columns 1 to 5. A filled circle of radius 2 takes the pixel
// one across and one down from its centre (distance 1.41) but not the one two across and one down
// (2.24).
TEST(Primitives, ShapesCoverTheDocumentedPixels) {
  const ShapeCase cases[] = {
      {"fill is half-open", 7, 4, [](LICE_IBitmap* b) { LICE_FillRect(b, 2, 1, 3, 2, kInk); },
       ".......\n"
       "..###..\n"
       "..###..\n"
       ".......\n"},
      {"outline includes x + w and y + h", 7, 5, [](LICE_IBitmap* b) { LICE_DrawRect(b, 1, 1, 4, 2, kInk); },
       ".......\n"
       ".#####.\n"
       ".#...#.\n"
       ".#####.\n"
       ".......\n"},
      {"line includes both ends", 7, 5, [](LICE_IBitmap* b) { LICE_Line(b, 1, 1, 5, 3, kInk); },
       ".......\n"
       ".#.....\n"
       "..##...\n"
       "....##.\n"
       ".......\n"},
      {"line drawn backwards lights the same pixels", 7, 5, [](LICE_IBitmap* b) { LICE_Line(b, 5, 3, 1, 1, kInk); },
       ".......\n"
       ".#.....\n"
       "..##...\n"
       "....##.\n"
       ".......\n"},
      {"steep line", 4, 6, [](LICE_IBitmap* b) { LICE_Line(b, 1, 0, 2, 5, kInk); },
       ".#..\n"
       ".#..\n"
       ".#..\n"
       "..#.\n"
       "..#.\n"
       "..#.\n"},
      {"non-antialiased line rounds its float ends", 6, 3, [](LICE_IBitmap* b) { LICE_Line(b, 0.6f, 1.4f, 3.4f, 1.4f, kInk); },
       "......\n"
       ".###..\n"
       "......\n"},
      {"filled circle: centres within the radius", 7, 7, [](LICE_IBitmap* b) { LICE_FillCircle(b, 3, 3, 2, kInk); },
       ".......\n"
       "...#...\n"
       "..###..\n"
       ".#####.\n"
       "..###..\n"
       "...#...\n"
       ".......\n"},
      {"circle outline, 8-connected", 7, 7, [](LICE_IBitmap* b) { LICE_Circle(b, 3, 3, 2, kInk); },
       ".......\n"
       "..###..\n"
       ".#...#.\n"
       ".#...#.\n"
       ".#...#.\n"
       "..###..\n"
       ".......\n"},
      {"rounded outline, radius 2", 8, 6, [](LICE_IBitmap* b) { LICE_RoundRect(b, 0, 0, 6, 4, 2, kInk); },
       ".#####..\n"
       "#.....#.\n"
       "#.....#.\n"
       "#.....#.\n"
       ".#####..\n"
       "........\n"},
      {"rounded fill, radius 2", 7, 6, [](LICE_IBitmap* b) { LICE_FillRoundRect(b, 0, 0, 6, 5, 2, kInk); },
       "..##...\n"
       ".####..\n"
       "######.\n"
       ".####..\n"
       "..##...\n"
       ".......\n"},
      {"rounded fill, radius 0 is the plain fill", 5, 3, [](LICE_IBitmap* b) { LICE_FillRoundRect(b, 1, 1, 3, 2, 0, kInk); },
       ".....\n"
       ".###.\n"
       ".###.\n"},
      {"triangle includes its edges", 7, 7, [](LICE_IBitmap* b) { LICE_FillTriangle(b, 1, 1, 5, 1, 1, 5, kInk); },
       ".......\n"
       ".#####.\n"
       ".####..\n"
       ".###...\n"
       ".##....\n"
       ".#.....\n"
       ".......\n"},
      {"quarter arc, right to bottom", 7, 7,
       [](LICE_IBitmap* b) { LICE_Arc(b, 3, 3, 2, 0.0f, static_cast<float>(std::numbers::pi / 2), kInk); },
       ".......\n"
       ".......\n"
       ".......\n"
       ".....#.\n"
       ".....#.\n"
       "...##..\n"
       ".......\n"},
  };
  for (const ShapeCase& c : cases) {
    LICE_MemBitmap bm(c.w, c.h);
    c.draw(&bm);
    EXPECT_EQ(Picture(bm, kInk), c.picture) << c.what;
  }
}

TEST(Primitives, OutlinesBlendEachPixelOnce) {
  // Additive drawing shows any pixel drawn twice as a brighter one.
  const LICE_pixel step = LICE_RGBA(10, 10, 10, 10);
  // These shapes have corners or arcs where parts drawn one after another meet, which is where a
  // pixel could be blended twice. An outline corner drawn by both its sides would read 20 instead
  // of 10.
  const std::function<void(LICE_IBitmap*)> draws[] = {
      [&](LICE_IBitmap* b) { LICE_DrawRect(b, 2, 2, 10, 7, step, 1.0f, LICE_BLIT_MODE_ADD); },
      [&](LICE_IBitmap* b) { LICE_RoundRect(b, 2, 2, 11, 9, 3, step, 1.0f, LICE_BLIT_MODE_ADD); },
      [&](LICE_IBitmap* b) { LICE_Circle(b, 8, 8, 5.5f, step, 1.0f, LICE_BLIT_MODE_ADD); },
      [&](LICE_IBitmap* b) { LICE_FillCircle(b, 8, 8, 5, step, 1.0f, LICE_BLIT_MODE_ADD, true); },
      [&](LICE_IBitmap* b) { LICE_FillRoundRect(b, 1, 1, 12, 9, 4, step, 1.0f, LICE_BLIT_MODE_ADD, true); },
  };
  for (size_t i = 0; i < std::size(draws); ++i) {
    LICE_MemBitmap bm(17, 17);
    draws[i](&bm);
    // An upper bound rather than equality, because antialiased edge pixels add less than the full
    // 10.
    for (int y = 0; y < 17; ++y)
      for (int x = 0; x < 17; ++x) ASSERT_LE(LICE_GETR(bm.row(y)[x]), 10) << "draw " << i << " at " << x << "," << y;
  }
}

TEST(Primitives, AntialiasedLinesSplitBetweenRows) {
  LICE_MemBitmap on(8, 6), between(8, 6);
  // On a whole row the crossing has no fraction, so the line keeps its full ink in row 2 and
  // leaves row 3 blank. Both ends count, giving the six columns 0 to 5.
  LICE_Line(&on, 0, 2, 5, 2, kInk, 1.0f, LICE_BLIT_MODE_COPY, true);
  EXPECT_EQ(Picture(on, kInk),
            "........\n"
            "........\n"
            "######..\n"
            "........\n"
            "........\n"
            "........\n");
  // At 2.5 the ink is divided evenly between rows 2 and 3. Copying over 0 makes each pixel show
  // its share directly.
  LICE_Line(&between, 0, 2.5f, 5, 2.5f, kInk, 1.0f, LICE_BLIT_MODE_COPY, true);
  const LICE_pixel half = LICE_RGBA(127, 127, 127, 127);  // copy at weight 128/256 from 0
  EXPECT_EQ(Picture(between, half),
            "........\n"
            "........\n"
            "######..\n"
            "######..\n"
            "........\n"
            "........\n");
}

// An antialiased line walks its major axis one pixel at a time and splits each step between the two pixels across
// it by the fraction of the crossing: pixel for pixel what LICE_PutPixel does with those weights, in every blend
// kind, for steep and flat lines either way round and lines partly outside.
TEST(Primitives, AntialiasedLineIsPutPixelAlongItsMajorAxis) {
  // Float ends, so that lines can start between pixels or outside the bitmap.
  struct LineCase {
    float x1, y1, x2, y2;
  };
  // Besides, the one-column steps of a spectrum curve (whole-number ends), in the middle and against each edge,
  // where a line inside is drawn without checks and one reaching an edge with them.
  const LineCase lines[] = {{1.0f, 2.3f, 17.0f, 9.8f}, {3.2f, 1.0f, 9.7f, 18.0f}, {15.0f, 17.5f, 2.0f, 0.25f},
                            {-4.0f, 6.6f, 25.0f, 13.1f}, {6.4f, -3.0f, 11.9f, 24.0f}, {5.0f, 5.0f, 5.0f, 5.0f},
                            {7.0f, 4.0f, 8.0f, 15.0f},   {8.0f, 15.0f, 9.0f, 14.0f},  {9.0f, 14.0f, 10.0f, 3.0f},
                            {0.0f, 0.0f, 1.0f, 19.0f},   {18.0f, 19.0f, 19.0f, 0.0f}, {18.0f, 6.0f, 19.0f, 7.0f},
                            {0.0f, 18.0f, 19.0f, 18.5f}, {2.0f, 0.0f, 17.0f, 0.75f}, {0.5f, 3.0f, 19.4f, 17.0f},
                            {2.0f, -0.5f, 17.0f, 0.75f}, {-0.5f, 4.0f, 0.5f, 16.0f}};
  const int modes[] = {LICE_BLIT_MODE_COPY, LICE_BLIT_MODE_ADD, LICE_BLIT_MODE_DODGE, LICE_BLIT_MODE_ALPHA};
  const LICE_pixel ink = LICE_RGBA(200, 90, 30, 160);
  for (const LineCase& l : lines) {
    for (const int mode : modes) {
      SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2 << " mode " << mode);
      LICE_MemBitmap drawn(20, 20), expected(20, 20);
      // Both bitmaps start from the same gradient, whose channels stay below 256 (the largest is
      // 19 * 12 = 228). A varied background makes a pixel blended at the wrong place visible, and
      // it gives dodge something to brighten, since dodging 0 yields 0.
      for (LICE_MemBitmap* bm : {&drawn, &expected}) {
        for (int y = 0; y < 20; ++y)
          for (int x = 0; x < 20; ++x) bm->row(y)[x] = LICE_RGBA(x * 12, y * 12, (x + y) * 6, 100 + x + y);
      }
      LICE_Line(&drawn, l.x1, l.y1, l.x2, l.y2, ink, 0.7f, mode, true);
      // The major axis's coordinates and the other's, from the end with the lower major coordinate.
      const bool flat = std::fabs(l.x2 - l.x1) >= std::fabs(l.y2 - l.y1);
      // From here on the axes are abstract: major is x for a flat line and y for a steep one, so
      // one loop serves both directions.
      const double major[2] = {flat ? l.x1 : l.y1, flat ? l.x2 : l.y2}, minor[2] = {flat ? l.y1 : l.x1, flat ? l.y2 : l.x2};
      // Starting from the lower major coordinate makes the result independent of which end was
      // passed first.
      const int lo = major[0] <= major[1] ? 0 : 1, hi = 1 - lo;
      // A line whose ends coincide, such as 5,5 to 5,5, has no extent to divide by and gets slope
      // 0. Otherwise the major axis is the longer one, so the slope lies between -1 and 1.
      const double slope = major[hi] > major[lo] ? (minor[hi] - minor[lo]) / (major[hi] - major[lo]) : 0.0;
      // Ends round to the nearest pixel, halves upward, and are then limited to the bitmap: the
      // line from x = -4 to x = 25 is walked from 0 to 19, while one starting at 0.5 begins at 1.
      const long long from = std::max(0LL, static_cast<long long>(std::floor(major[lo] + 0.5)));
      const long long to = std::min(19LL, static_cast<long long>(std::floor(major[hi] + 0.5)));
      for (long long i = from; i <= to; ++i) {
        // Measured from the true end, not from the rounded or clipped one, or the line would
        // shift. For -4, 6.6 to 25, 13.1 the slope is 6.5 / 29, so at column 0 the crossing is 6.6
        // + 4 * 0.2241 = 7.497: row 7 gets about 0.503 of the weight and row 8 about 0.497.
        const double m = minor[lo] + (static_cast<double>(i) - major[lo]) * slope, f = m - std::floor(m);
        // floor and not a plain cast, which would round toward zero: a crossing at -0.5 belongs to
        // rows -1 and 0, half each. The share that falls on row -1 is left to LICE_PutPixel to
        // drop.
        const int j = static_cast<int>(std::floor(m)), k = static_cast<int>(i);
        // For a steep line the walked coordinate is y, so the two are swapped on the way out.
        LICE_PutPixel(&expected, flat ? k : j, flat ? j : k, ink, static_cast<float>(0.7f * (1.0 - f)), mode);
        // Without a fraction the line lies wholly on pixel j and its neighbour has no share.
        if (f > 0) LICE_PutPixel(&expected, flat ? k : j + 1, flat ? j + 1 : k, ink, static_cast<float>(0.7f * f), mode);
      }
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(drawn.row(y)[x], expected.row(y)[x]) << x << "," << y;
    }
  }
}

TEST(Primitives, AntialiasedCircleIsSymmetric) {
  LICE_MemBitmap bm(21, 21);
  // The centre sits on the middle pixel of a 21 x 21 bitmap, so column x mirrors to 20 - x and
  // swapping x and y maps the circle onto itself.
  LICE_FillCircle(&bm, 10, 10, 6.3f, kInk, 1.0f, LICE_BLIT_MODE_COPY, true);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) {
      ASSERT_EQ(bm.row(y)[x], bm.row(y)[20 - x]) << x << "," << y;
      // Together with the left-right mirror, this swap across the diagonal implies the top-bottom
      // mirror as well, so all eight octants are covered.
      ASSERT_EQ(bm.row(y)[x], bm.row(x)[y]) << x << "," << y;
    }
  EXPECT_EQ(bm.row(10)[10], kInk);
  // Column 2 is 8 pixels from the centre, well beyond the radius of 6.3 and its soft edge.
  EXPECT_EQ(bm.row(10)[2], 0u);
}

// Drawing into a small bitmap must give exactly the window of the same drawing on a larger bitmap.
TEST(Primitives, ClippingMatchesTheUnclippedDrawing) {
  using Draw = std::function<void(LICE_IBitmap*, int)>;  // (target, offset added to every coordinate)
  // 30 x 24 pixels in bands of four rows. The blit case starts at source row 2, so a wrong row
  // offset changes the colour. The lambdas below capture this by reference, so it has to outlive
  // them.
  auto strip = MakeFrameCodedStrip(30, 4, 6, false);
  // Partly transparent, so the blending kinds that use alpha give intermediate values instead of
  // plain copies.
  const LICE_pixel c = LICE_RGBA(200, 120, 40, 180);
  struct Case {
    const char* what;
    Draw draw;
  } cases[] = {
      {"fill", [&](LICE_IBitmap* b, int o) { LICE_FillRect(b, o - 4, o + 3, 20, 4, c, 0.7f, LICE_BLIT_MODE_ALPHA); }},
      {"outline", [&](LICE_IBitmap* b, int o) { LICE_DrawRect(b, o - 3, o - 2, 9, 15, c); }},
      {"line", [&](LICE_IBitmap* b, int o) { LICE_Line(b, o - 20.f, o - 3.f, o + 30.f, o + 14.f, c); }},
      {"aa line", [&](LICE_IBitmap* b, int o) { LICE_Line(b, o - 20.f, o + 13.3f, o + 24.f, o - 6.6f, c, 0.9f, LICE_BLIT_MODE_ADD, true); }},
      {"steep aa line", [&](LICE_IBitmap* b, int o) { LICE_Line(b, o + 3.2f, o - 15.f, o + 7.9f, o + 22.f, c, 1.f, LICE_BLIT_MODE_COPY, true); }},
      {"circle", [&](LICE_IBitmap* b, int o) { LICE_Circle(b, o + 2.f, o + 8.f, 6.f, c); }},
      {"aa circle", [&](LICE_IBitmap* b, int o) { LICE_Circle(b, o + 9.f, o + 1.5f, 7.2f, c, 1.f, LICE_BLIT_MODE_ALPHA, true); }},
      {"filled circle", [&](LICE_IBitmap* b, int o) { LICE_FillCircle(b, o - 1.f, o + 5.f, 7.f, c); }},
      {"aa filled circle", [&](LICE_IBitmap* b, int o) { LICE_FillCircle(b, o + 8.5f, o + 9.f, 4.7f, c, 0.6f, LICE_BLIT_MODE_DODGE, true); }},
      {"arc", [&](LICE_IBitmap* b, int o) { LICE_Arc(b, o + 5.f, o + 5.f, 6.f, 0.5f, 4.0f, c); }},
      {"aa arc", [&](LICE_IBitmap* b, int o) { LICE_Arc(b, o + 5.f, o + 5.f, 6.f, 0.5f, 4.0f, c, 1.f, LICE_BLIT_MODE_COPY, true); }},
      {"round outline", [&](LICE_IBitmap* b, int o) { LICE_RoundRect(b, o - 5, o + 2, 12, 12, 3, c); }},
      {"aa round outline", [&](LICE_IBitmap* b, int o) { LICE_RoundRect(b, o + 3, o - 6, 12, 12, 7, c, 1.f, LICE_BLIT_MODE_COPY, true); }},
      {"round fill", [&](LICE_IBitmap* b, int o) { LICE_FillRoundRect(b, o + 4, o + 4, 14, 9, 3, c); }},
      {"aa round fill", [&](LICE_IBitmap* b, int o) { LICE_FillRoundRect(b, o - 6, o - 6, 14, 9, 4, c, 1.f, LICE_BLIT_MODE_ADD, true); }},
      {"triangle", [&](LICE_IBitmap* b, int o) { LICE_FillTriangle(b, o - 8, o + 2, o + 16, o + 5, o + 3, o + 19, c); }},
      {"blit", [&](LICE_IBitmap* b, int o) { LICE_Blit(b, strip.get(), o - 7, o + 4, 0, 2, 30, 20); }},
  };
  for (const Case& k : cases) {
    // Offsets of 30 turn coordinates between -20 and 30 into 10 to 60, which keeps the shapes
    // whole on the 70 x 70 bitmap, while the 10 x 10 one cuts them off. A new case must stay
    // within that range.
    LICE_MemBitmap big(70, 70), small(10, 10);
    k.draw(&big, 30);
    k.draw(&small, 0);
    bool any = false;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        // Exact equality means that clipping may not move a line's steps, an edge's coverage or a
        // blit's source position.
        ASSERT_EQ(small.row(y)[x], big.row(y + 30)[x + 30]) << k.what << " at " << x << "," << y;
        // Guards against two blank windows agreeing with each other: each case must leave at least
        // one pixel in the small bitmap.
        any = any || small.row(y)[x] != 0;
      }
    EXPECT_TRUE(any) << k.what << " should reach into the small bitmap";
  }
}

// The calls share one bitmap, so a single pixel left by any of them fails the check at the end.
TEST(Primitives, ShapesWhollyOutsideOrFarAwayDrawNothing) {
  LICE_MemBitmap bm(16, 16);
  const LICE_pixel c = kInk;
  LICE_FillRect(&bm, -100, -100, 50, 50, c);
  LICE_FillRect(&bm, 16, 0, 5, 5, c);
  // Position plus size passes the largest int here (2147483000 + 2000), so the far edge cannot be
  // computed in 32 bits.
  LICE_FillRect(&bm, 2147483000, 2147483000, 2000, 2000, c);
  LICE_DrawRect(&bm, -30, -30, 20, 20, c);
  LICE_DrawRect(&bm, -2147483647, -2147483647, 2147483646, 2147483646, c);  // ends at -1, -1
  // The bitmap lies in the hollow middle: the near sides are at -7 and the far ones at 2147483640.
  LICE_DrawRect(&bm, -7, -7, 2147483647, 2147483647, c);                    // starts at -7, ends far away
  LICE_Line(&bm, 1e9f, 1e9f, 2e9f, 5.f, c);
  LICE_Line(&bm, -50.f, 3.f, -1.f, 30.f, c, 1.f, LICE_BLIT_MODE_COPY, true);
  LICE_Circle(&bm, -100.f, -100.f, 5.f, c);
  LICE_Circle(&bm, 8.f, 8.f, 1e8f, c, 1.f, LICE_BLIT_MODE_COPY, true);  // the ring passes far outside
  LICE_FillCircle(&bm, 40.f, 8.f, 10.f, c, 1.f, LICE_BLIT_MODE_COPY, true);
  LICE_Arc(&bm, 8.f, 8.f, 3.f, 5.f, 1.f, c);  // a2 < a1
  // Starts one pixel past the last visible neighbour, column 16, so a soft edge has room without
  // reaching the bitmap.
  LICE_RoundRect(&bm, 17, 17, 10, 10, 3, c, 1.f, LICE_BLIT_MODE_COPY, true);
  LICE_FillRoundRect(&bm, -20, 2, 10, 10, 3, c);
  // The smallest int is spelled as a subtraction, because the literal 2147483648 does not fit an
  // int.
  LICE_RoundRect(&bm, -2147483647 - 1, -2147483647 - 1, 10, 10, 3, c, 1.f, LICE_BLIT_MODE_COPY, true);
  LICE_FillRoundRect(&bm, -2147483647 - 1, 5, 2147483647, 4, 3, c, 1.f, LICE_BLIT_MODE_COPY, true);  // ends at -2
  LICE_FillTriangle(&bm, -5, -5, -1, -9, -8, -2, c);
  // From here the input itself is unusable: a NaN coordinate, a NaN radius and a negative radius
  // must each draw nothing.
  LICE_Line(&bm, std::nanf(""), 1.f, 5.f, 5.f, c);
  LICE_FillCircle(&bm, 5.f, 5.f, std::nanf(""), c);
  LICE_FillCircle(&bm, 5.f, 5.f, -2.f, c);
  auto strip = MakeFrameCodedStrip(4, 4, 3, true);
  LICE_Blit(&bm, strip.get(), 16, 0, 0, 0, 4, 4);
  // The strip is 3 * 4 = 12 pixels wide, so its last column is 11 and a region starting at 12
  // holds no source pixel.
  LICE_Blit(&bm, strip.get(), 0, 0, 12, 0, 4, 4);  // source region beyond the strip
  EXPECT_EQ(FindInk(bm).count, 0);
}

TEST(Primitives, HugeLinesAreClippedToTheirVisiblePart) {
  LICE_MemBitmap bm(16, 8);
  // Both ends lie a billion pixels away, so the visible stretch has to be found by calculation,
  // without losing the exact row to rounding.
  LICE_Line(&bm, -1e9f, 5.f, 1e9f, 5.f, kInk);
  LICE_Line(&bm, 3.f, -1e9f, 3.f, 1e9f, kInk, 1.f, LICE_BLIT_MODE_COPY, true);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(bm.row(5)[x], kInk) << x;
  for (int y = 0; y < 8; ++y) EXPECT_EQ(bm.row(y)[3], kInk) << y;
  // The row has 16 pixels and the column 8, and they share the one at 3, 5, which leaves 23.
  EXPECT_EQ(FindInk(bm).count, 16 + 8 - 1);
}

TEST(Blit, SourceOutsideItsBitmapMovesTheDestinationAlong) {
  auto src = MakeFrameCodedStrip(1, 1, 4, true);  // one row, pixel x holds code x
  LICE_MemBitmap bm(6, 3);
  // Asks for source columns -1, 0 and 1 at destination columns 1, 2 and 3. Column -1 does not
  // exist, so destination column 1 stays blank, and code 0 still lands in column 2 instead of
  // sliding to the left.
  LICE_Blit(&bm, src.get(), 1, 1, -1, 0, 3, 1);
  EXPECT_EQ(bm.row(1)[1], 0u);
  EXPECT_EQ(FrameFromCodeColor(bm.row(1)[2]), 0);
  EXPECT_EQ(FrameFromCodeColor(bm.row(1)[3]), 1);
  EXPECT_EQ(bm.row(1)[4], 0u);
}

TEST(Blit, OntoItselfReadsTheSourceBeforeWriting) {
  auto bm = MakeFrameCodedStrip(1, 1, 5, true);
  // Shifts the row right by one within the same bitmap. A plain copy from left to right would read
  // pixels it had just written and spread frame 0 over the whole row. The code colours are opaque,
  // so drawing by alpha at full weight replaces each pixel exactly.
  LICE_Blit(bm.get(), bm.get(), 1, 0, 0, 0, 4, 1, 1.0f, LICE_BLIT_MODE_ALPHA);
  const int expected[5] = {0, 0, 1, 2, 3};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(FrameFromCodeColor(bm->row(0)[x]), expected[x]) << x;
}

TEST(FrameCode, EveryFrameHasItsOwnColour) {
  // The values surround the step where the frame number outgrows the blue channel: 255 is green A0
  // with blue FF, 256 is green A1 with blue 00, and 4095 fills both with AF and FF.
  for (int k : {0, 1, 63, 255, 256, 4095}) EXPECT_EQ(FrameFromCodeColor(FrameCodeColor(k)), k);
  // A blank pixel must not be taken for frame 0, whose red is 0x5C and whose alpha is 255.
  EXPECT_EQ(FrameFromCodeColor(0), -1);
  EXPECT_EQ(FrameFromCodeColor(LICE_RGBA(255, 255, 255, 255)), -1);
  // A 64-frame knob strip, 64 x 4096, fits the limits, while a frame width of 0 gives a null
  // pointer that callers have to expect.
  EXPECT_FALSE(MakeFrameCodedStrip(64, 64, 64, false) == nullptr);
  EXPECT_TRUE(MakeFrameCodedStrip(0, 4, 2, false) == nullptr);
}

}  // namespace
