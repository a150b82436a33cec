// PNG round trips, refusal of bad files, and the embedded editor images.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "lice/lice.h"
#include "lice/lice_png.h"
#include "lice/lice_resources.h"

namespace {

// Sends bitmaps through the PNG writer and reader, by file and by memory, and checks that pixels
// survive, that unusable input yields nothing, and that the built-in images match a table of sizes
// and frame counts. Sample supplies the picture for the codec tests and ExpectSamePixels compares
// the results, while WithSize forges headers for the refusal test. Files go into a directory named
// by an environment variable, or else one below the system's temporary directory, which is created
// before its path is returned. The resource tests walk kImages, so an image added to or removed
// from the program needs the same change there.
std::filesystem::path ScratchDir() {
  const char* dir = std::getenv("VAROMINDEL_TEST_TMP");
  std::filesystem::path p = dir ? dir : (std::filesystem::temp_directory_path() / "lice_test_png");
  std::filesystem::create_directories(p);
  return p;
}

// Red is x * 7 (at most 252) and green y * 23 (at most 230), so neither wraps and no two pixels
// share both. A shifted or swapped row therefore cannot pass as the right one.
LICE_MemBitmap Sample() {
  LICE_MemBitmap bm(37, 11);  // odd sizes catch row-span mistakes
  for (int y = 0; y < bm.getHeight(); ++y)
    for (int x = 0; x < bm.getWidth(); ++x)
      bm.row(y)[x] = LICE_RGBA(x * 7, y * 23, (x * y) & 255, (x * 13 + y * 5) & 255);
  bm.row(3)[4] = LICE_RGBA(90, 80, 70, 0);  // colour under full transparency is kept too
  return bm;
}

// The sizes are asserted first, so the loops do not read past the smaller bitmap. A failed ASSERT
// leaves this helper, not the test that called it.
void ExpectSamePixels(const LICE_IBitmap& a, const LICE_IBitmap& b) {
  ASSERT_EQ(a.getWidth(), b.getWidth());
  ASSERT_EQ(a.getHeight(), b.getHeight());
  for (int y = 0; y < a.getHeight(); ++y)
    for (int x = 0; x < a.getWidth(); ++x) ASSERT_EQ(a.row(y)[x], b.row(y)[x]) << x << "," << y;
}

TEST(Png, RoundTripKeepsStraightAlphaExactly) {
  const LICE_MemBitmap bm = Sample();
  const std::string path = (ScratchDir() / "round.png").string();
  ASSERT_TRUE(LICE_WritePNG(path, &bm));
  auto fromFile = LICE_LoadPNG(path);
  ASSERT_TRUE(fromFile);
  ExpectSamePixels(bm, *fromFile);

  const std::vector<uint8_t> bytes = LICE_EncodePNG(&bm);
  // Stops here on a failed encode, since the decoder would otherwise be handed an empty buffer.
  ASSERT_FALSE(bytes.empty());
  auto fromMemory = LICE_LoadPNGFromMemory(bytes.data(), bytes.size());
  ASSERT_TRUE(fromMemory);
  ExpectSamePixels(bm, *fromMemory);
}

TEST(Png, OpaqueScreenshotsDropTheAlpha) {
  const LICE_MemBitmap bm = Sample();
  const std::string path = (ScratchDir() / "opaque.png").string();
  ASSERT_TRUE(LICE_WritePNG(path, &bm, true));
  auto back = LICE_LoadPNG(path);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->getWidth(), bm.getWidth());
  // Colours must come back unscaled by the dropped alpha: the pixel 90, 80, 70 with alpha 0
  // returns as the same colour with alpha 255, not as black.
  for (int y = 0; y < bm.getHeight(); ++y)
    for (int x = 0; x < bm.getWidth(); ++x) ASSERT_EQ(back->row(y)[x], bm.row(y)[x] | 0xFF000000u) << x << "," << y;
  const std::vector<uint8_t> bytes = LICE_EncodePNG(&bm, true);
  auto fromMemory = LICE_LoadPNGFromMemory(bytes.data(), bytes.size());
  ASSERT_TRUE(fromMemory);
  EXPECT_EQ(fromMemory->row(3)[4], LICE_RGBA(90, 80, 70, 255));
}

TEST(Png, WritingFailsCleanly) {
  const LICE_MemBitmap bm = Sample();
  // The parent directory is never created, so the file cannot be opened.
  EXPECT_FALSE(LICE_WritePNG((ScratchDir() / "no-such-dir" / "x.png").string(), &bm));
  // A bitmap without a size has no pixels to encode; the file writer reports this as false and the
  // encoder as an empty vector.
  LICE_MemBitmap empty;
  EXPECT_FALSE(LICE_WritePNG((ScratchDir() / "empty.png").string(), &empty));
  EXPECT_TRUE(LICE_EncodePNG(&empty).empty());
}

// Rewrites the IHDR size of a PNG (with a valid CRC) so only the size check can refuse it.
std::vector<uint8_t> WithSize(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
  // PNG stores integers with the high byte first: 40000 is 0x9C40 and is written as 00 00 9C 40.
  auto put = [&](size_t at, uint32_t v) {
    png[at] = v >> 24;
    png[at + 1] = (v >> 16) & 255;
    png[at + 2] = (v >> 8) & 255;
    png[at + 3] = v & 255;
  };
  // Eight signature bytes, the chunk length and the chunk type, four bytes each, put the width at
  // 16 and the height at 20.
  put(16, w);
  put(20, h);
  // Must come after both size writes. The CRC covers the chunk type and its 13 data bytes, 17
  // bytes from offset 12, and is stored right behind them at 29.
  put(29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));
  return png;
}

TEST(Png, BadInputIsRefused) {
  const LICE_MemBitmap bm = Sample();
  const std::vector<uint8_t> good = LICE_EncodePNG(&bm);
  // Keeps the writes of WithSize, which reach up to byte 32, inside the vector.
  ASSERT_GT(good.size(), 40u);
  // Patching in the true size must still load; otherwise the refusals below could come from a
  // broken patch instead of the size check.
  EXPECT_TRUE(LICE_LoadPNGFromMemory(WithSize(good, 37, 11).data(), good.size())) << "the patch itself is sound";

  const std::vector<uint8_t> truncated(good.begin(), good.begin() + good.size() / 2);
  const std::vector<uint8_t> garbage(300, 0x5A);
  const std::vector<uint8_t> huge = WithSize(good, 40000, 40000);
  // Each limit is tried alone: 40000 x 1 has few pixels but too long a side, while 6000 x 6000 has
  // allowed sides but 36 million pixels.
  const std::vector<uint8_t> tooWide = WithSize(good, 40000, 1);
  const std::vector<uint8_t> tooMany = WithSize(good, 6000, 6000);
  for (const auto* bytes : {&truncated, &garbage, &huge, &tooWide, &tooMany})
    EXPECT_FALSE(LICE_LoadPNGFromMemory(bytes->data(), bytes->size()));
  EXPECT_FALSE(LICE_LoadPNGFromMemory(nullptr, 10));
  EXPECT_FALSE(LICE_LoadPNG((ScratchDir() / "missing.png").string()));
}

// Frames are stacked vertically, so the bitmap is frameW wide and frameH * frames high: 64 frames
// of 64 x 64 make 64 x 4096.
struct ImageSpec {
  int id;
  const char* name;
  int frames, frameW, frameH;
};

// Resource number, file, frames and frame size of every editor image.
const ImageSpec kImages[] = {
    {100, "bg2.png", 1, 1024, 600},      {101, "KnobBigNew.png", 64, 64, 64}, {102, "SwitchNew.png", 2, 24, 20},
    {103, "MyFader.png", 1, 20, 12},     {104, "Logo.png", 1, 128, 58},      {105, "SwitchSolo.png", 2, 20, 16},
    {106, "SwitchHide.png", 2, 20, 16},  {107, "KnobMedium.png", 64, 48, 48}, {108, "KnobSmall.png", 64, 32, 32},
    {109, "KnobBigFat.png", 64, 64, 64}, {110, "FilterTypes.png", 8, 64, 64}, {111, "Circ.png", 10, 29, 29},
    {112, "Q.png", 1, 120, 72},          {113, "lock.png", 2, 20, 14},       {114, "trash.png", 1, 16, 15},
};

TEST(Resources, EveryEditorImageIsEmbeddedWithItsSizeAndFrames) {
  size_t count = 0;
  LICE_EmbeddedImages(&count);
  // Catches an image that was embedded without getting a row in the table, which the loop below
  // cannot notice.
  EXPECT_EQ(count, std::size(kImages));
  for (const ImageSpec& s : kImages) {
    SCOPED_TRACE(s.name);
    const LICE_EmbeddedImage* e = LICE_FindEmbeddedImage(s.id);
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->name, s.name);
    const LICE_IBitmap* bm = LICE_LoadResourceBitmap(s.id);
    ASSERT_TRUE(bm);
    EXPECT_EQ(bm->getWidth(), s.frameW);
    EXPECT_EQ(bm->getHeight(), s.frameH * s.frames);
    EXPECT_EQ(LICE_LoadResourceBitmap(s.id), bm) << "decoded once, then shared";
  }
}

TEST(Resources, ImagesAreNotEmptyAndTransparentPixelsCarryNoColour) {
  for (const ImageSpec& s : kImages) {
    const LICE_IBitmap* bm = LICE_LoadResourceBitmap(s.id);
    ASSERT_TRUE(bm);
    // Every frame has visible content.
    for (int f = 0; f < s.frames; ++f) {
      // Counts clearly visible pixels, alpha above 128, so that a frame holding nothing but faint
      // edges does not pass.
      int opaque = 0;
      for (int y = f * s.frameH; y < (f + 1) * s.frameH; ++y)
        for (int x = 0; x < s.frameW; ++x) {
          const LICE_pixel p = bm->row(y)[x];
          opaque += LICE_GETA(p) > 128;
          // For these images a fully transparent pixel must be 0 in all channels. The loader
          // itself would keep a colour there, so this is a property of the image data.
          if (LICE_GETA(p) == 0) {
            ASSERT_EQ(p, 0u) << s.name << " at " << x << "," << y;
          }
        }
      EXPECT_GT(opaque, 0) << s.name << " frame " << f;
    }
  }
  // Neighbouring knob frames differ: the pointer moves.
  const LICE_IBitmap* knob = LICE_LoadResourceBitmap(101);
  ASSERT_TRUE(knob);
  // Equal sizes give both copies the same layout, which lets the raw memory be compared. Frame 20
  // starts at row 20 * 64 = 1280, frame 21 at row 1344.
  LICE_MemBitmap a(64, 64), b(64, 64);
  LICE_Blit(&a, knob, 0, 0, 0, 20 * 64, 64, 64);
  LICE_Blit(&b, knob, 0, 0, 0, 21 * 64, 64, 64);
  EXPECT_NE(std::memcmp(a.getBits(), b.getBits(), 64 * 64 * sizeof(LICE_pixel)), 0);
}

TEST(Resources, UnknownNumbersFindNothing) {
  // 99 lies just below the lowest number in the table, 100.
  EXPECT_EQ(LICE_FindEmbeddedImage(99), nullptr);
  EXPECT_EQ(LICE_LoadResourceBitmap(99), nullptr);
}

}  // namespace
