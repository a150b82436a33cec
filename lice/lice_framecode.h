// Frame-coded strips for tests: every frame one flat colour, so one pixel read tells which frame was drawn.
#pragma once

#include <memory>

#include "lice/lice.h"

// The opaque colour of frame k (0 <= k < 4096); distinct for every k.
LICE_pixel LICE_FrameCodeColor(int frame);
// The frame whose code colour p is, or -1 when p is no code colour.
int LICE_FrameFromCodeColor(LICE_pixel p);
// A strip of `frames` frames of frameW × frameH, stacked vertically or side by side; nullptr when the
// strip would exceed the maximum bitmap size or a dimension is below 1.
std::unique_ptr<LICE_MemBitmap> LICE_MakeFrameCodedStrip(int frameW, int frameH, int frames, bool horizontal);
