#pragma once
// The arithmetic of the filter curves and handles on the analyser: the vertical dB range, where a curve value or
// a gain lies in a band, where a filter's handle goes, and the magnitude response of the filters another
// instance publishes. Pure functions; no state, no allocation.
#include <complex>
#include <cstdint>

#include "framework/graphics/GraphicsTypes.h"
#include "vocab/SendChannel.h"

class FilterBank;

// The dB range the curves and handles use, from "Vertical top" and "Vertical bottom" (0 … 100 each).
struct DbRange {
  double top = 0.6;     // 0 … 1, each mapping -90 … +90 dB
  double bottom = 0.4;
  double low = -18.0;   // dB at the band's bottom
  double high = 18.0;   // dB at its top
  bool operator==(const DbRange&) const = default;
};
// Swapped when bottom lies above top; equal ends are pulled 1 % apart (the top up, or the bottom down at 100).
DbRange VerticalDbRange(double verticalTop, double verticalBottom);

// Rows of a band of the main lane (or a received lane): 0 the upper half, 1 the lower half, 2 the whole lane.
// top and bottom are both drawn rows; curves run from bottom - 1 (the range's low end) up to top.
struct BandRows {
  int32_t top = 0;
  int32_t bottom = 0;
};

// The row of a curve value (AmplitudeToLevel(|H|) × 0.5) in band `band` of a lane whose rows are
// lane.top … lane.bottom - 1: the fraction v = clamp((value·0.5 - bottom·0.5) / (top - bottom), 0, 0.5)·k of the
// range (k = 2 for band 2) at y = lane.top + (lane.bottom - lane.top - 1)·(1 - (v + o)), o = 0.5 for band 0.
double CurveRow(double value, const DbRange& range, int32_t band, const Rect& lane);
// The row of 0 dB the same way: the band's bottom when the range lies above 0 dB, its top when below.
double ZeroDbRow(const DbRange& range, int32_t band, const Rect& lane);

// The rows that gains map onto in band `band` of a lane (the mouse maps them back the same way): with
// f = lane.bottom - lane.top - 1, the band's bottom is trunc((1 - c)·f + top) and its top trunc((1 - b)·f + top),
// (b, c) = (1, 0.5) for band 0, (0.5, 0) for band 1, (1, 0) for band 2.
BandRows GainBand(const Rect& lane, int32_t band);

// Where a handle goes and whether it had to be pulled inside.
struct HandlePlace {
  int32_t x = 0;
  int32_t y = 0;
  bool clamped = false;
};
// The handle of a filter at `frequency` with gain `gain` (0 for the types without one) over the columns
// frequencies[0 … columns - 1] of a view spanning columns left … right - 1: x at the first column whose frequency
// reaches the filter's (left below the first, right - 1 above the last), y from the gain in the band (its
// bottom below the range, its top above); then held 15 pixels inside the band and the view ([left + 15,
// right - 16], [top + 15, bottom - 16]) and marked clamped when that moved it. A band or view too small for the
// margins puts the handle on its middle row or column.
HandlePlace PlaceHandle(const double* frequencies, int32_t columns, int32_t left, int32_t right,
                        const BandRows& band, const DbRange& range, double frequency, double gain);

// The gain a handle shows: the filter's for the three shelves and BAND, 0 for the other types.
double HandleGain(int32_t type, double gain);

// |H| at x cycles per sample of the enabled published filters that act on the band (2 both channels; 0 or 1 also
// takes the filters of that channel alone): the product of every stage's (b0 + b1 z1 + b2 z2) / (1 + a1 z1 + a2 z2)
// with z1 = e^(-j2πx), z2 = e^(-j4πx). 1 with no filters; 0 when the result is not a number.
double RemoteFilterMagnitude(const ChannelFilter* filters, int32_t count, int32_t band, double x);
// Multiplies one published filter's stages, at most kMaxStages of them, into num and den.
void MultiplyPublishedStages(const ChannelFilter& filter, std::complex<double> z1, std::complex<double> z2,
                             std::complex<double>& num, std::complex<double>& den);

// The curve of a filter bank over the columns' frequencies (Hz) at an analysis rate: per column
// AmplitudeToLevel(|H|) × 0.5 of channel 0 into channel0 and of channel 1 into channel1.
void OwnCurveValues(const FilterBank& bank, const double* frequencies, int32_t columns, int32_t analysisRate,
                    double* channel0, double* channel1);
// The same for `count` published filters, with band 0 and band 1 of RemoteFilterMagnitude.
void RemoteCurveValues(const ChannelFilter* filters, int32_t count, const double* frequencies, int32_t columns,
                       int32_t analysisRate, double* channel0, double* channel1);
