/*
 * Loads a plug-in library, creates one instance and gives the host's commands their operations on
 * it: parameters, state, filters, delay and a simple transport. Load finds the entry point the
 * library exports and gets the instance through it; the destructor takes this down again, the
 * library last. In between, calls go through the instance's table of operations, and HasOp is
 * asked first for those that a shorter table may lack. A parameter's text becomes a normalised
 * value in NormalizedFromText, which ApplyParamText hands to the plug-in as a host change or an
 * editor change. The plug-in reads the transport back through OnGetTimeInfo.
 */
#include "host/PluginHost.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <utility>

#include "host/FileSafety.h"
#include "host/HostMessages.h"
#include "host/PresetCommands.h"
#include "vocab/PresetFiles.h"

namespace {
constexpr int kPresetHeaderSize = 256;
constexpr uint32_t kVst2ChunkVersion = 0x00010000;
// A state file larger than this is refused before it is read.
constexpr size_t kMaxStateFileBytes = 64 * 1024 * 1024;

bool StartsWith(const std::vector<uint8_t>& bytes, size_t offset, const char* magic) {
  // The size is tested first, so short input is a mismatch and nothing is read past its end.
  return bytes.size() >= offset + 4 && std::memcmp(bytes.data() + offset, magic, 4) == 0;
}

// Whether a value of the parameter went through its normalised form unchanged: that may move it by a rounding
// error, never by more.
bool SameValue(const VmdParamInfo& info, double a, double b) {
  // The tolerance grows with the range: 1e-6 for a parameter from 0 to 1000. The 1.0 keeps it from
  // shrinking to nothing for a very small range.
  return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(b), info.maxValue - info.minValue});
}

}  // namespace

// Returns how many bytes to skip, four of magic and four of version, or 0 when the chunk is not
// wrapped, so callers can use the result as the condition too.
size_t Vst2ChunkHeaderSize(std::span<const uint8_t> bytes) {
  constexpr size_t kSize = 8;
  return bytes.size() >= kSize && std::memcmp(bytes.data(), "pfft", 4) == 0 ? kSize : 0;
}

bool ParseNumberText(const std::string& text, double* value) {
  // Decimal digits only: strtod would also take leading blanks, hexadecimal, "inf" and "nan".
  if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  // strtod sets errno on an error but does not clear it, so an old error would otherwise count
  // against this number.
  errno = 0;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // A number too small for a double is still a number (strtod reports it as a range error); one too large is not.
  if (end == text.c_str() || *end != '\0' || !std::isfinite(parsed) || (errno != 0 && errno != ERANGE)) return false;
  *value = parsed;
  return true;
}

bool ParseWholeNumber(const std::string& text, long long low, long long high, long long* value) {
  // Any decimal form of a whole number ("16", "+16", "1.6e1"), as the filter descriptions have always taken them.
  double number = 0.0;
  // The limits are compared as doubles, before the cast, because casting a number that does not
  // fit is undefined. "16.5" fails against its truncated form, and `value` is left alone on
  // failure.
  if (!ParseNumberText(text, &number) || number != std::trunc(number) || number < static_cast<double>(low) ||
      number > static_cast<double>(high)) {
    return false;
  }
  *value = static_cast<long long>(number);
  return true;
}

std::string QuotedTexts(const std::vector<std::pair<double, std::string>>& texts) {
  // A channel list's 256 texts would fill the terminal; a short list is the useful whole.
  constexpr size_t kMostShown = 16;
  std::string list;
  for (size_t i = 0; i < texts.size(); ++i) {
    // Of 256 texts this shows the first two, one "..." and the last; up to 16 are all shown.
    if (texts.size() > kMostShown && i >= 2 && i + 1 < texts.size()) {
      if (i == 2) list += ", ...";
      continue;
    }
    list += (list.empty() ? "\"" : ", \"") + texts[i].second + "\"";
  }
  return list;
}

const char* InterfaceName(int api) {
  switch (api) {
    case VMD_API_VST2: return "VST2";
    case VMD_API_VST3: return "VST3";
    case VMD_API_AAX: return "AAX";
  }
  return "unknown";
}

// Each early return destroys the half-built host, and its destructor tests each pointer before
// using it, so no failure path needs a clean-up of its own.
std::unique_ptr<PluginHost> PluginHost::Load(const std::string& path, std::string* error) {
  std::unique_ptr<PluginHost> host(new PluginHost());
  host->mPath = path;
  // A bare file name is a file in the working folder, as everywhere else on the command line; the loader would
  // look for it in the system's library folders instead.
  const std::string loadPath = path.find('/') == std::string::npos ? "./" + path : path;
  // The loader would wait for ever on a FIFO.
  if (const std::string problem = RegularFileProblem(loadPath); !problem.empty()) {
    *error = "cannot load " + path + ": " + problem;
    return nullptr;
  }
  // RTLD_NOW makes a missing symbol fail here, with a message from dlerror, and not in the middle
  // of processing. RTLD_LOCAL keeps the plug-in's symbols from resolving those of libraries loaded
  // later.
  host->mLibrary = dlopen(loadPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!host->mLibrary) {
    *error = "cannot load " + path + ": " + dlerror();
    return nullptr;
  }
  VmdHostCallbacks& callbacks = host->mCallbacks;
  callbacks.structSize = sizeof callbacks;
  // The context is how the static callback finds its host. The structure is a member of the host
  // on the heap, not a local, so the pointer given to the plug-in stays valid as long as the
  // instance.
  callbacks.context = host.get();
  callbacks.hostName = "varomindel-host";
  // Automation and latency notices are not followed: every command reads the settings and the delay it needs.
  callbacks.getTimeInfo = OnGetTimeInfo;

  void* lib = host->mLibrary;
  // The first entry point found decides the interface. InitDll is optional but has to run before
  // the factory is asked for. It returns non-zero for success, while ACFStartup below returns 0
  // for it.
  if (auto getFactory = reinterpret_cast<VmdGetPluginFactoryProc>(dlsym(lib, "GetPluginFactory"))) {
    if (auto init = reinterpret_cast<VmdInitDllProc>(dlsym(lib, "InitDll")); init && !init()) {
      *error = path + ": InitDll failed";
      return nullptr;
    }
    host->mFactory = getFactory();
  } else if (auto vstMain = reinterpret_cast<VmdVstPluginMainProc>(dlsym(lib, "VSTPluginMain"))) {
    // This entry point gives the instance directly; the other two give a factory, and the instance
    // is created from it further down.
    host->mPlugin = vstMain(&callbacks);
  } else if (auto getClassFactory = reinterpret_cast<VmdAcfGetClassFactoryProc>(dlsym(lib, "ACFGetClassFactory"))) {
    if (auto startup = reinterpret_cast<VmdAcfStartupProc>(dlsym(lib, "ACFStartup")); startup && startup() != 0) {
      *error = path + ": ACFStartup failed";
      return nullptr;
    }
    if (auto registerPlugin = reinterpret_cast<VmdAcfRegisterPluginProc>(dlsym(lib, "ACFRegisterPlugin"))) {
      host->mAax = ReadAaxRegistration(registerPlugin);
      host->mHasAax = true;
    }
    // A failure here is not reported on the spot: without a factory there is no instance, and the
    // test for that below sets the error.
    if (getClassFactory(&host->mFactory) != 0) host->mFactory = nullptr;
  } else {
    *error = path + " has no plug-in entry point";
    return nullptr;
  }
  if (host->mFactory) {
    VmdFactory* factory = host->mFactory;
    // The order counts: class 0 is described only when the factory has a class, and its cid is
    // used only when all three calls succeeded. Further classes are not looked at.
    host->mHasFactory = factory->ops->getFactoryInfo(factory, &host->mFactoryInfo) &&
                        factory->ops->countClasses(factory) > 0 &&
                        factory->ops->getClassInfo2(factory, 0, &host->mClassInfo);
    if (host->mHasFactory) host->mPlugin = factory->ops->createInstance(factory, host->mClassInfo.cid, &callbacks);
  }
  if (!host->mPlugin) {
    *error = path + ": the plug-in could not create an instance";
    return nullptr;
  }
  host->WarnOfFactoryPresetShortfall();
  return host;
}

void PluginHost::WarnOfFactoryPresetShortfall() const {
  // Asked of the plug-in: only it knows which files it carries and why a write failed; the folder tells neither.
  VmdFactoryPresetInstall report{};
  // Silent when the table lacks the operation, when the plug-in gives no report, and when as many
  // presets were installed as were missing. With 5 missing and 3 installed the warning speaks of 2
  // of the 5.
  if (!HasOp(offsetof(VmdPluginOps, getFactoryPresetInstall), sizeof mPlugin->ops->getFactoryPresetInstall) ||
      !mPlugin->ops->getFactoryPresetInstall(mPlugin, &report) || report.installed >= report.missing) {
    return;
  }
  if (report.noFolder) {
    Warn("the plug-in could not install its factory presets: no preset folder: " + WhyNoPresetFolder());
    return;
  }
  const std::string failed = FieldText(report.firstFailed, sizeof report.firstFailed);
  const std::string reason = FieldText(report.reason, sizeof report.reason);
  Warn("the plug-in could not install " + std::to_string(report.missing - report.installed) + " of the " +
       std::to_string(report.missing) + " factory presets missing from " + PresetFolderPath().text + " (the first, " +
       failed + (reason.empty() ? "" : ": " + reason) + ")");
}

// The instance goes before its factory and both before the library, because the code of destroy
// and release lies in the library. The exit functions are optional and looked up by name, and they
// too must run before dlclose.
PluginHost::~PluginHost() {
  if (mPlugin) mPlugin->ops->destroy(mPlugin);
  if (mFactory) mFactory->ops->release(mFactory);
  if (mLibrary) {
    if (auto exitDll = reinterpret_cast<VmdInitDllProc>(dlsym(mLibrary, "ExitDll"))) exitDll();
    if (auto shutdown = reinterpret_cast<VmdAcfStartupProc>(dlsym(mLibrary, "ACFShutdown"))) shutdown();
    dlclose(mLibrary);
  }
}

VmdPluginInfo PluginHost::Info() const {
  VmdPluginInfo info;
  // Cleared first, so that a field the plug-in does not fill reads as zero.
  std::memset(&info, 0, sizeof info);
  mPlugin->ops->getInfo(mPlugin, &info);
  return info;
}

int PluginHost::FindParam(const std::string& name) const {
  const int count = mPlugin->ops->getParamCount(mPlugin);
  for (int i = 0; i < count; ++i) {
    VmdParamInfo info;
    // Names come before indices: a parameter called "3" is found here even when it is not number
    // 3.
    if (mPlugin->ops->getParamInfo(mPlugin, i, &info) && name == info.name) return i;
  }
  double number = 0;
  // Digits only, so no sign, fraction or exponent passes as an index; the empty name gets through
  // that test and is refused by ParseNumberText. Comparing as a double keeps a long row of digits
  // from overflowing the int.
  if (name.find_first_not_of("0123456789") == std::string::npos && ParseNumberText(name, &number) && number < count) {
    return static_cast<int>(number);
  }
  return -1;
}

std::vector<std::pair<double, std::string>> PluginHost::ParamTexts(int index) const {
  std::vector<std::pair<double, std::string>> texts;
  VmdParamInfo info;
  if (!mPlugin->ops->getParamInfo(mPlugin, index, &info)) return texts;
  char buffer[256];
  for (int t = 0; t < info.numTexts; ++t) {
    double value = 0;
    // A text the plug-in does not give is left out, so the list can be shorter than numTexts.
    if (mPlugin->ops->getParamText(mPlugin, index, t, &value, buffer, sizeof buffer)) texts.emplace_back(value, buffer);
  }
  return texts;
}

// The table must reach past the operation's end: a structSize of 80 covers an 8-byte pointer at
// offset 72, but not one at 80. Reading a pointer beyond that would read memory outside the table.
bool PluginHost::HasOp(size_t offset, size_t size) const { return mPlugin->ops->structSize >= offset + size; }

bool PluginHost::SetParamFromText(int index, const std::string& text, std::string* error, std::string* warning,
                                  double* expected) {
  return ApplyParamText(index, text, false, error, warning, expected);
}

bool PluginHost::EditParamFromText(int index, const std::string& text, std::string* error, std::string* warning,
                                   double* expected) {
  // sizeof does not evaluate its operand, so the entry itself is not read before HasOp has found
  // it to be there.
  if (!HasOp(offsetof(VmdPluginOps, editParam), sizeof mPlugin->ops->editParam)) {
    *error = mPath + " has no editor operation";
    return false;
  }
  return ApplyParamText(index, text, true, error, warning, expected);
}

double PluginHost::ParamValue(int index) const {
  return mPlugin->ops->normalizedToValue(mPlugin, index, mPlugin->ops->getParamNormalized(mPlugin, index));
}

std::string PluginHost::ParamDisplay(int index) const {
  return DisplayOf(index, mPlugin->ops->getParamNormalized(mPlugin, index));
}

std::string PluginHost::DisplayOf(int index, double normalized) const {
  char text[128] = {};
  mPlugin->ops->getParamDisplay(mPlugin, index, normalized, text, sizeof text);
  VmdParamInfo info;
  std::string shown = text;
  // The unit is added only for a parameter without texts; a value shown as a word stands alone.
  if (mPlugin->ops->getParamInfo(mPlugin, index, &info) && info.unit[0] && info.numTexts == 0) {
    shown += std::string(" ") + info.unit;
  }
  return shown;
}

bool PluginHost::Holds(int index, double value) const {
  VmdParamInfo info;
  return mPlugin->ops->getParamInfo(mPlugin, index, &info) && SameValue(info, ParamValue(index), value);
}

bool PluginHost::ApplyParamText(int index, const std::string& text, bool editor, std::string* error,
                                std::string* warning, double* expected) {
  double normalized = 0.0, number = 0.0;
  // Nothing is sent to the plug-in when the text cannot be read, so a failure leaves the parameter
  // as it was.
  if (!NormalizedFromText(index, text, &normalized, &number, error)) return false;
  if (editor) {
    mPlugin->ops->editParam(mPlugin, index, normalized);
  } else {
    mPlugin->ops->setParamNormalized(mPlugin, index, normalized);
  }
  // What the parameter holds of the value, found without asking the instance: whether the plug-in took the change
  // is a question of its own.
  const double held = mPlugin->ops->normalizedToValue(mPlugin, index, normalized);
  if (expected) *expected = held;
  // NaN marks a value given as a display text. It is not compared, since the user wrote no number
  // that could have been changed.
  if (!warning || std::isnan(number)) return true;
  VmdParamInfo info;
  mPlugin->ops->getParamInfo(mPlugin, index, &info);
  if (SameValue(info, held, number)) return true;
  // Being out of range is named first: 12 for a stepped parameter from 1 to 10 is reported as
  // clamped, not as rounded.
  const bool outside = number < info.minValue || number > info.maxValue;
  const bool stepped = info.kind != VMD_PARAM_DOUBLE;
  *warning = std::string("\"") + info.name + "\" " + text + (outside   ? " is clamped to "
                                                          : stepped ? " is rounded to "
                                                                    : " is applied as ") +
             DisplayOf(index, normalized);
  return true;
}

bool PluginHost::ChannelInfo(int channel, VmdChannelInfo* info) const {
  if (!HasOp(offsetof(VmdPluginOps, getChannelInfo), sizeof mPlugin->ops->getChannelInfo)) return false;
  return mPlugin->ops->getChannelInfo(mPlugin, channel, info) != 0;
}

bool PluginHost::NormalizedFromText(int index, const std::string& text, double* normalized, double* number,
                                    std::string* error) const {
  VmdParamInfo info;
  if (!mPlugin->ops->getParamInfo(mPlugin, index, &info)) {
    *error = "no parameter " + std::to_string(index);
    return false;
  }
  double value = 0;
  bool found = false;
  for (const auto& [textValue, name] : ParamTexts(index)) {
    // Display texts are tried before numbers, so a parameter with a text "2" takes the value
    // belonging to that text, which need not be 2.
    if (text == name) {
      value = textValue;
      found = true;
      break;
    }
  }
  if (!found && !ParseNumberText(text, &value)) {
    *error = "\"" + text + "\" is neither a number nor a text of \"" + info.name + "\"";
    // Only a parameter that has texts gets the list of what it would take.
    if (info.numTexts > 0) *error += " (" + QuotedTexts(ParamTexts(index)) + ")";
    return false;
  }
  if (number) *number = found ? std::nan("") : value;
  *normalized = mPlugin->ops->valueToNormalized(mPlugin, index, value);
  return true;
}

bool PluginHost::LoadStateFile(const std::string& path, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!ReadRegularFile(path, kMaxStateFileBytes, &bytes, error)) return false;
  if (bytes.empty()) {
    *error = path + ": not a state file (size 0)";
    return false;
  }
  return LoadState(std::move(bytes), path, error);
}

bool PluginHost::LoadState(std::vector<uint8_t> bytes, const std::string& source, std::string* error) {
  // Down to the bare chunk first.
  if (const size_t wrapping = Vst2ChunkHeaderSize(bytes)) {
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(wrapping));
  } else if (bytes.size() > kPresetHeaderSize &&
             (StartsWith(bytes, 0, "PRSP") || StartsWith(bytes, 0, "PRSS") || StartsWith(bytes, kPresetHeaderSize, "ZMSR"))) {
    bytes.erase(bytes.begin(), bytes.begin() + kPresetHeaderSize);
  }
  // Then into this interface's form.
  if (Info().api == VMD_API_VST2) {
    std::vector<uint8_t> wrapped = {'p', 'f', 'f', 't'};
    // The version goes low byte first, 0x00010000 as 00 00 01 00. With the magic this makes the
    // same 8 bytes that Vst2ChunkHeaderSize strips, so a state from any of the forms can be loaded
    // through any interface.
    for (int shift = 0; shift < 32; shift += 8) wrapped.push_back(static_cast<uint8_t>(kVst2ChunkVersion >> shift));
    wrapped.insert(wrapped.end(), bytes.begin(), bytes.end());
    bytes.swap(wrapped);
  }
  if (!mPlugin->ops->setState(mPlugin, VMD_STATE_PROGRAM, bytes.data(), static_cast<int64_t>(bytes.size()))) {
    *error = source + ": the plug-in did not accept this state";
    return false;
  }
  return true;
}

int PluginHost::AudioDelay() const {
  // A table without the operation leaves the latency the plug-in reports as the only figure to go
  // by.
  if (!HasOp(offsetof(VmdPluginOps, getAudioDelay), sizeof mPlugin->ops->getAudioDelay)) {
    return mPlugin->ops->getLatency(mPlugin);
  }
  return mPlugin->ops->getAudioDelay(mPlugin);
}

bool PluginHost::ProtectionReport(VmdProtectionReport* report) const {
  if (!HasOp(offsetof(VmdPluginOps, getProtectionReport), sizeof mPlugin->ops->getProtectionReport)) return false;
  return mPlugin->ops->getProtectionReport(mPlugin, report) != 0;
}

bool PluginHost::SetProcessLevel(int level) {
  // False tells the caller that the level could not be passed on; PrepareInstance turns it into a
  // warning when the processing is offline.
  if (!HasOp(offsetof(VmdPluginOps, setProcessLevel), sizeof mPlugin->ops->setProcessLevel)) return false;
  mPlugin->ops->setProcessLevel(mPlugin, level);
  return true;
}

int PluginHost::AddFilter(VmdFilterSettings* settings) {
  // A table without the operation gives -1; otherwise the plug-in's own result is passed on as it
  // is.
  if (!HasOp(offsetof(VmdPluginOps, addFilter), sizeof mPlugin->ops->addFilter)) return -1;
  return mPlugin->ops->addFilter(mPlugin, settings);
}

bool PluginHost::SaveStateFile(FileReplacement& file, int64_t* size, std::string* error) const {
  *size = 0;
  const uint8_t* state = mPlugin->ops->getState(mPlugin, VMD_STATE_PROGRAM, size);
  // A null pointer and a size of 0 or less both count as no state, so the cast below is of a
  // positive number and nothing is written to the file before this test.
  if (!state || *size <= 0) {
    *error = "the plug-in gave no state";
    return false;
  }
  file.Write(state, static_cast<size_t>(*size));
  return true;
}

void PluginHost::StartTransport(double sampleRate) {
  // OnGetTimeInfo divides by the rate, so 0, a negative value or NaN is replaced by 44100.
  mSampleRate = sampleRate > 0 ? sampleRate : 44100.0;
  mSamplePos = 0.0;
  mRunning = true;
}

int32_t PluginHost::OnGetTimeInfo(void* context, VmdTimeInfo* info) {
  const auto* host = static_cast<PluginHost*>(context);
  constexpr double kTempo = 120.0;
  info->tempo = kTempo;
  info->samplePos = host->mSamplePos;
  // Position in quarter notes: sample 110250 at 44100 Hz is 2.5 s, which at 120 beats a minute is
  // 5. With four quarters to the bar, the last bar then began at 4.
  info->ppqPos = host->mSamplePos / host->mSampleRate * kTempo / 60.0;
  info->lastBarPos = std::floor(info->ppqPos / 4.0) * 4.0;
  info->cycleStart = 0.0;
  info->cycleEnd = 0.0;
  info->numerator = 4;
  info->denominator = 4;
  info->transportRunning = host->mRunning ? 1 : 0;
  info->loopEnabled = 0;
  return 1;
}
