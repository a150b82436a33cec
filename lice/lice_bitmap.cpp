// Bitmaps, rectangle fills and blits.
#include <algorithm>
#include <cstring>

#include "lice/lice.h"
#include "lice/lice_blend.h"

#if defined(__SSE4_1__)
#include <smmintrin.h>
#define LICE_HAVE_SSE41 1
#endif

using namespace lice_detail;

// The new zero-filled buffer is built before a member changes, so a refused size returns false
// with the old picture intact. Old pixels are not carried over. A zero width or height is accepted
// and leaves an empty buffer with span 0.
bool LICE_MemBitmap::resize(int w, int h) {
  // The product is widened to long long so it cannot wrap before it is compared with the limit.
  if (w < 0 || h < 0 || w > LICE_MAX_SIDE || h > LICE_MAX_SIDE ||
      static_cast<long long>(w) * h > LICE_MAX_PIXELS)
    return false;
  // The limits hold for the picture; the padding of a row adds at most 16 pixels to it.
  const int span = w > 0 && h > 0 ? LICE_RowSpanFor(w) : 0;
  std::vector<LICE_pixel> fresh(static_cast<size_t>(span) * static_cast<size_t>(h), 0);
  // The old storage now belongs to fresh and is freed on return, so pointers into the previous
  // pixels must not be kept across a resize.
  pixels_.swap(fresh);
  w_ = w;
  h_ = h;
  span_ = span;
  return true;
}

// The weight is clamped here because the blend maths relies on 0..256, where 256 means full
// strength. The mode needs no check, since BlendAny treats unknown values as alpha.
LICE_pixel LICE_BlendPixel(LICE_pixel dest, LICE_pixel src, int W, int mode) {
  return BlendAny(dest, src, std::clamp(W, 0, 256), mode);
}

// Stores the colour without blending, alpha byte included. Going row by row touches just the
// visible width and leaves the row padding alone.
void LICE_Clear(LICE_IBitmap* dest, LICE_pixel color) {
  if (!dest) return;
  for (int y = 0; y < dest->getHeight(); ++y) std::fill_n(dest->row(y), dest->getWidth(), color);
}

// Outside the bitmap the result is 0, which a caller cannot tell from a stored pixel of value 0.
LICE_pixel LICE_GetPixel(const LICE_IBitmap* bm, int x, int y) {
  if (!bm || x < 0 || y < 0 || x >= bm->getWidth() || y >= bm->getHeight()) return 0;
  return bm->row(y)[x];
}

void LICE_PutPixel(LICE_IBitmap* dest, int x, int y, LICE_pixel color, float alpha, int mode) {
  if (!dest) return;
  PlotClipped(dest, x, y, color, LICE_WeightToInt(alpha), NormaliseMode(mode));
}

namespace {

// Clips the half-open span [x, x + w) to [0, limit); false when nothing is left.
bool ClipSpan(long long& x, long long& w, int limit) {
  // The part left of zero is cut from the length: x = -3, w = 10 becomes x = 0, w = 7.
  if (x < 0) {
    w += x;
    x = 0;
  }
  // With limit 100, x = 95 and w = 10 leave w = 5. A start at or past the limit gives zero or
  // less, which the return reports as empty, as it does a negative w.
  if (x + w > limit) w = limit - x;
  return w > 0;
}

#if LICE_HAVE_SSE41
// Four pixels at a time, bit-exact with BlendOne: d + trunc((s - d) * a / 256) is computed as
// d + ((max(s - d, 0) * a) >> 8) - ((max(d - s, 0) * a) >> 8), every product fitting 16 bits.
inline __m128i LerpQuad(__m128i d, __m128i s, __m128i aLo, __m128i aHi) {
  const __m128i zero = _mm_setzero_si128();
  // In each byte at most one of pos and neg is nonzero. Shifting the two magnitudes separately
  // rounds toward zero like the scalar division: d = 10, s = 5, a = 128 gives 10 - (640 >> 8) = 8,
  // where an arithmetic shift of -640 would give 7.
  const __m128i pos = _mm_subs_epu8(s, d), neg = _mm_subs_epu8(d, s);
  const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
  const __m128i upLo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pos, zero), aLo), 8);
  const __m128i upHi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(pos, zero), aHi), 8);
  const __m128i dnLo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(neg, zero), aLo), 8);
  const __m128i dnHi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(neg, zero), aHi), 8);
  // With weights of 0..256 the sums lie between d and s, so the saturating pack never has to clip.
  return _mm_packus_epi16(_mm_sub_epi16(_mm_add_epi16(dLo, upLo), dnLo), _mm_sub_epi16(_mm_add_epi16(dHi, upHi), dnHi));
}

// Per-pixel source-alpha weights a = (W * sa + 127) / 255 spread over each pixel's four 16-bit lanes.
inline void AlphaWeights(__m128i s, __m128i W, __m128i& aLo, __m128i& aHi) {
  const __m128i x = _mm_add_epi32(_mm_mullo_epi32(_mm_srli_epi32(s, 24), W), _mm_set1_epi32(127));
  // Exact division by 255 without a divide, valid because x is at most 256 * 255 + 127 = 65407.
  // For W = 256 and sa = 128, x = 32895 and (32895 + 1 + 128) >> 8 = 129.
  const __m128i a = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
  // Two bytes of each weight are copied because a weight can reach 256, which does not fit in one.
  aLo = _mm_shuffle_epi8(a, _mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
  aHi = _mm_shuffle_epi8(a, _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
}

// By source alpha: the alpha byte goes toward 255 instead of toward the source alpha.
int AlphaRowSimd(LICE_pixel* d, const LICE_pixel* s, int n, int W) {
  const __m128i w = _mm_set1_epi32(W), opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  // Whole groups of four are handled here; the returned count tells the caller where its scalar
  // loop must take over.
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i aLo, aHi;
    AlphaWeights(sv, w, aLo, aHi);
    // Forcing the source alpha to 255 lets one lerp serve all four channels. It also matches
    // BlendOne's early return of s, since a weight of 256 needs W = 256 and a source alpha of 255,
    // where the forced byte changes nothing.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), LerpQuad(dv, _mm_or_si128(sv, opaque), aLo, aHi));
  }
  return i;
}

int CopyRowSimd(LICE_pixel* d, const LICE_pixel* s, int n, int W) {
  // One weight serves all channels, alpha included, matching the copy rule in BlendOne.
  const __m128i a = _mm_set1_epi16(static_cast<short>(W));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), LerpQuad(dv, sv, a, a));
  }
  return i;
}

int AddRowSimd(LICE_pixel* d, const LICE_pixel* s, int n, int W) {
  const __m128i zero = _mm_setzero_si128(), a = _mm_set1_epi16(static_cast<short>(W));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // The source is scaled before the saturating add: d = 200, s = 100, W = 128 adds 50 and gives
    // 250. At full weight the scaling would return s unchanged, so it is skipped and 300 saturates
    // to 255.
    if (W < 256) {
      const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), a), 8);
      const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), a), 8);
      sv = _mm_packus_epi16(lo, hi);
    }
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_adds_epu8(dv, sv));
  }
  return i;
}

// A constant colour as a source row of four pixels.
template <typename Kernel>
void ConstRow(LICE_pixel* d, int n, LICE_pixel color, int W, Kernel kernel, int& done) {
  // The kernels read four source pixels per step, so the colour is repeated to fill one load.
  const LICE_pixel quad[4] = {color, color, color, color};
  // Each call handles exactly four pixels and returns 4, which moves the loop on. For n = 10, done
  // ends at 8 and FillRow's scalar loop blends the last two.
  done = 0;
  while (done + 4 <= n) done += kernel(d + done, quad, 4, W);
}
#endif

template <int Mode>
void FillRow(LICE_pixel* p, int n, LICE_pixel color, int W) {
  // At full weight a copy does not depend on the old pixels, so the row is simply stored.
  if constexpr (Mode == LICE_BLIT_MODE_COPY) {
    if (W >= 256) {
      std::fill_n(p, n, color);
      return;
    }
  }
  if constexpr (Mode == LICE_BLIT_MODE_ALPHA) {
    // The colour is constant, so its weight can be judged once for the row. The rounding must stay
    // the same as in BlendOne, or the shortcuts would disagree with the per-pixel result: W = 1
    // with alpha 100 gives 227 / 255 = 0 and the row is left alone.
    const int a = (W * LICE_GETA(color) + 127) / 255;
    if (a <= 0) return;
    if (a >= 256) {
      std::fill_n(p, n, color);
      return;
    }
  }
  // Stays 0 for dodge, or when SSE4.1 is not compiled in, and the scalar loop then does the whole
  // row.
  int i = 0;
#if LICE_HAVE_SSE41
  if constexpr (Mode == LICE_BLIT_MODE_ALPHA) ConstRow(p, n, color, W, AlphaRowSimd, i);
  if constexpr (Mode == LICE_BLIT_MODE_COPY) ConstRow(p, n, color, W, CopyRowSimd, i);
  if constexpr (Mode == LICE_BLIT_MODE_ADD) ConstRow(p, n, color, W, AddRowSimd, i);
#endif
  for (; i < n; ++i) p[i] = BlendOne<Mode>(p[i], color, W);
}

template <int Mode>
void FillRectT(LICE_IBitmap* dest, int x, int y, int w, int h, LICE_pixel color, int W) {
  // The rectangle must already be clipped, because neither this loop nor FillRow checks bounds.
  for (int yy = y; yy < y + h; ++yy) FillRow<Mode>(dest->row(yy) + x, w, color, W);
}

template <int Mode>
void BlitRow(LICE_pixel* d, const LICE_pixel* s, int n, int W) {
  if constexpr (Mode == LICE_BLIT_MODE_COPY) {
    // Unlike FillRow, there is no whole-row shortcut for alpha mode, since each source pixel
    // brings its own alpha.
    if (W >= 256) {
      std::memmove(d, s, static_cast<size_t>(n) * sizeof(LICE_pixel));
      return;
    }
  }
  int i = 0;
#if LICE_HAVE_SSE41
  if constexpr (Mode == LICE_BLIT_MODE_ALPHA) i = AlphaRowSimd(d, s, n, W);
  if constexpr (Mode == LICE_BLIT_MODE_COPY) i = CopyRowSimd(d, s, n, W);
  if constexpr (Mode == LICE_BLIT_MODE_ADD) i = AddRowSimd(d, s, n, W);
#endif
  for (; i < n; ++i) d[i] = BlendOne<Mode>(d[i], s[i], W);
}

}  // namespace

void LICE_FillRect(LICE_IBitmap* dest, int x, int y, int w, int h, LICE_pixel color, float alpha, int mode) {
  if (!dest) return;
  // Widened so that x + w cannot overflow for coordinates near the ends of int.
  long long cx = x, cy = y, cw = w, ch = h;
  if (!ClipSpan(cx, cw, dest->getWidth()) || !ClipSpan(cy, ch, dest->getHeight())) return;
  const int W = LICE_WeightToInt(alpha);
  const int ix = static_cast<int>(cx), iy = static_cast<int>(cy), iw = static_cast<int>(cw),
            ih = static_cast<int>(ch);
  // The mode is resolved once per rectangle, so the pixel loops carry no mode test.
  switch (NormaliseMode(mode)) {
    case LICE_BLIT_MODE_COPY: FillRectT<LICE_BLIT_MODE_COPY>(dest, ix, iy, iw, ih, color, W); break;
    case LICE_BLIT_MODE_ADD: FillRectT<LICE_BLIT_MODE_ADD>(dest, ix, iy, iw, ih, color, W); break;
    case LICE_BLIT_MODE_DODGE: FillRectT<LICE_BLIT_MODE_DODGE>(dest, ix, iy, iw, ih, color, W); break;
    default: FillRectT<LICE_BLIT_MODE_ALPHA>(dest, ix, iy, iw, ih, color, W); break;
  }
}

void LICE_DrawRect(LICE_IBitmap* dest, int x, int y, int w, int h, LICE_pixel color, float alpha, int mode) {
  // The far edges lie at x + w and y + h inclusive: x = 2, w = 3 draws columns 2 to 5, and w = 0
  // draws a single column.
  if (!dest || w < 0 || h < 0) return;
  // Edges beyond the bitmap are moved to just outside it, which keeps the arithmetic in range and draws the
  // same visible pixels.
  const long long W = dest->getWidth(), H = dest->getHeight();
  // Clamping to -1 rather than 0 matters: an edge off the left side must vanish in LICE_FillRect's
  // clipping, not show up as a line in column 0.
  const int L = static_cast<int>(std::clamp<long long>(x, -1, W));
  const int R = static_cast<int>(std::clamp<long long>(static_cast<long long>(x) + w, -1, W));
  const int T = static_cast<int>(std::clamp<long long>(y, -1, H));
  const int B = static_cast<int>(std::clamp<long long>(static_cast<long long>(y) + h, -1, H));
  // Top and bottom rows span the full width; the sides skip the corners so each pixel is blended once.
  LICE_FillRect(dest, L, T, R - L + 1, 1, color, alpha, mode);
  // With zero height both edges are the same row, and drawing it twice would blend it twice. The R
  // > L test below does the same for zero width.
  if (B > T) LICE_FillRect(dest, L, B, R - L + 1, 1, color, alpha, mode);
  if (B > T + 1) {
    LICE_FillRect(dest, L, T + 1, 1, B - T - 1, color, alpha, mode);
    if (R > L) LICE_FillRect(dest, R, T + 1, 1, B - T - 1, color, alpha, mode);
  }
}

void LICE_Blit(LICE_IBitmap* dest, const LICE_IBitmap* src, int dstx, int dsty, int srcx, int srcy, int w, int h,
               float alpha, int mode) {
  if (!dest || !src) return;
  // With srcx = -4, dstx = 10 and w = 20, clipping gives sx = 0, dx = 14, cw = 16, so each
  // remaining source pixel keeps its intended target.
  long long dx = dstx, dy = dsty, sx = srcx, sy = srcy, cw = w, ch = h;
  // Clip against the source, moving the destination along, then against the destination.
  if (sx < 0) { dx -= sx; cw += sx; sx = 0; }
  if (sy < 0) { dy -= sy; ch += sy; sy = 0; }
  cw = std::min<long long>(cw, src->getWidth() - sx);
  ch = std::min<long long>(ch, src->getHeight() - sy);
  // sx and cw move by opposite amounts, so sx + cw is unchanged and the source limit applied above
  // still holds.
  if (dx < 0) { sx -= dx; cw += dx; dx = 0; }
  if (dy < 0) { sy -= dy; ch += dy; dy = 0; }
  cw = std::min<long long>(cw, dest->getWidth() - dx);
  ch = std::min<long long>(ch, dest->getHeight() - dy);
  if (cw <= 0 || ch <= 0) return;
  const int W = LICE_WeightToInt(alpha);
  const int n = static_cast<int>(cw);
  const int m = NormaliseMode(mode);

  // Drawing a bitmap onto itself reads from a snapshot of the source region.
  std::vector<LICE_pixel> snapshot;
  const LICE_pixel* sbase = nullptr;
  // Counted in pixels, not bytes, as it is added to a pixel pointer.
  std::ptrdiff_t sspan = 0;
  // Without the copy, overlapping regions would read rows already written: shifting a picture down
  // by one row would repeat its first row.
  if (static_cast<const LICE_IBitmap*>(dest) == src) {
    snapshot.resize(static_cast<size_t>(cw * ch));
    for (long long r = 0; r < ch; ++r)
      std::memcpy(snapshot.data() + r * cw, src->row(static_cast<int>(sy + r)) + sx,
                  static_cast<size_t>(cw) * sizeof(LICE_pixel));
    sbase = snapshot.data();
    sspan = static_cast<std::ptrdiff_t>(cw);
  } else {
    sbase = src->row(static_cast<int>(sy)) + sx;
    sspan = src->getRowSpan();
  }
  for (long long r = 0; r < ch; ++r) {
    LICE_pixel* d = dest->row(static_cast<int>(dy + r)) + dx;
    const LICE_pixel* s = sbase + r * sspan;
    switch (m) {
      case LICE_BLIT_MODE_COPY: BlitRow<LICE_BLIT_MODE_COPY>(d, s, n, W); break;
      case LICE_BLIT_MODE_ADD: BlitRow<LICE_BLIT_MODE_ADD>(d, s, n, W); break;
      case LICE_BLIT_MODE_DODGE: BlitRow<LICE_BLIT_MODE_DODGE>(d, s, n, W); break;
      default: BlitRow<LICE_BLIT_MODE_ALPHA>(d, s, n, W); break;
    }
  }
}

void LICE_Copy(LICE_IBitmap* dest, const LICE_IBitmap* src) {
  // Copying onto itself must stop here, since a resize such as LICE_MemBitmap's would wipe the
  // source before it is read.
  if (!dest || !src || static_cast<const LICE_IBitmap*>(dest) == src) return;
  if (!dest->resize(src->getWidth(), src->getHeight())) return;
  // Rows are copied one at a time because the two bitmaps may have different row spans.
  for (int y = 0; y < src->getHeight(); ++y)
    std::memcpy(dest->row(y), src->row(y), static_cast<size_t>(src->getWidth()) * sizeof(LICE_pixel));
}
