#pragma once
// The fixed arithmetic of the spectrum analysis: FFT sizes, bins of a size and rate, the seven windows, the
// tilt weighting, the logarithmic frequency axis and the amplitude-to-level tables. Pure functions of their
// arguments; nothing here locks or keeps state, except the level tables, which are built once per process.
#include <cstdint>

// "Window" (123).
enum EWindowFunction : int32_t {
  kRectangle = 0,
  kTriangle = 1,
  kHann = 2,
  kHamming = 3,
  kKaiser = 4,
  kBlackman = 5,
  kBlackmanHarris = 6,
};
inline constexpr int32_t kNumWindowFunctions = 7;
// The window's display text; any value outside the table is BLK-HARR, as it is computed.
const char* WindowFunctionName(int32_t window);

// "FFT Size" (125) index 0 .. 9 gives 128 · 2^index; any other index gives 2048.
constexpr int32_t FftSizeForIndex(int index) { return index >= 0 && index <= 9 ? 128 << index : 2048; }
inline constexpr int32_t kMaxFftSize = 65536;

// Where 10 Hz, 1 kHz and the top of the axis fall among the half = N/2 bins of an FFT of N at a rate.
struct SpectrumBins {
  int32_t half = 0;
  int32_t bin10 = 0;
  int32_t bin1k = 0;
  int32_t topBin = 0;
};
// The top is 20 kHz, or half the rate with "Nyquist mode". In 64-bit arithmetic: half × top overflows 32 bits
// at 176.4 kHz and above with N = 65536.
SpectrumBins ComputeSpectrumBins(int32_t fftSize, int32_t analysisRate, bool nyquist);

// The top frequency of the axis in Hz: 20000, or analysisRate / 2 with "Nyquist mode".
int32_t TopFrequency(int32_t analysisRate, bool nyquist);

// Fills w[0 .. n-1] with the window and returns its sum. n <= 0 does nothing and returns 0.
double BuildWindow(int32_t window, int32_t n, double* w);

// Fills the tilt weights of "Tilt" (-6 .. 6) for bins 0 .. topBin (weights must hold topBin + 1 values): 0 below
// bin10, rising through 1 at bin1k. A stretch of one bin (bin1k = bin10 or topBin = bin1k, which small sizes at
// high rates give) is the 1 kHz point itself, weight 1.
void BuildTiltCurve(double tilt, const SpectrumBins& bins, double* weights);

// The logarithmic frequency axis: entry i = 10 · (top / 10)^(i / 10000), i = 0 … 10000.
inline constexpr int32_t kLogFrequencySteps = 10000;
void FillLogFrequencyTable(int32_t topFrequency, double* table);

struct LevelTables {
  static constexpr int32_t kSize = 16384;
  double low[kSize];     // amplitudes below 0.01
  double middle[kSize];  // below 1
  double high[kSize];    // from 1
};
// Built on first use and never written again; every instance reads the same tables.
const LevelTables& GetLevelTables();

// The display level of an amplitude, (20·log10 a + 90) / 90 read from three tables of 16384 entries: 0 at -90 dB
// and below (and for negative or NaN amplitudes), 1 at 0 dB, the last entry (about 1.4454) from about 101 up.
inline double AmplitudeToLevel(const LevelTables& t, double a) {
  constexpr double kLast = LevelTables::kSize - 1;
  const auto index = [](double position) { return static_cast<int32_t>(position < kLast ? position : kLast); };
  if (!(a >= 0.0)) return 0.0;
  if (a < 0.01) return t.low[index(a * 10.0 * LevelTables::kSize)];
  if (a < 1.0) return t.middle[index(a * LevelTables::kSize)];
  return t.high[index((a - 1.0) * 0.01 * LevelTables::kSize)];
}
inline double AmplitudeToLevel(double a) { return AmplitudeToLevel(GetLevelTables(), a); }
