#include "dsp/Filter.h"

#include "dsp/FilterPrototypes.h"
#include "dsp/FilterTransforms.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

const char* FilterTypeShortName(int type) {
  static constexpr std::array names{"LC", "HC", "LS", "HS", "WS", "BA", "BP", "NT"};
  static_assert(names.size() == kNumFilterTypes, "a short name per filter type");
  return (type >= 0 && type < kNumFilterTypes) ? names[static_cast<size_t>(type)] : "??";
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

namespace {
constexpr double kPi = 3.141592653589793;

int InverseType(int type, double gain) {
  switch (static_cast<EFilterType>(type)) {
    case kLowCut:
    case kLowShelf: return kHighCut;
    case kHighCut:
    case kHighShelf: return kLowCut;
    case kWeightedShelf: return gain >= 0.0 ? kLowCut : kHighCut;
    case kBand:
    case kNotch: return kBandPass;
    case kBandPass: return kNotch;
    case kNumFilterTypes: break;
  }
  return type;  // a number that is no type stays as it is
}

// Multiplies both running products by the same power of two when they drift far from 1: the ratio is
// unchanged, and cascades of many steep low-frequency stages no longer underflow to 0/0 (or overflow).
inline void Rescale(Complex& num, Complex& den) {
  const double a = std::fabs(num.real()), b = std::fabs(num.imag()), c = std::fabs(den.real()),
               d = std::fabs(den.imag());
  const double ab = a > b ? a : b, cd = c > d ? c : d, m = ab > cd ? ab : cd;
  if (m >= 0x1p-300 && m <= 0x1p300) return;
  if (!(m > 0.0 && m <= 1.7976931348623157e308)) return;  // zero, infinite or NaN: nothing to keep
  const int biased = static_cast<int>((std::bit_cast<uint64_t>(m) >> 52) & 0x7ff);
  if (biased == 0) {  // subnormal: the exact but slower way
    const int e = std::ilogb(m);
    num = Complex(std::scalbn(num.real(), -e), std::scalbn(num.imag(), -e));
    den = Complex(std::scalbn(den.real(), -e), std::scalbn(den.imag(), -e));
    return;
  }
  // 2^-(biased - 1023), exact; its own biased exponent 2046 - biased is kept >= 1 so that it stays normal.
  const double factor = std::bit_cast<double>(static_cast<uint64_t>(std::max(2046 - biased, 1)) << 52);
  num *= factor;
  den *= factor;
}

// The stage's numerator and denominator at z^-1, z^-2 multiplied into the running products (real arithmetic:
// the complex operators check every product for NaN).
inline void MultiplyStage(const BiquadStage& st, Complex zInv1, Complex zInv2, Complex& num, Complex& den) {
  const double nr = st.b0 + st.b1 * zInv1.real() + st.b2 * zInv2.real();
  const double ni = st.b1 * zInv1.imag() + st.b2 * zInv2.imag();
  const double dr = 1.0 + st.a1 * zInv1.real() + st.a2 * zInv2.real();
  const double di = st.a1 * zInv1.imag() + st.a2 * zInv2.imag();
  num = Complex(num.real() * nr - num.imag() * ni, num.real() * ni + num.imag() * nr);
  den = Complex(den.real() * dr - den.imag() * di, den.real() * di + den.imag() * dr);
}

// Stages first .. last - 1 into the products, rescaled after every four: no stage moves them by more than about
// 2^-500 (a first stage's gain at a low frequency), so four cannot leave the range from within 2^+-300.
inline void MultiplyStages(const BiquadStage* stages, int first, int last, Complex zInv1, Complex zInv2,
                           Complex& numOut, Complex& denOut) {
  Complex num = numOut, den = denOut;  // locals: the products stay in registers
  for (int i = first; i < last; ++i) {
    MultiplyStage(stages[i], zInv1, zInv2, num, den);
    if (((i - first) & 3) == 3) Rescale(num, den);
  }
  Rescale(num, den);
  numOut = num;
  denOut = den;
}

// Two coefficients of a section's pole or zero pair: -(sum) and product.
void PairCoefficients(Complex r1, Complex r2, bool firstOrder, double& c1, double& c2) {
  if (firstOrder) {
    c1 = -r1.real();
    c2 = 0.0;
  } else if (r1.imag() != 0.0) {
    c1 = -2.0 * r1.real();
    c2 = std::norm(r1);
  } else {
    c1 = -(r1 + r2).real();
    c2 = (r1 * r2).real();
  }
}
}  // namespace

DesignInputs Filter::CurrentInputs() const {
  DesignInputs d;
  d.sampleRate = sampleRate;
  d.frequency = frequency;
  d.gain = gain;
  d.quality = quality;
  d.ripple = ripple;
  d.order = order;
  d.model = model;
  d.type = type;
  d.enabled = enabled;
  d.soloInvert = soloInvert;
  d.valid = 1;
  return d;
}

void Filter::Design() {
  ClearState();
  const int eff = soloInvert ? InverseType(type, gain) : type;
  effectiveType = eff;
  // Order can be written directly by callers; the workspace holds 20.
  const int N = std::clamp(static_cast<int>(order), 1, kMaxFilterOrder);

  analog.Clear();
  const bool shelf = eff == kLowShelf || eff == kHighShelf || eff == kWeightedShelf || eff == kBand;
  const double x = shelf ? (eff == kWeightedShelf ? -gain : gain) : 0.0;
  switch (model) {
    case kButterworth: DesignButterworthPrototype(analog, shelf, N, x); break;
    case kChebyshev1: DesignChebyshev1Prototype(analog, shelf, N, ripple, x); break;
    case kChebyshev2: DesignChebyshev2Prototype(analog, shelf, N, ripple, x); break;
    case kBessel: DesignBesselPrototype(analog, shelf, N, x); break;
    case kLegendre: DesignLegendrePrototype(analog, shelf, N, x); break;
    default: break;  // unknown model: no sections, the filter passes audio unchanged
  }

  TransformParams& t = transform;
  t = TransformParams{};
  t.q = quality;
  double f = frequency;
  if (model == kBessel) {
    if (eff == kNotch) t.q /= 10.0;
    if (eff == kBandPass) t.q *= 10.0;
  } else if (model == kLegendre) {
    if (eff == kLowCut) f *= 1.66;
    if (eff == kHighCut) f /= 1.66;
  }
  t.f0 = f / sampleRate;
  if (!(t.f0 < 0.5)) t.f0 = 0.49999;

  digital.Clear();
  const double o = analog.normFrequency;
  digital.normGain = analog.normGain;
  switch (static_cast<EFilterType>(eff)) {
    case kLowCut:
    case kHighShelf:
      t.a = 1.0 / std::tan(kPi * t.f0);
      TransformHighPass(analog, digital, t.a);
      digital.normFrequency = kPi - o;
      break;
    case kHighCut:
    case kLowShelf:
      t.a = std::tan(kPi * t.f0);
      TransformLowPass(analog, digital, t.a);
      digital.normFrequency = o;
      break;
    case kWeightedShelf:
      t.a = std::tan(kPi * t.f0);
      TransformLowPass(analog, digital, t.a);
      TransformLowPass(analog, digital, t.a);
      digital.normFrequency = o;
      break;
    case kBand:
      SetBandEdges(t, false);
      TransformBandPass(analog, digital, t);
      digital.normFrequency = t.f0 < 0.25 ? kPi : 0.0;
      digital.normGain = 1.0;
      break;
    case kBandPass:
      SetBandEdges(t, false);
      TransformBandPass(analog, digital, t);
      digital.normFrequency = 2.0 * std::atan(std::sqrt(std::tan((o + t.wu) / 2.0) * std::tan((o + t.wl) / 2.0)));
      break;
    case kNotch:
      SetBandEdges(t, true);
      TransformBandStop(analog, digital, t);
      digital.normFrequency = t.f0 < 0.25 ? kPi : 0.0;
      break;
    case kNumFilterTypes: break;  // as any number that is no type: no stages
  }
  BuildStages();
  designedWith = CurrentInputs();
}

void Filter::BuildStages() {
  stageCount = std::min(static_cast<int>(digital.sectionCount), kMaxStages);
  for (int i = 0; i < stageCount; ++i) {
    const PoleZeroSection& s = digital.sections[i];
    // A section whose second pole and zero are both exactly 0 is first order, whatever rounding left in the
    // imaginary part of its first pole.
    const bool firstOrder = s.p2 == Complex(0.0, 0.0) && s.z2 == Complex(0.0, 0.0);
    BiquadStage& st = stages[i];
    PairCoefficients(s.p1, s.p2, firstOrder, st.a1, st.a2);
    PairCoefficients(s.z1, s.z2, firstOrder, st.b1, st.b2);
    st.b0 = 1.0;
  }
  for (int i = stageCount; i < kMaxStages; ++i) stages[i] = BiquadStage{};

  auto normalise = [&](double w, int first, int count) {
    if (count <= 0) return;
    const double m = std::abs(CascadeResponse(w / (2.0 * kPi), first, count));
    // A zero response at the normalising point cannot be scaled to a gain; leave the stages as they are.
    if (!(m > 0.0) || !std::isfinite(m)) return;
    const double scale = digital.normGain / m;
    BiquadStage& st = stages[first];
    st.b0 *= scale;
    st.b1 *= scale;
    st.b2 *= scale;
  };
  if (effectiveType == kWeightedShelf) {
    const int n = stageCount / 2;
    normalise(digital.normFrequency, 0, n);
    normalise(kPi - digital.normFrequency, n, n);
  } else {
    normalise(digital.normFrequency, 0, stageCount);
  }
}

Complex Filter::CascadeResponse(double f, int first, int count) const {
  if (!enabled) return Complex(1.0, 0.0);
  const double w = 2.0 * kPi * f;
  const Complex zInv1(std::cos(w), -std::sin(w));
  const Complex zInv2(std::cos(2.0 * w), -std::sin(2.0 * w));
  const int last = count < 0 ? stageCount : std::min(stageCount, first + count);
  Complex num(1.0, 0.0), den(1.0, 0.0);
  MultiplyStages(stages, std::max(first, 0), last, zInv1, zInv2, num, den);
  return num / den;
}

void Filter::MultiplyResponse(int a, Complex zInv1, Complex zInv2, Complex& num, Complex& den) const {
  if (!enabled || !ActsOn(a)) return;
  MultiplyStages(stages, 0, stageCount, zInv1, zInv2, num, den);
}

bool Filter::HasSameDesign(const Filter& other) const {
  return other.designedWith.valid && other.designedWith == CurrentInputs();
}

void Filter::TakeDesign(const Filter& other) {
  effectiveType = other.effectiveType;
  analog = other.analog;
  digital = other.digital;
  transform = other.transform;
  stageCount = other.stageCount;
  std::memcpy(stages, other.stages, sizeof(stages));
  designedWith = other.designedWith;
  ClearState();
}
