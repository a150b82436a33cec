/*
 * Packs a frame number into the low bits of a flat colour and reads it back from a pixel. Red,
 * alpha and the high half of green are fixed marks, tested before the number is read.
 */
#include "lice/lice_framecode.h"

namespace {
constexpr int kMarkerRed = 0x5C;
constexpr int kMarkerGreenHigh = 0xA0;
}  // namespace

LICE_pixel LICE_FrameCodeColor(int frame) {
  // Twelve bits fit: frame 291 (0x123) gives green 0xA1 and blue 0x23, while 4096 would wrap to
  // frame 0's colour.
  return LICE_RGBA(kMarkerRed, kMarkerGreenHigh | ((frame >> 8) & 15), frame & 255, 255);
}

int LICE_FrameFromCodeColor(LICE_pixel p) {
  if (LICE_GETR(p) != kMarkerRed || (LICE_GETG(p) & 0xF0) != kMarkerGreenHigh || LICE_GETA(p) != 255) return -1;
  return ((LICE_GETG(p) & 15) << 8) | LICE_GETB(p);
}

std::unique_ptr<LICE_MemBitmap> LICE_MakeFrameCodedStrip(int frameW, int frameH, int frames, bool horizontal) {
  if (frameW < 1 || frameH < 1 || frames < 1 || frames > 4096) return nullptr;
  // Widened before multiplying, so the size check sees the true product.
  const long long w = horizontal ? static_cast<long long>(frameW) * frames : frameW;
  const long long h = horizontal ? frameH : static_cast<long long>(frameH) * frames;
  if (w > LICE_MAX_SIDE || h > LICE_MAX_SIDE || w * h > LICE_MAX_PIXELS) return nullptr;
  auto bm = std::make_unique<LICE_MemBitmap>(static_cast<int>(w), static_cast<int>(h));
  for (int k = 0; k < frames; ++k) {
    if (horizontal)
      LICE_FillRect(bm.get(), k * frameW, 0, frameW, frameH, LICE_FrameCodeColor(k));
    else
      LICE_FillRect(bm.get(), 0, k * frameH, frameW, frameH, LICE_FrameCodeColor(k));
  }
  return bm;
}
