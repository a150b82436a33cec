/*
 * Paints the box fill, frame, shadowed caption and corner tick that controls layer inside their
 * Draw. The helpers keep no state of their own; callers pass colour and greyed flag, and repeat
 * the fill to brighten a box.
 */
#include "gui/KQDraw.h"

#include <algorithm>

#include "framework/graphics/IGraphics.h"

void KQBoxFill(IGraphics* g, const Rect& rect, bool greyed) {
  const Blend add(kBlendAdd, greyed ? 0.25f : 1.0f);
  g->FillRect(Color(255, 25, 25, 25), rect, &add);
}

void KQFrame(IGraphics* g, const Rect& rect, const Color& color, bool greyed, const Blend* blend) {
  Color c = color;
  c.A = greyed ? 64 : 255;
  g->DrawBevelRect(c, Rect(rect.left, rect.top, rect.right - 1, rect.bottom - 1), blend);
}

// The shadow goes first so the text proper covers it. One copied style serves both passes, so a
// font found by the first is there for the second.
void KQCaption(IGraphics* g, const TextStyle& style, const char* text, const Rect& rect, const Color& color,
               bool greyed) {
  const int alpha = greyed ? 64 : 255;
  TextStyle s = style;
  s.color = Color(alpha, std::max(0, color.R - 100), std::max(0, color.G - 100), std::max(0, color.B - 100));
  Rect shadow(rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1);
  g->DrawText(s, text, shadow);
  s.color = Color(alpha, color.R, color.G, color.B);
  Rect r = rect;
  g->DrawText(s, text, r);
  // Keep the font the copy found, so the next frame skips the lookup.
  style.font = s.font;
}

void KQCornerTick(IGraphics* g, const Rect& rect, const Color& color, const Blend* blend) {
  g->DrawLine(color, static_cast<float>(rect.right - 6), static_cast<float>(rect.bottom - 1),
              static_cast<float>(rect.right - 1), static_cast<float>(rect.bottom - 6), blend, true);
}
