#pragma once
// The analyser's pixel columns on the logarithmic frequency axis: each column's frequency and the first FFT bin
// it shows, and the turn of a spectrum into column levels. A view W pixels wide has W + 1 columns, one on each
// pixel edge, so its last segment ends at the right edge. Editor thread; sized once for the widest view, so no
// call allocates.
#include <cstdint>
#include <vector>

#include "analyser/SavitzkyGolay.h"

class SpectrumColumns {
public:
  static constexpr int32_t kMaxViewWidth = 5120;
  static constexpr int32_t kMaxColumns = kMaxViewWidth + 1;

  SpectrumColumns();

  // Recomputes the columns when any input differs from the last computation, and returns true then. columns is
  // held to 1 … kMaxColumns; the zoom ends are percent of the axis (0 … 100, start <= end); the axis is
  // logFrequency[0 … 10000] of that axis version (a new version means a new axis, as after "Nyquist mode").
  bool Update(int32_t columns, double zoomStart, double zoomEnd, int32_t fftSize, int32_t analysisRate,
              const double* logFrequency, uint32_t axisVersion);

  int32_t Count() const { return count_; }
  const double* Frequencies() const { return frequency_.data(); }
  const int32_t* FirstBins() const { return firstBin_.data(); }

  // Levels of display[0 … half - 1] (amplitudes): each column's largest bin (its own bins up to the next column's
  // first, at least its first; the last column its first alone; never below 0) into `values`, that times gain
  // through AmplitudeToLevel into `levels`; then runs of columns that share one bin are interpolated towards the
  // column after the run (a run reaching the last column stays as it is). Both arrays hold Count() values.
  void Levels(const double* display, int32_t half, double gain, double* values, double* levels) const;

private:
  int32_t count_ = 0;
  std::vector<double> frequency_;
  std::vector<int32_t> firstBin_;
  // What the columns were computed for.
  struct Key {
    int32_t columns = -1;
    double zoomStart = -1.0;
    double zoomEnd = -1.0;
    int32_t fftSize = -1;
    int32_t analysisRate = -1;
    uint32_t axisVersion = 0;
    bool operator==(const Key&) const = default;
  } key_;
};

// out[j] = Σ tap[t] · levels[j - n + t] over the kernel's 2n + 1 taps, columns before the first and after the last
// taken as the edge column; a kernel of half-width below 1 copies the levels. out and levels must not overlap.
void SmoothLevels(const SmoothingKernel& kernel, const double* levels, int32_t count, double* out);
