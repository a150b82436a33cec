#pragma once
// Small pieces the KQ controls share beyond the drawing conventions: text drawn in a given colour with the
// control's style, texts cut to a length, and doubles turned into integers without undefined conversions.
// Editor thread.
#include <cstdint>
#include <string>

#include "framework/graphics/GraphicsTypes.h"

class IGraphics;

// Draws text into rect with the style's font, alignment and clipping, in color instead of the style's own
// colour. The font the lookup finds is kept in the style's slot.
void KQDrawText(IGraphics* g, const TextStyle& style, const char* text, const Rect& rect, const Color& color);

// At most maxBytes bytes of text, never ending inside a UTF-8 sequence.
std::string KQCapText(std::string text, size_t maxBytes);

// The 1-based frame of an n-frame strip shown for a value 0 .. 1 (outside values and a NaN are clamped).
int32_t KQFrameFor(int32_t frames, double value);

// Toward zero, clamped into int32 (a NaN gives 0).
int32_t KQTruncToInt(double v);
// Halves away from zero, clamped into int32 (a NaN gives 0).
int32_t KQRoundToInt(double v);
