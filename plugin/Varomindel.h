#pragma once
// The plug-in class: one object per plug-in instance, driven by the format wrapper through IPlugBase. Its audio
// side is defined in this folder, its editor side in ui/. Its overrides of IPlugBase run on the threads that
// framework/IPlugBase.h names for them.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "analyser/AnalyserCapture.h"
#include "analyser/FilterEditHost.h"
#include "analyser/FilterLinkStore.h"
#include "dsp/AudioPostProcessor.h"
#include "dsp/AudioProcessor.h"
#include "editor/EditorLayout.h"
#include "editor/PresetManagerLink.h"
#include "framework/IPlugBase.h"
#include "framework/PluginEntry.h"
#include "framework/graphics/IControl.h"
#include "gui/GuiLook.h"
#include "platform/Guid.h"
#include "plugin/GainProtection.h"
#include "plugin/ui/EditorControls.h"
#include "vocab/MidiMapping.h"
#include "vocab/Params.h"
#include "vocab/SendChannel.h"
#include "vocab/StateChunk.h"

class KQAboutBox;
class FilterInfoAdapter;
class KQFilterInfo;
class KQPresetManager;
class KQPopup;
class KQRmsMeterControl;
class KQMultiPanel;
class KQTrackControl;
class OscControl;
class ReceivedChannels;
class TrackWindowAdapter;

class Varomindel : public IPlugBase, private PresetManagerLink, public FilterEditHost {
public:
  // Parameters beyond the framework's stored set; created automatable, declared by DeclareParams.
  static constexpr int kAppendedParams = kNumParams - kNumStoredParams;

  explicit Varomindel(const PlugInstanceInfo& instance);
  ~Varomindel() override;

  void ResetProcessing(bool switchingOff) override;
  void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
  void EditorResized(int width, int height) override;
  void UpdateEditorLayout() override;
  void OnEditorOpen() override;
  void OnEditorFrame() override;
  // Control changes learn, clear and move filter settings (MidiLearn.cpp). Audio thread, under the framework
  // lock: never allocates, never waits for a channel's lock.
  void ProcessMidiMessage(const MidiMessage& msg) override;
  // Pushes a parameter's value to its consumer (ParamDispatch.cpp).
  void HandleParamChange(int index, bool fromHost, bool fromRestore, bool changed) override;
  // The "ZMSR" state chunk and the parameter filters around it (State.cpp).
  bool WriteState(ChunkBuffer* chunk) override;
  int ReadState(const ChunkBuffer* chunk, int startPos) override;
  bool ShouldRestoreParam(int index, double value) override;
  bool IsParamReportedToHost(int index) override;
  bool GetSharedChannelInfo(int channel, VmdChannelInfo* info) override;
  // The analyser view's frame step for a host without a window (AnalyserView.cpp).
  bool RunAnalyserFrame(int width, int flags, VmdAnalyserFrame* frame) override;
  // A filter from the host at the end of the list (PlaceFilter.cpp).
  int PlaceFilter(VmdFilterSettings* settings) override;
  // The filter mode's delay: the linear-phase modes delay the audio as much as the zero-phase ones, unreported.
  int GetAudioDelay() const override;
  // Which parameters take no host change, or nothing from a restored state (ParamDispatch.cpp: its routes decide).
  int ParamSourceFlags(int index) const override;
  // What InstallFactoryPresets did when the instance was made.
  bool GetFactoryPresetInstall(VmdFactoryPresetInstall* report) const override;
  // What the gain protection did up to the end of the last block not bypassed.
  bool GetProtectionReport(VmdProtectionReport* report) const override;

  // Gives every one of the parameters its declaration; once, from the constructor.
  void DeclareParams();
  // Pushes the framework's sample rate to every rate-dependent part.
  void ApplySampleRate();
  // Writes each stored factory preset file that is missing from the preset folder (constructor's thread: it
  // touches the disk, so never from the audio thread), and keeps what it did for the host.
  void InstallFactoryPresets();

  const ColorPalette& Palette() const { return mPalette; }
  // The editor's colours and shared bitmaps; read by every KQ control while drawing (editor thread).
  GuiLook& Look() { return *mLook; }
  // A colour parameter (Text, Sec, View, Back) into the look: at once on the editor's thread, otherwise on
  // the editor's next frame.
  void ApplyLookParam(int index);
  const EditorLayout& Layout() const { return mLayout; }
  // The editor's controls the plug-in reaches (EditorBuild.cpp builds them, once, in the constructor).
  const EditorControls& Editor() const { return mEditor; }
  // Editor thread: lays the editor out for its size and "All in one", "Display Mode", "Menu mask", "Show RMS
  // meter" and the main panel's scroll, and moves every control there (EditorApplyLayout.cpp).
  void ApplyLayout();
  // Owned by the graphics object: the level meter, the pop-up and the about box.
  KQRmsMeterControl* LevelMeter() const { return mMeter; }
  KQPopup* Popup() const { return mPopup; }
  KQAboutBox* AboutBox() const { return mAboutBox; }
  // The filter info and track windows (HoverWindows.cpp), owned by the graphics object; null before they are
  // built. The analyser shows them beside a filter's handle or a lane's label.
  KQFilterInfo* FilterInfo() const { return mFilterInfo; }
  KQTrackControl* TrackControl() const { return mTrackControl; }
  // The editor's main tab panel, given by the editor builder (the graphics object owns it); null until then.
  void SetMainPanel(KQMultiPanel* panel) { mMainPanel = panel; }
  KQMultiPanel* MainPanel() const { return mMainPanel; }
  // "Panel" and "All in one" into the main panel: its page, its controls shown or hidden, its scroll mode.
  // At once on the editor's thread, otherwise on the editor's next frame.
  void ShowPanelPage();
  const GainProtection& GetGainProtection() const { return *mGainProtection; }
  int PluginSampleRate() const { return mSampleRate; }
  const HostTimeInfo& HostTime() const { return mHostTime; }
  const std::array<MidiMapping, kNumMidiMappings>& MidiMappings() const { return mMidiMappings; }
  bool Bypassed() const { return mBypass; }
  bool Frozen() const { return mFreeze; }
  bool MeterShown() const { return mMeterShown; }
  bool LatencyPending() const { return mLatencyPending; }
  int PendingLatency() const { return mLatency; }
  bool MidiLearnArmed() const { return mLearn; }
  bool MidiClearArmed() const { return mClear; }
  bool MidiOn() const { return mMidiOn; }
  const Guid& LearnTargetId() const { return mLearnTargetId; }
  int32_t LearnTargetProperty() const { return mLearnTargetProperty; }
  // The filter setting the next learned controller binds to: the last frequency, gain or quality changed in
  // the editor's filter row or the filter info window (FilterProperty 1, 2 or 4). Editor thread or the
  // dispatch; takes the framework lock.
  void SetMidiLearnTarget(const FilterId& id, int property);
  // From the dispatch: "Current frequency", "Current gain" or "Current quality" changed, so the selected
  // filter's setting becomes the learn target. Any other index does nothing.
  void SetMidiLearnTargetFromParam(int index);
  // Set (on the audio thread too) when the bindings changed: learned, cleared, all cleared, restored. The filter info
  // window's editor frame takes it and shows the bindings again.
  bool TakeMidiBindingsChanged() { return mMidiBindingsChanged.exchange(false, std::memory_order_acq_rel); }
  bool FilterRowRefreshPending() const { return mFilterRowRefresh.load(std::memory_order_relaxed); }
  // The channel names the state chunk carries.
  const StateChannelNames& ChannelNames() const { return mChannelNames; }
  // The link groups as the state chunk stores them, copied under the framework lock.
  StateLinkGroups LinkGroups();
  const std::array<char, kStatePresetCodeLength + 1>& PresetCode() const { return mPresetCode; }
  // The preset manager's "UI LOCK" switch; any thread.
  void SetUiLock(bool on) { mUiLock.store(on, std::memory_order_relaxed); }

  // Editor buttons, the quick-preset row, A/B, the logos and the preset manager report here (ControlEvents.cpp).
  // Editor thread.
  void HandleControlEvent(int32_t tag, IControl::ECallbackEvent event, int32_t x, int32_t y);
  // The preset manager from the editor build: its tag, its reports to HandleControlEvent and its code and
  // UI LOCK into the state. Then the preset row's name text and A/B control (either may be null).
  void AttachPresetManager(KQPresetManager* manager);
  void SetPresetRowControls(ITextControl* presetName, IControl* compareAB);
  KQPresetManager* PresetManager() const { return mPresetManager; }
  ITextControl* PresetNameText() const { return mPresetName; }
  // The A/B memory: the older and the newer quick-preset letter, 0 for none.
  char CompareOlder() const { return mCompare.older; }
  char CompareNewer() const { return mCompare.newer; }
  // A restore's preset code waits for the editor's next frame to show its header and name.
  bool PresetHeaderPending() const { return mPresetHeaderPosted.load(std::memory_order_relaxed); }
  AudioProcessor& Engine() { return *mEngine; }
  const AudioProcessor& Engine() const { return *mEngine; }
  AudioPostProcessor& PostProcessor() { return *mPost; }
  AnalyserCapture& Capture() { return *mCapture; }
  // The analyser view, owned by the editor's graphics object.
  OscControl& Analyser() { return *mAnalyser; }

  // Send/receive channels (Channels.cpp). The channel this instance owns, 0 for none.
  int OwnedSendChannel() const { return mOwnedChannel.load(std::memory_order_relaxed); }
  // A publication that did not get the channel's lock on the audio thread waits for a later block.
  bool PublicationPending() const { return mPublishPending; }
  // The channel receive slot 1 .. 8 names, whether in use or not; null for "NONE".
  SendChannel* ReceivedChannel(int slot) const;
  ReceiveSlots& Receives() { return mReceives; }
  // Writes one setting of the filter into its automation block's parameter, through the host
  // (ParamDispatch.cpp). A filter without an automation channel writes nothing.
  void WriteAutomationParam(const Filter& filter, int property) override;

  // ---- The selected filter and the editor's filter row (SelectedFilter.cpp) ------------------------------------
  // Under the framework lock; what touches a control runs on the editor's thread only, elsewhere the editor's next
  // frame shows the row. n below 1 takes "Filter nr."; the result is clamped to 1 … 100 and to the list, 0 for an
  // empty list; `normalized` gets (result - 1) / 99, or 0 for 0.
  int ClampFilterNumber(int n, double* normalized = nullptr) const;
  // The filter "Filter nr." names after clamping; null when the list is empty. number gets that number.
  Filter* SelectedFilter(int* number = nullptr);
  void SelectFilter(int number) override;
  void DeselectAllFilters() override;
  // The selected filter's settings into "Current …" (without telling the host) and their controls; with the list
  // empty, their defaults.
  void ShowSelectedFilter() override;
  void UpdateFilterControlStates(bool forceGrey) override;
  // Flips "Modified parameter" through the host, which hears that something changed.
  void ToggleModifiedParam() override;

  // ---- Link groups and editing through the analyser (FilterLinks.cpp) -------------------------------------------
  FilterLinkStore& Links() override { return mLinks; }
  // The edit handed on to the other members of the edited filter's group (unlocked own filters, and published
  // filters of the received channels as edit requests). Framework lock held; on the audio thread a channel whose
  // record is busy is passed over. An edit that propagation itself causes is not propagated again.
  void PropagateToLinked(const LinkedEdit& edit) override;
  // The filter's group loses all its links (a deleted filter). Framework lock held.
  void UnlinkFilter(const FilterId& id);
  bool EditReceivedFilter(int32_t channel, int32_t index, const FilterId& identifier,
                          const std::function<bool(ChannelFilter&)>& edit) override;
  bool RequestAddFilter(int32_t channel, double frequency, double gain) override;
  bool RequestMuteToggle(int32_t channel) override;
  FilterInfoWindow* HoverInfo() override;
  TrackWindow* HoverTrack() override;
  // Index of the selected filter: "Filter nr." held to the list; -1 for an empty list.
  int SelectedFilterIndex() const;

private:
  void NameBuses();
  // Creates every control and window of the editor, once, from the constructor (EditorBuild.cpp).
  void BuildEditor(IGraphics* graphics);
  class EditorBuilder;
  // Moves the controls to what the layout record holds now (ApplyLayout's moves).
  void PlaceControls(IGraphics* graphics);
  // "Display resolution width" and "height" into the editor's size; editor thread.
  void ResizeEditorToParams();
  // The channel names and the editor's ten name inputs agree: restored names go into the inputs, typed ones into
  // the names the state keeps. Editor thread.
  void SyncChannelNames();
  // Keeps the filter info window on the own filter it shows when the list changed under it.
  void FollowInfoWindowFilter();
  // What the analyser view reads of the channels other instances own (AnalyserView.cpp).
  static ReceivedChannels* AnalyserChannels();
  // Hands the analyser view the filter engine, the MIDI mappings, the receive slots and its editing host; once,
  // where the view is built (AnalyserView.cpp).
  void ConnectAnalyserView(OscControl& view);
  // Audio-path hooks. The owned channel (Channels.cpp): requests taken and a pending publication made once per
  // block, the filter list published after a bank switch, the block's output into the channel's ring; then one
  // output frame into the level meter.
  void ApplyChannelRequests();
  void PublishFilterList();
  void SendOutput(int frames, const double* left, const double* right);
  void FeedMeter(double left, double right);
  // "Direct" and "TC" parameters from the editor, applied to what the filter info or the track window shows.
  // Editor thread, under the framework lock (the dispatch holds it).
  void ApplyDirectParam(int index);
  void ApplyDirectToOwn(KQFilterInfo& window, int field, double value);
  void ApplyDirectToReceived(KQFilterInfo& window, int field, double value);
  void SetOwnFilterFrequency(KQFilterInfo& window, Filter& filter, double frequency);
  void ApplyTrackControlParam(int index);
  // "Channel send" from the editor or a restore: release, claim, or refuse and snap back.
  void ChangeSendChannel(int wanted);
  bool ClaimSendChannel(int number);
  void ReleaseSendChannel();
  void ReleaseSendChannelOnDestroy();
  // The owned channel while it is in use, else null.
  SendChannel* SendingRecord() const;
  ChannelMirrors CurrentMirrors() const;
  void PublishFilterListLocked(SendChannel& channel);
  void ApplySettingRequests(SendChannel& channel);
  void ApplyFilterRequests(SendChannel& channel);
  void SelectAddedFilter(int number);
  // The editor's control bound to the parameter, on the editor's thread only; else null.
  IControl* EditorControl(int param) const;
  // The editor's first control with the tag, on the editor's thread only; else null.
  IControl* EditorControlWithTag(int32_t tag) const;
  // As a control set from the user side: the host and the dispatch hear only a change.
  void SetParamFromUserSide(int index, double normalized);
  void ShowInFilterRow(int index, double value);
  // The dispatch's cases of "Current …" (FilterParams.cpp).
  void ApplyCurrentParam(int index);
  // Controller values for received filters whose channel was busy, tried again at the top of the next block.
  // Audio thread: never waits for a channel's lock, never allocates.
  void RetryPendingMidiEdits();
  // PresetManagerLink (editor thread).
  void StorePresetCode(std::string_view code) override;
  void StoreUiLock(bool on) override { SetUiLock(on); }
  // Whether a restore on this thread comes from a load the preset manager runs, which sets the code itself.
  bool PresetManagerLoading() const;
  // Editor thread: the preset manager shows the header of the code the last restore brought.
  void ShowRestoredPresetHeader();
  // The look's colour groups, as bits of mLookPosted.
  enum LookGroup : unsigned { kLookMain = 1, kLookSecondary = 2, kLookView = 4, kLookBack = 8 };
  void ApplyLookGroups(unsigned groups);

  std::unique_ptr<GuiLook> mLook;
  // Look groups changed on another thread, applied by the editor's next frame.
  std::atomic<unsigned> mLookPosted{0};
  KQMultiPanel* mMainPanel = nullptr;
  // "Panel" or "All in one" changed on another thread; the editor's next frame shows it.
  std::atomic<bool> mPanelPosted{false};
  // "Display resolution width" or "height" changed on another thread; the editor's next frame resizes.
  std::atomic<bool> mResizePosted{false};
  EditorControls mEditor;
  // A restore replaced the channel names: the editor's next frame shows them in the name inputs.
  std::atomic<bool> mChannelNamesPosted{false};
  ColorPalette mPalette{};
  EditorLayout mLayout;
  std::array<MidiMapping, kNumMidiMappings> mMidiMappings{};
  std::atomic<bool> mMidiBindingsChanged{false};
  // One per mapping: the latest value that found its received channel's record busy.
  std::array<PendingMidiEdit, kNumMidiMappings> mPendingMidiEdits{};
  bool mMidiEditsPending = false;
  // Set when a receiving instance's request changed the selected filter on the audio thread; the editor's
  // next frame shows the selection again and clears it.
  std::atomic<bool> mFilterRowRefresh{false};
  int mSampleRate = 44100;
  HostTimeInfo mHostTime;
  bool mBypass = false;
  bool mFreeze = false;
  bool mMeterShown = true;
  std::unique_ptr<GainProtection> mGainProtection;
  // Its report as of the last block, for a host reading from another thread.
  std::atomic<double> mProtectionLowest{0.0};
  std::atomic<int64_t> mProtectionLowered{0};
  VmdFactoryPresetInstall mFactoryInstall{};  // written once, by the constructor
  KQRmsMeterControl* mMeter = nullptr;
  KQPopup* mPopup = nullptr;
  KQAboutBox* mAboutBox = nullptr;
  KQFilterInfo* mFilterInfo = nullptr;
  KQTrackControl* mTrackControl = nullptr;
  bool mLatencyPending = false;
  int mLatency = 0;
  bool mLearn = false;
  bool mClear = false;
  bool mMidiOn = true;  // the first parameter push brings the parameter's default
  Guid mLearnTargetId{};
  int32_t mLearnTargetProperty = 0;
  StateChannelNames mChannelNames = DefaultStateChannelNames();
  // Guarded by the framework lock.
  FilterLinkStore mLinks;
  int mPropagating = 0;  // depth of PropagateToLinked: edits it causes are not handed on again
  // The editor's two windows as the analyser sees them (HoverWindowAdapters.h).
  std::unique_ptr<FilterInfoAdapter> mInfoAdapter;
  std::unique_ptr<TrackWindowAdapter> mTrackAdapter;
  // The preset manager's current code, as the state carries it; written under the framework lock.
  std::array<char, kStatePresetCodeLength + 1> mPresetCode{'F', 'A', 'A', 0};
  std::atomic<bool> mUiLock{false};
  // Set by a restore on any thread; the editor's next frame refreshes the preset header and name.
  std::atomic<bool> mPresetHeaderPosted{false};
  KQPresetManager* mPresetManager = nullptr;
  ITextControl* mPresetName = nullptr;
  IControl* mCompareAB = nullptr;
  struct CompareMemory {
    char older = 0, newer = 0;
    void Remember(char letter) {
      older = newer;
      newer = letter;
    }
  } mCompare;
  // The control-event handlers (ControlEvents.cpp).
  friend class ControlEvents;
  // The parameter dispatch's handlers (ParamDispatch.cpp).
  friend class ParamDispatch;
  friend class MidiLearn;
  std::unique_ptr<AudioProcessor> mEngine;
  std::unique_ptr<AudioPostProcessor> mPost;
  // The analyser's capture rings; the analyser view reads them through the plug-in.
  std::unique_ptr<AnalyserCapture> mCapture;
  // Owned by the graphics object, which outlives every call that reaches it.
  OscControl* mAnalyser = nullptr;
  // What the last host frame step handed out: its spectra, and the column frequencies followed by their levels.
  std::vector<VmdAnalyserSpectrum> mAnalyserSpectra;
  std::vector<double> mAnalyserValues;
  std::vector<VmdAnalyserCorrelation> mAnalyserCorrelations;
  // Written under the framework lock; atomic for readers outside it.
  std::atomic<int> mOwnedChannel{0};
  bool mPublishPending = false;
  ReceiveSlots mReceives;
};
