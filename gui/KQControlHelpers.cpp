/*
 * Draws text in a caller's colour, cuts text at a byte limit, and turns doubles into strip frames
 * or int32 values while keeping bad input in range.
 */
#include "gui/KQControlHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/graphics/IGraphics.h"
#include "platform/Utf8.h"

void KQDrawText(IGraphics* g, const TextStyle& style, const char* text, const Rect& rect, const Color& color) {
  TextStyle s = style;
  s.color = color;
  Rect r = rect;
  g->DrawText(s, text, r);
  style.font = s.font;
}

std::string KQCapText(std::string text, size_t maxBytes) {
  text.resize(Utf8CutBytes(text, maxBytes));
  return text;
}

int32_t KQFrameFor(int32_t frames, double value) {
  frames = std::max(1, frames);
  // Written as a negated test so that a NaN, which fails every comparison, also becomes 0.
  if (!(value >= 0.0)) value = 0.0;
  value = std::min(value, 1.0);
  // Rounds to the nearest frame: 64 frames at 0.5 give 63 * 0.5 + 0.5 = 32, so frame 33.
  return std::clamp(static_cast<int32_t>((frames - 1) * value + 0.5) + 1, 1, frames);
}

namespace {
int32_t ClampToInt(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  if (v <= lo) return std::numeric_limits<int32_t>::min();
  if (v >= hi) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}
}  // namespace

int32_t KQTruncToInt(double v) { return ClampToInt(std::trunc(v)); }
int32_t KQRoundToInt(double v) { return ClampToInt(std::round(v)); }
