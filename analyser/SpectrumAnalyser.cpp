#include "analyser/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "dsp/Fft.h"

SpectrumAnalyser::SpectrumAnalyser() = default;

bool SpectrumAnalyser::Configure(const AnalyserSettings& wanted) {
  const int32_t n = wanted.fftSize;
  if (n < 2 || n > kMaxFftSize || (n & (n - 1)) != 0 || wanted.analysisRate <= 0) return false;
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
  for (std::vector<double>* buffer : {&left_, &right_, &work_, &work2_, &display_, &window_, &tilt_, &averages_}) {
    std::vector<double>().swap(*buffer);
  }
}

void SpectrumAnalyser::ResizeBuffers() {
  const int32_t n = settings_.fftSize, half = n / 2;
  ++axisVersion_;
  try {
    const auto size = [](std::vector<double>& buffer, int32_t count) { buffer.assign(static_cast<size_t>(count), 0.0); };
    size(left_, n);
    size(right_, n);
    size(work_, n);
    size(work2_, n);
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
  ready_ = true;
  BuildWindow();
  BuildTiltCurve();
  FillLogFrequencyTable(TopFrequency(settings_.analysisRate, settings_.nyquist), logFrequency_.data());
}

void SpectrumAnalyser::BuildWindow() {
  if (!ready_) return;
  windowSum_ = ::BuildWindow(settings_.window, settings_.fftSize, window_.data());
}

void SpectrumAnalyser::BuildTiltCurve() {
  if (!ready_) return;
  ::BuildTiltCurve(settings_.tilt, bins_, tilt_.data());
}

void SpectrumAnalyser::ClearAverages() { std::fill(averages_.begin(), averages_.end(), 0.0); }

void SpectrumAnalyser::ClearAverages(SpectrumSource source) {
  if (!ready_ || source < 0 || source >= kNumSpectrumSources) return;
  const size_t length = 2 * static_cast<size_t>(bins_.half);
  std::fill_n(averages_.begin() + static_cast<std::ptrdiff_t>(source * length), length, 0.0);
}

const double* SpectrumAnalyser::Average(SpectrumSource source, int32_t band) const {
  if (!ready_ || source < 0 || source >= kNumSpectrumSources) return nullptr;
  return averages_.data() + (2 * source + (band == 1 ? 1 : 0)) * static_cast<size_t>(bins_.half);
}

void SpectrumAnalyser::FormSignal(int32_t band, bool midSide, double* out) const {
  const int32_t n = settings_.fftSize;
  const double* l = left_.data();
  const double* r = right_.data();
  const double* w = window_.data();
  if (band == 0 && !midSide) {
    for (int32_t j = 0; j < n; ++j) out[j] = l[j] * w[j];
  } else if (band == 1 && !midSide) {
    for (int32_t j = 0; j < n; ++j) out[j] = r[j] * w[j];
  } else if (band == 1) {
    for (int32_t j = 0; j < n; ++j) out[j] = (l[j] - r[j]) * 0.5 * w[j];
  } else {
    for (int32_t j = 0; j < n; ++j) out[j] = (l[j] + r[j]) * 0.5 * w[j];
  }
}

namespace {

// Squared magnitudes of the packed spectrum's bins 0 … half - 1 (bin 0 is the DC term alone), in place of the
// first half of the array.
void PowerSpectrum(double* packed, int32_t half) {
  const double dc = packed[0];
  packed[0] = dc * dc;
  for (int32_t k = 1; k < half; ++k) {
    const double re = packed[2 * k], im = packed[2 * k + 1];
    packed[k] = re * re + im * im;
  }
}

}  // namespace

const double* SpectrumAnalyser::Analyse(SpectrumSource source, int32_t band, const BandOptions& options) {
  if (!ready_ || source < 0 || source >= kNumSpectrumSources) return nullptr;
  const int32_t n = settings_.fftSize, half = bins_.half;
  // Band 2 without the mono average takes both channels and keeps the larger magnitude per bin.
  const bool both = band != 0 && band != 1 && !options.monoAverage;
  if (both) {
    FormSignal(0, false, work_.data());
    FormSignal(1, false, work2_.data());
  } else {
    FormSignal(band == 0 || band == 1 ? band : 2, options.midSide && band != 2, work_.data());
  }
  RealFft(work_.data(), n, false);
  PowerSpectrum(work_.data(), half);
  if (both) {
    RealFft(work2_.data(), n, false);
    PowerSpectrum(work2_.data(), half);
    for (int32_t k = 0; k < half; ++k) work_[k] = std::max(work_[k], work2_[k]);
  }
  // |X| / N, then N / (window sum): a full-scale sine reads 0.5 whatever the window.
  const double scale = windowSum_ > 0.0 ? 1.0 / windowSum_ : 1.0 / n;
  double* average = averages_.data() + (2 * source + (band == 1 ? 1 : 0)) * static_cast<size_t>(half);
  double* display = display_.data();
  const double* x = work_.data();
  if (!options.frozen) {
    const double a = options.average > 0.0 ? options.average : 1.0;
    for (int32_t k = 0; k < half; ++k) average[k] = average[k] - average[k] / a + std::sqrt(x[k]) * scale / a;
  }
  const double* tilt = tilt_.data();
  const int32_t tilted = std::min(bins_.topBin + 1, half);
  for (int32_t k = 0; k < tilted; ++k) display[k] = average[k] * tilt[k];
  std::copy(average + tilted, average + half, display + tilted);
  return display;
}
