#pragma once
// Helpers for the 3D renderer's tests: pictures of small bitmaps, a raster surface over a bitmap of its own,
// and a layer with guard pixels around it that shows any write past its edges.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analyser/Raster3D.h"
#include "analyser/Renderer3D.h"
#include "lice/lice.h"

// One character per pixel, rows ending in '\n': '.' for `background`, the legend's character for its colour,
// '?' for anything else.
inline std::string Picture(const LICE_IBitmap& bm, const std::vector<std::pair<LICE_pixel, char>>& legend,
                           LICE_pixel background = 0) {
  std::string s;
  for (int y = 0; y < bm.getHeight(); ++y) {
    for (int x = 0; x < bm.getWidth(); ++x) {
      const LICE_pixel p = bm.row(y)[x];
      char c = p == background ? '.' : '?';
      for (const auto& [colour, ch] : legend) {
        if (p == colour) c = ch;
      }
      s += c;
    }
    s += '\n';
  }
  return s;
}

// The renderer drawing into the whole of a w × h layer, its depth cleared.
inline void AttachWhole(Renderer3D& r, LICE_IBitmap* layer) {
  r.Attach(layer);
  r.SetTarget(0, 0, layer->getWidth(), layer->getHeight());
  r.ClearDepth();
}

// A w × h bitmap with a depth buffer of its own, cleared, and a surface over both. The target may be given a
// different size than the bitmap (the writable part stays the bitmap).
struct RasterBench {
  LICE_MemBitmap bm;
  std::vector<int32_t> depth;
  RasterSurface surface;

  RasterBench(int32_t w, int32_t h, LICE_pixel background = 0) : RasterBench(w, h, w, h, background) {}
  RasterBench(int32_t w, int32_t h, int32_t targetW, int32_t targetH, LICE_pixel background = 0)
      : bm(w, h), depth(static_cast<std::size_t>(w) * h, Renderer3D::kDepthClear) {
    LICE_Clear(&bm, background);
    surface.pixels = bm.getBits();
    surface.pixelSpan = bm.getRowSpan();
    surface.depth = depth.data();
    surface.depthSpan = w;
    surface.width = targetW;
    surface.height = targetH;
    surface.clipX1 = std::min(w, targetW);
    surface.clipY1 = std::min(h, targetH);
  }
  int32_t Depth(int32_t x, int32_t y) const { return depth[static_cast<std::size_t>(y) * bm.getWidth() + x]; }
  LICE_pixel Pixel(int32_t x, int32_t y) const { return bm.row(y)[x]; }

  void Draw(const std::vector<RasterOp>& ops) { RasteriseOps(surface, WholeSurface(surface), ops.data(), ops.size()); }
  void Triangle(ScreenVertex a, ScreenVertex b, ScreenVertex c, LICE_pixel colour) {
    RasterOp op;
    if (BuildTriangleOp(surface, a, b, c, colour, &op)) Draw({op});
  }
  void Line(ScreenVertex a, ScreenVertex b, LICE_pixel colour, bool aa = false) {
    RasterOp op;
    if (BuildLineOp(surface, a, b, colour, aa, &op)) Draw({op});
  }
};

// A layer whose rows sit inside a wider buffer with a border of guard pixels on every side: the renderer
// sees a w × h bitmap; Intact() tells whether anything outside it was touched.
class GuardedLayer : public LICE_IBitmap {
 public:
  static constexpr LICE_pixel kGuard = 0x5A5A5A5Au;
  static constexpr int32_t kBorder = 4;
  GuardedLayer(int32_t w, int32_t h)
      : mW(w), mH(h), mSpan(w + 2 * kBorder),
        mBuffer(static_cast<std::size_t>(mSpan) * (h + 2 * kBorder), kGuard) {
    for (int32_t y = 0; y < h; ++y) std::fill_n(row(y), w, LICE_pixel{0});
  }
  LICE_pixel* getBits() override { return mBuffer.data() + kBorder * mSpan + kBorder; }
  const LICE_pixel* getBits() const override { return mBuffer.data() + kBorder * mSpan + kBorder; }
  int getWidth() const override { return mW; }
  int getHeight() const override { return mH; }
  int getRowSpan() const override { return mSpan; }
  bool resize(int, int) override { return false; }
  bool Intact() const {
    for (int32_t y = -kBorder; y < mH + kBorder; ++y) {
      for (int32_t x = -kBorder; x < mW + kBorder; ++x) {
        const bool inside = x >= 0 && x < mW && y >= 0 && y < mH;
        if (!inside && mBuffer[static_cast<std::size_t>(y + kBorder) * mSpan + (x + kBorder)] != kGuard) return false;
      }
    }
    return true;
  }

 private:
  int32_t mW, mH, mSpan;
  std::vector<LICE_pixel> mBuffer;
};
