// Blend kinds and weights, colour and alpha channels, worked out by hand from the rules in lice.h.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "lice/lice.h"

namespace {

// Draws known colours into small bitmaps and compares the packed pixels with worked-out values. A
// table drives the same blend through a fill, a blit and a single plotted pixel, and a randomised
// test then holds whole rows to LICE_BlendPixel. The remaining tests pin down the facts the others
// lean on: how a float weight becomes an integer, the byte order of a pixel, and what creating,
// resizing and copying a bitmap does to its size and contents. Each test builds its own bitmaps,
// so the tests can run in any order.
struct BlendCase {
  const char* what;
  LICE_pixel dest, src;
  float weight;
  // A plain int, so that the table can also hold a kind that does not exist, such as 42.
  int mode;
  // Includes the rounding of the integer arithmetic, so halves are not a matter of taste: a
  // quarter of the way from 100 to 10 is 77.5 and is expected as 78, while the alpha 213.75 is
  // expected as 213.
  LICE_pixel expected;
};

// Alpha 0 here makes the resulting alpha show just what the source contributed, for example 128
// over 0 stays 128.
const LICE_pixel kD = LICE_RGBA(100, 50, 200, 0);

const BlendCase kCases[] = {
    {"copy at 1 takes the source, alpha too", kD, LICE_RGBA(10, 20, 30, 40), 1.0f, LICE_BLIT_MODE_COPY,
     LICE_RGBA(10, 20, 30, 40)},
    {"copy at 0.5 goes half way on all four channels", kD, LICE_RGBA(10, 20, 30, 40), 0.5f, LICE_BLIT_MODE_COPY,
     LICE_RGBA(55, 35, 115, 20)},
    {"by alpha, opaque source at 1", kD, LICE_RGBA(10, 20, 30, 255), 1.0f, LICE_BLIT_MODE_ALPHA,
     LICE_RGBA(10, 20, 30, 255)},
    {"by alpha, half-transparent source: colour half way, alpha over 0", kD, LICE_RGBA(10, 20, 30, 128), 1.0f,
     LICE_BLIT_MODE_ALPHA, LICE_RGBA(55, 35, 115, 128)},
    {"by alpha at 0.25 (greyed): a quarter of the way, alpha grows toward 255",
     LICE_RGBA(100, 50, 200, 200), LICE_RGBA(10, 20, 30, 255), 0.25f, LICE_BLIT_MODE_ALPHA,
     LICE_RGBA(78, 43, 158, 213)},
    {"by alpha, transparent source changes nothing", LICE_RGBA(100, 50, 200, 77), LICE_RGBA(255, 255, 255, 0),
     1.0f, LICE_BLIT_MODE_ALPHA, LICE_RGBA(100, 50, 200, 77)},
    {"add at 1 adds every channel, alpha included", kD, LICE_RGBA(25, 25, 25, 255), 1.0f, LICE_BLIT_MODE_ADD,
     LICE_RGBA(125, 75, 225, 255)},
    {"add saturates at 255", LICE_RGBA(250, 50, 200, 100), LICE_RGBA(25, 25, 100, 255), 1.0f, LICE_BLIT_MODE_ADD,
     LICE_RGBA(255, 75, 255, 255)},
    {"add at 0.25 adds a quarter", kD, LICE_RGBA(25, 25, 25, 255), 0.25f, LICE_BLIT_MODE_ADD,
     LICE_RGBA(106, 56, 206, 63)},
    {"add ignores the source alpha as opacity", kD, LICE_RGBA(25, 25, 25, 0), 1.0f, LICE_BLIT_MODE_ADD,
     LICE_RGBA(125, 75, 225, 0)},
    {"dodge at 1: d*255/(255-s), s=255 gives 255, alpha adds", LICE_RGBA(100, 50, 200, 10),
     LICE_RGBA(128, 0, 255, 255), 1.0f, LICE_BLIT_MODE_DODGE, LICE_RGBA(200, 50, 255, 255)},
    {"dodge at 0.5 goes half way to the dodged value", LICE_RGBA(100, 50, 200, 10), LICE_RGBA(128, 0, 255, 255),
     0.5f, LICE_BLIT_MODE_DODGE, LICE_RGBA(150, 50, 227, 137)},
    {"dodge saturates", LICE_RGBA(200, 0, 0, 255), LICE_RGBA(200, 0, 0, 0), 1.0f, LICE_BLIT_MODE_DODGE,
     LICE_RGBA(255, 0, 0, 255)},
    {"an unknown kind draws by alpha", kD, LICE_RGBA(10, 20, 30, 128), 1.0f, 42, LICE_RGBA(55, 35, 115, 128)},
    {"weight above 1 counts as 1", kD, LICE_RGBA(10, 20, 30, 40), 7.0f, LICE_BLIT_MODE_COPY,
     LICE_RGBA(10, 20, 30, 40)},
};

// Gives failures a form in which channels can be read off, alpha first, then red, green and blue:
// LICE_RGBA(10, 20, 30, 40) prints as 280A141E.
std::string Hex(LICE_pixel p) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", p);
  return buf;
}

// The three drawing routes must agree on one expected value, so a change to the blend arithmetic
// in one route alone shows up here.
TEST(Blend, FillAndBlitFollowTheDocumentedRules) {
  for (const BlendCase& c : kCases) {
    SCOPED_TRACE(c.what);
    LICE_MemBitmap filled(1, 1);
    LICE_Clear(&filled, c.dest);
    LICE_FillRect(&filled, 0, 0, 1, 1, c.src, c.weight, c.mode);
    EXPECT_EQ(Hex(filled.row(0)[0]), Hex(c.expected)) << "fill";

    LICE_MemBitmap blitted(1, 1), src(1, 1);
    LICE_Clear(&blitted, c.dest);
    LICE_Clear(&src, c.src);
    LICE_Blit(&blitted, &src, 0, 0, 0, 0, 1, 1, c.weight, c.mode);
    EXPECT_EQ(Hex(blitted.row(0)[0]), Hex(c.expected)) << "blit";

    LICE_MemBitmap plotted(1, 1);
    LICE_Clear(&plotted, c.dest);
    LICE_PutPixel(&plotted, 0, 0, c.src, c.weight, c.mode);
    EXPECT_EQ(Hex(plotted.row(0)[0]), Hex(c.expected)) << "pixel";
  }
}

// Whole rows (drawn several pixels at a time) must follow the single-pixel rule exactly.
TEST(Blend, RowsAgreeWithThePerPixelRule) {
  // The fixed seed yields the same pixels on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  auto any = [&] {
    const uint32_t v = rng();
    switch (v % 4) {  // plenty of the special alphas 0 and 255
      case 0: return v | 0xFF000000u;
      case 1: return v & 0x00FFFFFFu;
      default: return v;
    }
  };
  // 37 is odd and leaves a remainder for groups of 2, 4, 8 or 16 pixels, so the end of the row is
  // checked as well as the grouped part.
  const int n = 37;
  for (int mode = 0; mode < 4; ++mode) {
    for (float w : {1.0f, 0.8f, 0.5f, 0.25f, 0.01f}) {
      // LICE_BlendPixel takes the weight as an integer while the drawing calls take the float;
      // converting it here the same way keeps the two comparable, for example 0.8 becomes 205.
      const int W = LICE_WeightToInt(w);
      LICE_MemBitmap dest(n, 1), src(n, 1);
      for (int x = 0; x < n; ++x) {
        dest.row(0)[x] = any();
        src.row(0)[x] = any();
      }
      LICE_MemBitmap blitted(n, 1), filled(n, 1);
      // Both targets start as copies, because dest must keep its original pixels as input for the
      // per-pixel rule below.
      LICE_Copy(&blitted, &dest);
      LICE_Copy(&filled, &dest);
      LICE_Blit(&blitted, &src, 0, 0, 0, 0, n, 1, w, mode);
      const LICE_pixel color = src.row(0)[5];
      LICE_FillRect(&filled, 0, 0, n, 1, color, w, mode);
      for (int x = 0; x < n; ++x) {
        ASSERT_EQ(Hex(blitted.row(0)[x]), Hex(LICE_BlendPixel(dest.row(0)[x], src.row(0)[x], W, mode)))
            << "blit, mode " << mode << " weight " << w << " at " << x;
        ASSERT_EQ(Hex(filled.row(0)[x]), Hex(LICE_BlendPixel(dest.row(0)[x], color, W, mode)))
            << "fill, mode " << mode << " weight " << w << " at " << x;
      }
    }
  }
}

TEST(Blend, ZeroOrNanWeightLeavesEveryKindUnchanged) {
  const LICE_pixel before = LICE_RGBA(100, 50, 200, 30);
  for (int mode = 0; mode < 4; ++mode) {
    // NaN compares false with everything, so a test for w <= 0 would not catch it; it needs its
    // own case.
    for (float w : {0.0f, -1.0f, std::nanf("")}) {
      LICE_MemBitmap bm(2, 2);
      LICE_Clear(&bm, before);
      LICE_FillRect(&bm, 0, 0, 2, 2, LICE_RGBA(1, 2, 3, 255), w, mode);
      EXPECT_EQ(bm.row(1)[1], before) << "mode " << mode << " weight " << w;
    }
  }
}

TEST(Blend, WeightToIntegerRounds) {
  EXPECT_EQ(LICE_WeightToInt(1.0f), 256);
  EXPECT_EQ(LICE_WeightToInt(0.25f), 64);
  // 0.8 * 256 is 204.8, so cutting off the fraction would give 204.
  EXPECT_EQ(LICE_WeightToInt(0.8f), 205);
  EXPECT_EQ(LICE_WeightToInt(0.0f), 0);
}

TEST(Pixels, MemoryOrderIsBlueGreenRedAlpha) {
  LICE_MemBitmap bm(1, 1);
  LICE_Clear(&bm, LICE_RGBA(1, 2, 3, 4));
  // Copying the bytes out checks the layout in memory, which the channel macros alone would not
  // reveal.
  unsigned char bytes[4];
  std::memcpy(bytes, bm.getBits(), 4);
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[1], 2);
  EXPECT_EQ(bytes[2], 1);
  EXPECT_EQ(bytes[3], 4);
}

TEST(Bitmap, SizeLimits) {
  // Two limits apply. The area may reach 5120 * 2880 = 14745600 pixels, which 32768 x 450 also
  // hits exactly, and a side may reach 32768, so 1 x 32769 is refused despite its tiny area. Zero
  // by zero is a valid size, a negative side is not.
  struct Case {
    int w, h;
    bool ok;
  } cases[] = {{5120, 2880, true}, {5121, 2880, false}, {64, 4096, true}, {1, 32769, false},
               {0, 0, true},       {-1, 5, false},      {32768, 450, true}, {32768, 451, false}};
  for (const Case& c : cases) {
    LICE_MemBitmap bm(3, 3);
    EXPECT_EQ(bm.resize(c.w, c.h), c.ok) << c.w << "x" << c.h;
    if (!c.ok) {
      EXPECT_EQ(bm.getWidth(), 3);  // a refused size changes nothing
      EXPECT_EQ(bm.getHeight(), 3);
    }
  }
  // A constructor has no result to report a refusal with, so the size 0 x 0 is the sign of it.
  LICE_MemBitmap refused(6000, 6000);
  EXPECT_EQ(refused.getWidth(), 0);
  EXPECT_EQ(refused.getHeight(), 0);
}

TEST(Bitmap, ResizeClearsAndCopyDuplicates) {
  LICE_MemBitmap a(4, 3);
  LICE_Clear(&a, LICE_RGBA(9, 9, 9, 9));
  LICE_PutPixel(&a, 3, 2, LICE_RGBA(1, 2, 3, 4));
  // Starts without a size; LICE_Copy has to give it that of the source, across two different
  // bitmap classes.
  LICE_SysBitmap b;
  LICE_Copy(&b, &a);
  ASSERT_EQ(b.getWidth(), 4);
  ASSERT_EQ(b.getHeight(), 3);
  EXPECT_EQ(LICE_GetPixel(&b, 3, 2), LICE_RGBA(1, 2, 3, 4));
  EXPECT_EQ(LICE_GetPixel(&b, 0, 0), LICE_RGBA(9, 9, 9, 9));
  ASSERT_TRUE(a.resize(2, 2));
  // This pixel held 9, 9, 9, 9 before, so reading 0 shows that shrinking clears too, rather than
  // keeping the old contents.
  EXPECT_EQ(LICE_GetPixel(&a, 1, 1), 0u);
  EXPECT_EQ(LICE_GetPixel(&a, 5, 5), 0u);  // outside reads as 0
}

}  // namespace
