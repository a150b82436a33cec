// Helpers for the kit's tests: bitmaps as text pictures, ink boxes and frame-coded strips.
#pragma once

#include <memory>
#include <string>

#include "lice/lice.h"

// One character per pixel, rows separated by '\n': '.' for the background value, '#' for `ink`, '?' otherwise.
inline std::string Picture(const LICE_IBitmap& bm, LICE_pixel ink, LICE_pixel background = 0) {
  std::string s;
  for (int y = 0; y < bm.getHeight(); ++y) {
    for (int x = 0; x < bm.getWidth(); ++x) {
      const LICE_pixel p = bm.row(y)[x];
      s += p == background ? '.' : p == ink ? '#' : '?';
    }
    s += '\n';
  }
  return s;
}

struct InkBox {
  int left = 0, top = 0, right = 0, bottom = 0;  // half-open; all 0 when there is no ink
  int count = 0;
};

// Pixels that differ from `background`.
inline InkBox FindInk(const LICE_IBitmap& bm, LICE_pixel background = 0) {
  InkBox b;
  b.left = bm.getWidth();
  b.top = bm.getHeight();
  for (int y = 0; y < bm.getHeight(); ++y)
    for (int x = 0; x < bm.getWidth(); ++x)
      if (bm.row(y)[x] != background) {
        ++b.count;
        if (x < b.left) b.left = x;
        if (y < b.top) b.top = y;
        if (x + 1 > b.right) b.right = x + 1;
        if (y + 1 > b.bottom) b.bottom = y + 1;
      }
  if (b.count == 0) b = InkBox{};
  return b;
}

// Same size and the same pixels, compared row by row: whatever lies past the width of a row is no part of it.
inline bool PicturesEqual(const LICE_IBitmap& a, const LICE_IBitmap& b) {
  if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight()) return false;
  for (int y = 0; y < a.getHeight(); ++y)
    for (int x = 0; x < a.getWidth(); ++x)
      if (a.row(y)[x] != b.row(y)[x]) return false;
  return true;
}

// Frame-coded strips: every frame one flat colour, so one pixel read tells which frame was drawn.
// The opaque colour of frame k (0 <= k < 4096); distinct for every k.
inline LICE_pixel FrameCodeColor(int frame) {
  return LICE_RGBA(0x5C, 0xA0 | ((frame >> 8) & 15), frame & 255, 255);
}
// The frame whose code colour p is, or -1 when p is no code colour.
inline int FrameFromCodeColor(LICE_pixel p) {
  if (LICE_GETR(p) != 0x5C || (LICE_GETG(p) & 0xF0) != 0xA0 || LICE_GETA(p) != 255) return -1;
  return ((LICE_GETG(p) & 15) << 8) | LICE_GETB(p);
}
// A strip of `frames` frames of frameW × frameH, stacked vertically or side by side; null when the strip would
// exceed the largest bitmap or a dimension is below 1.
inline std::unique_ptr<LICE_MemBitmap> MakeFrameCodedStrip(int frameW, int frameH, int frames, bool horizontal) {
  if (frameW < 1 || frameH < 1 || frames < 1 || frames > 4096) return nullptr;
  const long long w = horizontal ? static_cast<long long>(frameW) * frames : frameW;
  const long long h = horizontal ? frameH : static_cast<long long>(frameH) * frames;
  if (w > LICE_MAX_SIDE || h > LICE_MAX_SIDE || w * h > LICE_MAX_PIXELS) return nullptr;
  auto bm = std::make_unique<LICE_MemBitmap>(static_cast<int>(w), static_cast<int>(h));
  for (int k = 0; k < frames; ++k) {
    if (horizontal)
      LICE_FillRect(bm.get(), k * frameW, 0, frameW, frameH, FrameCodeColor(k));
    else
      LICE_FillRect(bm.get(), 0, k * frameH, frameW, frameH, FrameCodeColor(k));
  }
  return bm;
}
