/*
 * Smooths two channels, averages their products and shows how alike they are as a bar with a
 * needle. SetMeterRates has to come before UpdateCorrelation, since the default coefficients of 0
 * would leave the averages frozen. The state carries over between blocks, so splitting the samples
 * differently gives the same result.
 */
#include "analyser/CorrelationMeter.h"

#include <algorithm>
#include <cmath>

#include "dsp/FlushDenormals.h"

void SetMeterRates(LaneMeterState& state, int32_t analysisRate) {
  const double rate = std::max(1, analysisRate);
  // At 44100 Hz, fast is about 0.285 and slow about 0.000113.
  state.fast = 4000.0 * static_cast<double>(3.14f) / rate;
  state.slow = 1.0 / (0.2 * rate);
}

void UpdateCorrelation(LaneMeterState& state, const double* left, const double* right, int32_t n) {
  const FlushDenormals flush;
  double lf = state.left, rf = state.right, lr = state.product, ll = state.leftSquare, rr = state.rightSquare;
  const double a = state.fast, b = state.slow;
  for (int32_t i = 0; i < n; ++i) {
    rf += (right[i] - rf) * a;
    lf += (left[i] - lf) * a;
    // All three averages take the same smoothed pair with the same weight, which keeps their ratio
    // within -1 to 1 apart from rounding.
    lr += (lf * rf - lr) * b;
    ll += (lf * lf - ll) * b;
    rr += (rf * rf - rr) * b;
  }
  state.left = lf;
  state.right = rf;
  state.product = lr;
  state.leftSquare = ll;
  state.rightSquare = rr;
}

double CorrelationOf(const LaneMeterState& state) {
  const double r = state.product / std::sqrt(state.leftSquare * state.rightSquare + 1e-10);
  // NaN is tested separately because clamp would pass it through.
  return std::isnan(r) ? 0.0 : std::clamp(r, -1.0, 1.0);
}

void DrawCorrelationBar(AnalyserCanvas& canvas, int32_t left, int32_t right, int32_t row, double r, const Rect& clip) {
  const Blend add(kBlendAdd, 0.8f);
  // A piece of the bar, cut to the clip rectangle; nothing when nothing is left of it.
  const auto fill = [&](const Color& colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const Rect cut(std::max(x0, clip.left), std::max(y0, clip.top), std::min(x1, clip.right), std::min(y1, clip.bottom));
    if (cut.left < cut.right && cut.top < cut.bottom) canvas.FillRect(colour, cut, &add);
  };
  const double u = left + (right - left) / 2.0, q = (right - left) / 4.0;
  // The extra 5 is half the needle's width, so the needle ends flush with the bar at r = -1 and 1.
  // For columns 0 to 200, u is 100, q 50 and width 2.75, and the bar runs from 45 to 155.
  const double width = (q + 5.0) / 20.0;
  const auto edge = [](double x) { return static_cast<int32_t>(std::floor(x)); };
  // Segment edges from one formula, so neighbours meet without a gap or an overlap.
  const auto negative = [&](int i) { return edge(u - q - 5.0 + i * width); };
  const auto positive = [&](int i) { return edge(u + i * width); };
  for (int i = 0; i < 20; ++i) fill(Color(255, 250 - 8 * i, 50, 50), negative(i), row - 6, negative(i + 1), row + 7);
  for (int i = 0; i < 20; ++i) fill(Color(255, 50, 50, 90 + 8 * i), positive(i), row - 6, positive(i + 1), row + 7);
  const int32_t x = edge(u + r * q - 5.0);
  fill(Color(255, 150, 150, 150), x, row - 5, x + 10, row + 5);
}
