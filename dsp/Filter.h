#pragma once
// One user filter: its settings, identifier, and the workspace in which it is designed and run.
#include <complex>
#include <cstdint>

#include "vocab/FilterId.h"
#include "vocab/FilterTypes.h"

constexpr int kMaxSections = 21;

// "LC", "HC", ... ; "??" outside the known types.
const char* FilterTypeShortName(int type);

using Complex = std::complex<double>;

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct BiquadStage {
  double a1 = 0, a2 = 0, b1 = 0, b2 = 0, b0 = 0;
};

// A pair section holds a root and its conjugate (or two real roots) for poles and zeros; a first-order
// section has real p1, z1 and p2 = z2 = 0 exactly. An analog root at infinity is +inf + 0j.
struct PoleZeroSection {
  Complex p1, p2, z1, z2;
};

struct PoleZeroLayout {
  int32_t orderCount = 0;    // number of poles
  int32_t sectionCount = 0;
  double normFrequency = 0;  // analog: 0 (zero frequency) or pi (infinity); digital: radians 0..pi
  double normGain = 1;
  PoleZeroSection sections[kMaxSections];

  void Clear() {
    orderCount = 0;
    sectionCount = 0;
    normFrequency = 0;
    normGain = 1;
  }
  // A pole with its conjugate and a zero with its conjugate.
  void AppendPair(Complex pole, Complex zero);
  // One real pole and one real zero (either may be +inf for the zero).
  void AppendFirstOrder(double pole, double zero);
  // Any four roots as they are (digital sections).
  void AppendSection(Complex p1, Complex p2, Complex z1, Complex z2, int orders);
};

// Scratch of one design: the frequency and quality after the model's adjustment and the transform constants.
struct TransformParams {
  double f0 = 0;  // cycles per sample, below 0.5
  double q = 0;
  double a = 0;   // tan(pi f0) for the low-pass transform, 1 / tan(pi f0) for the high-pass
  double wl = 0, wu = 0;  // band edges, radians
  double alpha = 0, k = 0, alpha2 = 0, k2 = 0, kAlpha = 0, twoKAlpha = 0;
};

// The settings a design reads, as they were when the stages were built.
struct DesignInputs {
  double sampleRate = 0, frequency = 0, gain = 0, quality = 0, ripple = 0;
  int32_t order = 0, model = 0, type = 0;
  uint8_t enabled = 0, soloInvert = 0, valid = 0;
  friend bool operator==(const DesignInputs&, const DesignInputs&) = default;
};

class alignas(32) Filter {
public:
  Filter() = default;

  // For a quality type q, else the minimum; clamped. True (and dirty) when the stored value changed.
  bool SetQuality(double q);
  // For a gain type g, else 0; clamped. True (and dirty) when the stored value changed.
  bool SetGain(double g);
  // Every setting at once, clamped; identifier null clears it. Always marks the filter dirty.
  void SetAll(double sampleRate, bool enabled, int order, int model, int type, int channel, double frequency,
              double quality, double gain, double ripple, bool locked, int automationChannel,
              const FilterId* identifier);

  // Designs the stages from the settings; clears the running state. Never allocates.
  void Design();
  // Digital layout -> stages, normalised. The last step of Design.
  void BuildStages();

  // Product of stages first .. first + count - 1 (count -1: to the end) at z = e^(j 2 pi f), f in cycles per
  // sample. 1 for a disabled filter.
  Complex CascadeResponse(double f, int first = 0, int count = -1) const;
  // For an enabled filter acting on the channel, multiplies every stage's numerator and denominator into the
  // running products. Both products are rescaled together by powers of two so that long cascades neither
  // underflow nor overflow: only num / den is meaningful, not either product alone.
  void MultiplyResponse(int channel, Complex zInv1, Complex zInv2, Complex& num, Complex& den) const;

  // The filter acts on audio channel a (0 or 1).
  bool ActsOn(int a) const { return channel == kBothChannels || channel == a; }

  // Zeroes every stage's delayed values on both channels.
  void ClearState();
  // True when Design would produce exactly the stages that other already holds (other has been designed from
  // the settings this filter has now).
  bool HasSameDesign(const Filter& other) const;
  // Takes over other's design (layouts, effective type, stages) as if Design had run; clears the state.
  void TakeDesign(const Filter& other);

  // Settings. Callers may write enabled, locked, selected, type, model, channel, order, frequency, ripple and
  // automationChannel directly, setting dirty themselves when the design must change.
  uint8_t soloInvert = 0;  // set only on a bank's copy of the soloed filter: design the inverse type
  uint8_t dirty = 1;
  uint8_t selected = 0;
  double sampleRate = 44100.0;
  uint8_t enabled = 1;
  uint8_t locked = 0;
  int32_t order = 2;
  int32_t model = kButterworth;
  int32_t type = kHighCut;
  int32_t effectiveType = kHighCut;  // written by Design
  double frequency = 440.0;
  double gain = 0.0;
  double quality = 2.0;
  double ripple = 0.0;
  int32_t automationChannel = 0;  // 0 none, 1..10
  int32_t channel = kBothChannels;
  // Display handles: two slots (whole lane or upper half, lower half), left, top, right, bottom.
  int32_t handleRect[2][4] = {};
  uint8_t handleShown[2] = {};
  uint8_t handleClamped[2] = {};
  FilterId identifier;

  // Design and running workspace.
  PoleZeroLayout digital;
  int32_t stageCount = 0;
  BiquadStage stages[kMaxStages];
  double offset = 1e-8;                  // anti-denormal offset; its sign flips per processed sample
  double state[2][kMaxStages][2] = {};   // [audio channel][stage][w1, w2]
  PoleZeroLayout analog;
  TransformParams transform;
  DesignInputs designedWith;  // set by Design

private:
  DesignInputs CurrentInputs() const;
};
