/*
 * Turns blocks of samples into running averages of their magnitude spectra, weighted for display.
 * Configure must succeed in building the buffers first; the caller then fills the two sample
 * buffers, FormBands windows and transforms them in place, and Spectrum folds one result into its
 * source's average. The averages are stored without the tilt, so a new tilt shows at once and
 * needs no clearing. The bands share one display buffer, so a band's result has to be used before
 * the next is formed.
 */
#include "analyser/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "dsp/Fft.h"

SpectrumAnalyser::SpectrumAnalyser() = default;

bool SpectrumAnalyser::Configure(const AnalyserSettings& wanted) {
  const int32_t n = wanted.fftSize;
  // A power of two has a single bit set, so n & (n - 1) is 0: 8 & 7 = 0, but 6 & 5 = 4. The
  // refusal comes before settings_ is written.
  if (n < 2 || n > kMaxFftSize || (n & (n - 1)) != 0 || wanted.analysisRate <= 0) return false;
  // With !ready_ here, a call with unchanged settings still retries after a failed allocation. The
  // comparisons have to come before settings_ is overwritten below.
  const bool resize = !ready_ || n != settings_.fftSize || wanted.analysisRate != settings_.analysisRate ||
                      wanted.nyquist != settings_.nyquist;
  const bool window = wanted.window != settings_.window;
  const bool tilt = wanted.tilt != settings_.tilt;
  settings_ = wanted;
  if (resize) {
    ResizeBuffers();
    return true;
  }
  if (window) BuildWindow();
  if (tilt) BuildTiltCurve();
  return false;
}

void SpectrumAnalyser::Release() {
  ready_ = false;
  // Swapping with an empty vector gives the memory back, which clear() would not. logFrequency_ is
  // not in the list, so an axis filled earlier keeps its values.
  for (std::vector<double>* buffer : {&left_, &right_, &display_, &window_, &tilt_, &averages_}) {
    std::vector<double>().swap(*buffer);
  }
}

void SpectrumAnalyser::ResizeBuffers() {
  const int32_t n = settings_.fftSize, half = n / 2;
  ++axisVersion_;
  try {
    // assign also zeroes a buffer whose size stays the same, so a change of rate alone clears the
    // averages too.
    const auto size = [](std::vector<double>& buffer, int32_t count) { buffer.assign(static_cast<size_t>(count), 0.0); };
    size(left_, n);
    size(right_, n);
    size(display_, half);
    size(window_, n);
    size(tilt_, half + 1);
    size(averages_, kNumSpectrumSources * 2 * half);
    size(logFrequency_, kLogFrequencySteps + 1);
  } catch (const std::bad_alloc&) {
    Release();
    return;
  }
  bins_ = ComputeSpectrumBins(n, settings_.analysisRate, settings_.nyquist);
  // Set before the two builds, since both return at once while ready_ is false.
  ready_ = true;
  BuildWindow();
  BuildTiltCurve();
  FillLogFrequencyTable(TopFrequency(settings_.analysisRate, settings_.nyquist), logFrequency_.data());
}

void SpectrumAnalyser::BuildWindow() {
  if (!ready_) return;
  // The :: picks the free function; the plain name would find this member. The sum is kept because
  // Spectrum divides by it, so it must be renewed together with the table.
  windowSum_ = ::BuildWindow(settings_.window, settings_.fftSize, window_.data());
}

void SpectrumAnalyser::BuildTiltCurve() {
  if (!ready_) return;
  ::BuildTiltCurve(settings_.tilt, bins_, tilt_.data());
}

void SpectrumAnalyser::ClearAverages() { std::fill(averages_.begin(), averages_.end(), 0.0); }

void SpectrumAnalyser::ClearAverages(SpectrumSource source) {
  if (!ready_ || source < 0 || source >= kNumSpectrumSources) return;
  // A source owns two adjacent runs of half values, band 0 and then band 1. With half = 8192,
  // source 2 starts at 32768.
  const size_t length = 2 * static_cast<size_t>(bins_.half);
  std::fill_n(averages_.begin() + static_cast<std::ptrdiff_t>(source * length), length, 0.0);
}

const double* SpectrumAnalyser::Average(SpectrumSource source, int32_t band) const {
  if (!ready_ || source < 0 || source >= kNumSpectrumSources) return nullptr;
  return averages_.data() + (2 * source + (band == 1 ? 1 : 0)) * static_cast<size_t>(bins_.half);
}

void SpectrumAnalyser::FormBands(bool twoChannels, const BandOptions& options) {
  const int32_t n = settings_.fftSize;
  double* l = left_.data();
  double* r = right_.data();
  const double* w = window_.data();
  bool right = true;
  if (twoChannels && options.midSide) {
    for (int32_t j = 0; j < n; ++j) {
      // Both values are formed before either is stored, because the bands replace the samples they
      // are computed from.
      const double mid = (l[j] + r[j]) * 0.5 * w[j], side = (l[j] - r[j]) * 0.5 * w[j];
      l[j] = mid;
      r[j] = side;
    }
  } else if (!twoChannels && options.monoAverage) {
    for (int32_t j = 0; j < n; ++j) l[j] = (l[j] + r[j]) * 0.5 * w[j];
    // The right buffer keeps its raw samples here; AnalyseLane passes no second spectrum in this
    // case, so they are not read as one.
    right = false;
  } else {
    // Left and right apart: the two bands, or the whole lane's larger magnitude per bin.
    for (int32_t j = 0; j < n; ++j) {
      l[j] *= w[j];
      r[j] *= w[j];
    }
  }
  RealFft(l, n, false);
  if (right) RealFft(r, n, false);
}

namespace {

// The one-pole average of |X| · scale over bins 0 … half - 1 of one packed spectrum, or with `other` of the
// larger of two; bin 0 is the DC term alone. Kept free of branches in the loop so that it vectorises.
void AverageMagnitudes(const double* x, const double* other, int32_t half, double scale, double rate,
                       double* average) {
  const double dc = other ? std::max(std::fabs(x[0]), std::fabs(other[0])) : std::fabs(x[0]);
  average[0] = average[0] - average[0] * rate + dc * scale * rate;
  if (other) {
    for (int32_t k = 1; k < half; ++k) {
      const double a = x[2 * k] * x[2 * k] + x[2 * k + 1] * x[2 * k + 1];
      // The larger is picked on the squares, so one square root per bin is enough.
      const double b = other[2 * k] * other[2 * k] + other[2 * k + 1] * other[2 * k + 1];
      average[k] = average[k] - average[k] * rate + std::sqrt(std::max(a, b)) * scale * rate;
    }
    return;
  }
  for (int32_t k = 1; k < half; ++k) {
    const double power = x[2 * k] * x[2 * k] + x[2 * k + 1] * x[2 * k + 1];
    average[k] = average[k] - average[k] * rate + std::sqrt(power) * scale * rate;
  }
}

}  // namespace

const double* SpectrumAnalyser::Spectrum(SpectrumSource source, int32_t band, const double* packed,
                                         const double* other, const BandOptions& options) {
  const int32_t half = bins_.half;
  double* average = averages_.data() + (2 * source + (band == 1 ? 1 : 0)) * static_cast<size_t>(half);
  if (!options.frozen) {
    // Dividing by the window's sum makes up for the level the window takes away, so windows of
    // different shape read alike for a steady tone.
    const double scale = windowSum_ > 0.0 ? 1.0 / windowSum_ : 1.0 / settings_.fftSize;
    const double rate = 1.0 / (options.average > 0.0 ? options.average : 1.0);
    AverageMagnitudes(packed, other, half, scale, rate, average);
  }
  double* display = display_.data();
  const double* tilt = tilt_.data();
  // In Nyquist mode topBin equals half, one past the last averaged bin, hence the limit. At 44100
  // Hz and size 16384 without it, topBin is 7430, so bins 0 … 7430 are weighted and the rest
  // copied as they are.
  const int32_t tilted = std::min(bins_.topBin + 1, half);
  for (int32_t k = 0; k < tilted; ++k) display[k] = average[k] * tilt[k];
  std::copy(average + tilted, average + half, display + tilted);
  return display;
}
