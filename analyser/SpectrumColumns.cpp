/*
 * Maps FFT bins to pixel columns spaced evenly in log frequency, then turns a spectrum into one
 * level per column. Update computes the column positions and must have run before Levels, which
 * reads them for each spectrum. SmoothLevels is a separate pass over finished levels and depends
 * on a kernel designed beforehand.
 */
#include "analyser/SpectrumColumns.h"

#include <algorithm>
#include <cmath>

#include "analyser/SpectrumMath.h"

SpectrumColumns::SpectrumColumns() : frequency_(kMaxColumns), firstBin_(kMaxColumns) {}

bool SpectrumColumns::Update(int32_t columns, double zoomStart, double zoomEnd, int32_t fftSize,
                             int32_t analysisRate, const double* logFrequency, uint32_t axisVersion) {
  const Key key{std::clamp(columns, 1, kMaxColumns), zoomStart, zoomEnd, fftSize, analysisRate, axisVersion};
  // A null table returns before the key is stored, so the next call with a table still computes
  // the columns.
  if (key == key_ || !logFrequency) return false;
  key_ = key;
  count_ = key.columns;
  const auto axis = [logFrequency](double percent) {
    // The table has 100 steps per percent: 50 % reads entry 5000, and fractions of a step are
    // dropped.
    const double step = std::clamp(percent * 100.0, 0.0, static_cast<double>(kLogFrequencySteps));
    return logFrequency[static_cast<int32_t>(step)];
  };
  const double fStart = axis(zoomStart), fEnd = axis(zoomEnd);
  const double rateHalf = analysisRate / 2;
  const double lastBin = fftSize / 2 - 1;
  // Bin positions are interpolated as fractions and truncated per column. With size 16384 at 44100
  // Hz, 10 Hz lies at 8191 · 10 / 22050 = 3.71, so its column starts at bin 3.
  const double b0 = lastBin * fStart / rateHalf, b1 = lastBin * fEnd / rateHalf;
  // One column is the start of the axis alone.
  const double spread = count_ > 1 ? count_ - 1 : 1;
  for (int32_t j = 0; j < count_; ++j) {
    const double u = j / spread;
    frequency_[j] = fStart * std::pow(fEnd / fStart, u);
    firstBin_[j] = static_cast<int32_t>(b0 * std::pow(b1 / b0, u));
  }
  return true;
}

void SpectrumColumns::Levels(const double* display, int32_t half, double gain, double* values,
                             double* levels) const {
  const LevelTables& tables = GetLevelTables();
  for (int32_t j = 0; j < count_; ++j) {
    const int32_t first = firstBin_[j];
    const int32_t next = j + 1 < count_ ? std::max(firstBin_[j + 1], first + 1) : first + 1;
    double value = 0.0;
    // The limit keeps the read inside display; a column starting at or beyond half gets 0.
    for (int32_t bin = first; bin < std::min(next, half); ++bin) value = std::max(value, display[bin]);
    values[j] = value;
    levels[j] = AmplitudeToLevel(tables, gain * value);
  }
  // Columns that share a bin would show a flat step; they lean towards the column after them instead.
  for (int32_t a = 0; a < count_;) {
    int32_t length = 1;
    while (a + length < count_ && firstBin_[a + length] == firstBin_[a]) ++length;
    const int32_t after = a + length;
    if (length >= 2 && after < count_) {
      // The column after the run still holds its own level, as runs are handled from left to
      // right. Three columns at 0.30 before one at 0.60 give a step of 0.10 and become 0.30, 0.40,
      // 0.50.
      const double step = (levels[after] - levels[a]) / length;
      for (int32_t m = 1; m < length; ++m) levels[a + m] += m * step;
    }
    a = after;
  }
}

void SmoothLevels(const SmoothingKernel& kernel, const double* levels, int32_t count, double* out) {
  const int32_t n = kernel.halfWidth;
  if (n < 1 || count <= 0) {
    std::copy_n(levels, std::max(count, 0), out);
    return;
  }
  const float* tap = kernel.tap.data();
  const auto edgeColumn = [&](int32_t j) {
    double sum = 0.0;
    for (int32_t t = 0; t <= 2 * n; ++t) sum += tap[t] * levels[std::clamp(j - n + t, 0, count - 1)];
    return sum;
  };
  // Columns whose whole kernel lies inside the view, without the clamping.
  const int32_t innerFirst = std::min(n, count), innerEnd = std::max(innerFirst, count - n);
  for (int32_t j = 0; j < innerFirst; ++j) out[j] = edgeColumn(j);
  for (int32_t j = innerFirst; j < innerEnd; ++j) {
    const double* window = levels + (j - n);
    double sum = 0.0;
    for (int32_t t = 0; t <= 2 * n; ++t) sum += tap[t] * window[t];
    out[j] = sum;
  }
  for (int32_t j = innerEnd; j < count; ++j) out[j] = edgeColumn(j);
}
