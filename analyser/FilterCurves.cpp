/*
 * Maps filter responses and gains to pixel positions on the analyser and computes the responses to
 * be drawn. A DbRange from VerticalDbRange feeds both the curve rows and the handle placement.
 * Curve values come from one shared loop, run either on a local filter bank or on published
 * filters, and CurveRow turns them into rows. Handles go through GainBand and then PlaceHandle,
 * whose band limits agree with the curve rows up to truncation to whole pixels.
 */
#include "analyser/FilterCurves.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "analyser/SpectrumMath.h"
#include "dsp/Filter.h"
#include "dsp/FilterBank.h"

DbRange VerticalDbRange(double verticalTop, double verticalBottom) {
  double t = verticalTop / 100.0, b = verticalBottom / 100.0;
  if (b > t) std::swap(t, b);
  // Keeps top and bottom apart, since CurveRow, ZeroDbRow and PlaceHandle divide by the span.
  // 100/100 becomes 1.0 and 0.99.
  if (t == b) {
    if (t < 1.0) {
      t += 0.01;
    } else {
      b -= 0.01;
    }
  }
  DbRange range;
  range.top = t;
  range.bottom = b;
  // 0 … 1 covers 180 dB, so settings 60 and 40 give 0.4 · 180 - 90 = -18 and -18 + 0.2 · 180 = 18.
  range.low = b * 180.0 - 90.0;
  range.high = range.low + (t - b) * 180.0;
  return range;
}

namespace {

// Limited to half a lane before band 2 doubles it, so a curve outside the range stays flat on the
// band's edge and can't enter the other half.
double BandFraction(double fraction, int32_t band) { return std::clamp(fraction, 0.0, 0.5) * (band == 2 ? 2.0 : 1.0); }

double RowOf(double v, int32_t band, const Rect& lane) {
  const double o = band == 0 ? 0.5 : 0.0;
  return lane.top + (lane.bottom - lane.top - 1) * (1.0 - (v + o));
}

}  // namespace

// With range 0.6/0.4 and a lane of rows 0 … 100, value 0.5 gives v = 0.25: row 25 in band 0, 75 in
// band 1 and, doubled, 50 in band 2.
double CurveRow(double value, const DbRange& range, int32_t band, const Rect& lane) {
  const double v = BandFraction((value * 0.5 - range.bottom * 0.5) / (range.top - range.bottom), band);
  return RowOf(v, band, lane);
}

double ZeroDbRow(const DbRange& range, int32_t band, const Rect& lane) {
  // Half the fraction of the range that lies below 0 dB, as a curve value of 0 dB gives it.
  const double v = BandFraction(0.5 * -range.low / (range.high - range.low), band);
  return RowOf(v, band, lane);
}

// A lane with top 0 and bottom 101 has f = 100: band 0 gets rows 0 and 50, band 1 gets 50 and 100,
// band 2 gets 0 and 100.
BandRows GainBand(const Rect& lane, int32_t band) {
  const double f = lane.bottom - lane.top - 1;
  const double b = band == 1 ? 0.5 : 1.0, c = band == 0 ? 0.5 : 0.0;
  return BandRows{static_cast<int32_t>((1.0 - b) * f + lane.top), static_cast<int32_t>((1.0 - c) * f + lane.top)};
}

double HandleGain(int32_t type, double gain) { return IsGainType(type) ? gain : 0.0; }

HandlePlace PlaceHandle(const double* frequencies, int32_t columns, int32_t left, int32_t right,
                        const BandRows& band, const DbRange& range, double frequency, double gain) {
  HandlePlace place;
  // The count is tested first, so an empty frequency table is never read.
  if (columns <= 0 || frequency < frequencies[0]) {
    place.x = left;
  } else if (frequency > frequencies[columns - 1]) {
    place.x = right - 1;
  } else {
    // The binary search needs the frequencies in ascending order; entry 0 belongs to column left.
    place.x = left + static_cast<int32_t>(std::lower_bound(frequencies, frequencies + columns, frequency) - frequencies);
  }
  if (gain < range.low) {
    place.y = band.bottom;
  } else if (gain > range.high) {
    place.y = band.top;
  } else {
    const double span = band.bottom - band.top;
    // With gains -18 … 18 on rows 0 … 100, gain 0 gives 100 - 18 · 100 / 36 = 50.
    place.y = static_cast<int32_t>(std::lround(band.bottom - (gain - range.low) * span / (range.high - range.low)));
  }
  // Too small for the margins: the middle, as the mouse maps such a band.
  const auto hold = [&place](int32_t& v, int32_t lo, int32_t hi) {
    // From 31 upwards lo + 15 can't exceed hi - 16, which std::clamp requires. In a view from 0 to
    // 800, x = 3 moves to 15 and counts as clamped.
    const int32_t held = hi - lo >= 31 ? std::clamp(v, lo + 15, hi - 16) : (lo + hi) / 2;
    if (held != v) place.clamped = true;
    v = held;
  };
  hold(place.x, left, right);
  hold(place.y, band.top, band.bottom);
  return place;
}

double RemoteFilterMagnitude(const ChannelFilter* filters, int32_t count, int32_t band, double x) {
  if (count <= 0) return 1.0;
  using C = std::complex<double>;
  const double w = 2.0 * std::numbers::pi * x;
  const C z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
  C num(1.0, 0.0), den(1.0, 0.0);
  for (int32_t i = 0; i < count; ++i) {
    const ChannelFilter& f = filters[i];
    if (!f.enabled || !(f.channel == kBothChannels || f.channel == band)) continue;
    // Bounds the walk over the stages array whatever count was published.
    const int32_t stages = std::clamp(f.stageCount, 0, kMaxStages);
    for (int32_t s = 0; s < stages; ++s) {
      const double* st = f.stages[s];  // a1, a2, b0, b1, b2
      num *= st[2] + st[3] * z1 + st[4] * z2;
      den *= 1.0 + st[0] * z1 + st[1] * z2;
    }
    // Both products by one power of two, so long cascades of steep stages stay in range; the ratio is unchanged.
    const double m = std::max(std::abs(num), std::abs(den));
    // Zero and infinity have no usable exponent and are left as they are. For m = 12 the exponent
    // is 3, and both products are divided by 8.
    if (m > 0.0 && std::isfinite(m)) {
      const int e = std::ilogb(m);
      num = C(std::scalbn(num.real(), -e), std::scalbn(num.imag(), -e));
      den = C(std::scalbn(den.real(), -e), std::scalbn(den.imag(), -e));
    }
  }
  const double magnitude = std::abs(num / den);
  // 0/0 ends up here, for instance when a zero and a pole both fall exactly on this frequency.
  return std::isnan(magnitude) ? 0.0 : magnitude;
}

namespace {

template <class Magnitude>
void CurveValues(const double* frequencies, int32_t columns, int32_t rate, double* channel0, double* channel1,
                 Magnitude&& magnitude) {
  const LevelTables& tables = GetLevelTables();
  double* out[2] = {channel0, channel1};
  for (int32_t channel = 0; channel < 2; ++channel) {
    for (int32_t j = 0; j < columns; ++j) {
      // Hz over the sample rate gives cycles per sample, so 12000 at 48000 is 0.25; the rate must
      // not be 0. The halved level is the scale CurveRow expects.
      out[channel][j] = AmplitudeToLevel(tables, magnitude(channel, frequencies[j] / rate)) * 0.5;
    }
  }
}

}  // namespace

void OwnCurveValues(const FilterBank& bank, const double* frequencies, int32_t columns, int32_t analysisRate,
                    double* channel0, double* channel1) {
  CurveValues(frequencies, columns, analysisRate, channel0, channel1,
              [&bank](int32_t channel, double f) { return bank.ResponseMagnitude(channel, f); });
}

void RemoteCurveValues(const ChannelFilter* filters, int32_t count, const double* frequencies, int32_t columns,
                       int32_t analysisRate, double* channel0, double* channel1) {
  CurveValues(frequencies, columns, analysisRate, channel0, channel1, [filters, count](int32_t band, double f) {
    return RemoteFilterMagnitude(filters, count, band, f);
  });
}
