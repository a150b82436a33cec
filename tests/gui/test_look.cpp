// The look: shades of the main and view colours, the background tint, and two looks sharing decoded images.
#include <gtest/gtest.h>

#include "framework/IPlugBase.h"
#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "GuiFixture.h"
#include "gui/KQDraw.h"
#include "lice/lice_resources.h"

namespace {

TEST(GuiLook, StartThemeAndShadesTruncate) {
  GuiLook look;
  EXPECT_EQ(look.main, Color(255, 110, 145, 130));
  EXPECT_EQ(look.view, Color(255, 75, 75, 70));
  EXPECT_EQ(look.background, Color(255, 0, 0, 0));
  // Each shade is a fraction of the channel with the remainder dropped: three quarters of 150 is
  // 112.5 and gives 112, a quarter gives 37.
  look.SetMainColor(150, 150, 140);
  EXPECT_EQ(look.mainHalf, Color(255, 75, 75, 70));
  EXPECT_EQ(look.mainHalf2, look.mainHalf);
  EXPECT_EQ(look.mainThreeQuarters, Color(255, 112, 112, 105));
  EXPECT_EQ(look.mainQuarter, Color(255, 37, 37, 35));
  // Channels this small show truncation down to nothing: 1 becomes 0 in every shade, while 3 gives
  // 1, 0 and 2 for the half, quarter and three quarters.
  look.SetViewColor(255, 1, 3);
  EXPECT_EQ(look.viewHalf, Color(255, 127, 0, 1));
  EXPECT_EQ(look.viewQuarter, Color(255, 63, 0, 0));
  EXPECT_EQ(look.viewThreeQuarters, Color(255, 191, 0, 2));
}

TEST(TintBitmap, AddsOffsetsClampsAndKeepsAlpha) {
  LICE_MemBitmap src(2, 1);
  src.row(0)[0] = LICE_RGBA(10, 128, 250, 77);
  src.row(0)[1] = LICE_RGBA(0, 255, 0, 255);
  LICE_SysBitmap copy;
  struct Case {
    int dr, dg, db;
    LICE_pixel first, second;
  };
  // In the last case 10 - 20 stops at 0, 128 + 100 gives 228 and 250 + 10 stops at 255. The alphas
  // 77 and 255 must come through each row unchanged.
  const Case cases[] = {
      {0, 0, 0, LICE_RGBA(10, 128, 250, 77), LICE_RGBA(0, 255, 0, 255)},
      {-255, -255, -255, LICE_RGBA(0, 0, 0, 77), LICE_RGBA(0, 0, 0, 255)},
      {255, 255, 255, LICE_RGBA(255, 255, 255, 77), LICE_RGBA(255, 255, 255, 255)},
      {-20, 100, 10, LICE_RGBA(0, 228, 255, 77), LICE_RGBA(0, 255, 10, 255)},
  };
  for (const Case& c : cases) {
    // The same copy is reused for each case, so every result has to be computed from src. Tinting
    // the previous result would fail the last row, because the row before it leaves all channels
    // at 255.
    TintBitmap(&src, &copy, c.dr, c.dg, c.db);
    // The copy starts without a size and takes it from the source; the pixel reads below rely on
    // that width.
    ASSERT_EQ(copy.getWidth(), 2);
    EXPECT_EQ(copy.row(0)[0], c.first) << c.dr << "," << c.dg << "," << c.db;
    EXPECT_EQ(copy.row(0)[1], c.second) << c.dr << "," << c.dg << "," << c.db;
  }
}

class NoParamPlug : public IPlugBase {
 public:
  NoParamPlug() : IPlugBase(Config(), PlugInstanceInfo{}) {}
  // Static because it is called to build the base class argument, before any part of the object
  // exists.
  static IPlugConfig Config() {
    IPlugConfig c;
    c.channelIOStr = "2-2";
    c.effectName = c.productName = "Test";
    return c;
  }
};

TEST(GuiLook, TwoLooksShareSourcesButTintTheirOwnCopies) {
  NoParamPlug plug;
  IGraphics graphics(&plug, 400, 300, 25);
  GuiLook a, b;
  a.LoadBitmaps(&graphics);
  b.LoadBitmaps(&graphics);
  for (int slot = 0; slot < kNumLookBitmaps; ++slot) {
    const TintedBitmap& ta = a.bitmaps[slot];
    const TintedBitmap& tb = b.bitmaps[slot];
    // Checked first, since two null sources would also compare equal on the next line.
    ASSERT_NE(ta.source.bitmap, nullptr) << slot;
    EXPECT_EQ(ta.source.bitmap, tb.source.bitmap) << slot;
    EXPECT_NE(ta.drawn.bitmap, tb.drawn.bitmap) << slot;
    EXPECT_EQ(ta.drawn.W, ta.source.W);
    EXPECT_EQ(ta.drawn.N, ta.source.N);
  }
  EXPECT_EQ(a.Bitmap(kLookKnobBig).N, 64);
  EXPECT_EQ(a.Bitmap(kLookSwitch).N, 2);

  a.TintBackground(-255, -255, -255);
  b.TintBackground(255, 255, 255);
  const LICE_IBitmap* source = a.bitmaps[kLookBackground].source.bitmap;
  const LICE_IBitmap* blackCopy = a.Bitmap(kLookBackground).bitmap;
  const LICE_IBitmap* whiteCopy = b.Bitmap(kLookBackground).bitmap;
  const int x = source->getWidth() / 2, y = source->getHeight() / 2;
  // The mask drops alpha, which tinting leaves as it was in the source.
  EXPECT_EQ(LICE_GetPixel(blackCopy, x, y) & 0x00FFFFFFu, 0u);
  EXPECT_EQ(LICE_GetPixel(whiteCopy, x, y) & 0x00FFFFFFu, 0x00FFFFFFu);
  EXPECT_EQ(LICE_GETA(LICE_GetPixel(whiteCopy, x, y)), LICE_GETA(LICE_GetPixel(source, x, y)));
  // Zero offsets bring the picture back only because tinting starts from the source; the black
  // copy no longer holds any colours to restore.
  a.TintBackground(0, 0, 0);
  EXPECT_EQ(LICE_GetPixel(blackCopy, x, y), LICE_GetPixel(source, x, y));
  // The cached source is never written.
  EXPECT_EQ(LICE_LoadResourceBitmap(100), source);
}

TEST(KQDraw, BrighteningCapsEachChannel) {
  // 231 + 25 is 256, just one past the limit, so it checks the cap at its edge.
  EXPECT_EQ(KQBrighten(Color(255, 0, 240, 231)), Color(255, 25, 255, 255));
  EXPECT_EQ(KQBrighten(Color(64, 100, 100, 100)), Color(64, 125, 125, 125));
}

}  // namespace

namespace {

class KQDrawSheet : public GuiFixture {};

TEST_F(KQDrawSheet, BoxFillAddsTwentyFivePerState) {
  Open(100, 60);
  struct Filled : public IControl {
    Filled(IPlugBase* p, const Rect& r, int states, bool greyed) : IControl(p, r), states(states), greyed(greyed) {}
    bool Draw(IGraphics* g) override {
      // Fills add up on the same pixels, so three states raise the background of 10 by 75 to 85.
      for (int i = 0; i < states; ++i) KQBoxFill(g, KQInner(mRECT), greyed);
      return true;
    }
    int states;
    bool greyed;
  };
  Look()->SetBackgroundColor(10, 10, 10);
  Add(new Filled(plug.get(), Rect(0, 0, 20, 20), 1, false));
  Add(new Filled(plug.get(), Rect(20, 0, 40, 20), 3, false));
  Add(new Filled(plug.get(), Rect(40, 0, 60, 20), 1, true));
  editor->Tick();
  EXPECT_EQ(LICE_GETR(editor->PixelAt(10, 10)), 35);
  EXPECT_EQ(LICE_GETR(editor->PixelAt(30, 10)), 85);
  // The greyed fill adds 25 * 64 / 256, which integer division makes 6, so the pixel reads 16.
  EXPECT_EQ(LICE_GETR(editor->PixelAt(50, 10)), 10 + 25 * 64 / 256);
  // The shrunk rectangle leaves the control's edge pixels alone.
  EXPECT_EQ(LICE_GETR(editor->PixelAt(0, 10)), 10);
  // Column 19 is the last one of the first control, as a rectangle's right edge is exclusive.
  EXPECT_EQ(LICE_GETR(editor->PixelAt(19, 10)), 10);
}

}  // namespace
