#include "framework/graphics/DrawBevel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace {
int BevelRadius(int w, int h) { return static_cast<int>(std::floor(std::min({3.0, w / 2.0, h / 2.0}))); }

// x … x + w + reach and y … y + h + reach (both ends half-open), held inside the coordinates' range.
Rect Reaching(int x, int y, int w, int h, int reach) {
  if (w < 0 || h < 0) return Rect();
  const auto end = [reach](int at, int size) {
    return static_cast<int32_t>(std::min<long long>(static_cast<long long>(at) + size + reach, INT32_MAX));
  };
  return Rect(x, y, end(x, w), end(y, h));
}
}  // namespace

// An outline lights its corners x + w and y + h; the bevel's drop line lies a pixel past them once it is rounded.
Rect OutlineInk(int x, int y, int w, int h) { return Reaching(x, y, w, h, 1); }
Rect BevelRoundRectInk(int x, int y, int w, int h) { return Reaching(x, y, w, h, BevelRadius(w, h) < 2 ? 1 : 2); }

void DrawBevelRoundRect(LICE_IBitmap* dest, int x, int y, int w, int h, LICE_pixel light, LICE_pixel dark,
                        float alpha, int mode) {
  const int r = BevelRadius(w, h);
  if (r < 2) {
    LICE_DrawRect(dest, x, y, w, h, light, alpha, mode);
    return;
  }
  constexpr float kPi = std::numbers::pi_v<float>;
  const float fr = static_cast<float>(r);
  // Angles grow clockwise from +x: the left corners use the left half, the right corners the right half.
  LICE_Arc(dest, x + fr, y + fr, fr, kPi, 1.5f * kPi, light, alpha, mode);
  LICE_Arc(dest, x + fr, y + h - fr, fr, 0.5f * kPi, kPi, light, alpha, mode);
  LICE_Arc(dest, x + w - fr, y + fr, fr, 1.5f * kPi, 2.0f * kPi, dark, alpha, mode);
  LICE_Arc(dest, x + w - fr, y + h - fr, fr, 0.0f, 0.5f * kPi, dark, alpha, mode);

  auto line = [&](int x1, int y1, int x2, int y2, LICE_pixel c) {
    LICE_Line(dest, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2), c,
              alpha, mode);
  };
  line(x + r, y, x + w - r, y, light);
  line(x, y + r - 1, x, y + h - r, light);
  line(x + r - 1, y + h, x + w - r, y + h, dark);
  line(x + w, y + r, x + w, y + h - r, dark);

  // The drop line along the lower right side.
  const LICE_pixel black = LICE_RGBA(0, 0, 0, 255);
  line(x + r - 1, y + h + 1, x + w - r, y + h + 1, black);
  line(x + w + 1, y + r, x + w + 1, y + h - r, black);
  LICE_Arc(dest, x + w - fr + 1, y + h - fr + 1, fr, 0.0f, 0.5f * kPi, black, alpha, mode);
}

bool BevelRoundRectMisses(int x, int y, int w, int h, const Rect& area) {
  const int r = BevelRadius(w, h);
  if (area.right <= area.left || area.bottom <= area.top) return true;
  // Inclusive pixel bounds of the area; the edges and drop lines lie on rows y, y + h, y + h + 1 and columns x,
  // x + w, x + w + 1, and nothing lies past them.
  const long long l = area.left, t = area.top, rr = area.right - 1LL, b = area.bottom - 1LL;
  if (rr < x || b < y || l > static_cast<long long>(x) + w + 1 || t > static_cast<long long>(y) + h + 1) return true;
  if (r < 2) return false;
  if (l <= x || t <= y || rr >= static_cast<long long>(x) + w || b >= static_cast<long long>(y) + h) return false;
  // A corner lights pixels of its quarter square only, each at least r - 1/2 from the centre (the nearest pixel
  // to the circle, row by row and column by column): the area's part of that square must lie nearer.
  struct Quarter {
    long long cx, cy;
    int sx, sy;
  };
  const long long X = x, Y = y, W = w, H = h;
  const Quarter quarters[5] = {{X + r, Y + r, -1, -1},         {X + r, Y + H - r, -1, 1},
                               {X + W - r, Y + r, 1, -1},      {X + W - r, Y + H - r, 1, 1},
                               {X + W - r + 1, Y + H - r + 1, 1, 1}};
  const double reach = r - 0.5;
  for (const Quarter& q : quarters) {
    const long long qx0 = std::min(q.cx, q.cx + q.sx * r), qx1 = std::max(q.cx, q.cx + q.sx * r);
    const long long qy0 = std::min(q.cy, q.cy + q.sy * r), qy1 = std::max(q.cy, q.cy + q.sy * r);
    const long long ix0 = std::max(l, qx0), ix1 = std::min(rr, qx1), iy0 = std::max(t, qy0), iy1 = std::min(b, qy1);
    if (ix0 > ix1 || iy0 > iy1) continue;
    const double dx = static_cast<double>(std::max(std::llabs(ix0 - q.cx), std::llabs(ix1 - q.cx)));
    const double dy = static_cast<double>(std::max(std::llabs(iy0 - q.cy), std::llabs(iy1 - q.cy)));
    if (dx * dx + dy * dy >= reach * reach) return false;
  }
  return true;
}
