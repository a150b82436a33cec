// The graphics object's own primitives, pixel for pixel: the thick line's scan converter and the bevelled
// frame. The kit's primitives under them are tested with the kit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GraphicsFixture.h"
#include "framework/graphics/DrawBevel.h"

namespace {

class Primitives : public ::testing::Test {
 protected:
  void SetUp() override {
    plug = std::make_unique<FakePlug>(kAPISA, &host, 200, 120);
    g = plug->GetGUI();
    layer = g->DrawLayer();
    ASSERT_NE(layer, nullptr);
  }
  LICE_pixel At(int x, int y) const { return LICE_GetPixel(layer, x, y); }
  int CountLit() const {
    int n = 0;
    for (int y = 0; y < layer->getHeight(); ++y)
      for (int x = 0; x < layer->getWidth(); ++x) n += At(x, y) != 0 ? 1 : 0;
    return n;
  }

  RecordingHost host;
  std::unique_ptr<FakePlug> plug;
  IGraphics* g = nullptr;
  LICE_IBitmap* layer = nullptr;
};

const Color kWhite(255, 255, 255, 255);
// A pixel of the transparent layer blended with white: full, or F = 128 (half) from a cover of 256/512.
const LICE_pixel kFull = LICE_RGBA(255, 255, 255, 255);
const LICE_pixel kHalfRow = LICE_RGBA(128, 128, 128, 128);

TEST_F(Primitives, ThickLineWithCoincidentEndsDrawsNothing) {
  g->DrawThickLine(kWhite, 50.f, 50.f, 50.f, 50.f, 6.f);
  EXPECT_EQ(CountLit(), 0);
}

TEST_F(Primitives, HorizontalThickLineCoversItsRowAndHalfTheNeighbours) {
  g->DrawThickLine(kWhite, 0.f, 10.5f, 100.f, 10.5f, 2.f);
  for (int x = 0; x < 100; ++x) {
    ASSERT_EQ(At(x, 10), kFull) << x;
    ASSERT_EQ(At(x, 9), kHalfRow) << x;
    ASSERT_EQ(At(x, 11), kHalfRow) << x;
  }
  EXPECT_EQ(At(100, 10), 0u);
  EXPECT_EQ(At(50, 8), 0u);
  EXPECT_EQ(At(50, 12), 0u);
  EXPECT_EQ(CountLit(), 300);
}

TEST_F(Primitives, VerticalThickLineCoversItsColumnAndHalfTheNeighbours) {
  g->DrawThickLine(kWhite, 10.5f, 0.f, 10.5f, 100.f, 2.f);
  // The half pixels of a column come from areas (128 of 256 levels lost to the shift), not from levels.
  const LICE_pixel half = LICE_RGBA(127, 127, 127, 127);
  for (int y = 0; y < 100; ++y) {
    ASSERT_EQ(At(10, y), kFull) << y;
    ASSERT_EQ(At(9, y), half) << y;
    ASSERT_EQ(At(11, y), half) << y;
  }
  EXPECT_EQ(At(10, 100), 0u);
  EXPECT_EQ(CountLit(), 300);
}

TEST_F(Primitives, ThickLineBlendsEveryChannelTowardItsColour) {
  LICE_Clear(layer, LICE_RGBA(0, 0, 200, 255));
  g->DrawThickLine(Color(0, 255, 0, 0), 0.f, 10.5f, 50.f, 10.5f, 2.f);
  // Full cover takes the colour with its alpha 0; half cover lands halfway on every channel.
  EXPECT_EQ(At(5, 10), LICE_RGBA(255, 0, 0, 0));
  EXPECT_EQ(At(5, 9), LICE_RGBA(128, 0, 100, 127));
}

TEST_F(Primitives, ThickLineLeavingTheEditorEndsAtItsBorder) {
  const int W = layer->getWidth();
  g->DrawThickLine(kWhite, -80.f, 40.5f, static_cast<float>(W + 80), 40.5f, 2.f);
  LICE_MemBitmap overlong;
  LICE_Copy(&overlong, layer);
  LICE_Clear(layer, 0);
  g->DrawThickLine(kWhite, 0.f, 40.5f, static_cast<float>(W - 1), 40.5f, 2.f);
  for (int y = 0; y < layer->getHeight(); ++y)
    for (int x = 0; x < W; ++x) ASSERT_EQ(LICE_GetPixel(&overlong, x, y), At(x, y)) << x << "," << y;
  EXPECT_EQ(At(0, 40), kFull);
  EXPECT_EQ(At(W - 2, 40), kFull);
}

TEST_F(Primitives, ThickLineBelowTheBottomIsClampedToTheLastRow) {
  const int H = layer->getHeight();
  g->DrawThickLine(kWhite, 10.f, static_cast<float>(H + 30), 60.f, static_cast<float>(H + 30), 4.f);
  EXPECT_EQ(CountLit(), 0);  // squeezed onto the border row, it has no area left
  g->DrawThickLine(kWhite, 10.f, static_cast<float>(H) - 1.5f, 60.f, static_cast<float>(H) + 10.f, 3.f);
  EXPECT_GT(CountLit(), 0);
}

TEST_F(Primitives, DiagonalThickLineStaysWithinItsWidth) {
  g->DrawThickLine(kWhite, 20.f, 20.f, 80.f, 80.f, 3.f);
  int lit = 0;
  for (int y = 0; y < layer->getHeight(); ++y) {
    for (int x = 0; x < layer->getWidth(); ++x) {
      if (At(x, y) == 0) continue;
      ++lit;
      // Distance of the pixel from the segment's line, and where along it the pixel lies.
      const double across = std::fabs(x - y) / std::sqrt(2.0), along = (x + y) / std::sqrt(2.0);
      ASSERT_LE(across, 1.5 + 1.0) << x << "," << y;
      ASSERT_GE(along, 20 * std::sqrt(2.0) - 1.0) << x << "," << y;
      ASSERT_LE(along, 80 * std::sqrt(2.0) + 1.0) << x << "," << y;
    }
  }
  for (int i = 22; i < 79; ++i) ASSERT_EQ(At(i, i), kFull) << i;
  // About length × width pixels, the partly covered ones counted whole.
  EXPECT_GT(lit, 60 * 1.414 * 3 * 0.8);
  EXPECT_LT(lit, 60 * 1.414 * 3 * 1.6);
}

TEST_F(Primitives, ThickLinesReuseTheEdgeBufferAcrossCalls) {
  // A steep line fills many cells per row; the next, short line must not see any of them.
  g->DrawThickLine(kWhite, 0.f, 30.f, 199.f, 32.f, 5.f);
  LICE_Clear(layer, 0);
  g->DrawThickLine(kWhite, 100.f, 31.5f, 110.f, 31.5f, 2.f);
  EXPECT_EQ(CountLit(), 30);
}

TEST_F(Primitives, AClippedThickLineTouchesOnlyItsClipEachPixelAsUnclipped) {
  const struct {
    const char* what;
    float x1, y1, x2, y2, width;
    Rect clip;
  } cases[] = {
      {"steep, across the clip's left edge", 40.f, 20.f, 41.f, 60.f, 3.f, Rect(40, 0, 100, 120)},
      {"steep, across its right edge", 99.f, 60.f, 100.f, 20.f, 3.f, Rect(40, 0, 100, 120)},
      {"diagonal, through its corners", 20.f, 20.f, 80.f, 80.f, 3.f, Rect(30, 10, 70, 50)},
      {"horizontal, cut in rows and columns", 10.f, 30.5f, 150.f, 30.5f, 4.f, Rect(50, 30, 60, 120)},
      {"inside a clip beyond the editor", 10.f, 10.f, 190.f, 110.f, 5.f, Rect(-10, -10, 300, 300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LICE_Clear(layer, 0);
    g->DrawThickLine(kWhite, c.x1, c.y1, c.x2, c.y2, c.width);
    LICE_MemBitmap unclipped;
    LICE_Copy(&unclipped, layer);
    LICE_Clear(layer, 0);
    g->DrawThickLine(kWhite, c.x1, c.y1, c.x2, c.y2, c.width, &c.clip);
    for (int y = 0; y < layer->getHeight(); ++y) {
      for (int x = 0; x < layer->getWidth(); ++x) {
        ASSERT_EQ(At(x, y), c.clip.Contains(x, y) ? LICE_GetPixel(&unclipped, x, y) : 0u) << x << "," << y;
      }
    }
  }
}

struct BevelCase {
  int w, h;
  bool outlineOnly;
};

class Bevel : public Primitives, public ::testing::WithParamInterface<BevelCase> {};

TEST_P(Bevel, RadiusFollowsTheSmallerSide) {
  const BevelCase c = GetParam();
  const LICE_pixel light = LICE_RGBA(255, 255, 255, 255), dark = LICE_RGBA(100, 100, 100, 255);
  DrawBevelRoundRect(layer, 20, 20, c.w, c.h, light, dark, 1.0f, LICE_BLIT_MODE_COPY);
  if (c.outlineOnly) {
    // Radius 1: a plain light outline, corners included, no drop line.
    EXPECT_EQ(At(20, 20), light);
    EXPECT_EQ(At(20 + c.w, 20 + c.h), light);
    EXPECT_EQ(At(20 + c.w + 1, 20 + c.h / 2), 0u);
  } else {
    // Rounded: the corner pixel stays empty, the edges are light (top, left) and dark (bottom, right),
    // with black one pixel outside the bottom and right edges.
    EXPECT_EQ(At(20, 20), 0u);
    EXPECT_EQ(At(20 + c.w / 2, 20), light);
    EXPECT_EQ(At(20, 20 + c.h / 2), light);
    EXPECT_EQ(At(20 + c.w / 2, 20 + c.h), dark);
    EXPECT_EQ(At(20 + c.w, 20 + c.h / 2), dark);
    EXPECT_EQ(At(20 + c.w / 2, 20 + c.h + 1), LICE_RGBA(0, 0, 0, 255));
    EXPECT_EQ(At(20 + c.w + 1, 20 + c.h / 2), LICE_RGBA(0, 0, 0, 255));
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Bevel,
                         ::testing::Values(BevelCase{3, 20, true}, BevelCase{20, 3, true}, BevelCase{4, 20, false},
                                           BevelCase{40, 20, false}));

// An update inside the frame lets the frame go undrawn: that must never skip a pixel the frame would light.
TEST_F(Primitives, ABevelMissesOnlyAreasItLeavesUntouched) {
  const LICE_pixel light = LICE_RGBA(255, 255, 255, 255), dark = LICE_RGBA(100, 100, 100, 255);
  const struct {
    int w, h;
  } sizes[] = {{4, 20}, {5, 5}, {9, 13}, {24, 16}, {3, 20}};
  constexpr int x = 20, y = 20;
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    LICE_Clear(layer, 0);
    DrawBevelRoundRect(layer, x, y, size.w, size.h, light, dark, 1.0f, LICE_BLIT_MODE_COPY);
    const auto lit = [&](const Rect& a) {
      for (int py = a.top; py < a.bottom; ++py)
        for (int px = a.left; px < a.right; ++px)
          if (At(px, py) != 0) return true;
      return false;
    };
    // Every area with its corners near the frame's corners or beyond them, single pixels included.
    for (int l = x - 4; l <= x + 5; ++l)
      for (int t = y - 4; t <= y + 5; ++t)
        for (int r = x + size.w - 5; r <= x + size.w + 6; ++r)
          for (int b = y + size.h - 5; b <= y + size.h + 6; ++b) {
            const Rect area(l, t, r, b);
            if (BevelRoundRectMisses(x, y, size.w, size.h, area)) {
              ASSERT_FALSE(lit(area)) << l << "," << t << " " << r << "," << b;
            }
          }
    for (int py = y - 3; py <= y + size.h + 4; ++py)
      for (int px = x - 3; px <= x + size.w + 4; ++px)
        if (BevelRoundRectMisses(x, y, size.w, size.h, Rect(px, py, px + 1, py + 1))) {
          ASSERT_EQ(At(px, py), 0u) << px << "," << py;
        }
  }
  // A view held in a frame three pixels in at the top left and two at the bottom right, as the analyser is.
  EXPECT_TRUE(BevelRoundRectMisses(x, y, 40, 30, Rect(x + 3, y + 3, x + 40 - 1, y + 30 - 1)));
  EXPECT_FALSE(BevelRoundRectMisses(x, y, 40, 30, Rect(x + 3, y + 3, x + 40 + 1, y + 30 - 1)));
  // Beside the frame, clear of its drop line.
  EXPECT_TRUE(BevelRoundRectMisses(x, y, 40, 30, Rect(x + 40 + 2, y, x + 60, y + 30)));
  EXPECT_FALSE(BevelRoundRectMisses(x, y, 40, 30, Rect(x + 40 + 1, y + 5, x + 60, y + 30)));
}

// The ink a frame reports is the box of what it lights, to the pixel, at every size where the corners change.
TEST_F(Primitives, OutlinesAndBevelsReportTheBoxOfThePixelsTheyLight) {
  const LICE_pixel light = LICE_RGBA(255, 255, 255, 255), dark = LICE_RGBA(100, 100, 100, 255);
  const auto litBox = [&] {
    Rect lit;
    for (int y = 0; y < layer->getHeight(); ++y)
      for (int x = 0; x < layer->getWidth(); ++x)
        if (At(x, y) != 0) lit = lit.Union(Rect(x, y, x + 1, y + 1));
    return lit;
  };
  constexpr int x = 20, y = 30;
  for (int w = -2; w <= 9; ++w) {
    for (int h = -2; h <= 9; ++h) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      LICE_Clear(layer, 0);
      LICE_DrawRect(layer, x, y, w, h, light);
      EXPECT_EQ(OutlineInk(x, y, w, h), litBox()) << "outline";
      LICE_Clear(layer, 0);
      DrawBevelRoundRect(layer, x, y, w, h, light, dark, 1.0f, LICE_BLIT_MODE_COPY);
      EXPECT_EQ(BevelRoundRectInk(x, y, w, h), litBox()) << "bevel";
    }
  }
}

TEST_F(Primitives, BevelColoursAreTheLightAndDarkShadesOfTheColour) {
  g->DrawBevelRect(Color(255, 240, 100, 10), Rect(10, 10, 60, 40));
  EXPECT_EQ(At(35, 10), LICE_RGBA(255, 120, 12, 255));  // × 1.2, capped
  EXPECT_EQ(At(35, 40), LICE_RGBA(192, 80, 8, 255));    // × 0.8
  // A blend weight darkens the colour first; the frame stays opaque.
  LICE_Clear(layer, 0);
  const Blend greyed(kBlendNone, 0.25f);
  g->DrawBevelRect(Color(255, 240, 100, 10), Rect(10, 10, 60, 40), &greyed);
  EXPECT_EQ(At(35, 10), LICE_RGBA(72, 30, 2, 255));
}

TEST_F(Primitives, BitmapFrameIsChosenByValueAndNanDrawsTheFirst) {
  const std::unique_ptr<LICE_MemBitmap> strip = [] {
    auto s = std::make_unique<LICE_MemBitmap>(4, 12);
    for (int f = 0; f < 3; ++f) LICE_FillRect(s.get(), 0, 4 * f, 4, 4, LICE_RGBA(10 + f, 0, 0, 255));
    return s;
  }();
  const BitmapRef ref(strip.get(), 3);
  const struct {
    double value;
    int frame;
  } cases[] = {{0.0, 0}, {0.24, 0}, {0.25, 1}, {0.74, 1}, {0.75, 2}, {1.0, 2}, {7.0, 2}, {-1.0, 0},
               {std::nan(""), 0}};
  for (const auto& c : cases) {
    g->DrawBitmapFrame(ref, Rect(0, 0, 4, 4), c.value);
    EXPECT_EQ(LICE_GETR(At(1, 1)), 10 + c.frame) << c.value;
  }
}

}  // namespace
