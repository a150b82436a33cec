#pragma once
// The analyser view: the editor's control (tag 20) that shows the spectra of the instance's input, output and side
// chain and of up to eight received channels in lanes. This is its data and its analysis: the lanes and their
// visibility, the spectra of each frame as levels per pixel column, the zoom; the lanes' picture, the filter
// curves and the editing on the view build on it.
//
// Threads. The audio thread only fills the capture rings (AnalyserCapture). The parameter dispatch, on whatever
// thread a change arrives (the audio thread for host automation), posts the view's settings as atomics (window,
// tilt, view changed; FFT size, rate, delay and send channel through the capture) and never waits for the view.
// Everything else runs on the editor's thread: each frame step takes the posted settings over at its start, then
// analyses. The analyser mutex keeps frame steps and drawing apart from each other (a host may run a frame step
// without a window, from another thread); nothing holds it while taking the framework lock, and the dispatch and
// the audio thread never take it.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "analyser/AnalyserCapture.h"
#include "analyser/ReceivedChannels.h"
#include "analyser/SavitzkyGolay.h"
#include "analyser/SpectrumAnalyser.h"
#include "analyser/SpectrumColumns.h"
#include "framework/graphics/IControl.h"
#include "gui/ViewRange.h"

class GuiLook;

inline constexpr int32_t kTagAnalyser = 20;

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
};

class OscControl : public IControl {
public:
  // capture is the plug-in's, which outlives every frame; received may be null (no channels).
  OscControl(IPlugBase* plug, const Rect& rect, const GuiLook& look, AnalyserCapture& capture,
             ReceivedChannels* received);

  // ---- Posted by the parameter dispatch, from any thread: one atomic store each, never a lock ----------------
  void SetWindow(int32_t window) { postedWindow_.store(window, std::memory_order_relaxed); }
  void SetTilt(double tilt) { postedTilt_.store(tilt, std::memory_order_relaxed); }
  // The view's axis or size changed: the next frame recomputes what depends on it.
  void MarkViewChanged() { viewChanged_.store(true, std::memory_order_relaxed); }

  // ---- Editor thread ------------------------------------------------------------------------------------------
  // The zoom faders, once the editor has them; until then the zoom follows its parameters.
  void SetZoomControls(IControl* leftFader, IControl* rightFader);
  // The display toggles of the key catcher: filter handles (drawn and editable) and filter curves.
  void SetShowFilterHandles(bool on) { showHandles_ = on; }
  bool ShowFilterHandles() const { return showHandles_; }
  void SetShowFilterCurves(bool on) { showCurves_ = on; }
  bool ShowFilterCurves() const { return showCurves_; }
  // Always redrawn: the spectra move on every frame.
  bool IsDirty() const override { return true; }
  // The frame's analysis for the control's width.
  void OnFrameTick(int32_t fps) override;
  bool Draw(IGraphics* graphics) override;

  // One frame step for a view `width` pixels wide (width + 1 columns): the posted settings taken over, the zoom
  // read, then every lane that shows analysed into levels (and the main lane's always). clearAverages starts the
  // averages from zero first, as after a resize. Then `use` sees the result under the analyser mutex. Not on the
  // audio thread (it takes the analyser mutex and may allocate).
  void AnalyseFrame(int32_t width, bool clearAverages = false,
                    const std::function<void(const AnalyserFrame&)>& use = nullptr);

  const SpectrumAnalyser& Analyser() const { return analyser_; }
  const ViewRange& Zoom() const { return zoom_; }

private:
  static constexpr int32_t kMaxSpectra = 2 * kNumAnalyserLanes + 2;  // two bands each, the main lane's output too

  double Param(int index) const;
  bool ParamOn(int index) const { return Param(index) == 1.0; }
  int ParamInt(int index) const { return static_cast<int>(Param(index)); }

  void ApplyPostedSettings();
  void AnalyseLanes(int32_t width);
  // Analyses the samples in the analyser's buffers as each band the lanes show and adds them as spectra;
  // transformed: the previous lane's transforms of the same samples are taken again.
  void AddSpectra(int32_t lane, int32_t channel, SpectrumSource source, bool output, bool shown, double shiftDb,
                  const BandOptions& options, bool transformed = false);
  void EnsureResultStorage();

  const GuiLook& look_;
  AnalyserCapture& capture_;
  ReceivedChannels* received_;
  std::mutex mutex_;  // the analyser mutex

  std::atomic<int32_t> postedWindow_{kBlackmanHarris};  // until the parameter brings its value
  std::atomic<double> postedTilt_{3.0};
  std::atomic<bool> viewChanged_{true};

  SpectrumAnalyser analyser_;
  SpectrumColumns columns_;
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
  bool showHandles_ = true;
  bool showCurves_ = true;
};
