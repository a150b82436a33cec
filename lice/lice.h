// The bitmap kit: 32-bit bitmaps and the clipped drawing primitives the editor is painted with.
//
// Conventions (every primitive follows them; the framework's wrappers rely on them):
//
// Pixels
//   A pixel is a 32-bit LICE_pixel holding (A << 24) | (R << 16) | (G << 8) | B, so in memory the bytes run
//   B, G, R, A. Colour channels are stored without premultiplied alpha: the colour of a pixel does not depend
//   on its alpha, and alpha is an independent fourth channel (the editor's grey-out reads it as opacity).
//   Packed colour parameters are the other way round: red + 256 * green + 65536 * blue, red in the LOW byte:
//   never reinterpret such an integer as a pixel.
//
// Coordinates and rectangle edges
//   Integer coordinates name pixels; pixel (x, y) is centred on (x, y) for the float-coordinate primitives
//   too, so a line from (0, 10) to (100, 10) lights exactly row 10, antialiased or not.
//   - Fills are half-open: LICE_FillRect(x, y, w, h) covers columns x .. x + w - 1 and rows y .. y + h - 1;
//     LICE_FillRoundRect and LICE_Blit cover the same w × h pixels.
//   - Outlines include both ends: LICE_DrawRect(x, y, w, h) draws the columns x and x + w and the rows y and
//     y + h (w + 1 by h + 1 pixels in all); LICE_RoundRect likewise. Lines include both end points.
//   - Every pixel of an outline is blended once, corners included.
//   - Circles: a pixel belongs to a filled circle when its centre lies within the radius; an outline takes
//     the pixels nearest to the radius, 8-connected.
//   - Angles (LICE_Arc) are in radians, 0 pointing right (+x) and growing clockwise on screen (y grows down).
//   Every primitive clips to the target bitmap: any part outside 0 .. width - 1, 0 .. height - 1 is dropped,
//   whatever the coordinates (a shape wholly outside draws nothing).
//
// Blend kinds and weights
//   Each operation takes a weight w (0 .. 1; it is turned into W = round(w * 256), clamped to 0 .. 256) and one
//   of the four kinds below, numbered like the editor's Blend kinds so a Blend's kind passes straight through.
//   d is the destination channel, s the source channel, sa the source alpha; divisions truncate toward zero.
//   - LICE_BLIT_MODE_ALPHA (0), by source alpha: a = round(W * sa / 255) (0 .. 256).
//       colour: d + (s - d) * a / 256.   alpha: d + (255 - d) * a / 256 ("over": the destination only gets
//       more opaque; an opaque source at weight 1 leaves alpha 255, a transparent one leaves it unchanged).
//   - LICE_BLIT_MODE_COPY (1), plain copy, the source alpha ignored as opacity:
//       all four channels, alpha included: d + (s - d) * W / 256 (at weight 1 the pixel becomes the source).
//   - LICE_BLIT_MODE_ADD (2): all four channels, alpha included: min(255, d + s * W / 256).
//   - LICE_BLIT_MODE_DODGE (3), colour dodge: t = 255 when s = 255, else min(255, d * 255 / (255 - s));
//       colour: d + (t - d) * W / 256.   alpha: min(255, d + sa * W / 256), as for ADD.
//   Antialiased primitives multiply the weight by the pixel's coverage before W is taken. Unknown kinds draw
//   as LICE_BLIT_MODE_ALPHA.
//
// A bitmap holds at most LICE_MAX_PIXELS pixels (the largest editor, LICE_MAX_WIDTH × LICE_MAX_HEIGHT) with each
// side at most LICE_MAX_SIDE (tall frame strips are long and narrow); a larger size is refused. None of this is thread-safe
// per bitmap: one thread draws into a bitmap at a time. Distinct bitmaps may be drawn from different threads.
#pragma once

#include <cstdint>
#include <vector>

using LICE_pixel = uint32_t;

constexpr int LICE_MAX_WIDTH = 5120;
constexpr int LICE_MAX_HEIGHT = 2880;
constexpr long long LICE_MAX_PIXELS = static_cast<long long>(LICE_MAX_WIDTH) * LICE_MAX_HEIGHT;
constexpr int LICE_MAX_SIDE = 32768;

enum LICE_BlendKind : int {
  LICE_BLIT_MODE_ALPHA = 0,
  LICE_BLIT_MODE_COPY = 1,
  LICE_BLIT_MODE_ADD = 2,
  LICE_BLIT_MODE_DODGE = 3,
};

constexpr LICE_pixel LICE_RGBA(int r, int g, int b, int a) {
  return (static_cast<LICE_pixel>(a & 255) << 24) | (static_cast<LICE_pixel>(r & 255) << 16) |
         (static_cast<LICE_pixel>(g & 255) << 8) | static_cast<LICE_pixel>(b & 255);
}
constexpr int LICE_GETB(LICE_pixel p) { return static_cast<int>(p & 255); }
constexpr int LICE_GETG(LICE_pixel p) { return static_cast<int>((p >> 8) & 255); }
constexpr int LICE_GETR(LICE_pixel p) { return static_cast<int>((p >> 16) & 255); }
constexpr int LICE_GETA(LICE_pixel p) { return static_cast<int>(p >> 24); }

// Pixels from one row to the next for rows `width` pixels long. Rows a multiple of 4096 bytes apart (or within 64
// bytes of one) put all pixels of a column into one set of the first-level cache and make reading a row wait for
// the write to the row above, so every walk down a column would miss at each row: such rows get 16 pixels more.
constexpr int LICE_RowSpanFor(int width) {
  const int bytes = (width * 4) % 4096;
  return bytes < 64 || bytes > 4096 - 64 ? width + 16 : width;
}

struct LICE_Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class LICE_IBitmap {
 public:
  virtual ~LICE_IBitmap() = default;
  virtual LICE_pixel* getBits() = 0;
  virtual const LICE_pixel* getBits() const = 0;
  virtual int getWidth() const = 0;
  virtual int getHeight() const = 0;
  // Pixels from one row to the next; may exceed the width. Pixels past the width are no part of the picture.
  virtual int getRowSpan() const = 0;
  // New size with every pixel 0. False (and nothing changed) for a negative size or one above the limits.
  virtual bool resize(int w, int h) = 0;

  LICE_pixel* row(int y) { return getBits() + static_cast<std::ptrdiff_t>(y) * getRowSpan(); }
  const LICE_pixel* row(int y) const { return getBits() + static_cast<std::ptrdiff_t>(y) * getRowSpan(); }
};

class LICE_MemBitmap : public LICE_IBitmap {
 public:
  LICE_MemBitmap() = default;
  // A size that resize refuses leaves the bitmap empty (0 × 0).
  LICE_MemBitmap(int w, int h) { resize(w, h); }
  LICE_pixel* getBits() override { return pixels_.data(); }
  const LICE_pixel* getBits() const override { return pixels_.data(); }
  int getWidth() const override { return w_; }
  int getHeight() const override { return h_; }
  int getRowSpan() const override { return span_; }
  bool resize(int w, int h) override;

 private:
  std::vector<LICE_pixel> pixels_;
  int w_ = 0, h_ = 0, span_ = 0;
};

// The bitmap a window shows and the look's own copies; in memory like any other bitmap here.
class LICE_SysBitmap : public LICE_MemBitmap {
 public:
  using LICE_MemBitmap::LICE_MemBitmap;
};

// Weight (0 .. 1) as the integer W used by the blend rules above (inline: antialiased shapes ask for every pixel).
inline int LICE_WeightToInt(float weight) {
  if (!(weight > 0.0f)) return 0;  // NaN draws nothing
  if (weight >= 1.0f) return 256;
  return static_cast<int>(weight * 256.0f + 0.5f);
}
// One destination pixel blended with one source pixel at integer weight W (0 .. 256) by a blend kind.
LICE_pixel LICE_BlendPixel(LICE_pixel dest, LICE_pixel src, int W, int mode);

void LICE_Clear(LICE_IBitmap* dest, LICE_pixel color);
LICE_pixel LICE_GetPixel(const LICE_IBitmap* bm, int x, int y);  // 0 outside the bitmap
void LICE_PutPixel(LICE_IBitmap* dest, int x, int y, LICE_pixel color, float alpha = 1.0f,
                   int mode = LICE_BLIT_MODE_COPY);

void LICE_FillRect(LICE_IBitmap* dest, int x, int y, int w, int h, LICE_pixel color, float alpha = 1.0f,
                   int mode = LICE_BLIT_MODE_COPY);
void LICE_DrawRect(LICE_IBitmap* dest, int x, int y, int w, int h, LICE_pixel color, float alpha = 1.0f,
                   int mode = LICE_BLIT_MODE_COPY);
void LICE_RoundRect(LICE_IBitmap* dest, int x, int y, int w, int h, float radius, LICE_pixel color,
                    float alpha = 1.0f, int mode = LICE_BLIT_MODE_COPY, bool aa = false);
void LICE_FillRoundRect(LICE_IBitmap* dest, int x, int y, int w, int h, float radius, LICE_pixel color,
                        float alpha = 1.0f, int mode = LICE_BLIT_MODE_COPY, bool aa = false);

// Non-antialiased lines round their end points to the nearest pixel.
void LICE_Line(LICE_IBitmap* dest, float x1, float y1, float x2, float y2, LICE_pixel color, float alpha = 1.0f,
               int mode = LICE_BLIT_MODE_COPY, bool aa = false);
void LICE_Circle(LICE_IBitmap* dest, float cx, float cy, float r, LICE_pixel color, float alpha = 1.0f,
                 int mode = LICE_BLIT_MODE_COPY, bool aa = false);
void LICE_FillCircle(LICE_IBitmap* dest, float cx, float cy, float r, LICE_pixel color, float alpha = 1.0f,
                     int mode = LICE_BLIT_MODE_COPY, bool aa = false);
// The part of the circle outline from angle a1 to a2 (a2 >= a1; a span of 2π or more is the whole circle).
void LICE_Arc(LICE_IBitmap* dest, float cx, float cy, float r, float a1, float a2, LICE_pixel color,
              float alpha = 1.0f, int mode = LICE_BLIT_MODE_COPY, bool aa = false);
// A convex polygon with its vertices in either order; a pixel is filled when its centre lies inside or on
// the boundary. Fewer than three points draw nothing.
void LICE_FillConvexPolygon(LICE_IBitmap* dest, const int* x, const int* y, int npoints, LICE_pixel color,
                            float alpha = 1.0f, int mode = LICE_BLIT_MODE_COPY);
void LICE_FillTriangle(LICE_IBitmap* dest, int x1, int y1, int x2, int y2, int x3, int y3, LICE_pixel color,
                       float alpha = 1.0f, int mode = LICE_BLIT_MODE_COPY);

// The source region (srcx, srcy, w, h) drawn at (dstx, dsty); clipped against both bitmaps. The source and
// the destination may be the same bitmap.
void LICE_Blit(LICE_IBitmap* dest, const LICE_IBitmap* src, int dstx, int dsty, int srcx, int srcy, int w, int h,
               float alpha = 1.0f, int mode = LICE_BLIT_MODE_COPY);
// dest becomes a pixel-for-pixel copy of src (size included).
void LICE_Copy(LICE_IBitmap* dest, const LICE_IBitmap* src);
