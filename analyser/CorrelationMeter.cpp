#include "analyser/CorrelationMeter.h"

#include <algorithm>
#include <cmath>

#include "dsp/FlushDenormals.h"

void SetMeterRates(LaneMeterState& state, int32_t analysisRate) {
  const double rate = std::max(1, analysisRate);
  state.fast = static_cast<double>(4000.0f * 3.14f) / rate;
  state.slow = 1.0 / (0.2 * rate);
}

void UpdateCorrelation(LaneMeterState& state, const double* left, const double* right, int32_t n) {
  const FlushDenormals flush;
  double lf = state.left, rf = state.right, lr = state.product, ll = state.leftSquare, rr = state.rightSquare;
  const double a = state.fast, b = state.slow;
  for (int32_t i = 0; i < n; ++i) {
    rf += (right[i] - rf) * a;
    lf += (left[i] - lf) * a;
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
  return std::isnan(r) ? 0.0 : std::clamp(r, -1.0, 1.0);
}

void DrawCorrelationBar(AnalyserCanvas& canvas, int32_t left, int32_t right, int32_t row, double r,
                        int32_t clipTop, int32_t clipBottom) {
  const Blend add(kBlendAdd, 0.8f);
  const int32_t top = std::max(row - 6, clipTop), bottom = std::min(row + 7, clipBottom);
  if (top >= bottom) return;
  const double u = left + (right - left) / 2.0, q = (right - left) / 4.0;
  const double width = (q + 5.0) / 20.0;
  const auto edge = [](double x) { return static_cast<int32_t>(std::floor(x)); };
  // Segment edges from one formula, so neighbours meet without a gap or an overlap.
  const auto negative = [&](int i) { return edge(u - q - 5.0 + i * width); };
  const auto positive = [&](int i) { return edge(u + i * width); };
  for (int i = 0; i < 20; ++i) {
    canvas.FillRect(Color(255, 250 - 8 * i, 50, 50), Rect(negative(i), top, negative(i + 1), bottom), &add);
  }
  for (int i = 0; i < 20; ++i) {
    canvas.FillRect(Color(255, 50, 50, 90 + 8 * i), Rect(positive(i), top, positive(i + 1), bottom), &add);
  }
  const int32_t x = edge(u + r * q - 5.0);
  const int32_t needleTop = std::max(row - 5, clipTop), needleBottom = std::min(row + 5, clipBottom);
  if (needleTop < needleBottom) canvas.FillRect(Color(255, 150, 150, 150), Rect(x, needleTop, x + 10, needleBottom), &add);
}
