/*
 * Adapts one plug-in object to a C function table and carries its calls back to the host. Host
 * calls enter through kPluginOps, FromPlugin finds the wrapper in the record's impl field, and the
 * wrapper's methods work on the plug-in it owns. Calls the other way use mHost, a copied callback
 * record whose entries are tested for null before use. Create has to succeed before the other
 * operations are called, since they reach through mPlug. Process applies a block's events and then
 * moves audio through scratch buffers in slices, under the plug-in's mutex, which also covers
 * changes to the channel arrangement and block size.
 */
#include "framework/IPlugWrapper.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/NoThrow.h"
#include "framework/graphics/IEditorGraphics.h"

// ---- The C function table -------------------------------------------------------------------------------
// No exception leaves the plug-in file: every entry catches and reports failure through its result.

namespace {
IPlugWrapper* W(VmdPlugin* plugin) { return IPlugWrapper::FromPlugin(plugin); }

// The VmdPlugin record is a member of the wrapper, so it dies with it and the host's pointer must
// not be used afterwards. The virtual destructor makes the delete through the base type reach the
// format's own class.
void OpDestroy(VmdPlugin* plugin) {
  GuardedVoid([&] { delete W(plugin); });
}
void OpGetInfo(VmdPlugin* plugin, VmdPluginInfo* info) {
  if (info) GuardedVoid([&] { W(plugin)->GetInfo(info); });
}
int32_t OpGetBusCount(VmdPlugin* plugin, int32_t direction) {
  return Guarded(0, [&] { return W(plugin)->NBuses(direction); });
}
int32_t OpGetBusInfo(VmdPlugin* plugin, int32_t direction, int32_t index, VmdBusInfo* info) {
  return info ? Guarded(0, [&] { return W(plugin)->GetBusInfo(direction, index, info) ? 1 : 0; }) : 0;
}
int32_t OpSetBusArrangement(VmdPlugin* plugin, int32_t mainChannels, int32_t sideChainChannels) {
  return Guarded(0, [&] { return W(plugin)->SetBusArrangement(mainChannels, sideChainChannels) ? 1 : 0; });
}
int32_t OpGetParamCount(VmdPlugin* plugin) {
  return Guarded(0, [&] { return W(plugin)->NHostParams(); });
}
int32_t OpGetParamInfo(VmdPlugin* plugin, int32_t index, VmdParamInfo* info) {
  return info ? Guarded(0, [&] { return W(plugin)->GetParamInfo(index, info) ? 1 : 0; }) : 0;
}
// Null value or text needs no test here: GetParamText skips a null value and CopyText returns at
// once on a null destination.
int32_t OpGetParamText(VmdPlugin* plugin, int32_t index, int32_t textIndex, double* value, char* text,
                       int32_t textSize) {
  return Guarded(0, [&] { return W(plugin)->GetParamText(index, textIndex, value, text, textSize) ? 1 : 0; });
}
double OpGetParamNormalized(VmdPlugin* plugin, int32_t index) {
  return Guarded(0.0, [&] { return W(plugin)->GetParamNormalized(index); });
}
void OpSetParamNormalized(VmdPlugin* plugin, int32_t index, double normalized) {
  GuardedVoid([&] { W(plugin)->SetParamNormalized(index, normalized); });
}
int32_t OpGetParamDisplay(VmdPlugin* plugin, int32_t index, double normalized, char* text, int32_t textSize) {
  return Guarded(0, [&] { return W(plugin)->GetParamDisplay(index, normalized, text, textSize) ? 1 : 0; });
}
double OpNormalizedToValue(VmdPlugin* plugin, int32_t index, double normalized) {
  return Guarded(0.0, [&] { return W(plugin)->NormalizedToValue(index, normalized); });
}
double OpValueToNormalized(VmdPlugin* plugin, int32_t index, double value) {
  return Guarded(0.0, [&] { return W(plugin)->ValueToNormalized(index, value); });
}
void OpSetSampleRate(VmdPlugin* plugin, double sampleRate) {
  GuardedVoid([&] { W(plugin)->SetSampleRate(sampleRate); });
}
void OpSetMaxBlockSize(VmdPlugin* plugin, int32_t frames) {
  GuardedVoid([&] { W(plugin)->SetMaxBlockSize(frames); });
}
void OpSetProcessing(VmdPlugin* plugin, int32_t on) {
  GuardedVoid([&] { W(plugin)->SetProcessing(on != 0); });
}
void OpProcess(VmdPlugin* plugin, const VmdEvent* events, int32_t numEvents, const double* const* inputs,
               double* const* outputs, int32_t frames) {
  GuardedVoid([&] { W(plugin)->Process(events, numEvents, inputs, outputs, frames); });
}
int32_t OpGetLatency(VmdPlugin* plugin) {
  return Guarded(0, [&] { return W(plugin)->Plug()->GetLatency(); });
}
const uint8_t* OpGetState(VmdPlugin* plugin, int32_t kind, int64_t* size) {
  // Cleared ahead of the guarded call, so that a null result after an exception comes with a
  // length of 0.
  if (size) *size = 0;
  return Guarded(static_cast<const uint8_t*>(nullptr), [&] { return W(plugin)->GetState(kind, size); });
}
int32_t OpSetState(VmdPlugin* plugin, int32_t kind, const uint8_t* data, int64_t size) {
  // Turns down null data and negative sizes before the wrapper is called; a size of 0 passes and
  // is left to the SetState of the format.
  if (!data || size < 0) return 0;
  return Guarded(0, [&] { return W(plugin)->SetState(kind, data, size) ? 1 : 0; });
}
void OpEditParam(VmdPlugin* plugin, int32_t index, double normalized) {
  // Takes the plug-in's editor path instead of the wrapper's SetParamNormalized, so the index
  // counts in the plug-in's own list. A value of 1.2 is clamped to 1.0.
  GuardedVoid([&] { W(plugin)->Plug()->SetParamFromEditor(index, std::clamp(normalized, 0.0, 1.0)); });
}
int32_t OpGetChannelInfo(VmdPlugin* plugin, int32_t channel, VmdChannelInfo* info) {
  return info ? Guarded(0, [&] { return W(plugin)->Plug()->GetSharedChannelInfo(channel, info) ? 1 : 0; }) : 0;
}

int32_t OpAnalyserFrame(VmdPlugin* plugin, int32_t width, int32_t flags, VmdAnalyserFrame* frame) {
  return frame ? Guarded(0, [&] { return W(plugin)->Plug()->RunAnalyserFrame(width, flags, frame) ? 1 : 0; }) : 0;
}
void OpSetProcessLevel(VmdPlugin* plugin, int32_t level) {
  GuardedVoid([&] { W(plugin)->SetProcessLevel(level); });
}
int32_t OpAddFilter(VmdPlugin* plugin, VmdFilterSettings* settings) {
  // The number from PlaceFilter is passed on unchanged, not reduced to 1 or 0, and 0 also stands
  // for null settings or an exception.
  return settings ? Guarded(0, [&] { return W(plugin)->Plug()->PlaceFilter(settings); }) : 0;
}
int32_t OpGetAudioDelay(VmdPlugin* plugin) {
  return Guarded(0, [&] { return W(plugin)->Plug()->GetAudioDelay(); });
}
int32_t OpGetFactoryPresetInstall(VmdPlugin* plugin, VmdFactoryPresetInstall* report) {
  return report ? Guarded(0, [&] { return W(plugin)->Plug()->GetFactoryPresetInstall(report) ? 1 : 0; }) : 0;
}
int32_t OpGetProtectionReport(VmdPlugin* plugin, VmdProtectionReport* report) {
  return report ? Guarded(0, [&] { return W(plugin)->Plug()->GetProtectionReport(report) ? 1 : 0; }) : 0;
}

VmdEditor* OpOpenEditor(VmdPlugin* plugin, const VmdEditorHost* host) {
  return Guarded(static_cast<VmdEditor*>(nullptr), [&]() -> VmdEditor* {
    // A plug-in without editor graphics gives null, which the host cannot tell from an editor that
    // failed to open.
    IEditorGraphics* graphics = W(plugin)->Plug() ? W(plugin)->Plug()->EditorGraphics() : nullptr;
    return graphics ? graphics->OpenEditor(host) : nullptr;
  });
}

// The entries are matched to the fields of VmdPluginOps by position alone. Several share one
// signature, such as OpGetLatency and OpGetAudioDelay, so swapping them would compile without an
// error and answer the wrong question. A new entry has to sit at the same place in both lists.
const VmdPluginOps kPluginOps = {
    sizeof(VmdPluginOps), OpDestroy,           OpGetInfo,           OpGetBusCount,      OpGetBusInfo,
    OpSetBusArrangement,  OpGetParamCount,     OpGetParamInfo,      OpGetParamText,     OpGetParamNormalized,
    OpSetParamNormalized, OpGetParamDisplay,   OpNormalizedToValue, OpValueToNormalized, OpSetSampleRate,
    OpSetMaxBlockSize,    OpSetProcessing,     OpProcess,           OpGetLatency,       OpGetState,
    OpSetState,           OpOpenEditor,        OpEditParam,         OpGetChannelInfo,   OpAnalyserFrame,
    OpSetProcessLevel,    OpAddFilter,         OpGetAudioDelay,     OpGetFactoryPresetInstall, OpGetProtectionReport,
};

// Types other than bool, int and enum are shown to the host as double.
int KindOf(PlugParam::EParamType type) {
  switch (type) {
    case PlugParam::kTypeBool: return VMD_PARAM_BOOL;
    case PlugParam::kTypeInt: return VMD_PARAM_INT;
    case PlugParam::kTypeEnum: return VMD_PARAM_ENUM;
    default: return VMD_PARAM_DOUBLE;
  }
}

// Scratch length from Create until the host calls SetMaxBlockSize. It does not limit the host's
// blocks, because Process cuts longer ones.
constexpr int kDefaultMaxBlock = 512;
}  // namespace

// ---- Construction ---------------------------------------------------------------------------------------

IPlugWrapper::IPlugWrapper(EAPI api, const VmdHostCallbacks* host) : mApi(api) {
  // Without a host record mHost stays all zero, so each forwarding method finds its callback null
  // and does nothing or reports failure.
  if (host) {
    // A host built against an older, shorter record leaves the missing callbacks null.
    const size_t size = std::min<size_t>(host->structSize ? host->structSize : sizeof(VmdHostCallbacks),
                                         sizeof(VmdHostCallbacks));
    // Copies the smaller of the two record sizes, so a longer record from the host cannot overrun
    // mHost, and a structSize of 0 counts as the full size. Pointers inside, such as context and
    // hostName, are copied as pointers and must stay valid while the wrapper uses them.
    std::memcpy(&mHost, host, size);
  }
  // Written after the copy, which has just put the host's own size into this field.
  mHost.structSize = sizeof(VmdHostCallbacks);
  mPlugin.ops = &kPluginOps;
  mPlugin.impl = this;
}

IPlugWrapper::~IPlugWrapper() {
  // The plug-in goes first, while this link is still whole.
  mPlug.reset();
}

// The constructor stored its own IPlugWrapper pointer in impl, so the cast returns exactly that
// pointer whichever format class the object belongs to.
IPlugWrapper* IPlugWrapper::FromPlugin(VmdPlugin* plugin) { return static_cast<IPlugWrapper*>(plugin->impl); }

// Runs after construction and not inside it, because CountReportedPlugParams is pure virtual and
// can be reached only once the derived object exists. An exception and a null from the create
// function both end in false, before anything touches the plug-in. If two main channels are not
// among its configurations, one main channel with the full side chain is tried.
bool IPlugWrapper::Create(PlugCreateProc create) {
  try {
    mPlug.reset(create(PlugInstanceInfo{mApi, this}));
  } catch (...) {
    mPlug.reset();
  }
  if (!mPlug) return false;
  // The cap keeps the reported list a prefix of the plug-in's list, whatever count the format
  // class returns. The methods below use it as their upper index limit.
  mReportedPlugParams = std::min(CountReportedPlugParams(), mPlug->NParams());
  // Has to be set before AllocateScratch, which takes the buffer length from it.
  mMaxBlock = kDefaultMaxBlock;
  AllocateScratch();
  // Stereo main input and output until the host says otherwise; the side chain starts unconnected.
  if (!SetBusArrangement(std::min(2, MainChannelCapacity()), 0)) SetBusArrangement(1, SideChainCapacity());
  mPlug->RestorePreset(0);
  return true;
}

// Makes one zeroed buffer for every channel the plug-in can have, connected or not, so a new
// channel arrangement needs no allocation. With 4 inputs, 2 outputs and 512 frames that is six
// buffers of 512 doubles. The pointer lists are refilled each time because assigning the vectors
// can move their memory.
void IPlugWrapper::AllocateScratch() {
  const int nIn = mPlug->NInChannels(), nOut = mPlug->NOutChannels();
  mInScratch.assign(nIn, std::vector<double>(mMaxBlock, 0.0));
  mOutScratch.assign(nOut, std::vector<double>(mMaxBlock, 0.0));
  mInPtrs.resize(nIn);
  mOutPtrs.resize(nOut);
  for (int i = 0; i < nIn; ++i) mInPtrs[i] = mInScratch[i].data();
  for (int i = 0; i < nOut; ++i) mOutPtrs[i] = mOutScratch[i].data();
}

// ---- Information and buses ----------------------------------------------------------------------------------

void IPlugWrapper::CopyText(char* dest, int size, const char* text) {
  if (!dest || size <= 0) return;
  std::memset(dest, 0, static_cast<size_t>(size));
  // Copies at most size - 1 bytes, so the last zero from the fill above remains as the terminator.
  // A field of 8 bytes turns "Threshold" into "Thresho".
  if (text) std::memcpy(dest, text, strnlen(text, static_cast<size_t>(size - 1)));
}

void IPlugWrapper::GetInfo(VmdPluginInfo* info) {
  std::memset(info, 0, sizeof *info);
  const IPlugConfig& config = mPlug->Config();
  info->api = mApi;
  CopyText(info->apiShortName, sizeof info->apiShortName, mPlug->ApiShortName());
  CopyText(info->effectName, sizeof info->effectName, config.effectName.c_str());
  CopyText(info->productName, sizeof info->productName, config.productName.c_str());
  CopyText(info->vendor, sizeof info->vendor, config.mfrName.c_str());
  info->version = config.vendorVersion;
  info->uniqueId = config.uniqueId;
  info->makerCode = config.mfrId;
  CopyText(info->channelConfigs, sizeof info->channelConfigs, config.channelIOStr.c_str());
  info->maxInputs = mPlug->NInChannels();
  info->maxOutputs = mPlug->NOutChannels();
  // NHostParams is virtual, so the number is the one the format shows and not the plug-in's own
  // count. Under VST3, 10 plug-in parameters are reported as 10 + 2 + 2080 = 2092.
  info->numParams = NHostParams();
  info->numPresets = mPlug->NPresets();
  info->latency = mPlug->GetLatency();
  info->receivesMidi = config.receivesMidi ? 1 : 0;
  info->instancesInFile = IPlugBase::LiveInstances();
}

// Main inputs are paired with outputs, so the output count is the limit for both; inputs past it
// belong to the side chain.
int IPlugWrapper::MainChannelCapacity() const { return mPlug->NOutChannels(); }

// 4 inputs and 2 outputs leave 2 side-chain channels. A plug-in with no inputs and 2 outputs would
// give -2, which max turns into 0.
int IPlugWrapper::SideChainCapacity() const { return std::max(0, mPlug->NInChannels() - mPlug->NOutChannels()); }

// Reports the largest layout, not the arrangement now in use. With 4 inputs and 2 outputs, input 0
// has 2 channels from channel 0 and input 1 has 2 channels from channel 2. The caller checks the
// index first, as values other than 0 are taken for the side chain.
void IPlugWrapper::FillAudioBusInfo(int direction, int index, VmdBusInfo* info) const {
  std::memset(info, 0, sizeof *info);
  if (direction == VMD_BUS_INPUT) {
    CopyText(info->name, sizeof info->name, mPlug->GetInputBusLabel(index));
    info->channels = index == 0 ? MainChannelCapacity() : SideChainCapacity();
    info->kind = index == 0 ? VMD_BUS_MAIN : VMD_BUS_AUX;
    info->firstChannel = index == 0 ? 0 : MainChannelCapacity();
  } else {
    CopyText(info->name, sizeof info->name, mPlug->GetOutputBusLabel(index));
    info->channels = mPlug->NOutChannels();
    info->kind = VMD_BUS_MAIN;
  }
}

// On false nothing has changed and the earlier arrangement stays in force. A configuration with 4
// inputs and 2 outputs accepts 2 + 2 and 2 + 0, but not 1 + 0, because its output count must match
// exactly.
bool IPlugWrapper::SetBusArrangement(int mainChannels, int sideChainChannels) {
  if (mainChannels < 1 || mainChannels > MainChannelCapacity() || sideChainChannels < 0 ||
      sideChainChannels > SideChainCapacity()) {
    return false;
  }
  // A configuration must offer that many outputs and at least that many inputs; inputs it has beyond
  // them stay unconnected (a side chain the host does not feed).
  bool legal = false;
  for (int i = 0; i < mPlug->NChannelIO() && !legal; ++i) {
    int nIn = 0, nOut = 0;
    mPlug->GetChannelIO(i, &nIn, &nOut);
    legal = nOut == mainChannels && nIn >= mainChannels + sideChainChannels;
  }
  if (!legal) return false;
  // Taken only once the request is known to be legal. Process reads the two counts under the same
  // mutex, so it cannot meet new counts together with old connection flags.
  IPlugBase::LockGuard lock(mPlug->Mutex());
  mMainChannels = mainChannels;
  mSideChainChannels = sideChainChannels;
  // Main channels first, the side chain right after them: inputs without a connected output of the same
  // index are the side chain.
  for (int ch = 0; ch < mPlug->NInChannels(); ++ch) mPlug->SetInChannelConnected(ch, ch < mainChannels + sideChainChannels);
  for (int ch = 0; ch < mPlug->NOutChannels(); ++ch) mPlug->SetOutChannelConnected(ch, ch < mainChannels);
  return true;
}

// ---- Parameters -----------------------------------------------------------------------------------------

void IPlugWrapper::FillPlugParamInfo(const PlugParam& param, VmdParamInfo* info) {
  CopyText(info->name, sizeof info->name, param.GetNameForHost());
  CopyText(info->unit, sizeof info->unit, param.GetLabelForHost());
  CopyText(info->group, sizeof info->group, param.GetGroupForHost());
  info->kind = KindOf(param.Type());
  info->minValue = param.GetMin();
  info->maxValue = param.GetMax();
  info->defaultValue = param.GetDefault();
  info->step = param.GetStep();
  info->shape = param.GetShape();
  info->precision = param.DisplayPrecision();
  info->numTexts = param.NDisplayTexts();
  info->automatable = param.GetCanAutomate() ? 1 : 0;
}

// FillPlugParamInfo covers what the parameter itself knows; reportedToHost and flags depend on the
// plug-in and the index, so they are added here. On false, info is left as it was.
bool IPlugWrapper::GetParamInfo(int index, VmdParamInfo* info) const {
  const PlugParam* param = index < NReportedPlugParams() ? mPlug->GetParam(index) : nullptr;
  if (!param) return false;
  std::memset(info, 0, sizeof *info);
  FillPlugParamInfo(*param, info);
  info->reportedToHost = mPlug->IsParamReportedToHost(index) ? 1 : 0;
  info->flags = mPlug->ParamSourceFlags(index);
  return true;
}

bool IPlugWrapper::GetParamText(int index, int textIndex, double* value, char* text, int textSize) const {
  const PlugParam* param = index < NReportedPlugParams() ? mPlug->GetParam(index) : nullptr;
  if (!param) return false;
  double textValue = 0.0;
  const char* found = param->GetDisplayTextAtIdx(textIndex, &textValue);
  if (!found) return false;
  // Written only after a text was found, so a false result leaves the caller's value and text
  // untouched.
  if (value) *value = textValue;
  CopyText(text, textSize, found);
  return true;
}

double IPlugWrapper::GetParamNormalized(int index) const {
  const PlugParam* param = index < NReportedPlugParams() ? mPlug->GetParam(index) : nullptr;
  return param ? param->GetNormalized() : 0.0;
}

void IPlugWrapper::SetParamNormalized(int index, double normalized) {
  // Indices outside the reported list are dropped without a sign to the host. The value goes to
  // the plug-in as it came, with no clamping at this level.
  if (index >= 0 && index < NReportedPlugParams()) mPlug->HostSetParam(index, normalized);
}

bool IPlugWrapper::GetParamDisplay(int index, double normalized, char* text, int textSize) const {
  const PlugParam* param = index < NReportedPlugParams() ? mPlug->GetParam(index) : nullptr;
  if (!param) return false;
  // The text is made from the value passed in, so a host can ask how any position would read
  // without moving the parameter.
  CopyText(text, textSize, param->GetDisplayForHost(param->FromNormalized(normalized)).c_str());
  return true;
}

double IPlugWrapper::NormalizedToValue(int index, double normalized) const {
  const PlugParam* param = index < NReportedPlugParams() ? mPlug->GetParam(index) : nullptr;
  // With no such parameter the two conversions fall back to a one-to-one mapping. This one returns
  // its input as it is, while ValueToNormalized also clamps it: 1.7 stays 1.7 here and becomes 1.0
  // there.
  return param ? param->FromNormalized(normalized) : normalized;
}

double IPlugWrapper::ValueToNormalized(int index, double value) const {
  const PlugParam* param = index < NReportedPlugParams() ? mPlug->GetParam(index) : nullptr;
  return param ? param->ToNormalized(value) : std::clamp(value, 0.0, 1.0);
}

// ---- Processing -----------------------------------------------------------------------------------------

void IPlugWrapper::SetSampleRate(double sampleRate) {
  // Written as a negated comparison because NaN fails every comparison and so is turned down
  // together with zero and negative rates; isfinite removes infinity.
  if (!(sampleRate > 0.0) || !std::isfinite(sampleRate)) return;
  {
    IPlugBase::LockGuard lock(mPlug->Mutex());
    mPlug->SetSampleRate(sampleRate);
  }
  // Comes after the new rate is stored, and the inner scope has already released this method's
  // lock by then.
  mPlug->HostReset(false);
}

void IPlugWrapper::SetMaxBlockSize(int frames) {
  if (frames <= 0) return;
  {
    // Keeps Process out while the buffers are replaced; without it a running block could write
    // through pointers to memory just freed. Scratch memory is resized here so that Process does
    // not have to.
    IPlugBase::LockGuard lock(mPlug->Mutex());
    mMaxBlock = frames;
    AllocateScratch();
  }
  mPlug->HostReset(false);
}

void IPlugWrapper::SetProcessing(bool on) {
  // Only switching off acts, and it passes true where the changes of sample rate and block size
  // pass false. Switching on does nothing.
  if (!on) mPlug->HostReset(true);
}

// Offline is the one level told apart; any other value, unknown ones included, switches offline
// rendering off.
void IPlugWrapper::SetProcessLevel(int level) { mPlug->HostSetRenderingOffline(level == VMD_PROCESS_OFFLINE); }

// SetParamNormalized is virtual, so an event can also address the parameters that a format adds
// after the plug-in's own, such as VST3's bypass. It runs with the mutex already held by Process.
void IPlugWrapper::ApplyParamEvent(int index, double normalized) { SetParamNormalized(index, normalized); }

void IPlugWrapper::ProcessSlice(double** inputs, double** outputs, int frames) {
  mPlug->HostProcess(inputs, outputs, frames);
}

void IPlugWrapper::Process(const VmdEvent* events, int numEvents, const double* const* inputs,
                           double* const* outputs, int frames) {
  if (frames <= 0) return;
  IPlugBase::LockGuard lock(mPlug->Mutex());
  // All events are applied in array order before the first slice, so the whole block is rendered
  // with their final values. A null list ends the loop at once, and event types other than
  // parameter and MIDI are skipped.
  for (int i = 0; events && i < numEvents; ++i) {
    const VmdEvent& event = events[i];
    if (event.type == VMD_EVENT_PARAM) {
      ApplyParamEvent(event.index, event.value);
    } else if (event.type == VMD_EVENT_MIDI) {
      MidiMessage msg;
      msg.mStatus = event.midi[0];
      msg.mData1 = event.midi[1];
      msg.mData2 = event.midi[2];
      mPlug->HostMidi(msg);
    }
  }
  const int nInputs = mMainChannels + mSideChainChannels;
  // Host blocks longer than the announced maximum are cut into slices; nothing is allocated here.
  for (int done = 0; done < frames;) {
    // With a maximum of 512, a block of 1200 frames runs as slices of 512, 512 and 176, starting
    // at 0, 512 and 1024. The host's pointers are moved on by done, while the scratch buffers are
    // used from their start each time.
    const int slice = std::min(frames - done, mMaxBlock);
    for (int ch = 0; ch < static_cast<int>(mInPtrs.size()); ++ch) {
      if (ch < nInputs && inputs && inputs[ch]) {
        std::copy(inputs[ch] + done, inputs[ch] + done + slice, mInPtrs[ch]);
      } else {
        // The scratch still holds the slice before, so a channel that is unconnected, or null from
        // the host, has to be overwritten with silence.
        std::fill(mInPtrs[ch], mInPtrs[ch] + slice, 0.0);
      }
    }
    ProcessSlice(mInPtrs.data(), mOutPtrs.data(), slice);
    // Runs after all inputs of the slice were copied, so a host may pass the same buffers for
    // input and output. Outputs past the main channels are not written, and null ones are skipped.
    for (int ch = 0; ch < mMainChannels; ++ch) {
      if (outputs && outputs[ch]) std::copy(mOutPtrs[ch], mOutPtrs[ch] + slice, outputs[ch] + done);
    }
    done += slice;
  }
}

// ---- State ----------------------------------------------------------------------------------------------

bool IPlugWrapper::WriteHostState(int kind, ChunkBuffer* chunk) {
  // The kind is tested first, so for other kinds the plug-in is not asked to write. A format with
  // its own state form overrides this and leaves GetState alone.
  return kind == VMD_STATE_PROGRAM && mPlug->HostWriteState(chunk);
}

const uint8_t* IPlugWrapper::GetState(int kind, int64_t* size) {
  // Emptied first so that a new state does not follow the old one. The returned pointer leads into
  // this member, so it holds only until the next GetState or until the wrapper is destroyed, and
  // the host must copy the bytes before that.
  mStateOut.Clear();
  if (!WriteHostState(kind, &mStateOut) || mStateOut.Empty()) {
    if (size) *size = 0;
    return nullptr;
  }
  if (size) *size = mStateOut.Size();
  return mStateOut.Data();
}

bool IPlugWrapper::SetState(int kind, const uint8_t* data, int64_t size) {
  // The chunk takes its length as int, so the 64-bit size is checked against INT32_MAX before the
  // cast below can cut it.
  if (kind != VMD_STATE_PROGRAM || size <= 0 || size > INT32_MAX) return false;
  const ChunkBuffer chunk(data, static_cast<int>(size));
  // Reading starts at position 0 because this form has no header before the plug-in's data; only a
  // result above 0 counts as restored.
  return mPlug->HostReadState(&chunk, 0) > 0;
}

// ---- Host link ------------------------------------------------------------------------------------------

void IPlugWrapper::InformHostOfParamChange(int idx, double normalized) {
  // Parameters outside the reported prefix change without notice to the host, which has no entry
  // for them. The begin and end calls test the same range, so the three agree on each index.
  if (mHost.paramChanged && idx >= 0 && idx < NReportedPlugParams()) mHost.paramChanged(mHost.context, idx, normalized);
}

void IPlugWrapper::BeginInformHostOfParamChange(int idx) {
  if (mHost.beginParamEdit && idx >= 0 && idx < NReportedPlugParams()) mHost.beginParamEdit(mHost.context, idx);
}

void IPlugWrapper::EndInformHostOfParamChange(int idx) {
  if (mHost.endParamEdit && idx >= 0 && idx < NReportedPlugParams()) mHost.endParamEdit(mHost.context, idx);
}

void IPlugWrapper::InformHostOfLatency(int samples) {
  if (mHost.latencyChanged) mHost.latencyChanged(mHost.context, samples);
}

bool IPlugWrapper::ResizeHostEditor(int width, int height) {
  // False can mean that the host has no such callback or that it refused the size.
  return mHost.resizeEditor && mHost.resizeEditor(mHost.context, width, height) != 0;
}

bool IPlugWrapper::GetHostTimeInfo(HostTimeInfo* info) {
  if (!mHost.getTimeInfo) return false;
  VmdTimeInfo time{};
  // Filled with the caller's present values before the call, so a field the host leaves alone
  // comes back unchanged instead of as zero.
  time.tempo = info->mTempo;
  time.samplePos = info->mSamplePos;
  time.ppqPos = info->mPPQPos;
  time.lastBarPos = info->mLastBar;
  time.cycleStart = info->mCycleStart;
  time.cycleEnd = info->mCycleEnd;
  time.numerator = info->mNumerator;
  time.denominator = info->mDenominator;
  time.transportRunning = info->mTransportIsRunning;
  time.loopEnabled = info->mTransportLoopEnabled;
  // A host that declines leaves info exactly as the caller passed it, since the copy back starts
  // only after this test.
  if (!mHost.getTimeInfo(mHost.context, &time)) return false;
  info->mTempo = time.tempo;
  info->mSamplePos = time.samplePos;
  info->mPPQPos = time.ppqPos;
  info->mLastBar = time.lastBarPos;
  info->mCycleStart = time.cycleStart;
  info->mCycleEnd = time.cycleEnd;
  info->mNumerator = time.numerator;
  info->mDenominator = time.denominator;
  info->mTransportIsRunning = time.transportRunning != 0;
  info->mTransportLoopEnabled = time.loopEnabled != 0;
  return true;
}

bool IPlugWrapper::PopupHostParamMenu(int idx, int x, int y) {
  // The index is tested before the host is called, so a parameter it was not told about gets no
  // menu and the result is false.
  return mHost.popupParamMenu && idx >= 0 && idx < NReportedPlugParams() &&
         mHost.popupParamMenu(mHost.context, idx, x, y) != 0;
}

// Gives an empty string in place of null, so callers can use the result as text without a test.
const char* IPlugWrapper::HostName() const { return mHost.hostName ? mHost.hostName : ""; }
