#pragma once
// The two pixel-column fills of the analyser's picture and the text of a frequency-grid label. The fills paint
// one column of a bitmap between two rows with a vertical gradient, in integer arithmetic, changing blue, green
// and red and leaving alpha alone: the spectrum fill under a lane's curve, and the filter-curve fill that grows
// away from the 0 dB row. No state; editor thread (they write the drawing layer).
#include <cstdint>
#include <string>
#include <vector>

#include "dsp/SimdPath.h"
#include "framework/graphics/GraphicsTypes.h"

// "Blend Method" (142): TYPE 1 … TYPE 5.
inline constexpr int32_t kNumBlendMethods = 5;

// The spectrum fill of column x from row min(y1, y2) to row max(y1, y2), both kept inside clip (rows top … bottom
// - 1; a column outside clip is left alone). i counts the rows worked on from 0 at the top, n is their count
// minus one; m = trunc((blend + 1)·0.5·255); each result clamped to 0 … 255. By type:
//   0: + trunc(c·(blend + 1) − i·c/(n + 1)), strongest at the top;
//   1: (m·p)/256 + c;
//   2: p + (f·c)/256 with f = 256 − trunc(((n − i)/n − blend)·255);
//   3: (p·(256 − v))/256 + (v·c)/256 with v = trunc(((n − i)/n + blend)·255);
//   4: p + (c·m)/256; any other type draws nothing.
// A single row counts as the top row ((n − i)/n = 1), where the formula would divide by zero.
void ShadeSpectrumColumn(LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x, int32_t y1,
                         int32_t y2, int32_t type, double blend);
// ShadeSpectrumColumn for columns x … x + count − 1 from rows y1[k] to y2: the same pixels, faster on a wide layer;
// with the widest instruction set the CPU allows, or with `path` (tests compare them).
void ShadeSpectrumColumns(LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x, int32_t count,
                          const int32_t* y1, int32_t y2, int32_t type, double blend);
void ShadeSpectrumColumns(LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x, int32_t count,
                          const int32_t* y1, int32_t y2, int32_t type, double blend, simd::Path path);

// The filter-curve fill of column x from row min(y1, y2) to row max(y1, y2), kept inside clip: G grows from 0 on
// row yCentre to trunc((1 + blend)·255) at the row farthest from it on each side (d rows away from the centre,
// G = trunc((d / distance to that side's last row + blend)·255)); type 2 negates blend first. By type:
//   1: c + (m·p)/256; 2: p + ((256 − G)·c)/256; 3: (p·(256 − G))/256 + (G·c)/256; 4: p + (c·m)/256;
//   any other (0 included): p + (G·c)/256. Results clamped to 0 … 255.
void FillGradientColumns(LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x, int32_t yCentre,
                         int32_t y1, int32_t y2, int32_t type, double blend);

// What an additive fill adds to blue, green and red of one pixel before the clamp to 0 … 255.
struct ChannelDelta {
  int b = 0, g = 0, r = 0;
};
// FillGradientColumns as values instead of pixels, for the types that add to each channel (all but 1 and 3):
// `first` … `last` get the rows it would change (last < first for none) and `out` one delta per row from first,
// appended. False, and nothing appended, for types 1 and 3, whose result is not the pixel plus a value.
bool GradientColumnDeltas(const LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x,
                          int32_t yCentre, int32_t y1, int32_t y2, int32_t type, double blend, int32_t& first,
                          int32_t& last, std::vector<ChannelDelta>& out);

// Whether a type of FillGradientColumns adds a value to each channel (all but 1 and 3).
bool AdditiveGradientFill(int32_t type);

// Appends the label of a grid frequency: below 1000 Hz the whole number ("750"), from there kHz with one decimal
// when it has one ("1K", "1.5K", "15K").
void FormatFrequencyLabel(int32_t hz, std::string& text);
