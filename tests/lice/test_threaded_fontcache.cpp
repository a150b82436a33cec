// The font cache and shared fonts used by two threads at once (the editor and a render thread).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "lice/lice.h"
#include "lice/lice_text.h"

namespace {

LICE_FontDesc Desc(const char* face, int size, int style) {
  LICE_FontDesc d;
  d.SetFace(face);
  d.size = size;
  d.style = style;
  return d;
}

// Keys no other test of this program uses, so every one is new to the cache.
std::vector<LICE_FontDesc> Keys() {
  std::vector<LICE_FontDesc> keys;
  for (const char* face : {"Tahoma", "Verdana"})
    for (int size : {9, 10, 11, 17, 23})
      for (int style : {0, 1, 2}) keys.push_back(Desc(face, size, style));
  return keys;
}

void DrawSample(LICE_CachedFont* f, LICE_MemBitmap& bm) {
  LICE_Rect r{2, 2, bm.getWidth() - 2, bm.getHeight() - 2};
  f->DrawText(&bm, "0 dB -12.5 kHz\nFILTER 1", -1, &r, LICE_DT_CENTER, LICE_RGBA(230, 240, 235, 255));
}

TEST(FontCacheThreads, TwoThreadsMissingAtOnceGetOneFontPerKey) {
  const std::vector<LICE_FontDesc> keys = Keys();
  const size_t before = LICE_FontCacheCount();
  std::vector<LICE_CachedFont*> got[2];
  std::atomic<int> ready{0};
  auto work = [&](int t) {
    ready.fetch_add(1);
    while (ready.load() < 2) std::this_thread::yield();
    // The two threads walk the keys in opposite orders, so they meet in the middle on the same misses.
    for (size_t i = 0; i < keys.size(); ++i) {
      const size_t k = t == 0 ? i : keys.size() - 1 - i;
      got[t].push_back(LICE_FindOrCreateFont(keys[k]));
    }
    if (t == 1) std::reverse(got[t].begin(), got[t].end());
  };
  std::thread a(work, 0), b(work, 1);
  a.join();
  b.join();
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_NE(got[0][i], nullptr);
    EXPECT_EQ(got[0][i], got[1][i]) << "key " << i;
  }
  EXPECT_EQ(LICE_FontCacheCount(), before + keys.size());
}

TEST(FontCacheThreads, SharedFontsDrawTheSameFromBothThreads) {
  LICE_CachedFont* shared = LICE_FindOrCreateFont(Desc("Tahoma", 12, 1));
  ASSERT_TRUE(shared);
  LICE_MemBitmap reference(160, 40);
  DrawSample(shared, reference);

  std::atomic<bool> mismatch{false};
  auto work = [&](int seed) {
    LICE_MemBitmap bm(160, 40);
    for (int round = 0; round < 60; ++round) {
      LICE_Clear(&bm, 0);
      // Fresh glyphs of another size are rendered into the shared font's neighbours meanwhile.
      LICE_CachedFont* other = LICE_FindOrCreateFont(Desc("Verdana", 12 + (round + seed) % 5, 0));
      LICE_Rect r{0, 0, 160, 40};
      if (other) other->DrawText(&bm, "x", -1, &r, 0, LICE_RGBA(1, 1, 1, 255));
      LICE_Clear(&bm, 0);
      DrawSample(shared, bm);
      int w = 0, h = 0;
      shared->MeasureText("abc", -1, &w, &h);
      if (h != 12 || std::memcmp(bm.getBits(), reference.getBits(), 160 * 40 * sizeof(LICE_pixel)) != 0)
        mismatch = true;
    }
  };
  std::thread a(work, 0), b(work, 3);
  a.join();
  b.join();
  EXPECT_FALSE(mismatch.load());
}

}  // namespace
