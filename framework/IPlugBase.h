#pragma once
// The plug-in base: configuration, parameters, presets, channels, the framework lock and the calls between
// the plug-in and its host. A format wrapper (IPlugVST3, IPlugVST, IPlugAAX) creates the plug-in object and
// drives it through the Host* calls; the plug-in talks back through the IPlugHostLink the wrapper passed in.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/ChunkBuffer.h"
#include "framework/IPlugStructs.h"
#include "framework/PlugParam.h"

class IGraphics;
class IEditorGraphics;
struct VmdChannelInfo;
struct VmdAnalyserFrame;
struct VmdFilterSettings;
struct VmdFactoryPresetInstall;
struct VmdProtectionReport;

// What the plug-in is; fixed for the object's life.
struct IPlugConfig {
  int nParams = 0;               // parameter objects the base creates; the stored and restored set
  int nPresets = 1;              // framework presets, named "empty" until stored
  std::string channelIOStr;      // blank-separated "in-out" pairs, e.g. "1-1 2-2 4-2"
  std::string effectName;
  std::string productName;
  std::string mfrName;
  int vendorVersion = 0;         // 0x00MMmmpp
  uint32_t uniqueId = 0;         // four characters, first in the high byte
  uint32_t mfrId = 0;
  double sampleRate = 44100.0;   // until the host sets one
  bool receivesMidi = false;
};

// The (inputs, outputs) pairs of a channel-configuration text: every blank-separated word that reads as
// "%d-%d" with non-negative counts, in order.
std::vector<std::pair<int, int>> ParseChannelIO(const std::string& text);

// What the host side tells the plug-in, implemented by the format wrappers (and by test hosts).
// Every call has a harmless default. Threads: "audio" is the one in the host's process call, "editor" the host's
// user-interface thread that drives the editor, "host's main" the one that makes the host's other calls
// (set-up, parameters, state) and creates the instance.
class IPlugHostLink {
public:
  virtual ~IPlugHostLink() = default;
  // The plug-in changed parameter `idx` itself; the host records it as automation. Any thread: the editor's for a
  // control, the audio thread for a learned MIDI controller, whichever restores a preset.
  virtual void InformHostOfParamChange(int /*idx*/, double /*normalized*/) {}
  // Editor thread: a control's gesture starts and ends.
  virtual void BeginInformHostOfParamChange(int /*idx*/) {}
  virtual void EndInformHostOfParamChange(int /*idx*/) {}
  // Audio thread, from the block that applies the new latency.
  virtual void InformHostOfLatency(int /*samples*/) {}
  // Editor thread. True when the host resized its editor frame.
  virtual bool ResizeHostEditor(int /*width*/, int /*height*/) { return false; }
  // Audio thread at every block, host's main thread at a reset. Fills `info` and returns true when the host has a
  // transport.
  virtual bool GetHostTimeInfo(HostTimeInfo* /*info*/) { return false; }
  // Editor thread (a right click on a control).
  virtual bool PopupHostParamMenu(int /*idx*/, int /*x*/, int /*y*/) { return false; }
  // Any thread.
  virtual const char* HostName() const { return ""; }
};

// How a wrapper asks for a plug-in object.
struct PlugInstanceInfo {
  EAPI api = kAPISA;
  IPlugHostLink* host = nullptr;  // not owned; null means a host that listens to nothing
};

// The framework lock: recursive, and it knows whether the calling thread holds it.
class FrameworkMutex {
public:
  void lock();
  void unlock();
  bool try_lock();
  bool HeldByThisThread() const { return mOwner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
  std::recursive_mutex mMutex;
  std::atomic<std::thread::id> mOwner{};
  int mDepth = 0;
};

class IPlugBase {
public:
  using LockGuard = std::lock_guard<FrameworkMutex>;

  IPlugBase(const IPlugConfig& config, const PlugInstanceInfo& instance);
  // Host's main thread, once the editor is closed and processing has stopped.
  virtual ~IPlugBase();
  IPlugBase(const IPlugBase&) = delete;
  IPlugBase& operator=(const IPlugBase&) = delete;

  // ---- Operations the plug-in overrides ------------------------------------------------------------
  // Each names the thread that calls it (see IPlugHostLink for the names); the Host* calls below hold the
  // framework lock around theirs.
  // Host's main thread, under the framework lock. false: the sample rate or block size changed; true: processing
  // is switched off.
  virtual void ResetProcessing(bool switchingOff);
  // Any thread, under the framework lock: the audio thread for a block's parameter events, the host's main thread
  // for its other changes and its restores, the editor's for SetParamFromEditor and preset loads. The value is
  // already stored in the parameter. Called by SetParamFromEditor (fromHost false), by host automation (fromHost
  // true) and after a restore for every parameter (fromRestore true).
  virtual void HandleParamChange(int idx, bool fromHost, bool fromRestore, bool changed);
  // Audio thread, under the framework lock: no allocation, no waiting. inputs: NInChannels() buffers, outputs:
  // NOutChannels() buffers, each of nFrames samples. The base copies connected inputs to the outputs of the same
  // index.
  virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
  // Audio thread for a block's MIDI events, under the framework lock; the host's main thread when a VST3 host sets
  // a MIDI controller parameter outside a block.
  virtual void ProcessMidiMessage(const MidiMessage& msg);
  // Any thread: the host's main thread describing parameters, the editor's after a preset load. Whether
  // ReportParamsToHost sends this parameter.
  virtual bool IsParamReportedToHost(int idx);
  // Host's main thread (the host saving, the constructor's default preset) or the editor's (the preset manager),
  // under the framework lock. Appends the state; the base writes the stored parameter values.
  virtual bool WriteState(ChunkBuffer* chunk);
  // Host's main thread (the host restoring), the editor's (the preset manager), or the audio thread when a VST3
  // host selects a preset in a block; under the framework lock. Restores from startPos; returns the position after
  // the state, -1 when a field did not fit. The base restores the stored parameter values (UnserializeParams).
  virtual int ReadState(const ChunkBuffer* chunk, int startPos);
  // The thread of the ReadState that restores the values.
  virtual bool ShouldRestoreParam(int idx, double value);
  // Editor thread: the editor took a new size.
  virtual void EditorResized(int width, int height);
  // Editor thread: the editor opens, a layout parameter changes there, or a frame tick finds a layout posted by
  // another thread.
  virtual void UpdateEditorLayout();
  // Editor thread, at the top of every frame tick before the controls' own ticks: applies what other
  // threads posted for the editor (they never touch controls or the look themselves).
  virtual void OnEditorFrame() {}
  // Editor thread, right after the editor's window opened (that thread is the editor's from now on).
  virtual void OnEditorOpen() {}
  // Host's main thread. Send/receive channel `channel` of this plug-in file, as the host interface reports it;
  // false when the plug-in has no such channel.
  virtual bool GetSharedChannelInfo(int channel, VmdChannelInfo* info);
  // The thread that processes or the editor's, never both at once. A frame step of the plug-in's analyser view for
  // a view `width` pixels wide, without a window (a test host's stand-in for the editor's timer); false when the
  // plug-in has none.
  virtual bool RunAnalyserFrame(int width, int flags, VmdAnalyserFrame* frame);
  // Host's main thread. A filter the host places in the plug-in's own list; `settings` gets what was applied. The
  // filter's number from 1, or 0 when it was not placed (the base has no filters).
  virtual int PlaceFilter(VmdFilterSettings* settings);
  // Any thread. Samples by which the output follows the input in the present settings, reported as latency or
  // not; the base delays by its latency alone.
  virtual int GetAudioDelay() const { return GetLatency(); }
  // Host's main thread. VMD_PARAM_FLAG_NOT_FROM_HOST and VMD_PARAM_FLAG_NOT_RESTORED for parameter `idx`: where a
  // change does not reach what the parameter does. The base applies every change.
  virtual int ParamSourceFlags(int /*idx*/) const { return 0; }
  // Any thread. What the construction did about the factory presets missing from the preset folder; false when the
  // plug-in installs none (the base).
  virtual bool GetFactoryPresetInstall(VmdFactoryPresetInstall* /*report*/) const { return false; }
  // Any thread, without a lock. What the output limiter has done since the instance was made; false for a plug-in
  // without one (the base).
  virtual bool GetProtectionReport(VmdProtectionReport* /*report*/) const { return false; }

  // ---- Identity -----------------------------------------------------------------------------------
  const IPlugConfig& Config() const { return mConfig; }
  const char* GetEffectName() const { return mConfig.effectName.c_str(); }
  const char* GetMfrName() const { return mConfig.mfrName.c_str(); }
  int GetEffectVersion() const { return mConfig.vendorVersion; }
  uint32_t GetUniqueID() const { return mConfig.uniqueId; }
  EAPI QueryPluginApi() const { return mApi; }
  // "VS2", "VS3", "AU", "RTAS", "AAX", "APP".
  const char* ApiShortName() const;
  static const char* ArchName() { return "x86-64"; }
  EHost QueryHostId() const;

  // ---- Parameters ---------------------------------------------------------------------------------
  int NParams() const { return static_cast<int>(mParams.size()); }
  // The parameters that are serialised and restored (the configuration's count).
  int NStoredParams() const { return mConfig.nParams; }
  PlugParam* GetParam(int idx) { return idx >= 0 && idx < NParams() ? &mParams[idx] : nullptr; }
  const PlugParam* GetParam(int idx) const { return idx >= 0 && idx < NParams() ? &mParams[idx] : nullptr; }
  std::vector<PlugParam>& Params() { return mParams; }
  // Appends `count` automatable parameter objects with default settings; only before processing starts.
  void AppendParams(int count);
  // An editor change: under the lock sets the normalised value, tells the host, then
  // HandleParamChange(idx, false, false, changed). Made on another thread than the editor's, the bound controls
  // show it on the editor's next frame.
  void SetParamFromEditor(int idx, double normalized);
  // A parameter changed without its controls knowing (a host change, a restore, the plug-in's own silent set):
  // the editor's next frame pushes its value into them. Any thread; lock-free, never allocates.
  void MarkParamForEditor(int idx);
  void MarkAllParamsForEditor();
  // Editor thread, at the top of each frame tick: every marked parameter's value into its controls.
  void PushMarkedParamsToEditor();
  void BeginHostParamEdit(int idx);
  void EndHostParamEdit(int idx);
  bool PopupHostParamMenu(int idx, int x, int y);
  // Sends every parameter that IsParamReportedToHost allows to the host.
  void ReportParamsToHost();
  // Appends the values of the stored parameters.
  bool SerializeParams(ChunkBuffer* chunk);
  // Under the lock: reads a value for each stored parameter while 8 bytes fit and applies it (clamped to
  // the range) when ShouldRestoreParam agrees, then HandleParamChange(i, false, true, true) for every
  // parameter in index order. Returns the position after the values, -1 when one did not fit.
  int UnserializeParams(const ChunkBuffer* chunk, int startPos);

  // ---- Presets ------------------------------------------------------------------------------------
  int NPresets() const { return static_cast<int>(mPresets.size()); }
  const char* GetPresetName(int idx) const;
  bool IsPresetInitialized(int idx) const;
  const ChunkBuffer* GetPresetChunk(int idx) const;
  int GetCurrentPresetIdx() const { return mCurrentPreset; }
  // The first preset not yet initialised becomes initialised, gets `name` and the state WriteState writes.
  bool MakeDefaultPreset(const char* name);
  // Reads an initialised preset's state (ReadState from 0) and makes it current.
  bool RestorePreset(int idx);
  // Stores the present state in preset `idx`, which becomes initialised.
  void ModifyPreset(int idx);
  void ModifyCurrentPreset() { ModifyPreset(mCurrentPreset); }
  void SetPresetName(int idx, const char* name);

  // ---- Processing ---------------------------------------------------------------------------------
  double GetSampleRate() const { return mSampleRate.load(std::memory_order_relaxed); }
  void SetSampleRate(double sampleRate);
  int GetLatency() const { return mLatency.load(std::memory_order_relaxed); }
  // Stores the latency and tells the host.
  void ChangeLatency(int samples);
  // Offline rendering (a bounce, faster than real time) or real time, as the host last said; real time until then.
  // Read by the audio thread under the framework lock.
  bool IsRenderingOffline() const { return mOffline.load(std::memory_order_relaxed); }
  // The host's tempo, or 120 when it reports none.
  double QueryHostTempo();
  // Refreshes `info` from the host; false (and `info` untouched) when the host has no transport.
  bool QueryHostTimeInfo(HostTimeInfo* info);

  // ---- Channels -----------------------------------------------------------------------------------
  // Records sized by the largest counts of the channel configurations.
  int NInChannels() const { return static_cast<int>(mInChannels.size()); }
  int NOutChannels() const { return static_cast<int>(mOutChannels.size()); }
  bool InChannelExists(int ch) const { return ch >= 0 && ch < NInChannels(); }
  bool OutChannelExists(int ch) const { return ch >= 0 && ch < NOutChannels(); }
  bool IsInChannelConnected(int ch) const { return InChannelExists(ch) && mInChannels[ch].connected; }
  bool IsOutChannelConnected(int ch) const { return OutChannelExists(ch) && mOutChannels[ch].connected; }
  void SetInChannelConnected(int ch, bool connected);
  void SetOutChannelConnected(int ch, bool connected);
  int NChannelIO() const { return static_cast<int>(mChannelIO.size()); }
  bool GetChannelIO(int idx, int* nIn, int* nOut) const;

  // Bus and channel names. VST2 names each channel; VST3 and AAX name each bus.
  void SetInputLabel(int ch, const char* label);
  void SetOutputLabel(int ch, const char* label);
  void SetInputBusLabel(int bus, const char* label);
  void SetOutputBusLabel(int bus, const char* label);
  const char* GetInputLabel(int ch) const;
  const char* GetOutputLabel(int ch) const;
  const char* GetInputBusLabel(int bus) const;
  const char* GetOutputBusLabel(int bus) const;

  // ---- The framework lock --------------------------------------------------------------------------
  FrameworkMutex& Mutex() { return mMutex; }

  // ---- Editor -------------------------------------------------------------------------------------
  // Hands the graphics object to the framework as the plug-in's editor: it is owned here from now on and
  // gets its drawing layers.
  void AttachEditorGraphics(IGraphics* graphics);
  IGraphics* GetGUI() const { return mGraphics; }
  // The same object as the framework core calls it.
  IEditorGraphics* EditorGraphics() const { return mEditorGraphics; }
  // Asks the host to resize the editor frame, then lets the plug-in lay out the new size (EditorResized).
  bool RequestEditorResize(int width, int height);
  // The editor's thread: the creating thread until the editor marks its own.
  bool IsEditorThread() const;
  void MarkEditorThread();
  // A layout request raised on another thread waits here for the editor's next frame tick.
  void PostEditorLayout() { mLayoutPosted.store(true, std::memory_order_release); }
  bool TakePostedEditorLayout() { return mLayoutPosted.exchange(false, std::memory_order_acq_rel); }

  // ---- Host side: what the wrappers call. Each takes the framework lock. -----------------------------
  void HostProcess(double** inputs, double** outputs, int nFrames);
  // Automation: sets the normalised value and calls HandleParamChange(idx, true, false, changed).
  void HostSetParam(int idx, double normalized);
  void HostMidi(const MidiMessage& msg);
  bool HostWriteState(ChunkBuffer* chunk);
  int HostReadState(const ChunkBuffer* chunk, int startPos);
  void HostReset(bool switchingOff);
  void HostSetRenderingOffline(bool offline);

  // Plug-in objects alive in this process from this plug-in file.
  static int LiveInstances();

private:
  struct ChannelRecord {
    bool connected = false;
    std::string label;
  };
  struct Preset {
    bool initialized = false;
    std::string name = "empty";
    ChunkBuffer chunk;
  };

  IPlugConfig mConfig;
  EAPI mApi;
  IPlugHostLink mNoHost;
  IPlugHostLink* mHost;
  std::vector<PlugParam> mParams;
  std::vector<Preset> mPresets;
  int mCurrentPreset = 0;
  std::vector<std::pair<int, int>> mChannelIO;
  std::vector<ChannelRecord> mInChannels, mOutChannels;
  std::vector<std::string> mInBusLabels, mOutBusLabels;
  std::atomic<double> mSampleRate;
  std::atomic<int> mLatency{0};
  std::atomic<bool> mOffline{false};
  FrameworkMutex mMutex;
  IGraphics* mGraphics = nullptr;  // owned from AttachEditorGraphics on, through mEditorGraphics
  IEditorGraphics* mEditorGraphics = nullptr;
  std::atomic<std::thread::id> mEditorThread;
  std::atomic<bool> mLayoutPosted{false};
  // One bit per parameter marked for the editor; resized only before processing starts (AppendParams).
  std::unique_ptr<std::atomic<uint64_t>[]> mEditorMarks;
  int mEditorMarkWords = 0;
  void SizeEditorMarks();
  static std::atomic<int> sLiveInstances;
};
