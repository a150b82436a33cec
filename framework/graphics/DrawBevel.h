#pragma once
// The rasteriser behind IGraphics::DrawBevelRect.
#include "framework/graphics/GraphicsTypes.h"
#include "lice/lice.h"

// A rounded frame over x … x + w, y … y + h (radius up to 3) with light top and left edges, dark bottom and
// right edges, and a black drop line one pixel outside the bottom and right. Not antialiased.
void DrawBevelRoundRect(LICE_IBitmap* dest, int x, int y, int w, int h, LICE_pixel light, LICE_pixel dark,
                        float alpha, int mode);

// The boxes (half-open) holding every pixel LICE_DrawRect and DrawBevelRoundRect light with the same x, y, w, h,
// those pixels beyond the bitmap included; empty when they light none.
Rect OutlineInk(int x, int y, int w, int h);
Rect BevelRoundRectInk(int x, int y, int w, int h);

// Whether DrawBevelRoundRect with the same x, y, w, h leaves every pixel of `area` (half-open) untouched: area lies
// outside the frame, or inside it clear of its edges and of the pixels its rounded corners light.
bool BevelRoundRectMisses(int x, int y, int w, int h, const Rect& area);
