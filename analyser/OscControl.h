#pragma once
// The analyser view: the editor's control (tag 20) that shows the spectra of the instance's input, output and side
// chain and of up to eight received channels in lanes, with the filter curves and handles, the correlation meters
// and the banners. The analysis (spectra, meters, curve caches) runs in the frame tick; Draw paints what the tick
// left; the editing on the view builds on both.
//
// Threads. The audio thread only fills the capture rings (AnalyserCapture). The parameter dispatch, on whatever
// thread a change arrives (the audio thread for host automation), posts the view's settings as atomics (window,
// tilt, view changed; FFT size, rate, delay and send channel through the capture) and never waits for the view.
// Everything else runs on the editor's thread: each frame tick first copies the own filter list under the
// framework lock (the audio thread adds and removes filters for receiving instances), releases it, then takes
// the posted settings over and analyses under the analyser mutex. The analyser mutex keeps frame steps and drawing
// apart from each other (a host may run a frame step without a window, from another thread); nothing holds it
// while taking the framework lock, and the dispatch and the audio thread never take it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "analyser/AnalyserCanvas.h"
#include "analyser/AnalyserCapture.h"
#include "analyser/CorrelationMeter.h"
#include "analyser/CurveReplay.h"
#include "analyser/FilterEditHost.h"
#include "analyser/FilterLinkStore.h"
#include "analyser/FilterCurves.h"
#include "analyser/ReceivedChannels.h"
#include "analyser/ReceivedCurveCache.h"
#include "analyser/Renderer3D.h"
#include "analyser/SavitzkyGolay.h"
#include "analyser/SpectrumAnalyser.h"
#include "analyser/SpectrumColumns.h"
#include "analyser/ViewUnderlay.h"
#include "dsp/Filter.h"
#include "framework/graphics/IControl.h"
#include "gui/ViewRange.h"
#include "vocab/EditorTags.h"
#include "vocab/MidiMapping.h"

class AudioProcessor;
class GuiLook;
class KQTextInputControl;

// Lanes: the main lane (input and output), the side chain and receive slots 1 … 8.
enum AnalyserLane : int32_t {
  kMainLane = 0,
  kSideChainLane = 1,
  kFirstReceiveLane = 2,  // receive slot k is kFirstReceiveLane + k - 1
  kNumAnalyserLanes = 10,
};
inline constexpr int32_t kReceiveLaneCount = kNumAnalyserLanes - kFirstReceiveLane;

// The switches that decide whether a lane shows, by AnalyserLane.
struct LaneSwitches {
  bool solo = false;
  bool hide = false;
  bool available = true;  // a receive slot names a channel (1 … 255) that is in use
};
// A lane shows when it is soloed, or when no lane is soloed and it is not hidden; a receive slot also needs its
// channel. With nothing to show, the main lane shows alone.
std::array<bool, kNumAnalyserLanes> VisibleLanes(const std::array<LaneSwitches, kNumAnalyserLanes>& lanes);

// The lane at a drawn lane index, for finding the lane under the mouse: the side chain (-1, -1), a receive slot
// (its channel, slot 0 … 7), the main lane (0, -1).
struct LaneSlot {
  int32_t channel = 0;
  int32_t slot = -1;
};

// One spectrum of a frame as column levels of the view.
struct LaneSpectrum {
  int32_t lane = kMainLane;
  int32_t channel = 0;  // a receive lane's channel number, else 0
  int32_t band = 2;     // 0 left (or mid), 1 right (or side), 2 the whole lane
  bool output = false;  // the main lane's output; otherwise the lane's own signal (the main lane's input)
  bool shown = true;    // false for the main lane while it is hidden: it is still analysed
  const double* values = nullptr;    // per column, the largest amplitude of its bins
  const double* levels = nullptr;    // display levels with the lane's gain, runs interpolated
  const double* smoothed = nullptr;  // the levels after the smoothing step, before any drawing clamp
};

// What the last frame step computed.
struct AnalyserFrame {
  AnalyserSettings settings;  // FFT size, rate, range, window, tilt the analysis ran with
  double zoomStart = 0.0;     // percent of the axis
  double zoomEnd = 100.0;
  int32_t columns = 0;
  const double* frequencies = nullptr;  // per column, Hz
  const LaneSpectrum* spectra = nullptr;
  int32_t spectrumCount = 0;
  std::array<LaneSlot, kNumAnalyserLanes> laneSlots{};
  int32_t laneCount = 0;      // lanes stacked in the view: the visible lanes with "Parallel on/off", else 1
  int32_t visibleLanes = 0;
  bool viewChanged = false;   // the view changed before this frame (curves are recomputed)
  int64_t frames = 0;         // frame steps since the averages last started from zero
  // Per AnalyserLane: whether its correlation meter runs on this frame, and its reading (-1 … 1).
  std::array<bool, kNumAnalyserLanes> meterShown{};
  std::array<double, kNumAnalyserLanes> correlation{};
};

// One own filter as the picture shows it: its settings copied from the engine's list under the framework lock
// at the frame's start, and where the frame drew its handle (slot 0: the whole lane or the upper band, slot 1:
// the lower band), which the next copy hands back to the filter.
struct FilterHandle {
  FilterId identifier;
  int32_t type = 0;
  int32_t channel = kBothChannels;
  double frequency = 0.0;
  double gain = 0.0;
  bool enabled = true;
  bool locked = false;
  bool selected = false;
  bool midiMapped = false;  // a MIDI mapping in use refers to the filter
  Rect rect[2];             // hit box: the handle's centre ± 15
  bool shown[2] = {};
  bool clamped[2] = {};
};

// The handle of a filter another instance publishes, recorded while its lane is drawn.
struct ReceivedHandle {
  FilterId identifier;
  int32_t slot = 0;           // receive slot 1 … 8
  int32_t channelNumber = 0;  // 1 … 255
  int32_t index = 0;          // in the channel's list
  Rect rect;                  // hit box: the handle's centre ± 15
  Rect band;                  // the band's rectangle (left, top, right - 1, bottom - 1)
  int32_t x = 0, y = 0;
  Color colour;               // the lane's base colour
  int32_t type = 0;
  int32_t bandIndex = 2;      // 0, 1 or 2
  bool locked = false;
  bool enabled = true;
  bool clamped = false;
  bool midiMapped = false;
};
inline constexpr int32_t kMaxReceivedHandles = 100;

// The editing state the picture shows. The display editing (mouse and keys) writes it on the editor's thread;
// the frame tick advances the animation.
struct AnalyserInteraction {
  bool dragActive = false;     // the left button went down on the view
  bool handleDrag = false;     // a handle is being dragged
  bool linking = false;        // a link group is being built
  bool linkInverted = false;   // … and its gains move against each other
  int32_t dragStartX = 0, dragCurrentX = 0, dragCurrentY = 0;
  FilterId selectedReceived;   // the selected received filter, zero for none
  int32_t hoveredFilter = -1;  // own filter under the pointer (list index), its slot, or the received record
  int32_t hoveredSlot = -1;
  int32_t hoveredRecord = -1;
  bool hoverOn = false;        // the pointer is over the view, at hoverX, hoverY (held inside it)
  int32_t hoverX = 0, hoverY = 0;
  // Display editing.
  int32_t dragHalf = 2;        // the main lane's part that maps the pointer to gain: 0 upper, 1 lower, 2 whole
  int32_t draggedRecord = -1;  // -1: the selected own filters are dragged; else the received handle's index
  bool rightDrag = false;      // the right button went down on empty space
  bool hoverRefresh = false;   // a double click added a filter: the next frame shows it in the hover window
  int32_t currentGroup = -1;   // the link group being built
  int32_t function = 0;        // "Function" at the last press
  int32_t frameCounter = 0;    // frame ticks, wrapping at twice the frame rate
  double phase = 0.0;          // 0 … 2 over two seconds
  double triangle = 0.0;       // 0 … 1 … 0 over the same time
};

class OscControl : public IControl {
public:
  // capture is the plug-in's, which outlives every frame; received may be null (no channels).
  OscControl(IPlugBase* plug, const Rect& rect, const GuiLook& look, AnalyserCapture& capture,
             ReceivedChannels* received);

  // ---- Set-up by the plug-in, on the editor's thread before the first frame ------------------------------------
  // The filter engine whose list and banks the curves and handles show (its list is read under the framework
  // lock only); null shows none.
  void SetFilterEngine(AudioProcessor* engine) { engine_ = engine; }
  // The plug-in's MIDI mappings (read under the framework lock): a handle whose filter has one gets a mark.
  void SetMidiMappings(const MidiMapping* mappings, int32_t count);
  // Where "Sync to receives" keeps the receive slots' alignment offsets for the correlation meters.
  void SetReceiveSlots(ReceiveSlots* slots) { receiveSlots_ = slots; }
  // The ten name inputs whose texts caption the lanes: main, side chain, receive slots 1 … 8 (any may be null).
  void SetChannelNameControls(KQTextInputControl* main, KQTextInputControl* sideChain,
                              const std::array<KQTextInputControl*, kReceiveLaneCount>& receives);

  // ---- Posted by the parameter dispatch, from any thread: one atomic store each, never a lock ----------------
  void SetWindow(int32_t window) { postedWindow_.store(window, std::memory_order_relaxed); }
  void SetTilt(double tilt) { postedTilt_.store(tilt, std::memory_order_relaxed); }
  // The view's axis or size changed: the next frame recomputes what depends on it.
  void MarkViewChanged() { viewChanged_.store(true, std::memory_order_relaxed); }

  // ---- Editor thread ------------------------------------------------------------------------------------------
  // The zoom faders, once the editor has them; until then the zoom follows its parameters.
  void SetZoomControls(IControl* leftFader, IControl* rightFader);
  // The plug-in's side of the display editing; null leaves the view without editing.
  void SetEditHost(FilterEditHost* host) { editHost_ = host; }
  // The display toggles of the key catcher: filter handles (drawn and editable) and filter curves.
  void SetShowFilterHandles(bool on) { showHandles_ = on; }
  bool ShowFilterHandles() const { return showHandles_; }
  void SetShowFilterCurves(bool on) { showCurves_ = on; }
  bool ShowFilterCurves() const { return showCurves_; }
  // Redrawn when the picture the last tick left differs from the one drawn last (or when the framework asks).
  bool IsDirty() const override { return changed_ || IControl::IsDirty(); }
  // The own filters copied, the animation advanced, then the frame's analysis for the control's width.
  void OnFrameTick(int32_t fps) override;
  // The pointer over the view: the cross-hair, the read-out and the hovered handle follow it.
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* graphics) override;
  // The picture starts with the background (or the kept background) over the whole view.
  bool PaintsOver() const override { return true; }

  // ---- Display editing (DisplayEditing.cpp), editor thread ----------------------------------------------------
  // Own filters are changed under the framework lock, found by identifier (the audio thread may have changed the
  // list since the frame drew their handles); received filters through their channels' requests. The analyser
  // mutex is taken only for the view's own state (zoom, columns, lanes) and never while the framework lock is
  // being waited for.
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) override;
  void OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseWheel(int32_t x, int32_t y, const MouseMod& mod, int32_t notches) override;
  // Y, X and U on the lane under y (solo, hide, mute); U is left unhandled, so the key catcher sees it too.
  bool OnKeyDown(int32_t x, int32_t y, int32_t key) override;

  // The lane of the last drawn frame that holds row y, -1 for none; `out` gets its rectangle.
  int32_t LaneAt(int32_t y, Rect* out = nullptr) const;
  // The frequency and gain a point of `band` stands for: band as given (wholeLane) or its part by the drag half.
  // x and y are first held inside the band, 15 pixels from its edges (as the handles are). False before the
  // first frame has columns.
  bool PointToFrequencyGain(const Rect& band, bool wholeLane, int32_t& x, int32_t& y, double& frequency,
                            double& gain);
  struct HandleHit {
    int32_t filter = -1, slot = -1, record = -1;
  };
  // The first own handle (shown, not pulled inside the lane) under the point, else the first received one.
  HandleHit HitHandle(int32_t x, int32_t y) const;
  // The handle drawn last (on top) under the point, an own one before a received one; handles pulled inside the
  // lane count too. What a press or the hover window takes.
  HandleHit TopHandleAt(int32_t x, int32_t y) const;
  // The identifier of HitHandle's handle; skipLinked passes over filters already in a link group. Zero for none.
  FilterId HitHandleId(int32_t x, int32_t y, bool skipLinked) const;
  // The filter info window beside the handle under the point (or the dragged one); the track window beside a
  // lane's left edge.
  void UpdateHoverInfo(int32_t x, int32_t y);
  void UpdateTrackHover(int32_t x, int32_t y);
  // Fills the filter info window with own handle `own` (its slot) or received handle `record` and places it beside
  // that handle. False when the filter is gone.
  bool ShowHoverFilter(int32_t own, int32_t slot, int32_t record, double opacity);
  // An unpinned window goes beside its filter's handle again when the handle moved under it (a received filter
  // moves a frame after its owner took the request; automation moves own ones), and closes with its own filter.
  void FollowHoverHandle();
  // The picture of the last frame step, drawn through `canvas` (Draw's work; tests record the calls).
  void DrawFrame(AnalyserCanvas& canvas);

  // One frame step for a view `width` pixels wide (width + 1 columns): the posted settings taken over, the zoom
  // read, then every lane that shows analysed into levels (and the main lane's always), the correlation meters
  // that show advanced, and the filter curves recomputed when the bank, a received list or the columns changed.
  // clearAverages starts the averages from zero first, as after a resize; meterEveryLane advances the meter of
  // every lane that shows, whatever "Correlator", the editor's height and "Parallel on/off" say (a host's frame
  // step reports them all). Then `use` sees the result under the analyser mutex. Not on the audio thread (it
  // takes the analyser mutex and may allocate).
  void AnalyseFrame(int32_t width, bool clearAverages = false,
                    const std::function<void(const AnalyserFrame&)>& use = nullptr, bool meterEveryLane = false);

  // Copies the own filter list (and which filters have MIDI mappings) under the framework lock, handing the
  // handle places of the last frame back to the filters. Editor thread; never with the analyser mutex held.
  void TakeFilterSnapshot();

  // The own filters as the last frame drew them, and the received handles it recorded.
  const std::array<FilterHandle, kMaxFilters>& OwnHandles() const { return handles_; }
  int32_t OwnHandleCount() const { return handleCount_; }
  const std::array<ReceivedHandle, kMaxReceivedHandles>& ReceivedHandles() const { return receivedHandles_; }
  int32_t ReceivedHandleCount() const { return receivedCount_; }
  const AnalyserInteraction& Interaction() const { return interaction_; }

  // The geometry of the last drawn frame. The main lane's rectangle for half 0 (upper band), 1 (lower band) or 2
  // (whole lane): rows top … top + trunc(0.5·(h - 2)), top + trunc(0.5·(h - 2)) … top + h - 2, or top … top + h - 1
  // as the exclusive bottom, with h = (view height - 1) / lanes, the lane height the spectra use. False when the
  // main lane is not shown.
  bool LaneRect(Rect& out, int32_t half) const;
  // "Vertical top" and "Vertical bottom" as a dB range.
  DbRange VerticalRange() const;

  const SpectrumAnalyser& Analyser() const { return analyser_; }

  // ---- The 3D view's camera, steered by the display editing (OscControl3D.cpp; editor thread) -----------
  // Each answers false and changes nothing while "3d mode" is off, so the caller goes on with the 2D gesture.
  // The parameters are written straight to their values (no host notice), clamped to their ranges.
  // Left drag on empty space: "Position X spec" += dX, "Position Y spec" -= dY.
  bool Move3DCamera(int32_t dX, int32_t dY);
  // Right drag: "Rotation X spec" += dY/2 and "Rotation Y spec" += dX/2, with Ctrl "Rotation Z spec" +=
  // (dX + dY)/2; each wrapped into [0, 360).
  bool Turn3DView(int32_t dX, int32_t dY, bool ctrl);
  // The wheel (not over a filter): "Position Z spec" += 6 per notch.
  bool Dolly3DCamera(int32_t notches);
  // The renderer of the 3D view, attached (with its depth buffer) only while the view draws in 3D.
  const Renderer3D& Renderer() const { return renderer3D_; }

private:
  static constexpr int32_t kMaxSpectra = 2 * kNumAnalyserLanes + 2;  // two bands each, the main lane's output too
  static constexpr int32_t kMeterSamples = 1000;

  double Param(int index) const;
  bool ParamOn(int index) const { return Param(index) == 1.0; }
  int ParamInt(int index) const { return static_cast<int>(Param(index)); }

  void ApplyPostedSettings();
  void AnalyseLanes(int32_t width, bool meterEveryLane);
  // Analyses the samples in the analyser's buffers as each band the lanes show and adds them as spectra;
  // transformed: the previous lane's transforms of the same samples are taken again.
  void AddSpectra(int32_t lane, int32_t channel, SpectrumSource source, bool output, bool shown, double shiftDb,
                  const BandOptions& options, bool transformed = false);
  void EnsureResultStorage();
  void UpdateMeters(bool meterEveryLane);
  void UpdateOwnCurve();
  void UpdateReceivedCurves();

  // ---- Drawing (OscControlDraw.cpp) ----
  struct FrameGeometry;
  struct LaneDraw;
  // The view's geometry and switches as the frame starts (analyser mutex held).
  FrameGeometry FrameGeometryOf(const AnalyserCanvas& canvas) const;
  // What the kept underlay must have been drawn for to stand for this frame's.
  ViewUnderlay::Key UnderlayKey(const LICE_IBitmap& layer, const FrameGeometry& frame) const;
  void DrawFrequencyGrid(AnalyserCanvas& canvas, const FrameGeometry& frame);
  // A lane's colour: the send's, the side chain's, or a receive slot's.
  Color LaneColour(int32_t lane) const;
  void DrawLanes(AnalyserCanvas& canvas, FrameGeometry& frame);
  void DrawRubberBand(AnalyserCanvas& canvas, const FrameGeometry& frame);
  void DrawLane(AnalyserCanvas& canvas, FrameGeometry& frame, const LaneDraw& lane);
  void DrawSpectrum(AnalyserCanvas& canvas, FrameGeometry& frame, const LaneDraw& lane, int32_t band);
  void DrawDbGrid(AnalyserCanvas& canvas, const FrameGeometry& frame, int32_t band);
  void DrawStatusBox(AnalyserCanvas& canvas, const FrameGeometry& frame, const LaneDraw& lane, int32_t band);
  void DrawReadOut(AnalyserCanvas& canvas, const FrameGeometry& frame, int32_t band);
  void DrawLaneCaption(AnalyserCanvas& canvas, const FrameGeometry& frame, const LaneDraw& lane, int32_t band);
  void DrawCorrelationMeter(AnalyserCanvas& canvas, const FrameGeometry& frame, const LaneDraw& lane);
  void DrawReceivedCurves(AnalyserCanvas& canvas, const FrameGeometry& frame, const LaneDraw& lane, int32_t band);
  void DrawFilterCurve(AnalyserCanvas& canvas, const FrameGeometry& frame, int32_t band, const Color& colour);
  // The curves of values (channel 0, 1) that band `band` shows in the rows of `lane` (both for band 2), after the
  // 0 dB line in `fill` while the lanes are stacked; in 3D the renderer's lines at depth z. In 2D each pass is
  // replayed from curveReplays_[replay + pass] while what it draws from stays the same (a canvas that allows it).
  void DrawCurves(AnalyserCanvas& canvas, const FrameGeometry& frame, const Rect& lane, int32_t band,
                  const std::vector<double> (&values)[2], const Color& colour, const Color& fill, float width,
                  bool filled, double z, int32_t replay);
  void DrawOwnHandles(AnalyserCanvas& canvas, const FrameGeometry& frame, int32_t band, const Rect& lane,
                      const Color& colour);
  void DrawReceivedHandles(AnalyserCanvas& canvas, const FrameGeometry& frame, int32_t band);
  // The circle of radius 3 that marks the pointer's column on a curve, at (x, y) held inside rows top … bottom - 1.
  void DrawMarker(AnalyserCanvas& canvas, const FrameGeometry& frame, const Color& colour, int32_t x, double y,
                  int32_t top, int32_t bottom);
  // A handle's type label in box, brightened while hovered, with a locked filter's two bars on the top and bottom
  // rows of `bars`.
  void DrawHandleLabel(AnalyserCanvas& canvas, int32_t type, const Rect& box, bool hovered, bool locked,
                       const Rect& bars);
  void DrawSelectionDots(AnalyserCanvas& canvas, const FrameGeometry& frame, int32_t x, int32_t y, double radius,
                         const Color& colour);
  void DrawBanners(AnalyserCanvas& canvas);
  // ---- 3D (OscControl3D.cpp) ----
  // The renderer set up for the frame: target, depth, lights, material, camera, markers.
  void Begin3DFrame(AnalyserCanvas& canvas, FrameGeometry& frame);
  // Leaving 3D: the renderer lets go of the layer and frees its depth buffer and threads.
  void End3D();
  void Draw3DFrequencyGrid(AnalyserCanvas& canvas, const FrameGeometry& frame);
  void Draw3DDbGrid(AnalyserCanvas& canvas, const FrameGeometry& frame, int32_t yTop, int32_t yBottom);
  void Draw3DHover(const FrameGeometry& frame);
  void Draw3DColumns(const FrameGeometry& frame, const LaneDraw& lane, int32_t band, const LaneSpectrum* own,
                     const LaneSpectrum* output);
  // A curve of the filter curves' kind (rows of `lane`) as renderer lines at depth z.
  void Draw3DCurve(const FrameGeometry& frame, const Rect& lane, int32_t band, const double* values,
                   const Color& colour, double z);
  // A label of the grids through the canvas, where the renderer would put it.
  void Draw3DLabel(AnalyserCanvas& canvas, TextStyle& style, const char* text, double x, double y, double z,
                   int32_t width);
  // Lines between the handles of linked filters, and from the group being built to the pointer.
  void DrawLinkLines(AnalyserCanvas& canvas, bool includeOwn, const Color& colour);

  // ---- Display editing helpers (DisplayEditing.cpp) ----
  bool ThreeD() const;
  // The own filter with the identifier and its 1-based number; null when it is gone. Framework lock held.
  Filter* OwnFilter(const FilterId& id, int* number = nullptr) const;
  void BeginLink(const FilterId& id);
  void FinishLink(int32_t x, int32_t y, bool ctrl);
  void ChangeZoom(const std::function<bool(ViewRange&)>& change);
  void ZoomToBand();
  void ZoomByWheel(int32_t x, int32_t notches);
  void PanBy(int32_t dx);
  // The selected own filters, or the dragged received one, to the drag's current point.
  void DragHandle(const MouseMod& mod);
  int32_t DragHalfAt(int32_t y) const;
  // The lane at a drawn lane index: 0 main, -1 side chain, else the receive channel (and its slot 0 … 7).
  LaneSlot LaneSource(int32_t lane) const;
  void ToggleParamControl(int index);
  // A lane's name, as its caption and the hover windows show it: the name input's text; for a receive lane the
  // channel's name (or "-") unless the slot's input holds a name of its own.
  const char* LaneName(int32_t lane) const;

  const GuiLook& look_;
  AnalyserCapture& capture_;
  ReceivedChannels* received_;
  AudioProcessor* engine_ = nullptr;
  const MidiMapping* midiMappings_ = nullptr;
  int32_t midiMappingCount_ = 0;
  ReceiveSlots* receiveSlots_ = nullptr;
  std::array<KQTextInputControl*, kNumAnalyserLanes> nameControls_{};
  mutable std::mutex mutex_;  // the analyser mutex

  std::atomic<int32_t> postedWindow_{kBlackmanHarris};  // until the parameter brings its value
  std::atomic<double> postedTilt_{3.0};
  std::atomic<bool> viewChanged_{true};

  SpectrumAnalyser analyser_;
  SpectrumColumns columns_;
  uint32_t columnsVersion_ = 0;  // counts every recomputation of the columns
  SmoothingKernel kernel_;  // lane and output levels both follow "Smooth width"
  ViewRange zoom_;
  // Which owner's channel each receive slot last analysed: another channel or owner starts its averages anew.
  struct ReceiveKey {
    int32_t channel = 0;
    uint32_t claimCount = 0;
  };
  std::array<ReceiveKey, kReceiveLaneCount> receiveKeys_{};

  // Results, sized for the widest view seen so far.
  std::vector<double> resultStore_;
  std::array<LaneSpectrum, kMaxSpectra> spectra_{};
  AnalyserFrame frame_;

  // Lanes of the last frame step, for the picture.
  std::array<bool, kNumAnalyserLanes> visible_{};
  std::array<int32_t, kNumAnalyserLanes> laneChannels_{};
  std::array<ReceivedChannelState, kNumAnalyserLanes> laneStates_{};

  // Correlation meters, one per lane, and the rate their coefficients are for.
  std::array<LaneMeterState, kNumAnalyserLanes> meters_{};
  int32_t meterRate_ = 0;
  // The editor's height as the editor's own frame step saw it (it decides whether the meters show); host frame
  // steps on other threads read it here instead of from the window, which the editor thread resizes.
  int32_t frameEditorHeight_ = 0;
  std::vector<double> meterLeft_, meterRight_;

  // Filter curves per column: AmplitudeToLevel(|H|) × 0.5 for channel 0 and 1, with what they were computed for.
  struct CurveCache {
    std::vector<double> values[2];
    uint32_t columnsVersion = 0;
    bool valid = false;
  };
  CurveCache ownCurve_;
  struct ReceivedCurve {
    CurveCache curve;
    int32_t channel = 0;
    ChannelListVersion seen = kNeverRead;
    std::unique_ptr<ChannelFilterList> list;  // the channel's published filters as last read
    ReceivedCurveCache responses;             // per filter, so a moved filter alone is recomputed
  };
  std::array<ReceivedCurve, kReceiveLaneCount> receivedCurves_;
  // The 2D curve passes kept for replay: two per own band kind (one band, or both of band 2) and per received lane.
  static constexpr int32_t kOwnReplays = 4;
  std::array<CurveReplay, kOwnReplays + 4 * kReceiveLaneCount> curveReplays_;
  static int32_t ReplaySlot(int32_t band) { return band == 2 ? 2 : 0; }
  std::vector<int32_t> shadeRows_;   // the spectrum fill's top row per column, for the fill of all columns at once
  std::vector<double> segmentRows_;  // a spectrum's segment rows, as a picture signature takes them
  ViewUnderlay underlay_;            // the background and grids of the last frame that could keep them

  // The own filters as copied at the frame's start, and the received handles of the last frame.
  std::array<FilterHandle, kMaxFilters> handles_{};
  int32_t handleCount_ = 0;
  std::array<ReceivedHandle, kMaxReceivedHandles> receivedHandles_{};
  int32_t receivedCount_ = 0;
  std::array<Guid, kNumMidiMappings> mappedIds_{};  // filters with a MIDI mapping in use
  int32_t mappedCount_ = 0;
  // Whether one of those refers to the filter.
  bool MidiMapped(const FilterId& id) const;

  AnalyserInteraction interaction_;
  // The filter the info window was last placed for, and the handle rectangle it was placed beside.
  FilterId hoverFilter_;
  int32_t hoverSlot_ = 0;
  Rect hoverHandle_;
  FilterEditHost* editHost_ = nullptr;
  FilterLinkStore links_;  // copied with the filter list, under the framework lock
  bool showHandles_ = true;
  bool showCurves_ = true;
  BitmapRef handleStrip_;
  // Text styles, kept so that their font slots are looked up once.
  TextStyle gridText_{"Tahoma", 10, Color(), kStyleNormal, kAlignNear};      // grid and dB labels
  TextStyle largeText_{"Tahoma", 14, Color(), kStyleNormal, kAlignCenter};   // read-out, captions, banners
  TextStyle gainText_{"Verdana", 10, Color(), kStyleNormal, kAlignCenter};   // the status box's gain
  TextStyle markText_{"Verdana", 12, Color(), kStyleNormal, kAlignCenter};   // the status marks
  TextStyle handleText_{"Tahoma", 12, Color(), kStyleNormal, kAlignCenter};  // handle labels
  // Geometry of the last drawn frame, for LaneRect.
  Rect drawnView_;
  int32_t drawnLanes_ = 1;
  int32_t drawnMainIndex_ = -1;
  Renderer3D renderer3D_;
  bool renderer3DAttached_ = false;
  // The picture's signature when it was last drawn and at the last tick, and whether the tick found it changed.
  uint64_t drawnSignature_ = 0, tickSignature_ = 0;
  bool drawnKnown_ = false, tickKnown_ = false;
  bool changed_ = true;
  // What may change the picture between a tick and the drawing: the parameters, the freeze-all switch, the mouse
  // and keys on the view (eventSerial_ counts them), the display toggles, the rectangle.
  uint64_t tickStamp_ = 0;
  uint32_t eventSerial_ = 0;
  uint64_t InputStamp() const;
  // The 2D picture of the state as it is, summed up (PictureSignature); false in 3D or without graphics.
  bool Signature(uint64_t& value);
};
