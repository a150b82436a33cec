#pragma once
// Checks on what a headless editor shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/graphics/GraphicsTypes.h"
#include "lice/lice.h"

// Whether `picture` shows frame `frame` (1-based) of a vertical strip at dest, drawn by source alpha at full
// weight over an opaque black background.
inline ::testing::AssertionResult ShowsFrame(const LICE_IBitmap& picture, const BitmapRef& strip, const Rect& dest,
                                             int frame) {
  LICE_MemBitmap expected(dest.W(), dest.H());
  LICE_FillRect(&expected, 0, 0, dest.W(), dest.H(), LICE_RGBA(0, 0, 0, 255), 1.0f, LICE_BLIT_MODE_COPY);
  LICE_Blit(&expected, strip.bitmap, 0, 0, 0, (frame - 1) * strip.FrameHeight(), dest.W(), dest.H(), 1.0f,
            LICE_BLIT_MODE_ALPHA);
  for (int y = 0; y < dest.H(); ++y) {
    for (int x = 0; x < dest.W(); ++x) {
      if (LICE_GetPixel(&picture, dest.left + x, dest.top + y) != LICE_GetPixel(&expected, x, y)) {
        return ::testing::AssertionFailure() << "frame " << frame << " differs at " << dest.left + x << ","
                                             << dest.top + y;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The largest red, green or blue value inside r.
inline int Brightest(const LICE_IBitmap& picture, const Rect& r) {
  int m = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const LICE_pixel p = LICE_GetPixel(&picture, x, y);
      m = std::max({m, LICE_GETR(p), LICE_GETG(p), LICE_GETB(p)});
    }
  }
  return m;
}

// The sum of red, green and blue over the part of r inside the picture: how much is drawn there.
inline long long Ink(const LICE_IBitmap& picture, const Rect& r) {
  long long sum = 0;
  for (int y = std::max(0, r.top); y < std::min(r.bottom, picture.getHeight()); ++y) {
    for (int x = std::max(0, r.left); x < std::min(r.right, picture.getWidth()); ++x) {
      const LICE_pixel p = LICE_GetPixel(&picture, x, y);
      sum += LICE_GETR(p) + LICE_GETG(p) + LICE_GETB(p);
    }
  }
  return sum;
}

// Whether every pixel inside r is the same: nothing is drawn there over a plain fill.
inline bool Plain(const LICE_IBitmap& picture, const Rect& r) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (LICE_GetPixel(&picture, x, y) != LICE_GetPixel(&picture, r.left, r.top)) return false;
    }
  }
  return true;
}

// Whether two pictures are equal inside r.
inline bool SameInside(const LICE_IBitmap& a, const LICE_IBitmap& b, const Rect& r) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (LICE_GetPixel(&a, x, y) != LICE_GetPixel(&b, x, y)) return false;
    }
  }
  return true;
}
