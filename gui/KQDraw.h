#pragma once
// The drawing conventions every KQ control shares: the additive box fill, the bevelled frame, the caption
// with its shadow, the corner tick of a control with an extra function, and the pointer-over brightening.
// Editor thread, inside a control's Draw.
#include "framework/graphics/GraphicsTypes.h"

class IGraphics;

// One additive fill of RGB 25, 25, 25 over rect, at weight 1.0 (0.25 while greyed). Each further state a
// control shows (pointer over it, pressed, selected, dragging) adds one more.
void KQBoxFill(IGraphics* g, const Rect& rect, bool greyed);
// The control's rectangle shrunk by one pixel on each side: where the box fill normally goes.
constexpr Rect KQInner(const Rect& r) { return Rect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1); }
// A bevelled frame over (left, top, right - 1, bottom - 1) in color; alpha 64 while greyed (the bevel
// rasteriser draws opaque, so only a blend's weight, when one is given, dims the frame).
void KQFrame(IGraphics* g, const Rect& rect, const Color& color, bool greyed, const Blend* blend = nullptr);
// The text one pixel right and down in color minus 100 per channel (floored at 0), then in place in color;
// both at alpha 64 while greyed. The style's colour is replaced, its font slot reused.
void KQCaption(IGraphics* g, const TextStyle& style, const char* text, const Rect& rect, const Color& color,
               bool greyed);
// An antialiased line from (right - 6, bottom - 1) to (right - 1, bottom - 6); a plain copy unless a blend
// (a greyed control's) is given.
void KQCornerTick(IGraphics* g, const Rect& rect, const Color& color, const Blend* blend = nullptr);
// Red, green and blue raised by 25, capped at 255.
constexpr Color KQBrighten(const Color& c) {
  auto up = [](int v) { return v + 25 > 255 ? 255 : v + 25; };
  return Color(c.A, up(c.R), up(c.G), up(c.B));
}
