#include "framework/graphics/DrawBevel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void DrawBevelRoundRect(LICE_IBitmap* dest, int x, int y, int w, int h, LICE_pixel light, LICE_pixel dark,
                        float alpha, int mode) {
  const int r = static_cast<int>(std::floor(std::min({3.0, w / 2.0, h / 2.0})));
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
