// Per-pixel blend rules shared by the kit's sources (see lice.h for their definition).
#pragma once

#include "lice/lice.h"

namespace lice_detail {

// Multiplies before dividing, and the division truncates toward zero: d = 10, s = 5, W = 128 gives
// 8. W = 256 gives exactly s.
inline int Lerp(int d, int s, int W) { return d + (s - d) * W / 256; }

// With non-negative channels and weight the sum can just overshoot upward, so one bound is enough.
inline int AddSat(int d, int s, int W) {
  const int v = d + s * W / 256;
  return v > 255 ? 255 : v;
}

inline int Dodge(int d, int s) {
  // Also keeps the divisor below from being zero. For d = 100, s = 128 the result is 25500 / 127 =
  // 200.
  if (s >= 255) return 255;
  const int t = d * 255 / (255 - s);
  return t > 255 ? 255 : t;
}

// Nothing is masked, so each channel must already be in 0..255 or it would spill into its
// neighbour.
inline LICE_pixel Pack(int r, int g, int b, int a) {
  return (static_cast<LICE_pixel>(a) << 24) | (static_cast<LICE_pixel>(r) << 16) |
         (static_cast<LICE_pixel>(g) << 8) | static_cast<LICE_pixel>(b);
}

inline int NormaliseMode(int mode) {
  return (mode == LICE_BLIT_MODE_COPY || mode == LICE_BLIT_MODE_ADD || mode == LICE_BLIT_MODE_DODGE)
             ? mode
             : LICE_BLIT_MODE_ALPHA;
}

template <int Mode>
inline LICE_pixel BlendOne(LICE_pixel d, LICE_pixel s, int W) {
  const int dr = LICE_GETR(d), dg = LICE_GETG(d), db = LICE_GETB(d), da = LICE_GETA(d);
  const int sr = LICE_GETR(s), sg = LICE_GETG(s), sb = LICE_GETB(s), sa = LICE_GETA(s);
  if constexpr (Mode == LICE_BLIT_MODE_COPY) {
    if (W >= 256) return s;
    return Pack(Lerp(dr, sr, W), Lerp(dg, sg, W), Lerp(db, sb, W), Lerp(da, sa, W));
  } else if constexpr (Mode == LICE_BLIT_MODE_ADD) {
    return Pack(AddSat(dr, sr, W), AddSat(dg, sg, W), AddSat(db, sb, W), AddSat(da, sa, W));
  } else if constexpr (Mode == LICE_BLIT_MODE_DODGE) {
    // Colours move toward the dodged value by W, while alpha is added with saturation.
    return Pack(Lerp(dr, Dodge(dr, sr), W), Lerp(dg, Dodge(dg, sg), W), Lerp(db, Dodge(db, sb), W),
                AddSat(da, sa, W));
  } else {
    // Weight and source alpha combine with rounding: W = 128 and sa = 128 give 16511 / 255 = 64.
    // The result reaches 256 just when both are at full strength.
    const int a = (W * sa + 127) / 255;
    if (a >= 256) return s;
    if (a <= 0) return d;
    return Pack(Lerp(dr, sr, a), Lerp(dg, sg, a), Lerp(db, sb, a), da + (255 - da) * a / 256);
  }
}

// Chooses the rule per pixel; loops over many pixels are better served by instantiating BlendOne
// directly.
inline LICE_pixel BlendAny(LICE_pixel d, LICE_pixel s, int W, int mode) {
  switch (mode) {
    case LICE_BLIT_MODE_COPY: return BlendOne<LICE_BLIT_MODE_COPY>(d, s, W);
    case LICE_BLIT_MODE_ADD: return BlendOne<LICE_BLIT_MODE_ADD>(d, s, W);
    case LICE_BLIT_MODE_DODGE: return BlendOne<LICE_BLIT_MODE_DODGE>(d, s, W);
    default: return BlendOne<LICE_BLIT_MODE_ALPHA>(d, s, W);
  }
}

// Blends one pixel of dest at (x, y), which the caller has already clipped.
inline void Plot(LICE_IBitmap* dest, int x, int y, LICE_pixel color, int W, int mode) {
  LICE_pixel* p = dest->row(y) + x;
  *p = BlendAny(*p, color, W, mode);
}

// Like Plot, but checks the bounds itself.
inline void PlotClipped(LICE_IBitmap* dest, int x, int y, LICE_pixel color, int W, int mode) {
  if (x < 0 || y < 0 || x >= dest->getWidth() || y >= dest->getHeight()) return;
  Plot(dest, x, y, color, W, mode);
}

// Plot with a float weight (already multiplied by coverage).
inline void PlotCoverage(LICE_IBitmap* dest, int x, int y, LICE_pixel color, float weight, int mode) {
  const int W = LICE_WeightToInt(weight);
  // Coverage too faint to give a weight is dropped before the pixel is touched.
  if (W <= 0) return;
  PlotClipped(dest, x, y, color, W, mode);
}

}  // namespace lice_detail
