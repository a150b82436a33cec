#include "analyser/ColumnFills.h"

#include "analyser/ShadeStripRow.h"
#include "dsp/SimdPath.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include <immintrin.h>

namespace {

constexpr int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The rows of column x that a fill may touch: [first, last] inside both clip and the bitmap; false for none.
bool ColumnRows(const LICE_IBitmap* layer, const Rect& clip, int32_t x, int32_t y1, int32_t y2, int32_t& first,
                int32_t& last) {
  if (!layer || x < clip.left || x >= clip.right || x < 0 || x >= layer->getWidth()) return false;
  first = std::max({std::min(y1, y2), clip.top, 0});
  last = std::min({std::max(y1, y2), clip.bottom - 1, layer->getHeight() - 1});
  return first <= last;
}

// Every pixel of rows first … last: row(y) gives that row's value once, then op(value, pixel channel, colour channel)
// replaces each of blue, green and red.
template <class Row, class Op>
void ForEachPixel(LICE_IBitmap* layer, int32_t x, int32_t first, int32_t last, const Color& colour, Row&& row,
                  Op&& op) {
  const int32_t span = layer->getRowSpan();
  const int cb = colour.B, cg = colour.G, cr = colour.R;
  LICE_pixel* p = layer->getBits() + static_cast<std::ptrdiff_t>(first) * span + x;
  for (int32_t y = first; y <= last; ++y, p += span) {
    const auto value = row(y);
    const LICE_pixel old = *p;
    const int b = Clamp255(op(value, LICE_GETB(old), cb));
    const int g = Clamp255(op(value, LICE_GETG(old), cg));
    const int r = Clamp255(op(value, LICE_GETR(old), cr));
    *p = LICE_RGBA(r, g, b, LICE_GETA(old));
  }
}

int BlendWeight(double blend) { return static_cast<int>((blend + 1.0) * 0.5 * 255.0); }

// (k·m)/256 for k = 0 … 255: one look-up per channel instead of a multiply and a division.
std::array<int, 256> ScaledTable(int m) {
  std::array<int, 256> table{};
  for (int k = 0; k < 256; ++k) table[static_cast<size_t>(k)] = (k * m) / 256;
  return table;
}

int Channel255(int32_t c) { return Clamp255(c); }

}  // namespace

namespace {

// Type 0 with blend 0 adds c − ceil(i·c/(n + 1)) = floor(j·c/(n + 1)) with j = n + 1 − i, the same as the
// division in doubles, whose quotient is either whole (and exact) or at least 1/(n + 1) away from the next whole
// number. floor(a/d) = (a·ceil(2³²/d)) >> 32 holds for a < 2³²/d; a = j·c stays below (n + 1)·256.
constexpr int32_t kExactShadeRows = 4000;

struct ExactShade {
  uint64_t at[3] = {};    // blue, green, red: j·c·M for the next row
  uint64_t step[3] = {};  // c·M
};

bool ExactShadeFits(const Color& colour, int32_t type, double blend) {
  const auto channel = [](int32_t c) { return c >= 0 && c <= 255; };
  return type == 0 && blend == 0.0 && channel(colour.B) && channel(colour.G) && channel(colour.R);
}

// ceil(2³²/d), the multiplier of floor(a/d) above.
uint64_t CeilReciprocal(uint64_t d) { return ((uint64_t{1} << 32) + d - 1) / d; }

ExactShade MakeExactShade(const Color& colour, int32_t first, int32_t last) {
  const uint64_t d = static_cast<uint64_t>(last - first) + 1;
  const uint64_t magic = CeilReciprocal(d);
  ExactShade s;
  const int32_t c[3] = {colour.B, colour.G, colour.R};
  for (int k = 0; k < 3; ++k) {
    s.step[k] = static_cast<uint64_t>(c[k]) * magic;
    s.at[k] = d * s.step[k];
  }
  return s;
}

// Rows first … last of one column from p down, with s at row first; s is left at the row after.
void ApplyExactShade(LICE_pixel* p, int32_t rows, int32_t span, ExactShade& s) {
  uint64_t b = s.at[0], g = s.at[1], r = s.at[2];
  for (int32_t y = 0; y < rows; ++y, p += span) {
    const uint32_t add = static_cast<uint32_t>(b >> 32) | static_cast<uint32_t>(g >> 32) << 8 |
                         static_cast<uint32_t>(r >> 32) << 16;
    // Each addition is at most the channel's 255, so a saturated byte addition is the clamped sum.
    *p = static_cast<uint32_t>(
        _mm_cvtsi128_si32(_mm_adds_epu8(_mm_cvtsi32_si128(static_cast<int>(*p)), _mm_cvtsi32_si128(static_cast<int>(add)))));
    b -= s.step[0];
    g -= s.step[1];
    r -= s.step[2];
  }
  s.at[0] = b;
  s.at[1] = g;
  s.at[2] = r;
}

}  // namespace

namespace shade_strip {
void Row(LICE_pixel* row, int32_t y, int32_t width, const Strip& s, uint32_t cb, uint32_t cg, uint32_t cr) {
  RowKernel(row, y, width, s, cb, cg, cr);
}
}  // namespace shade_strip

void ShadeSpectrumColumn(LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x, int32_t y1,
                         int32_t y2, int32_t type, double blend) {
  int32_t first = 0, last = 0;
  if (!ColumnRows(layer, clip, x, y1, y2, first, last)) return;
  if (ExactShadeFits(colour, type, blend) && last - first < kExactShadeRows) {
    ExactShade s = MakeExactShade(colour, first, last);
    const int32_t span = layer->getRowSpan();
    ApplyExactShade(layer->getBits() + static_cast<std::ptrdiff_t>(first) * span + x, last - first + 1, span, s);
    return;
  }
  const int32_t n = last - first;
  const int m = BlendWeight(blend);
  // How far up the rows a row lies, 1 at the top and 0 at the bottom; one row is its own top.
  const auto fromBottom = [last, n](int32_t y) { return n > 0 ? static_cast<double>(last - y) / n : 1.0; };
  const auto none = [](int32_t) { return 0; };
  switch (type) {
    case 0: {
      // i steps of colour / (n + 1) down from colour × (blend + 1); i·c / (n + 1) divided exactly, so that a whole
      // result stays whole before the truncation.
      const double top = blend + 1.0;
      ForEachPixel(
          layer, x, first, last, colour, [first](int32_t y) { return y - first; },
          [top, n](int i, int p, int c) { return p + static_cast<int>(c * top - static_cast<double>(i * c) / (n + 1)); });
      break;
    }
    case 1:
      ForEachPixel(layer, x, first, last, colour, none, [m](int, int p, int c) { return (m * p) / 256 + c; });
      break;
    case 2:
      ForEachPixel(
          layer, x, first, last, colour,
          [&](int32_t y) { return 256 - static_cast<int>((fromBottom(y) - blend) * 255.0); },
          [](int f, int p, int c) { return p + (f * c) / 256; });
      break;
    case 3:
      ForEachPixel(
          layer, x, first, last, colour, [&](int32_t y) { return static_cast<int>((fromBottom(y) + blend) * 255.0); },
          [](int v, int p, int c) { return (p * (256 - v)) / 256 + (v * c) / 256; });
      break;
    case 4: {
      const std::array<int, 256> table = ScaledTable(m);
      ForEachPixel(layer, x, first, last, colour, none,
                   [&table](int, int p, int c) { return p + table[static_cast<size_t>(Channel255(c))]; });
      break;
    }
    default:
      break;
  }
}

void ShadeSpectrumColumns(LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x, int32_t count,
                          const int32_t* y1, int32_t y2, int32_t type, double blend) {
  ShadeSpectrumColumns(layer, clip, colour, x, count, y1, y2, type, blend, simd::Chosen());
}

void ShadeSpectrumColumns(LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x, int32_t count,
                          const int32_t* y1, int32_t y2, int32_t type, double blend, simd::Path path) {
  if (!layer || count <= 0) return;
  const auto shadeRow = path == simd::Path::kAvx512 ? &shade_strip::RowAvx512
                        : path == simd::Path::kAvx2 ? &shade_strip::RowAvx2
                                                    : &shade_strip::Row;
  if (!ExactShadeFits(colour, type, blend)) {
    for (int32_t k = 0; k < count; ++k) ShadeSpectrumColumn(layer, clip, colour, x + k, y1[k], y2, type, blend);
    return;
  }
  const int32_t span = layer->getRowSpan();
  LICE_pixel* bits = layer->getBits();
  shade_strip::Strip strip;
  for (int32_t from = 0; from < count; from += shade_strip::kColumns) {
    const int32_t width = std::min(shade_strip::kColumns, count - from);
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (int32_t k = 0; k < width; ++k) {
      int32_t first = 0, last = -1;
      // Nothing to shade, or too tall for the whole-number form (then this column the long way, now: no other
      // column shares its pixels): no rows here.
      strip.first[k] = 1;
      strip.last[k] = 0;
      strip.magic[k] = strip.whole[k] = 0;
      if (!ColumnRows(layer, clip, x + from + k, y1[from + k], y2, first, last)) continue;
      if (last - first >= kExactShadeRows) {
        ShadeSpectrumColumn(layer, clip, colour, x + from + k, y1[from + k], y2, type, blend);
        continue;
      }
      const uint64_t d = static_cast<uint64_t>(last - first) + 1;
      strip.first[k] = first;
      strip.last[k] = last;
      strip.magic[k] = d == 1 ? 0u : static_cast<uint32_t>(CeilReciprocal(d));
      strip.whole[k] = d == 1 ? ~0u : 0u;
      top = std::min(top, first);
      bottom = std::max(bottom, last);
    }
    for (int32_t y = top; y <= bottom; ++y) {
      shadeRow(bits + static_cast<std::ptrdiff_t>(y) * span + x + from, y, width, strip,
                    static_cast<uint32_t>(colour.B), static_cast<uint32_t>(colour.G), static_cast<uint32_t>(colour.R));
    }
  }
}

namespace {

// The gradient of the filter-curve fill on row y: 0 on the centre row, rising towards the last row worked on each
// side of it.
struct Gradient {
  int32_t first, last, centre;
  double blend;
  int operator()(int32_t y) const {
    if (y == centre) return 0;
    const int32_t end = y < centre ? first : last;
    const double d = std::abs(y - centre), reach = std::abs(end - centre);
    return static_cast<int>((d / reach + blend) * 255.0);
  }
};


// What an additive type of the filter-curve fill adds to channel c on a row of gradient g.
int GradientAdd(int32_t type, int g, int c, int m) {
  switch (type) {
    case 2: return ((256 - g) * c) / 256;
    case 4: return (Channel255(c) * m) / 256;
    default: return (g * c) / 256;
  }
}

}  // namespace

void FillGradientColumns(LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x, int32_t yCentre,
                         int32_t y1, int32_t y2, int32_t type, double blend) {
  int32_t first = 0, last = 0;
  if (!ColumnRows(layer, clip, x, y1, y2, first, last)) return;
  if (type == 2) blend = -blend;
  const int m = BlendWeight(blend);
  const Gradient gradient{first, last, yCentre, blend};
  switch (type) {
    case 1:
      ForEachPixel(
          layer, x, first, last, colour, [](int32_t) { return 0; }, [m](int, int p, int c) { return c + (m * p) / 256; });
      break;
    case 3:
      ForEachPixel(layer, x, first, last, colour, gradient,
                   [](int g, int p, int c) { return (p * (256 - g)) / 256 + (g * c) / 256; });
      break;
    default:
      ForEachPixel(layer, x, first, last, colour, gradient,
                   [type, m](int g, int p, int c) { return p + GradientAdd(type, g, c, m); });
      break;
  }
}

bool GradientColumnDeltas(const LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x,
                          int32_t yCentre, int32_t y1, int32_t y2, int32_t type, double blend, int32_t& first,
                          int32_t& last, std::vector<ChannelDelta>& out) {
  first = 0;
  last = -1;
  if (!AdditiveGradientFill(type)) return false;
  if (!ColumnRows(layer, clip, x, y1, y2, first, last)) {
    first = 0;
    last = -1;
    return true;
  }
  if (type == 2) blend = -blend;
  const int m = BlendWeight(blend);
  const Gradient gradient{first, last, yCentre, blend};
  for (int32_t y = first; y <= last; ++y) {
    const int g = gradient(y);
    out.push_back({GradientAdd(type, g, colour.B, m), GradientAdd(type, g, colour.G, m),
                   GradientAdd(type, g, colour.R, m)});
  }
  return true;
}

bool AdditiveGradientFill(int32_t type) { return type != 1 && type != 3; }

void FormatFrequencyLabel(int32_t hz, std::string& text) {
  if (hz < 1000) {
    text += std::to_string(hz);
    return;
  }
  text += std::to_string(hz / 1000);
  if (hz % 1000 > 0) {
    text += '.';
    text += std::to_string((hz % 1000) / 100);
  }
  text += 'K';
}
