// Text drawn and measured through the graphics object: where the ink goes, the clip switch, the measured
// rectangle by alignment, and font sharing between styles. Glyph shapes are the font's business.
#include <gtest/gtest.h>

#include "GraphicsFixture.h"

namespace {

// Draws text into the layer of a 400 by 200 plug-in's graphics, with no editor open, and judges
// the result by its pixels or by the rectangle that measuring writes back. SetUp builds a new
// plug-in for each test; g and layer are borrowed from it. Ink adds up over everything drawn so
// far, so a test that draws twice clears the layer in between.
class Text : public ::testing::Test {
 protected:
  void SetUp() override {
    plug = std::make_unique<FakePlug>(kAPISA, &host, 400, 200);
    g = plug->GetGUI();
    layer = g->DrawLayer();
  }
  // The bounding box of every pixel with ink (alpha above 0).
  Rect Ink() const {
    // The box starts inside out, so the first inked pixel sets all four edges. Right and bottom
    // are one past the last inked pixel.
    Rect r(1 << 20, 1 << 20, -1, -1);
    for (int y = 0; y < layer->getHeight(); ++y)
      for (int x = 0; x < layer->getWidth(); ++x)
        if (LICE_GETA(LICE_GetPixel(layer, x, y)) > 0) {
          r.left = std::min(r.left, x);
          r.top = std::min(r.top, y);
          r.right = std::max(r.right, x + 1);
          r.bottom = std::max(r.bottom, y + 1);
        }
    // With no ink, right is still -1, and an empty rectangle is returned instead of the inside-out
    // one.
    return r.right < 0 ? Rect() : r;
  }
  RecordingHost host;
  std::unique_ptr<FakePlug> plug;
  IGraphics* g = nullptr;
  LICE_IBitmap* layer = nullptr;
};

TEST_F(Text, EmptyTextDrawsNothingAndSucceeds) {
  TextStyle style;
  Rect r(10, 10, 100, 30);
  EXPECT_TRUE(g->DrawText(style, "", r));
  EXPECT_TRUE(g->DrawText(style, nullptr, r));
  EXPECT_EQ(Ink(), Rect());
}

TEST_F(Text, AlignmentPlacesTheInkInsideTheRectangle) {
  const struct {
    int32_t align;
    // Loose bounds inside 100 .. 300, since the glyph widths depend on the font: near text stays
    // in the left half, far text in the right half.
    int expectLeftMin, expectRightMax;
  } cases[] = {{kAlignNear, 100, 200}, {kAlignCenter, 120, 280}, {kAlignFar, 200, 300}};
  for (const auto& c : cases) {
    LICE_Clear(layer, 0);
    TextStyle style("Verdana", 14, Color(255, 255, 255, 255), kStyleNormal, c.align);
    Rect r(100, 50, 300, 80);
    ASSERT_TRUE(g->DrawText(style, "Gain", r));
    const Rect ink = Ink();
    EXPECT_GE(ink.left, c.expectLeftMin) << c.align;
    EXPECT_LE(ink.right, c.expectRightMax) << c.align;
    EXPECT_GE(ink.top, 50);
    EXPECT_LE(ink.bottom, 50 + 14 + 1);
    // Measuring gives the same placement: the ink lies within the measured rectangle.
    Rect m(100, 50, 300, 80);
    ASSERT_TRUE(g->MeasureText(style, "Gain", m));
    // Measuring pulls the bottom up from 80 to one line of size 14: 50 + 14 = 64.
    EXPECT_EQ(m.bottom, 64);
    EXPECT_LE(m.left, ink.left + 1) << c.align;
    EXPECT_GE(m.right, ink.right - 1) << c.align;
  }
}

TEST_F(Text, MeasuredRectangleByAlignment) {
  TextStyle style("Verdana", 12, Color(), kStyleBold, kAlignNear);
  Rect left(10, 20, 300, 40);
  g->MeasureText(style, "FREQUENCY", left);
  // This width is the yardstick for the other two alignments. Each measurement gets a fresh
  // rectangle because the call overwrites the one it is given.
  const int w = left.right - left.left;
  EXPECT_GT(w, 30);
  EXPECT_EQ(left.left, 10);
  EXPECT_EQ(left.bottom, 32);
  style.align = kAlignCenter;
  Rect centre(10, 20, 300, 40);
  g->MeasureText(style, "FREQUENCY", centre);
  // 155 is the middle of 10 .. 300. The halving rounds down, so the right edge is checked from the
  // left: a width of 71 gives 120 .. 191.
  EXPECT_EQ(centre.left, 155 - w / 2);
  EXPECT_EQ(centre.right, centre.left + w);
  style.align = kAlignFar;
  Rect right(10, 20, 300, 40);
  g->MeasureText(style, "FREQUENCY", right);
  EXPECT_EQ(right.right, 300);
  EXPECT_EQ(right.left, 300 - w);
  // Two lines are twice as tall.
  Rect two(0, 0, 100, 100);
  g->MeasureText(style, "A\nB", two);
  EXPECT_EQ(two.bottom, 24);
}

TEST_F(Text, TheClipSwitchKeepsTheInkInsideTheRectangle) {
  TextStyle style("Verdana", 14, Color(255, 255, 255, 255), kStyleNormal, kAlignNear);
  Rect r(100, 50, 120, 60);
  g->DrawText(style, "A long caption", r);
  // The unclipped caption has to overrun the rectangle, or the clipped half below would prove
  // nothing.
  EXPECT_GT(Ink().right, 120);
  LICE_Clear(layer, 0);
  style.clip = 1;
  g->DrawText(style, "A long caption", r);
  const Rect ink = Ink();
  EXPECT_GE(ink.left, 100);
  EXPECT_LE(ink.right, 120);
  EXPECT_LE(ink.bottom, 60);
}

TEST_F(Text, TheColoursAlphaFadesTheTextOnlyBelow255) {
  TextStyle style("Verdana", 24, Color(255, 255, 255, 255), kStyleBold, kAlignNear);
  Rect r(10, 10, 200, 40);
  // On opaque black, the red channel shows directly how strongly the white text was blended in.
  LICE_Clear(layer, LICE_RGBA(0, 0, 0, 255));
  g->DrawText(style, "I", r);
  int brightest = 0;
  for (int y = 10; y < 40; ++y)
    for (int x = 10; x < 60; ++x) brightest = std::max(brightest, LICE_GETR(LICE_GetPixel(layer, x, y)));
  EXPECT_EQ(brightest, 255);
  LICE_Clear(layer, LICE_RGBA(0, 0, 0, 255));
  style.color.A = 64;
  g->DrawText(style, "I", r);
  brightest = 0;
  for (int y = 10; y < 40; ++y)
    for (int x = 10; x < 60; ++x) brightest = std::max(brightest, LICE_GETR(LICE_GetPixel(layer, x, y)));
  // White at alpha 64 over black comes to about 64; the range leaves room for rounding and glyph
  // coverage.
  EXPECT_GT(brightest, 40);
  EXPECT_LT(brightest, 90);
}

TEST_F(Text, StylesShareFontsByFaceSizeStyleAndOrientationNotQuality) {
  TextStyle a("Tahoma", 13, Color(), kStyleBold), b("Tahoma", 13, Color(), kStyleBold);
  // Only the quality differs, so both styles must get the same font object.
  b.quality = kQualityNonAntiAliased;
  LICE_CachedFont* fa = g->FindOrCreateFont(a);
  ASSERT_NE(fa, nullptr);
  EXPECT_EQ(g->FindOrCreateFont(b), fa);
  // A style whose size changes after its first use gets the font of its new size.
  a.size = 17;
  LICE_CachedFont* bigger = g->FindOrCreateFont(a);
  EXPECT_NE(bigger, fa);
  EXPECT_EQ(bigger->GetLineHeight(), 17);
}

}  // namespace
