#include "dsp/Filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const char* FilterTypeShortName(int type) {
  static const char* const names[kNumFilterTypes] = {"LC", "HC", "LS", "HS", "WS", "BA", "BP", "NT"};
  return (type >= 0 && type < kNumFilterTypes) ? names[type] : "??";
}

void PoleZeroLayout::AppendPair(Complex pole, Complex zero) {
  if (sectionCount >= kMaxSections) return;
  sections[sectionCount++] = {pole, std::conj(pole), zero, std::conj(zero)};
  orderCount += 2;
}

void PoleZeroLayout::AppendFirstOrder(double pole, double zero) {
  if (sectionCount >= kMaxSections) return;
  sections[sectionCount++] = {Complex(pole, 0.0), Complex(0.0, 0.0), Complex(zero, 0.0), Complex(0.0, 0.0)};
  orderCount += 1;
}

void PoleZeroLayout::AppendSection(Complex p1, Complex p2, Complex z1, Complex z2, int orders) {
  if (sectionCount >= kMaxSections) return;
  sections[sectionCount++] = {p1, p2, z1, z2};
  orderCount += orders;
}

namespace {
// Clamp that sends NaN to the minimum, so a bad value can never reach the coefficients.
double ClampSetting(double v, double lo, double hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }
}  // namespace

bool Filter::SetQuality(double q) {
  const double v = ClampSetting(IsQualityType(type) ? q : kMinQuality, kMinQuality, kMaxQuality);
  if (v == quality) return false;
  quality = v;
  dirty = 1;
  return true;
}

bool Filter::SetGain(double g) {
  const double v = ClampSetting(IsGainType(type) ? g : 0.0, kMinGain, kMaxGain);
  if (v == gain) return false;
  gain = v;
  dirty = 1;
  return true;
}

void Filter::SetAll(double sampleRate_, bool enabled_, int order_, int model_, int type_, int channel_,
                    double frequency_, double quality_, double gain_, double ripple_, bool locked_,
                    int automationChannel_, const FilterId* identifier_) {
  sampleRate = sampleRate_;
  enabled = enabled_ ? 1 : 0;
  order = std::clamp(order_, 1, kMaxFilterOrder);
  type = type_;
  channel = channel_;
  model = model_;
  frequency = std::min(ClampSetting(frequency_, kMinFilterFrequency, 1e300), sampleRate * 0.5 - 1.0);
  SetQuality(quality_);
  gain = ClampSetting(IsGainType(type) ? gain_ : 0.0, kMinGain, kMaxGain);
  const bool chebyshev = model == kChebyshev1 || model == kChebyshev2;
  ripple = ClampSetting(chebyshev ? ripple_ : 0.0, kMinRipple, kMaxRipple);
  locked = locked_ ? 1 : 0;
  automationChannel = automationChannel_;
  identifier = FilterId{};
  if (identifier_) identifier = *identifier_;
  dirty = 1;
}

void Filter::ClearState() { std::memset(state, 0, sizeof(state)); }

void Filter::Design() {
  ClearState();
  effectiveType = type;
  analog.Clear();
  digital.Clear();
  stageCount = 0;
}

void Filter::BuildStages() {}

Complex Filter::CascadeResponse(double, int, int) const { return Complex(1.0, 0.0); }

void Filter::MultiplyResponse(int, Complex, Complex, Complex&, Complex&) const {}

bool Filter::HasSameDesign(const Filter&) const { return false; }

void Filter::TakeDesign(const Filter& other) {
  effectiveType = other.effectiveType;
  analog = other.analog;
  digital = other.digital;
  transform = other.transform;
  stageCount = other.stageCount;
  std::memcpy(stages, other.stages, sizeof(stages));
  ClearState();
}
