// Helpers for the kit's tests: bitmaps as text pictures and ink boxes.
#pragma once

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
