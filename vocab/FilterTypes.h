#pragma once
// The words a filter's settings are spoken in: its types, models, modes, channels, the property offsets of
// automation blocks and MIDI mappings, the limits of each setting, and which types carry a gain or a quality.
// The engine, the plug-in, the editor and the host all read these; nothing here has state. Any thread.
#include <cstdint>

// Stored by number in state chunks and presets, so a new type goes last. Every table of types is checked against
// kNumFilterTypes and every switch over them names each type, so the compiler lists what a new one must handle.
enum EFilterType : int32_t {
  kLowCut = 0,
  kHighCut,
  kLowShelf,
  kHighShelf,
  kWeightedShelf,
  kBand,
  kBandPass,
  kNotch,
  kNumFilterTypes
};

enum EFilterModel : int32_t { kButterworth = 0, kChebyshev1, kChebyshev2, kBessel, kLegendre, kNumFilterModels };

// Recursive stages (0) or FIR convolution at three lengths, uncompensated (1-3) or reported as latency (4-6).
enum EFilterMode : int32_t {
  kZeroLatency = 0,
  kLinearPhaseLow,
  kLinearPhaseMedium,
  kLinearPhaseHigh,
  kZeroPhaseLow,
  kZeroPhaseMedium,
  kZeroPhaseHigh,
  kNumFilterModes
};

// Left (or mid), right (or side), or both.
enum EFilterChannel : int32_t { kLeftMid = 0, kRightSide, kBothChannels };

// A filter setting's offset inside an automation block and inside a MIDI mapping.
enum FilterProperty : int32_t {
  kPropEnabled = 0,
  kPropFrequency,
  kPropGain,
  kPropChannel,
  kPropQuality,
  kPropRipple,
  kPropType,
  kPropModel,
  kPropOrder,
  kPropDummy,
  kNumFilterProperties
};

constexpr int kMaxFilters = 100;
constexpr int kMaxFilterOrder = 20;
constexpr int kMaxStages = 20;

constexpr double kMinFilterFrequency = 10.0;
constexpr double kMinGain = -60.0, kMaxGain = 36.0;
constexpr double kMinQuality = 0.01, kMaxQuality = 1000.0;
constexpr double kMinRipple = 0.1, kMaxRipple = 60.0;

// The three shelves and BAND carry a gain. False for a number that is no type.
constexpr bool IsGainType(int type) {
  switch (static_cast<EFilterType>(type)) {
    case kLowShelf:
    case kHighShelf:
    case kWeightedShelf:
    case kBand: return true;
    case kLowCut:
    case kHighCut:
    case kBandPass:
    case kNotch:
    case kNumFilterTypes: break;
  }
  return false;
}
// BAND, BAND PASS and NOTCH carry a quality. False for a number that is no type.
constexpr bool IsQualityType(int type) {
  switch (static_cast<EFilterType>(type)) {
    case kBand:
    case kBandPass:
    case kNotch: return true;
    case kLowCut:
    case kHighCut:
    case kLowShelf:
    case kHighShelf:
    case kWeightedShelf:
    case kNumFilterTypes: break;
  }
  return false;
}
// Only the Chebyshev models read the ripple; the others hold it at the least.
inline bool UsesRipple(int model) { return model == kChebyshev1 || model == kChebyshev2; }
