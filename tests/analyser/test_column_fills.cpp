// The two pixel-column fills, pixel for pixel on a small bitmap, and the grid labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "analyser/ColumnFills.h"
#include "dsp/SimdPath.h"

namespace {

constexpr int kW = 3, kH = 10;
// Every pixel starts as red 100, green 60, blue 20 with alpha 7; the fills use colour (40, 80, 200).
constexpr LICE_pixel kOld = LICE_RGBA(100, 60, 20, 7);
constexpr Color kColour(255, 40, 80, 200);

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

LICE_MemBitmap Fresh() {
  LICE_MemBitmap bm(kW, kH);
  LICE_Clear(&bm, kOld);
  return bm;
}

Rgb At(const LICE_MemBitmap& bm, int x, int y) {
  const LICE_pixel p = LICE_GetPixel(&bm, x, y);
  return {LICE_GETR(p), LICE_GETG(p), LICE_GETB(p)};
}

// Every pixel outside column 1, rows first … last, is as it was, alpha included everywhere.
void ExpectOnlyColumn(const LICE_MemBitmap& bm, int first, int last) {
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool inside = x == 1 && y >= first && y <= last;
      if (!inside) {
        EXPECT_EQ(LICE_GetPixel(&bm, x, y), kOld) << x << "," << y;
      }
      EXPECT_EQ(LICE_GETA(LICE_GetPixel(&bm, x, y)), 7);
    }
  }
}

const Rect kWhole(0, 0, kW, kH);
const Rgb kUnchanged{100, 60, 20};

TEST(ShadeSpectrumColumnTest, EachTypeOverFiveRows) {
  // Rows 2 … 6: n = 4, i = 0 at row 2, so every fraction of the gradients is exact.
  struct Case {
    int type;
    double blend;
    Rgb top, second, bottom;
  };
  const Case cases[] = {
      // + trunc(c·(blend + 1) − i·c/5): the whole colour on top, a fifth at the bottom.
      {0, 0.0, {140, 140, 220}, {132, 124, 180}, {108, 76, 60}},
      // blend -1: nothing on top, and the sum goes below zero further down (clamped).
      {0, -1.0, kUnchanged, {92, 44, 0}, {68, 0, 0}},
      // m = 0: the colour itself; m = 255: the colour added to 255/256 of the pixel.
      {1, -1.0, {40, 80, 200}, {40, 80, 200}, {40, 80, 200}},
      {1, 1.0, {139, 139, 219}, {139, 139, 219}, {139, 139, 219}},
      // f = 256 − trunc(((4 − i)/4 − blend)·255): 1 on top, 65 in the second row, 256 at the bottom.
      {2, 0.0, kUnchanged, {110, 80, 70}, {140, 140, 220}},
      // v = trunc(((4 − i)/4 + blend)·255): 255 on top (almost the colour), 191, 0 at the bottom (the pixel).
      {3, 0.0, {39, 79, 199}, {54, 74, 154}, kUnchanged},
      // The colour's (c·m)/256 added: all of 255/256 of it with blend 1, nothing with blend −1.
      {4, 1.0, {139, 139, 219}, {139, 139, 219}, {139, 139, 219}},
      {4, -1.0, kUnchanged, kUnchanged, kUnchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " blend " << c.blend);
    LICE_MemBitmap bm = Fresh();
    ShadeSpectrumColumn(&bm, kWhole, kColour, 1, 2, 6, c.type, c.blend);
    EXPECT_EQ(At(bm, 1, 2), c.top);
    EXPECT_EQ(At(bm, 1, 3), c.second);
    EXPECT_EQ(At(bm, 1, 6), c.bottom);
    ExpectOnlyColumn(bm, 2, 6);
  }
}

TEST(ShadeSpectrumColumnTest, RowsInEitherOrderOneRowAndTheClip) {
  for (int type = 0; type < kNumBlendMethods; ++type) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    LICE_MemBitmap down = Fresh(), up = Fresh();
    ShadeSpectrumColumn(&down, kWhole, kColour, 1, 2, 6, type, 0.3);
    ShadeSpectrumColumn(&up, kWhole, kColour, 1, 6, 2, type, 0.3);
    for (int y = 0; y < kH; ++y) EXPECT_EQ(At(down, 1, y), At(up, 1, y)) << y;

    // One row is the top row of types 2 and 3 (their gradients divide by the row count minus one).
    LICE_MemBitmap one = Fresh();
    ShadeSpectrumColumn(&one, kWhole, kColour, 1, 4, 4, type, 0.0);
    ExpectOnlyColumn(one, 4, 4);
  }
  LICE_MemBitmap one = Fresh();
  ShadeSpectrumColumn(&one, kWhole, kColour, 1, 4, 4, 2, 0.0);
  EXPECT_EQ(At(one, 1, 4), kUnchanged);  // f = 1 on a top row
  ShadeSpectrumColumn(&one, kWhole, kColour, 1, 4, 4, 3, 0.0);
  EXPECT_EQ(At(one, 1, 4), (Rgb{39, 79, 199}));

  // Rows outside the clip rectangle (rows 3 … 6 here) and columns outside it are never touched.
  LICE_MemBitmap clipped = Fresh();
  ShadeSpectrumColumn(&clipped, Rect(0, 3, kW, 7), kColour, 1, -5, 20, 1, -1.0);
  ExpectOnlyColumn(clipped, 3, 6);
  ShadeSpectrumColumn(&clipped, Rect(2, 0, kW, kH), kColour, 1, 0, 9, 1, -1.0);
  ExpectOnlyColumn(clipped, 3, 6);
  // Off the bitmap: nothing, and nothing outside it is written.
  LICE_MemBitmap edge = Fresh();
  ShadeSpectrumColumn(&edge, Rect(-10, -10, 50, 50), kColour, kW, 0, 9, 1, -1.0);
  ShadeSpectrumColumn(&edge, Rect(-10, -10, 50, 50), kColour, 1, -30, -1, 1, -1.0);
  ExpectOnlyColumn(edge, 0, -1);
}

TEST(FillGradientColumnsTest, GrowsAwayFromTheCentreOnEachSide) {
  // Rows 2 … 8 around row 4: two rows above it, four below.
  struct Case {
    int type;
    double blend;
    Rgb row2, row3, centre, row6, row8;
  };
  const Case cases[] = {
      // G = trunc((d/reach + blend)·255) added as (G·c)/256: 255 at both ends, 127 half-way, 0 on the centre.
      {0, 0.0, {139, 139, 219}, {119, 99, 119}, kUnchanged, {119, 99, 119}, {139, 139, 219}},
      // Type 2 takes blend negated and adds (256 − G)·c/256: with blend 0.5 → −0.5, G runs −127 … 0 … 127.
      {2, 0.5, {120, 100, 120}, {140, 140, 220}, {140, 140, 220}, {140, 140, 220}, {120, 100, 120}},
      // Type 3 moves the pixel towards the colour by G/256.
      {3, 0.0, {39, 79, 199}, {69, 69, 109}, kUnchanged, {69, 69, 109}, {39, 79, 199}},
      // Types 1 and 4 do not use G.
      {1, -1.0, {40, 80, 200}, {40, 80, 200}, {40, 80, 200}, {40, 80, 200}, {40, 80, 200}},
      {4, 1.0, {139, 139, 219}, {139, 139, 219}, {139, 139, 219}, {139, 139, 219}, {139, 139, 219}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " blend " << c.blend);
    LICE_MemBitmap bm = Fresh();
    FillGradientColumns(&bm, kWhole, kColour, 1, 4, 2, 8, c.type, c.blend);
    EXPECT_EQ(At(bm, 1, 2), c.row2);
    EXPECT_EQ(At(bm, 1, 3), c.row3);
    EXPECT_EQ(At(bm, 1, 4), c.centre);
    EXPECT_EQ(At(bm, 1, 6), c.row6);
    EXPECT_EQ(At(bm, 1, 8), c.row8);
    ExpectOnlyColumn(bm, 2, 8);
  }
  // A centre on the edge of the rows (the curve on the 0 dB row) and one row alone, clipped to rows 3 … 6.
  for (int type = 0; type < kNumBlendMethods; ++type) {
    LICE_MemBitmap bm = Fresh();
    FillGradientColumns(&bm, kWhole, kColour, 1, 5, 5, 5, type, 0.0);
    FillGradientColumns(&bm, Rect(0, 3, kW, 7), kColour, 1, 9, 9, 0, type, 0.0);
    ExpectOnlyColumn(bm, 3, 6);
  }
}

TEST(FrequencyLabelTest, WholeHertzBelowOneThousandThenKilohertz) {
  const std::pair<int, const char*> cases[] = {{15, "15"},    {30, "30"},     {750, "750"},   {1000, "1K"},
                                               {1500, "1.5K"}, {10000, "10K"}, {15000, "15K"}};
  for (const auto& [hz, label] : cases) {
    std::string text = "x";
    FormatFrequencyLabel(hz, text);
    EXPECT_EQ(text, std::string("x") + label) << hz;
  }
}

// ---- Many columns at once and the kept fill, against the one-column fills ------------------------------------

// A layer whose pixels differ from each other, so that a pixel taken from the wrong place shows.
LICE_MemBitmap Patterned(int w, int h) {
  LICE_MemBitmap bm(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned v = static_cast<unsigned>(x * 7919 + y * 104729);
      LICE_PutPixel(&bm, x, y, LICE_RGBA(v % 256, (v / 7) % 256, (v / 13) % 256, (v / 17) % 256), 1.0f,
                    LICE_BLIT_MODE_COPY);
    }
  }
  return bm;
}

bool SamePixels(const LICE_MemBitmap& a, const LICE_MemBitmap& b) {
  for (int y = 0; y < a.getHeight(); ++y) {
    for (int x = 0; x < a.getWidth(); ++x) {
      if (LICE_GetPixel(&a, x, y) != LICE_GetPixel(&b, x, y)) {
        ADD_FAILURE() << "first difference at " << x << "," << y;
        return false;
      }
    }
  }
  return true;
}

TEST(ShadeSpectrumColumnsTest, SameAsOneColumnAfterAnother) {
  constexpr int kLayerW = 150, kLayerH = 90;
  const Rect clip(2, 3, 148, 86);
  const Color colours[] = {Color(255, 40, 80, 200), Color(255, 255, 255, 255), Color(255, 0, 1, 0)};
  // Widths across the 64-column strips, tops in and out of the clip, rows across the 32-row tiles.
  for (const int count : {0, 1, 3, 7, 15, 17, 31, 63, 64, 65, 95, 146}) {
    std::vector<int32_t> tops(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) tops[static_cast<size_t>(k)] = (k * 37 + count) % 100 - 5;
    for (int type = 0; type <= 5; ++type) {
      for (const double blend : {0.0, 0.3, -0.45}) {
        for (const Color& colour : colours) {
          SCOPED_TRACE(testing::Message() << count << " columns, type " << type << ", blend " << blend << ", colour "
                                          << colour.R << "," << colour.G << "," << colour.B);
          LICE_MemBitmap many = Patterned(kLayerW, kLayerH), one = Patterned(kLayerW, kLayerH);
          ShadeSpectrumColumns(&many, clip, colour, 1, count, tops.data(), 84, type, blend);
          for (int k = 0; k < count; ++k) ShadeSpectrumColumn(&one, clip, colour, 1 + k, tops[static_cast<size_t>(k)], 84, type, blend);
          if (!SamePixels(many, one)) return;
        }
      }
    }
  }
}

// Type 1 with blend 0 in whole numbers: c − ceil(i·c/(n + 1)) added, as trunc(c − i·c/(n + 1)) in doubles gives,
// for every colour value and column heights up to past where the whole-number form gives way.
TEST(ShadeSpectrumColumnsTest, WholeNumberGradientMatchesTheDivision) {
  for (const int rows : {1, 2, 3, 7, 255, 256, 257, 1000, 2881, 3999, 4000, 4001, 4100}) {
    LICE_MemBitmap bm(256, rows);
    LICE_Clear(&bm, LICE_RGBA(0, 0, 0, 255));
    std::vector<int32_t> tops(256, 0);
    // Column c in the colour (c, 255 − c, c / 2): every value of every channel.
    for (int c = 0; c < 256; ++c) ShadeSpectrumColumns(&bm, Rect(c, 0, c + 1, rows), Color(255, c, 255 - c, c / 2), c, 1, tops.data(), rows - 1, 0, 0.0);
    const int n = rows - 1;
    bool same = true;
    for (int c = 0; c < 256 && same; ++c) {
      const int want[3] = {c, 255 - c, c / 2};
      for (int i = 0; i <= n && same; ++i) {
        const LICE_pixel px = LICE_GetPixel(&bm, c, i);
        const int got[3] = {LICE_GETR(px), LICE_GETG(px), LICE_GETB(px)};
        for (int k = 0; k < 3; ++k) {
          const int expected = static_cast<int>(want[k] * 1.0 - static_cast<double>(i * want[k]) / (n + 1));
          if (got[k] != expected) {
            ADD_FAILURE() << rows << " rows, colour " << c << ", row " << i << ", channel " << k << ": " << got[k]
                          << " instead of " << expected;
            same = false;
          }
        }
      }
    }
  }
}

TEST(GradientColumnDeltasTest, TheFillAsValues) {
  const Rect clip(0, 2, 3, 58);
  for (int type = 0; type <= 5; ++type) {
    for (const double blend : {0.0, 0.6, -0.8}) {
      for (const auto& [centre, y1, y2] : {std::array<int, 3>{30, 30, 5}, {30, 30, 55}, {20, 0, 60}, {40, 40, 40}}) {
        SCOPED_TRACE(testing::Message() << "type " << type << " blend " << blend << " rows " << y1 << "…" << y2);
        LICE_MemBitmap filled = Patterned(3, 60), added = Patterned(3, 60);
        FillGradientColumns(&filled, clip, kColour, 1, centre, y1, y2, type, blend);
        std::vector<ChannelDelta> deltas;
        int32_t first = 0, last = 0;
        const bool additive = GradientColumnDeltas(&added, clip, kColour, 1, centre, y1, y2, type, blend, first, last, deltas);
        EXPECT_EQ(additive, type != 1 && type != 3);
        if (!additive) {
          EXPECT_TRUE(deltas.empty());
          continue;
        }
        ASSERT_EQ(deltas.size(), static_cast<size_t>(std::max(last - first + 1, 0)));
        for (int32_t y = first; y <= last; ++y) {
          const ChannelDelta& d = deltas[static_cast<size_t>(y - first)];
          const LICE_pixel p = LICE_GetPixel(&added, 1, y);
          const auto add = [](int v, int by) { return std::clamp(v + by, 0, 255); };
          LICE_PutPixel(&added, 1, y, LICE_RGBA(add(LICE_GETR(p), d.r), add(LICE_GETG(p), d.g), add(LICE_GETB(p), d.b), LICE_GETA(p)),
                        1.0f, LICE_BLIT_MODE_COPY);
        }
        SamePixels(filled, added);
      }
    }
  }
}

// The wide builds of the fill against the portable one, where this CPU runs them: widths round the registers and
// strip sizes, tops in and out of the clip, colours with every bit pattern of a channel.
TEST(ShadeSpectrumColumnsTest, WidePathsGiveThePortablePixels) {
  int ran = 0;
  for (const simd::Path path : {simd::Path::kAvx2, simd::Path::kAvx512}) {
    if (!simd::CanRun(path, simd::DetectCpu())) continue;
    ++ran;
    constexpr int kLayerW = 140, kLayerH = 70;
    const Rect clip(1, 2, 139, 69);
    for (const int count : {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 95, 137}) {
      std::vector<int32_t> tops(static_cast<size_t>(count));
      for (int k = 0; k < count; ++k) tops[static_cast<size_t>(k)] = (k * 53 + count * 7) % 80 - 6;
      for (const Color& colour : {Color(255, 255, 128, 1), Color(255, 0, 255, 77), Color(255, 170, 85, 254)}) {
        SCOPED_TRACE(testing::Message() << simd::PathName(path) << ", " << count << " columns, colour " << colour.R
                                        << "," << colour.G << "," << colour.B);
        LICE_MemBitmap wide = Patterned(kLayerW, kLayerH), portable = Patterned(kLayerW, kLayerH);
        ShadeSpectrumColumns(&wide, clip, colour, 1, count, tops.data(), 67, 0, 0.0, path);
        ShadeSpectrumColumns(&portable, clip, colour, 1, count, tops.data(), 67, 0, 0.0, simd::Path::kPortable);
        if (!SamePixels(wide, portable)) return;
      }
    }
  }
  if (ran == 0) GTEST_SKIP() << "no wide build runs here";
}

}  // namespace
