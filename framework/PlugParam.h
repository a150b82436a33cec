#pragma once
// One plug-in parameter: kind, range, step, shape, texts, and a value that readers on any thread
// see whole (never torn).
#include <atomic>
#include <string>
#include <utility>
#include <vector>

class PlugParam {
public:
  enum EParamType { kTypeNone = 0, kTypeBool, kTypeInt, kTypeEnum, kTypeDouble };

  PlugParam() = default;
  PlugParam(const PlugParam& other);
  PlugParam& operator=(const PlugParam& other);

  // Declaration. Each Init* sets kind, name, default, range, step and shape, and sets the value to the default.
  // bool: range 0..1, step 1, texts "off"/"on".
  void InitBool(const char* name, bool defaultValue, const char* label = "", const char* group = "");
  // enum with n values: range 0..n-1, step 1; the texts are set afterwards with SetDisplayText.
  void InitEnum(const char* name, int defaultValue, int nEnums, const char* label = "", const char* group = "");
  // int: the given range, step 1.
  void InitInt(const char* name, int defaultValue, int minVal, int maxVal, const char* label = "",
               const char* group = "");
  // double: the given range and step; max is raised to min + step when it is below min.
  void InitDouble(const char* name, double defaultValue, double minVal, double maxVal, double step,
                  const char* label = "", const char* group = "", double shape = 1.0);
  void SetDisplayText(int value, const char* text);
  void SetCanAutomate(bool canAutomate) { mCanAutomate = canAutomate; }
  // A parameter whose values are shown negated (a text typed by the user is negated before use).
  void SetDisplayNegated(bool negated) { mNegateDisplay = negated; }

  // Values. Set clamps to the range and rounds int, enum and bool values to the step.
  void Set(double value);
  void SetNormalized(double normalized);
  double Value() const { return mValue.load(std::memory_order_relaxed); }
  int Int() const;
  double GetNormalized() const { return ToNormalized(Value()); }
  // min + (max - min) * n^shape, rounded and clamped.
  double FromNormalized(double normalized) const;
  // ((v - min) / (max - min))^(1 / shape), clamped to 0..1.
  double ToNormalized(double value) const;
  double Constrain(double value) const;

  // Display.
  int DisplayPrecision() const { return mDisplayPrecision; }
  // The display text for the value, or the number with the display precision (negated when shown negated).
  std::string GetDisplayForHost(double value) const;
  std::string GetDisplayForHost() const { return GetDisplayForHost(Value()); }
  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }
  const char* GetDisplayText(int value) const;  // nullptr when the value has no text
  const char* GetDisplayTextAtIdx(int idx, double* value = nullptr) const;
  // Exact text match; false when no text equals it.
  bool MapDisplayText(const char* text, double* value) const;

  EParamType Type() const { return mType; }
  const char* GetNameForHost() const { return mName.c_str(); }
  const char* GetLabelForHost() const { return mLabel.c_str(); }
  const char* GetGroupForHost() const { return mGroup.c_str(); }
  void SetName(const char* name);
  double GetDefault() const { return mDefault; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetStep() const { return mStep; }
  double GetShape() const { return mShape; }
  bool GetCanAutomate() const { return mCanAutomate; }
  bool GetDisplayNegated() const { return mNegateDisplay; }

  static constexpr int kMaxNameLength = 31;

private:
  void Init(EParamType type, const char* name, double defaultValue, double minVal, double maxVal, double step,
            const char* label, const char* group, double shape);

  EParamType mType = kTypeNone;
  std::atomic<double> mValue{0.0};
  double mDefault = 0.0, mMin = 0.0, mMax = 1.0, mStep = 1.0, mShape = 1.0;
  int mDisplayPrecision = 0;
  bool mCanAutomate = true;
  bool mNegateDisplay = false;
  std::string mName, mLabel, mGroup;
  std::vector<std::pair<int, std::string>> mDisplayTexts;
};
