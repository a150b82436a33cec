/*
 * Keeps a plug-in's parameters, presets, channels and editor link, and stands between the host and
 * the operations a plug-in overrides. The Host calls take one mutex and then run the matching
 * operation, so processing, parameter changes and state reads do not overlap. Changed parameters
 * are flagged in an atomic bit set, which PushMarkedParamsToEditor later drains into the controls.
 * Presets hold the same chunks as the host's saved state and are restored through the same read
 * path.
 */
#include "framework/IPlugBase.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <sstream>

// The whole class is needed only to turn an IGraphics pointer into the interface it derives from; every call goes
// through IEditorGraphics, so the core does not link the graphics library.
#include "framework/graphics/IGraphics.h"

// ---- FrameworkMutex ---------------------------------------------------------------------------------

void FrameworkMutex::lock() {
  mMutex.lock();
  // The depth is touched only while the mutex is held, so it needs no atomic. Nested locking does
  // happen: HostReadState holds the lock when UnserializeParams takes it again. Only the outermost
  // lock records the owner.
  if (mDepth++ == 0) mOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

bool FrameworkMutex::try_lock() {
  if (!mMutex.try_lock()) return false;
  if (mDepth++ == 0) mOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  return true;
}

void FrameworkMutex::unlock() {
  // The owner is cleared before the mutex is released. Done afterwards, it could wipe out the id
  // that the next thread has just stored.
  if (--mDepth == 0) mOwner.store(std::thread::id(), std::memory_order_relaxed);
  mMutex.unlock();
}

// ---- IPlugBase ----------------------------------------------------------------------------------------

std::atomic<int> IPlugBase::sLiveInstances{0};

// Reads words of the form in-out separated by white space: "1-2 x 2-2" gives (1,2) and (2,2).
// Words that do not match or hold a negative count are skipped.
std::vector<std::pair<int, int>> ParseChannelIO(const std::string& text) {
  std::vector<std::pair<int, int>> pairs;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    int nIn = 0, nOut = 0;
    if (std::sscanf(word.c_str(), "%d-%d", &nIn, &nOut) == 2 && nIn >= 0 && nOut >= 0) pairs.emplace_back(nIn, nOut);
  }
  return pairs;
}

namespace {

// The returned pointer lasts only until the label is changed or the vector grows.
const char* LabelAt(const std::vector<std::string>& labels, int idx) {
  return idx >= 0 && idx < static_cast<int>(labels.size()) ? labels[idx].c_str() : "";
}

void SetLabelAt(std::vector<std::string>& labels, int idx, const char* label) {
  // The upper limit bounds the growth below. Labels skipped over by a higher index are left empty.
  if (idx < 0 || idx >= 64) return;
  if (idx >= static_cast<int>(labels.size())) labels.resize(idx + 1);
  labels[idx] = label ? label : "";
}
}  // namespace

// Without a host the instance talks to mNoHost, so mHost is never null. The constructing thread
// counts as the editor thread until MarkEditorThread is called.
IPlugBase::IPlugBase(const IPlugConfig& config, const PlugInstanceInfo& instance)
    : mConfig(config),
      mApi(instance.api),
      mHost(instance.host ? instance.host : &mNoHost),
      mSampleRate(config.sampleRate),
      mEditorThread(std::this_thread::get_id()) {
  mConfig.nParams = std::max(0, config.nParams);
  mParams.resize(mConfig.nParams);
  mPresets.resize(std::max(0, config.nPresets));
  mChannelIO = ParseChannelIO(config.channelIOStr);
  // Inputs and outputs are sized separately for the largest count in any pair: "1-2 4-1" gives 4
  // inputs and 2 outputs.
  int maxIn = 0, maxOut = 0;
  for (const auto& [nIn, nOut] : mChannelIO) {
    maxIn = std::max(maxIn, nIn);
    maxOut = std::max(maxOut, nOut);
  }
  mInChannels.resize(maxIn);
  mOutChannels.resize(maxOut);
  SizeEditorMarks();
  sLiveInstances.fetch_add(1, std::memory_order_relaxed);
}

IPlugBase::~IPlugBase() {
  // The attached editor is owned here, so nobody else may delete it.
  delete mEditorGraphics;
  sLiveInstances.fetch_sub(1, std::memory_order_relaxed);
}

int IPlugBase::LiveInstances() { return sLiveInstances.load(std::memory_order_relaxed); }

// ---- Default operations ---------------------------------------------------------------------------------

void IPlugBase::ResetProcessing(bool) {}
void IPlugBase::HandleParamChange(int, bool, bool, bool) {}
void IPlugBase::ProcessMidiMessage(const MidiMessage&) {}
bool IPlugBase::IsParamReportedToHost(int) { return true; }
bool IPlugBase::ShouldRestoreParam(int, double) { return true; }
void IPlugBase::EditorResized(int, int) {}
void IPlugBase::UpdateEditorLayout() {}
bool IPlugBase::GetSharedChannelInfo(int, VmdChannelInfo*) { return false; }
bool IPlugBase::RunAnalyserFrame(int, int, VmdAnalyserFrame*) { return false; }
int IPlugBase::PlaceFilter(VmdFilterSettings*) { return 0; }

// By default an output carries the input of the same index, or silence when that input is not
// connected. Buffers of unconnected outputs are not touched.
void IPlugBase::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  for (int ch = 0; ch < NOutChannels(); ++ch) {
    if (!IsOutChannelConnected(ch)) continue;
    if (IsInChannelConnected(ch)) {
      std::copy(inputs[ch], inputs[ch] + nFrames, outputs[ch]);
    } else {
      std::fill(outputs[ch], outputs[ch] + nFrames, 0.0);
    }
  }
}

bool IPlugBase::WriteState(ChunkBuffer* chunk) { return SerializeParams(chunk); }

int IPlugBase::ReadState(const ChunkBuffer* chunk, int startPos) { return UnserializeParams(chunk, startPos); }

// ---- Identity ---------------------------------------------------------------------------------------------

const char* IPlugBase::ApiShortName() const {
  switch (mApi) {
    case kAPIVST2: return "VS2";
    case kAPIVST3: return "VS3";
    case kAPIAU: return "AU";
    case kAPIRTAS: return "RTAS";
    case kAPIAAX: return "AAX";
    case kAPISA: return "APP";
  }
  return "";
}

EHost IPlugBase::QueryHostId() const {
  // A null host name becomes an empty string, which matches no entry and ends as kHostUnknown.
  std::string name = mHost->HostName() ? mHost->HostName() : "";
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  static const struct {
    const char* text;
    EHost host;
  } kHosts[] = {{"cakewalk", kHostCakewalk}, {"fruity", kHostFruity}, {"digital performer", kHostDigitalPerformer},
                {"mixbus", kHostMixbus},     {"mulab", kHostMulab},   {"bitwig studio", kHostBitwig}};
  for (const auto& entry : kHosts) {
    // The text may stand anywhere in the lowercased name, and the first entry that matches wins,
    // so the order of the table matters.
    if (name.find(entry.text) != std::string::npos) return entry.host;
  }
  return kHostUnknown;
}

// ---- Parameters -------------------------------------------------------------------------------------------

void IPlugBase::AppendParams(int count) {
  if (count <= 0) return;
  mParams.resize(mParams.size() + static_cast<size_t>(count));
  // The marks must grow with the parameters, or marking a new index could write past the end of
  // the array.
  SizeEditorMarks();
}

// One bit per parameter, rounded up to whole words: 64 parameters need 1 word and 65 need 2. The
// array only grows, and pending marks are carried over. Replacing the array is not atomic, so no
// other thread may mark or push meanwhile.
void IPlugBase::SizeEditorMarks() {
  const int words = (NParams() + 63) / 64;
  if (words <= mEditorMarkWords) return;
  auto marks = std::make_unique<std::atomic<uint64_t>[]>(static_cast<size_t>(words));
  for (int w = 0; w < words; ++w) marks[w].store(w < mEditorMarkWords ? mEditorMarks[w].load() : 0);
  mEditorMarks = std::move(marks);
  mEditorMarkWords = words;
}

void IPlugBase::SetParamFromEditor(int idx, double normalized) {
  PlugParam* param = GetParam(idx);
  if (!param) return;
  LockGuard lock(mMutex);
  const double before = param->Value();
  param->SetNormalized(normalized);
  // The host gets the value read back from the parameter, not the one requested, because the two
  // can differ once it is stored.
  mHost->InformHostOfParamChange(idx, param->GetNormalized());
  // On the editor's own thread the control that made the change already shows it: it takes the stored value back
  // itself (IControl::MarkDirty), and a knob keeps a drag's sub-step progress apart.
  if (!IsEditorThread()) MarkParamForEditor(idx);
  HandleParamChange(idx, false, false, param->Value() != before);
}

// Safe to call from several threads at once, since the atomic OR keeps marks made by others in the
// same word. Index 70 sets bit 6 of word 1. The release order pairs with the acquire in
// PushMarkedParamsToEditor, so the value written before the mark is visible there.
void IPlugBase::MarkParamForEditor(int idx) {
  if (idx < 0 || idx >= NParams()) return;
  mEditorMarks[idx >> 6].fetch_or(uint64_t{1} << (idx & 63), std::memory_order_release);
}

void IPlugBase::MarkAllParamsForEditor() {
  for (int i = 0; i < NParams(); ++i) MarkParamForEditor(i);
}

void IPlugBase::PushMarkedParamsToEditor() {
  for (int w = 0; w < mEditorMarkWords; ++w) {
    // Reads and clears the word in one step, so a mark that arrives during the push waits for the
    // next one. Several changes of one parameter between pushes become a single update with its
    // latest value.
    uint64_t bits = mEditorMarks[w].exchange(0, std::memory_order_acquire);
    // Taken even without an editor, so that marks made while it was closed do not pile up.
    while (bits && mEditorGraphics) {
      const int idx = w * 64 + std::countr_zero(bits);
      // Drops the lowest set bit. With bits 3 and 5 set in word 1, the loop visits parameters 67
      // and 69 and then stops.
      bits &= bits - 1;
      mEditorGraphics->SetControlsFromParam(idx, mParams[idx].GetNormalized());
    }
  }
}

void IPlugBase::BeginHostParamEdit(int idx) {
  if (GetParam(idx)) mHost->BeginInformHostOfParamChange(idx);
}

void IPlugBase::EndHostParamEdit(int idx) {
  if (GetParam(idx)) mHost->EndInformHostOfParamChange(idx);
}

bool IPlugBase::PopupHostParamMenu(int idx, int x, int y) {
  return GetParam(idx) && mHost->PopupHostParamMenu(idx, x, y);
}

void IPlugBase::ReportParamsToHost() {
  for (int i = 0; i < NParams(); ++i) {
    if (IsParamReportedToHost(i)) mHost->InformHostOfParamChange(i, mParams[i].GetNormalized());
  }
}

// Writes bare values in index order, without a count or version. The order of the stored
// parameters is therefore the format itself, and changing it gives old chunks a different meaning.
bool IPlugBase::SerializeParams(ChunkBuffer* chunk) {
  LockGuard lock(mMutex);
  const int stored = std::min(NStoredParams(), NParams());
  for (int i = 0; i < stored; ++i) chunk->Put(mParams[i].Value());
  return true;
}

// Takes eight bytes per stored parameter, so three of them read from position 0 return 24. On a
// chunk that is too short, the values already read stay set, the others keep what they had, and
// the result is -1.
int IPlugBase::UnserializeParams(const ChunkBuffer* chunk, int startPos) {
  LockGuard lock(mMutex);
  int pos = startPos;
  const int stored = std::min(NStoredParams(), NParams());
  for (int i = 0; i < stored && pos >= 0; ++i) {
    double value = 0.0;
    pos = chunk->Get(&value, pos);
    if (pos < 0) break;
    // A value that is turned down has still been read, so the next parameter starts at the right
    // position.
    if (ShouldRestoreParam(i, value)) mParams[i].Set(value);
  }
  // Runs only after all values are in, so a handler that looks at other parameters sees the
  // restored set. It covers the parameters that are not stored too, and runs even after a failed
  // read.
  for (int i = 0; i < NParams(); ++i) HandleParamChange(i, false, true, true);
  // After the dispatch, which may still adjust values: every control shows the restored state.
  MarkAllParamsForEditor();
  return pos;
}

// ---- Presets ----------------------------------------------------------------------------------------------

const char* IPlugBase::GetPresetName(int idx) const {
  return idx >= 0 && idx < NPresets() ? mPresets[idx].name.c_str() : "";
}

bool IPlugBase::IsPresetInitialized(int idx) const { return idx >= 0 && idx < NPresets() && mPresets[idx].initialized; }

const ChunkBuffer* IPlugBase::GetPresetChunk(int idx) const {
  return idx >= 0 && idx < NPresets() ? &mPresets[idx].chunk : nullptr;
}

void IPlugBase::SetPresetName(int idx, const char* name) {
  if (idx >= 0 && idx < NPresets()) mPresets[idx].name = name ? name : "";
}

// Stores the current state in the first slot not yet initialized, so repeated calls fill the slots
// in order. Returns false once none is free.
bool IPlugBase::MakeDefaultPreset(const char* name) {
  for (Preset& preset : mPresets) {
    if (preset.initialized) continue;
    preset.initialized = true;
    preset.name = name ? name : "";
    preset.chunk.Clear();
    WriteState(&preset.chunk);
    return true;
  }
  return false;
}

bool IPlugBase::RestorePreset(int idx) {
  if (!IsPresetInitialized(idx)) return false;
  // Set before the read, so handlers called during the restore already see the new index. It stays
  // set if the read fails.
  mCurrentPreset = idx;
  return HostReadState(&mPresets[idx].chunk, 0) >= 0;
}

void IPlugBase::ModifyPreset(int idx) {
  if (idx < 0 || idx >= NPresets()) return;
  Preset& preset = mPresets[idx];
  // WriteState appends, so the old content has to go first. If writing fails, the slot counts as
  // uninitialized and RestorePreset refuses it.
  preset.chunk.Clear();
  preset.initialized = WriteState(&preset.chunk);
}

// ---- Processing -------------------------------------------------------------------------------------------

void IPlugBase::SetSampleRate(double sampleRate) {
  // Zero, negative and NaN rates fail this test and leave the previous rate in force.
  if (sampleRate > 0.0) mSampleRate.store(sampleRate, std::memory_order_relaxed);
}

void IPlugBase::ChangeLatency(int samples) {
  // Stored before the host is told, so a host that asks for the latency during the call gets the
  // new figure.
  mLatency.store(samples, std::memory_order_relaxed);
  mHost->InformHostOfLatency(samples);
}

double IPlugBase::QueryHostTempo() {
  HostTimeInfo info;
  // When the host gives no time information, the default tempo of HostTimeInfo is used.
  return mHost->GetHostTimeInfo(&info) ? info.mTempo : HostTimeInfo().mTempo;
}

bool IPlugBase::QueryHostTimeInfo(HostTimeInfo* info) {
  // Works on a copy, so a failed query leaves the caller's data alone. Starting from the caller's
  // values also keeps any field the host does not fill in.
  HostTimeInfo fresh = *info;
  if (!mHost->GetHostTimeInfo(&fresh)) return false;
  *info = fresh;
  return true;
}

// ---- Channels ---------------------------------------------------------------------------------------------

void IPlugBase::SetInChannelConnected(int ch, bool connected) {
  if (InChannelExists(ch)) mInChannels[ch].connected = connected;
}

void IPlugBase::SetOutChannelConnected(int ch, bool connected) {
  if (OutChannelExists(ch)) mOutChannels[ch].connected = connected;
}

// Leaves both outputs untouched when the index is out of range.
bool IPlugBase::GetChannelIO(int idx, int* nIn, int* nOut) const {
  if (idx < 0 || idx >= NChannelIO()) return false;
  *nIn = mChannelIO[idx].first;
  *nOut = mChannelIO[idx].second;
  return true;
}

void IPlugBase::SetInputLabel(int ch, const char* label) {
  if (InChannelExists(ch)) mInChannels[ch].label = label ? label : "";
}

void IPlugBase::SetOutputLabel(int ch, const char* label) {
  if (OutChannelExists(ch)) mOutChannels[ch].label = label ? label : "";
}

void IPlugBase::SetInputBusLabel(int bus, const char* label) { SetLabelAt(mInBusLabels, bus, label); }
void IPlugBase::SetOutputBusLabel(int bus, const char* label) { SetLabelAt(mOutBusLabels, bus, label); }

const char* IPlugBase::GetInputLabel(int ch) const { return InChannelExists(ch) ? mInChannels[ch].label.c_str() : ""; }
const char* IPlugBase::GetOutputLabel(int ch) const {
  return OutChannelExists(ch) ? mOutChannels[ch].label.c_str() : "";
}
const char* IPlugBase::GetInputBusLabel(int bus) const { return LabelAt(mInBusLabels, bus); }
const char* IPlugBase::GetOutputBusLabel(int bus) const { return LabelAt(mOutBusLabels, bus); }

// ---- Editor -----------------------------------------------------------------------------------------------

void IPlugBase::AttachEditorGraphics(IGraphics* graphics) {
  if (graphics == mGraphics) return;
  delete mEditorGraphics;
  mGraphics = graphics;
  mEditorGraphics = graphics;
  // Called after both pointers are set, so code that runs while the layers are created can already
  // reach the new editor.
  if (mEditorGraphics) mEditorGraphics->CreateLayers();
}

bool IPlugBase::RequestEditorResize(int width, int height) {
  const bool accepted = mHost->ResizeHostEditor(width, height);
  // The editor already has the new size; the plug-in lays it out whether or not the host frame followed.
  EditorResized(width, height);
  return accepted;
}

// SetParamFromEditor uses this to decide whether the controls still need to be told about a
// change.
bool IPlugBase::IsEditorThread() const {
  return mEditorThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void IPlugBase::MarkEditorThread() { mEditorThread.store(std::this_thread::get_id(), std::memory_order_relaxed); }

// ---- Host side --------------------------------------------------------------------------------------------

void IPlugBase::HostProcess(double** inputs, double** outputs, int nFrames) {
  // Holds the same lock as parameter changes and state reads, so a block does not run on a
  // half-restored state. In return, the block waits while one of those is in progress.
  LockGuard lock(mMutex);
  ProcessBlock(inputs, outputs, nFrames);
}

// The counterpart of SetParamFromEditor for changes that come from the host. The host is not
// informed back, as it already knows the value, and the editor is marked whatever the calling
// thread.
void IPlugBase::HostSetParam(int idx, double normalized) {
  PlugParam* param = GetParam(idx);
  if (!param) return;
  LockGuard lock(mMutex);
  const double before = param->Value();
  param->SetNormalized(normalized);
  HandleParamChange(idx, true, false, param->Value() != before);
  MarkParamForEditor(idx);
}

void IPlugBase::HostMidi(const MidiMessage& msg) {
  LockGuard lock(mMutex);
  ProcessMidiMessage(msg);
}

bool IPlugBase::HostWriteState(ChunkBuffer* chunk) {
  LockGuard lock(mMutex);
  return WriteState(chunk);
}

int IPlugBase::HostReadState(const ChunkBuffer* chunk, int startPos) {
  LockGuard lock(mMutex);
  return ReadState(chunk, startPos);
}

void IPlugBase::HostSetRenderingOffline(bool offline) {
  // The lock makes the flag change between blocks rather than during one, while the atomic lets it
  // be read without the lock.
  LockGuard lock(mMutex);
  mOffline.store(offline, std::memory_order_relaxed);
}

void IPlugBase::HostReset(bool switchingOff) {
  // Keeps the reset from running in the middle of a block on another thread.
  LockGuard lock(mMutex);
  ResetProcessing(switchingOff);
}
