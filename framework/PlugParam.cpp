/*
 * Holds a parameter's declaration and converts between its plain value, the host's 0..1 scale and
 * display text. The Init variants funnel into one private routine that fixes range, step and shape
 * before the value is first stored; texts are added after that. Later changes through Set or
 * SetNormalized pass through Constrain. Only the current value is atomic, so declaring or copying
 * a parameter must not overlap with use on another thread.
 */
#include "framework/PlugParam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

PlugParam::PlugParam(const PlugParam& o) { *this = o; }

// Written out because std::atomic cannot be copied; a new field has to be added here by hand or
// copies lose it.
PlugParam& PlugParam::operator=(const PlugParam& o) {
  mType = o.mType;
  mValue.store(o.Value(), std::memory_order_relaxed);
  mDefault = o.mDefault; mMin = o.mMin; mMax = o.mMax; mStep = o.mStep; mShape = o.mShape;
  mDisplayPrecision = o.mDisplayPrecision; mCanAutomate = o.mCanAutomate; mNegateDisplay = o.mNegateDisplay;
  mName = o.mName; mLabel = o.mLabel; mGroup = o.mGroup; mDisplayTexts = o.mDisplayTexts;
  return *this;
}

namespace {
// Number of decimals of the step: 0.1 gives 1, 0.01 gives 2, whole steps 0.
int PrecisionOfStep(double step) {
  int precision = 0;
  double s = std::fabs(step);
  // The tolerance grows with s to absorb the error of repeated multiplication. 0.25 goes to 2.5,
  // then 25, giving 2; a step such as 1/3 never becomes whole and stops at 8.
  while (precision < 8 && std::fabs(s - std::round(s)) > 1e-9 * std::max(1.0, s)) {
    s *= 10.0;
    ++precision;
  }
  return precision;
}
}  // namespace

void PlugParam::Init(EParamType type, const char* name, double defaultValue, double minVal, double maxVal,
                     double step, const char* label, const char* group, double shape) {
  mType = type;
  SetName(name);
  mLabel = label ? label : "";
  mGroup = group ? group : "";
  mMin = minVal;
  mStep = step > 0.0 ? step : 1.0;
  // Needs mStep already set. Min 5, max 2, step 0.5 gives max 5.5, which keeps the bounds ordered
  // as std::clamp requires.
  mMax = maxVal < minVal ? minVal + mStep : maxVal;
  mShape = shape > 0.0 ? shape : 1.0;
  mDisplayPrecision = PrecisionOfStep(mStep);
  // Texts set before an Init call are lost here.
  mDisplayTexts.clear();
  // Must follow type, range and step, which Constrain reads.
  mDefault = Constrain(defaultValue);
  mValue.store(mDefault, std::memory_order_relaxed);
}

void PlugParam::InitBool(const char* name, bool defaultValue, const char* label, const char* group) {
  Init(kTypeBool, name, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, group, 1.0);
  SetDisplayText(0, "off");
  SetDisplayText(1, "on");
}

void PlugParam::InitEnum(const char* name, int defaultValue, int nEnums, const char* label, const char* group) {
  Init(kTypeEnum, name, defaultValue, 0.0, std::max(0, nEnums - 1), 1.0, label, group, 1.0);
}

void PlugParam::InitInt(const char* name, int defaultValue, int minVal, int maxVal, const char* label,
                        const char* group) {
  Init(kTypeInt, name, defaultValue, minVal, maxVal, 1.0, label, group, 1.0);
}

void PlugParam::InitDouble(const char* name, double defaultValue, double minVal, double maxVal, double step,
                           const char* label, const char* group, double shape) {
  Init(kTypeDouble, name, defaultValue, minVal, maxVal, step, label, group, shape);
}

void PlugParam::SetName(const char* name) {
  mName = name ? name : "";
  if (mName.size() > static_cast<size_t>(kMaxNameLength)) mName.resize(kMaxNameLength);
}

void PlugParam::SetDisplayText(int value, const char* text) {
  for (auto& entry : mDisplayTexts) {
    if (entry.first == value) {
      entry.second = text ? text : "";
      return;
    }
  }
  mDisplayTexts.emplace_back(value, text ? text : "");
}

double PlugParam::Constrain(double value) const {
  // A NaN never becomes a parameter value: it falls back to the default.
  if (std::isnan(value)) value = mDefault;
  if (mType == kTypeBool || mType == kTypeInt || mType == kTypeEnum) {
    // The grid starts at mMin, not zero: min -3 and value 2.5 give -3 + round(5.5) = 3. Doubles
    // skip this and keep values between steps.
    value = mMin + std::round((value - mMin) / mStep) * mStep;
  }
  return std::clamp(value, mMin, mMax);
}

void PlugParam::Set(double value) { mValue.store(Constrain(value), std::memory_order_relaxed); }

void PlugParam::SetNormalized(double normalized) { Set(FromNormalized(normalized)); }

int PlugParam::Int() const { return static_cast<int>(std::lround(Value())); }

double PlugParam::FromNormalized(double normalized) const {
  // A NaN position becomes the minimum here; left alone it would reach Constrain and become the
  // default.
  if (std::isnan(normalized)) normalized = 0.0;
  normalized = std::clamp(normalized, 0.0, 1.0);
  // With range 20..20020 and shape 2, 0.5 gives 20 + 20000 * 0.25 = 5020.
  return Constrain(mMin + (mMax - mMin) * std::pow(normalized, mShape));
}

double PlugParam::ToNormalized(double value) const {
  // A single-value range would divide by zero below.
  if (mMax <= mMin) return 0.0;
  double n = (Constrain(value) - mMin) / (mMax - mMin);
  return std::clamp(std::pow(n, 1.0 / mShape), 0.0, 1.0);
}

// The pointer refers to the stored string, so changing the texts can invalidate it.
const char* PlugParam::GetDisplayText(int value) const {
  for (const auto& entry : mDisplayTexts) {
    if (entry.first == value) return entry.second.c_str();
  }
  return nullptr;
}

// The index follows the order in which texts were added, not their values.
const char* PlugParam::GetDisplayTextAtIdx(int idx, double* value) const {
  if (idx < 0 || idx >= NDisplayTexts()) return nullptr;
  if (value) *value = mDisplayTexts[idx].first;
  return mDisplayTexts[idx].second.c_str();
}

bool PlugParam::MapDisplayText(const char* text, double* value) const {
  if (!text) return false;
  for (const auto& entry : mDisplayTexts) {
    if (entry.second == text) {
      if (value) *value = entry.first;
      return true;
    }
  }
  return false;
}

std::string PlugParam::GetDisplayForHost(double value) const {
  if (!mDisplayTexts.empty()) {
    // The lookup uses the value before negation, rounded to the nearest integer.
    if (const char* text = GetDisplayText(static_cast<int>(std::lround(value)))) return text;
  }
  if (mNegateDisplay) value = -value;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", mDisplayPrecision, value);
  return buffer;
}
