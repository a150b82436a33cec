#pragma once
// A lane's stereo correlation meter: one-pole smoothed left and right (fast, about 2 kHz) and their smoothed
// products (slow, 0.2 s), the correlation they give, and the bar with its needle. Editor thread; no locks (the
// caller copies the samples out of the ring first), no allocation.
#include <cstdint>

#include "analyser/AnalyserCanvas.h"

struct LaneMeterState {
  double left = 0.0;         // smoothed left (or the lane's first channel)
  double right = 0.0;        // smoothed right
  double product = 0.0;      // smoothed left × right
  double leftSquare = 0.0;   // smoothed left²
  double rightSquare = 0.0;  // smoothed right²
  double fast = 0.0;         // 4000 · 3.14 (in single precision) / rate: a one-pole at about 2 kHz
  double slow = 0.0;         // 1 / (0.2 · rate)
};

// The two coefficients for an analysis rate (at least 1 Hz).
void SetMeterRates(LaneMeterState& state, int32_t analysisRate);

// Runs n samples of both channels through the state (each product with the newly smoothed values). Denormals
// are flushed for the loop instead of offsetting the sums: offsets would settle the products at offset / slow,
// which reads as a correlation of about 0.09 on silence.
void UpdateCorrelation(LaneMeterState& state, const double* left, const double* right, int32_t n);

// LR / √(LL·RR + 1e-10), held to -1 … 1: 0 on silence, and near 0 for signals far below -50 dBFS.
double CorrelationOf(const LaneMeterState& state);

// Draws the bar for a control spanning columns left … right: centre u = left + (right - left)/2, quarter
// q = (right - left)/4; twenty red segments from u - q - 5 to u (250, 50, 50 and red 8 lower each), twenty blue
// ones from u onwards (50, 50, 90 and blue 8 higher each), rows row - 6 … row + 6, then the grey 10 × 10 needle
// centred on (u + r·q, row); all added at weight 0.8. Only what lies inside clip is drawn.
void DrawCorrelationBar(AnalyserCanvas& canvas, int32_t left, int32_t right, int32_t row, double r, const Rect& clip);
