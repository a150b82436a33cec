#pragma once
// The analysis of the analyser view, without the view: buffers for an FFT size, the window and tilt tables, the
// averaged spectra of every lane, and one lane's samples turned into its averaged, tilted magnitude spectrum.
// Editor thread only (or whichever single thread runs the analyser's frames): Configure allocates, Analyse never
// does, and nothing here locks.
#include <cstdint>
#include <vector>

#include "analyser/SpectrumMath.h"

// The averaged spectra the analyser keeps, each for band 0 and band 1 (band 2, the whole lane, uses band 0's).
enum SpectrumSource : int32_t {
  kInputSpectrum = 0,      // the main lane's input
  kOutputSpectrum = 1,     // the main lane's output
  kSideChainSpectrum = 2,
  kFirstReceiveSpectrum = 3,  // receive slot k is kFirstReceiveSpectrum + k - 1
  kNumSpectrumSources = kFirstReceiveSpectrum + 8,
};

// What the buffers and tables are built for.
struct AnalyserSettings {
  int32_t fftSize = 16384;
  int32_t analysisRate = 44100;
  bool nyquist = false;
  int32_t window = kBlackmanHarris;
  double tilt = 3.0;
};

// How one band of a lane is formed and averaged.
struct BandOptions {
  bool midSide = false;      // "Mid/Side on/off": bands 0 and 1 are (L + R)/2 and (L - R)/2
  bool monoAverage = false;  // "Mono mix average sum": band 2 is (L + R)/2, else the larger of L and R per bin
  bool frozen = false;       // the average keeps its values
  double average = 4.5;      // "FFT Average" A: average += (x - average)/A, 1 shows the newest spectrum
};

class SpectrumAnalyser {
public:
  SpectrumAnalyser();

  // Takes the settings: a new size, rate or range resizes every buffer and clears the averages, returning true;
  // a new window or tilt alone rebuilds that table. A size outside 2 … 65536 or not a power of two is refused
  // (nothing changes). May allocate; an allocation that fails leaves the analyser without buffers (Ready false)
  // until the next resize.
  bool Configure(const AnalyserSettings& settings);
  const AnalyserSettings& Settings() const { return settings_; }
  bool Ready() const { return ready_; }

  void ClearAverages();
  void ClearAverages(SpectrumSource source);

  int32_t FftSize() const { return settings_.fftSize; }
  const SpectrumBins& Bins() const { return bins_; }
  double WindowSum() const { return windowSum_; }
  const double* Window() const { return window_.data(); }
  const double* TiltWeights() const { return tilt_.data(); }
  // The axis of the columns, 10001 frequencies, and its version, which changes whenever the axis may have.
  const double* LogFrequencyTable() const { return logFrequency_.data(); }
  uint32_t AxisVersion() const { return axisVersion_; }
  const double* Average(SpectrumSource source, int32_t band) const;

  // A lane's samples, N per side; the caller fills them (a ring copy) before AnalyseLane. Null while not Ready.
  double* Left() { return ready_ ? left_.data() : nullptr; }
  double* Right() { return ready_ ? right_.data() : nullptr; }

  // The bands of the samples in Left() and Right(), which this uses up: bands 0 and 1 with two channels, else
  // band 2. Each band is windowed and transformed; |X|/N scaled by N / (window sum), so that a full-scale sine
  // reads 0.5, goes into the source's average for the band (unless frozen), and that times the tilt weights
  // (bins 0 … topBin) into the display spectrum, handed to use(band, display): N/2 amplitudes, valid during the
  // call. transformed: the previous call used up the same samples with the same options, and its transforms are
  // taken for this source (one channel shown in two lanes is transformed once). Nothing while not Ready.
  template <class Use>
  void AnalyseLane(SpectrumSource source, bool twoChannels, const BandOptions& options, Use&& use,
                   bool transformed = false) {
    if (!ready_ || source < 0 || source >= kNumSpectrumSources) return;
    if (!transformed) FormBands(twoChannels, options);
    if (twoChannels) {
      use(0, Spectrum(source, 0, left_.data(), nullptr, options));
      use(1, Spectrum(source, 1, right_.data(), nullptr, options));
    } else {
      use(2, Spectrum(source, 2, left_.data(), options.monoAverage ? nullptr : right_.data(), options));
    }
  }

private:
  void ResizeBuffers();
  void BuildWindow();
  void BuildTiltCurve();
  void Release();
  // The bands' windowed signals in place of the samples, in one pass, then transformed in place.
  void FormBands(bool twoChannels, const BandOptions& options);
  // One band's average and display from its packed transform, or the larger of two per bin.
  const double* Spectrum(SpectrumSource source, int32_t band, const double* packed, const double* other,
                         const BandOptions& options);

  AnalyserSettings settings_;
  bool ready_ = false;
  SpectrumBins bins_;
  double windowSum_ = 0.0;
  uint32_t axisVersion_ = 0;
  std::vector<double> left_, right_;  // N: the samples, then the bands' packed transforms
  std::vector<double> display_;        // N/2
  std::vector<double> window_;         // N
  std::vector<double> tilt_;           // N/2 + 1: the top bin is N/2 in "Nyquist mode"
  std::vector<double> averages_;       // kNumSpectrumSources × 2 × N/2
  std::vector<double> logFrequency_;   // kLogFrequencySteps + 1
};
