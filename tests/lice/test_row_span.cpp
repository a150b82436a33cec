// Bitmap rows that are padded past their width draw, blit and encode as rows that are not.
#include <gtest/gtest.h>

#include <vector>

#include "lice/lice.h"
#include "lice/lice_png.h"
#include "tests/lice/lice_test_util.h"

namespace {

// Rows exactly `width` pixels apart, whatever the width: the layout a bitmap had before rows were padded.
class UnpaddedRowsBitmap : public LICE_IBitmap {
 public:
  UnpaddedRowsBitmap(int w, int h) : pixels_(static_cast<size_t>(w) * h, 0), w_(w), h_(h) {}
  LICE_pixel* getBits() override { return pixels_.data(); }
  const LICE_pixel* getBits() const override { return pixels_.data(); }
  int getWidth() const override { return w_; }
  int getHeight() const override { return h_; }
  int getRowSpan() const override { return w_; }
  bool resize(int, int) override { return false; }

 private:
  std::vector<LICE_pixel> pixels_;
  int w_, h_;
};

// Fills the pixels past the width of each row with something no drawing here produces.
void FillRowPadding(LICE_MemBitmap& bm, LICE_pixel junk) {
  for (int y = 0; y < bm.getHeight(); ++y)
    for (int x = bm.getWidth(); x < bm.getRowSpan(); ++x) bm.row(y)[x] = junk;
}

// A picture with something in every column, including the first and the last.
void PaintRowSpanScene(LICE_IBitmap* bm, int w, int h) {
  LICE_Clear(bm, LICE_RGBA(10, 20, 30, 255));
  for (int x = 0; x < w; x += 3) LICE_PutPixel(bm, x, (x * 7) % h, LICE_RGBA(x & 255, 200, 9, 255));
  LICE_FillRect(bm, w / 3, 1, w / 2 + 1, h - 2, LICE_RGBA(250, 120, 0, 255), 0.5f);
  LICE_Line(bm, 0.0f, 0.0f, static_cast<float>(w - 1), static_cast<float>(h - 1), LICE_RGBA(0, 255, 0, 255), 1.0f,
            LICE_BLIT_MODE_COPY, true);
  LICE_Line(bm, static_cast<float>(w - 1), 0.0f, static_cast<float>(w - 1), static_cast<float>(h - 1),
            LICE_RGBA(255, 255, 255, 255));
  LICE_DrawRect(bm, 0, 0, w, h, LICE_RGBA(90, 0, 90, 255));
}

TEST(LiceRowSpan, RowsNearAMultipleOf4096BytesAreSixteenPixelsLonger) {
  struct Case {
    int width, span;
  } cases[] = {{1, 17},       {16, 16},     {1008, 1008}, {1009, 1025}, {1023, 1039}, {1024, 1040},
               {1025, 1041},  {1039, 1055}, {1040, 1040}, {1920, 1920}, {2048, 2064}, {5120, 5136}};
  for (const Case& c : cases) {
    LICE_MemBitmap bm(c.width, 3);
    EXPECT_EQ(bm.getRowSpan(), c.span) << c.width;
    EXPECT_EQ(bm.row(2) - bm.row(1), c.span) << c.width;
  }
}

TEST(LiceRowSpan, PaddedAndUnpaddedRowsGiveTheSamePixels) {
  constexpr LICE_pixel kJunk = LICE_RGBA(1, 2, 3, 4);
  for (int w : {1, 1023, 1024, 1025, 2048}) {
    const int h = 9;
    LICE_MemBitmap padded(w, h);
    FillRowPadding(padded, kJunk);
    UnpaddedRowsBitmap plain(w, h);
    PaintRowSpanScene(&padded, w, h);
    PaintRowSpanScene(&plain, w, h);
    EXPECT_TRUE(PicturesEqual(padded, plain)) << "drawn, " << w << " wide";

    // Blits both ways, moved down a row; the padding's junk must not come along.
    LICE_MemBitmap intoPadded(w, h);
    UnpaddedRowsBitmap intoPlain(w, h);
    LICE_Blit(&intoPadded, &plain, 0, 1, 0, 0, w, h);
    LICE_Blit(&intoPlain, &padded, 0, 1, 0, 0, w, h);
    EXPECT_TRUE(PicturesEqual(intoPadded, intoPlain)) << "blitted, " << w << " wide";
    LICE_Blit(&padded, &padded, 1, 0, 0, 1, w, h, 0.5f, LICE_BLIT_MODE_ALPHA);
    LICE_Blit(&plain, &plain, 1, 0, 0, 1, w, h, 0.5f, LICE_BLIT_MODE_ALPHA);
    EXPECT_TRUE(PicturesEqual(padded, plain)) << "blitted onto itself, " << w << " wide";

    LICE_MemBitmap copy;
    LICE_Copy(&copy, &plain);
    EXPECT_TRUE(PicturesEqual(copy, plain)) << "copied, " << w << " wide";
    EXPECT_EQ(LICE_EncodePNG(&padded, true), LICE_EncodePNG(&plain, true)) << "opaque PNG, " << w << " wide";
    EXPECT_EQ(LICE_EncodePNG(&padded), LICE_EncodePNG(&plain)) << "PNG, " << w << " wide";

    LICE_Clear(&padded, 0);
    LICE_Clear(&plain, 0);
    EXPECT_TRUE(PicturesEqual(padded, plain)) << "cleared, " << w << " wide";
  }
}

TEST(LiceRowSpan, APaddedBitmapReadFromPngHoldsTheWrittenPicture) {
  UnpaddedRowsBitmap plain(1024, 5);
  PaintRowSpanScene(&plain, 1024, 5);
  const std::vector<uint8_t> png = LICE_EncodePNG(&plain);
  const auto read = LICE_LoadPNGFromMemory(png.data(), png.size());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->getRowSpan(), 1040);
  EXPECT_TRUE(PicturesEqual(*read, plain));
}

}  // namespace
