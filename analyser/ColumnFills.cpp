#include "analyser/ColumnFills.h"

#include <algorithm>
#include <array>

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

void ShadeSpectrumColumn(LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x, int32_t y1,
                         int32_t y2, int32_t type, double blend) {
  int32_t first = 0, last = 0;
  if (!ColumnRows(layer, clip, x, y1, y2, first, last)) return;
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

void FillGradientColumns(LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x, int32_t yCentre,
                         int32_t y1, int32_t y2, int32_t type, double blend) {
  int32_t first = 0, last = 0;
  if (!ColumnRows(layer, clip, x, y1, y2, first, last)) return;
  if (type == 2) blend = -blend;
  const int m = BlendWeight(blend);
  // 0 on the centre row, rising towards the last row worked on each side of it.
  const auto gradient = [&](int32_t y) {
    if (y == yCentre) return 0;
    const int32_t end = y < yCentre ? first : last;
    const double d = std::abs(y - yCentre), reach = std::abs(end - yCentre);
    return static_cast<int>((d / reach + blend) * 255.0);
  };
  switch (type) {
    case 1:
      ForEachPixel(
          layer, x, first, last, colour, [](int32_t) { return 0; }, [m](int, int p, int c) { return c + (m * p) / 256; });
      break;
    case 2:
      ForEachPixel(layer, x, first, last, colour, gradient, [](int g, int p, int c) { return p + ((256 - g) * c) / 256; });
      break;
    case 3:
      ForEachPixel(layer, x, first, last, colour, gradient,
                   [](int g, int p, int c) { return (p * (256 - g)) / 256 + (g * c) / 256; });
      break;
    case 4: {
      const std::array<int, 256> table = ScaledTable(m);
      ForEachPixel(
          layer, x, first, last, colour, [](int32_t) { return 0; },
          [&table](int, int p, int c) { return p + table[static_cast<size_t>(Channel255(c))]; });
      break;
    }
    default:
      ForEachPixel(layer, x, first, last, colour, gradient, [](int g, int p, int c) { return p + (g * c) / 256; });
      break;
  }
}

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
