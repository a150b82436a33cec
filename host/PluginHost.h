#pragma once
// One plug-in file loaded the way a host loads it, with one instance and the host's side of the callbacks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "framework/PluginEntry.h"
#include "host/AaxRegistration.h"

class FileReplacement;

// A fixed-size text field of the interface's records, up to its first zero.
inline std::string FieldText(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

class PluginHost {
public:
  // Loads `path` and creates one instance through the file's entry points; null with `error` set on failure.
  static std::unique_ptr<PluginHost> Load(const std::string& path, std::string* error);
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  VmdPlugin* Plugin() const { return mPlugin; }
  const VmdPluginOps& Ops() const { return *mPlugin->ops; }
  VmdPluginInfo Info() const;
  const std::string& Path() const { return mPath; }
  // The VST3 and AAX files come with a factory and class information.
  bool HasFactory() const { return mHasFactory; }
  const VmdFactoryInfo& FactoryInfo() const { return mFactoryInfo; }
  const VmdClassInfo2& ClassInfo() const { return mClassInfo; }
  // The AAX file registers first: what it described to the host's collection.
  bool HasAaxRegistration() const { return mHasAax; }
  const AaxRegistration& Aax() const { return mAax; }

  // The parameter named `name` (exactly), or the index `name` spells; -1 when none.
  int FindParam(const std::string& name) const;
  // The parameter's display texts with their values.
  std::vector<std::pair<double, std::string>> ParamTexts(int index) const;
  // Sets a parameter from a real value or one of its display texts, as a host change. `warning` (may be null)
  // says how the parameter holds a number it cannot take as it is: clamped to the range, rounded to the step.
  // `expected` (may be null) gets the value so held, in the parameter's units: what it reads afterwards unless the
  // plug-in refused the change (see Holds).
  bool SetParamFromText(int index, const std::string& text, std::string* error, std::string* warning = nullptr,
                        double* expected = nullptr);
  // The same change as the plug-in's own editor makes it (which the host cannot do to every parameter).
  bool EditParamFromText(int index, const std::string& text, std::string* error, std::string* warning = nullptr,
                         double* expected = nullptr);
  // The parameter's value in its own units, and as the plug-in shows it ("-6.0 dB", "ZERO PHASE LOW").
  double ParamValue(int index) const;
  std::string ParamDisplay(int index) const;
  // Whether the parameter reads `value` (in its own units), but for the rounding error of the normalised form.
  bool Holds(int index, double value) const;

  // Whether the plug-in's function table reaches the operation at `offset` of `size` bytes (a plug-in file built
  // before the operation was appended lacks it): HasOp(offsetof(VmdPluginOps, op), sizeof Ops().op).
  bool HasOp(size_t offset, size_t size) const;

  // Samples by which the output follows the input in the present settings, reported as latency or not; a plug-in
  // file without the call is taken at its reported latency.
  int AudioDelay() const;
  // What the gain protection has done since the instance was made; false for a plug-in file without the call. Any
  // thread, never waits.
  bool ProtectionReport(VmdProtectionReport* report) const;
  // VMD_PROCESS_REALTIME or VMD_PROCESS_OFFLINE; false when the plug-in file has no such call.
  bool SetProcessLevel(int level);
  // Places a filter in the plug-in's own list (settings then hold what it applied): the filter's number from 1,
  // 0 when the list is full, -1 when the plug-in file has no such call.
  int AddFilter(VmdFilterSettings* settings);
  // Send/receive channel `channel` of this plug-in file as this instance sees it; false for a number
  // outside 1 .. 255 or a plug-in file without channels.
  bool ChannelInfo(int channel, VmdChannelInfo* info) const;
  // Reads a state file: the plug-in's bare chunk, the chunk as an interface wraps it, or a preset file
  // (256-byte header, then the chunk). The chunk is handed over in this interface's form.
  bool LoadStateFile(const std::string& path, std::string* error);
  // The same for a state in memory; `source` names it in the error.
  bool LoadState(std::vector<uint8_t> bytes, const std::string& source, std::string* error);
  // Writes the state as the interface hands it to a host (VST2: wrapped) into an output; `size` gets its length.
  bool SaveStateFile(FileReplacement& file, int64_t* size, std::string* error) const;

  // Transport the plug-in sees while processing: running, 120 beats per minute, 4/4, counting samples.
  void StartTransport(double sampleRate);
  void AdvanceTransport(int frames) { mSamplePos += frames; }
  void StopTransport() { mRunning = false; }

private:
  PluginHost() = default;
  // The normalised value for `text`; `number` (may be null) gets the number typed, NaN for a display text.
  bool NormalizedFromText(int index, const std::string& text, double* normalized, double* number,
                          std::string* error) const;
  bool ApplyParamText(int index, const std::string& text, bool editor, std::string* error, std::string* warning,
                      double* expected);
  // A warning when creating the instance left factory presets missing from the preset folder, with the reason.
  void WarnOfFactoryPresetShortfall() const;
  // As ParamDisplay shows the normalised value `normalized`.
  std::string DisplayOf(int index, double normalized) const;
  static int32_t OnGetTimeInfo(void* context, VmdTimeInfo* info);

  std::string mPath;
  void* mLibrary = nullptr;
  VmdFactory* mFactory = nullptr;
  VmdPlugin* mPlugin = nullptr;
  bool mHasFactory = false;
  VmdFactoryInfo mFactoryInfo{};
  VmdClassInfo2 mClassInfo{};
  bool mHasAax = false;
  AaxRegistration mAax;
  VmdHostCallbacks mCallbacks{};
  bool mRunning = false;
  double mSampleRate = 44100.0;
  double mSamplePos = 0.0;
};

// The bytes the VST2 interface puts before the plug-in's bare state chunk ("pfft", then a 32-bit version): their
// number when `bytes` begin with them, else 0.
size_t Vst2ChunkHeaderSize(std::span<const uint8_t> bytes);

// Display texts quoted and joined for a message: "A", "B", "C"; a long list shows its first two, "..." and its last.
std::string QuotedTexts(const std::vector<std::pair<double, std::string>>& texts);

// "VST3", "VST2", "AAX".
const char* InterfaceName(int api);

// A whole text that is a finite decimal number, as the command line and the session file write them: digits with
// an optional sign, point and exponent; no blanks, no hexadecimal, no "inf" or "nan". Every number option and
// value of the command line and the session file is read through it.
bool ParseNumberText(const std::string& text, double* value);
// Such a number that is whole and within low .. high.
bool ParseWholeNumber(const std::string& text, long long low, long long high, long long* value);
