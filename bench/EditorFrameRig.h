#pragma once
// The editor as `render-editor --in` drives it, for the per-frame benchmarks: the plug-in with its default settings
// and the demo's three filters (LOW CUT 80 Hz order 4, BAND 1000 Hz -9 dB Q 2, HIGH SHELF 8000 Hz +4 dB), the
// analyser shown, its editor opened without a window at the given size; each frame plays 40 ms of audio through
// every instance (untimed, its thread CPU kept apart) and then gives the editor one timer tick, with the editor's
// clock advanced by 40 ms. The ten-lane worst case adds what FrameRig's worst case has: side chain, eight receive
// slots fed by eight senders, two channels, "Parallel" on, N = 65536.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "bench/AnalyserFrameRig.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/PluginEntry.h"
#include "framework/graphics/IGraphics.h"

namespace bench_rig {

struct EditorScene {
  int width = 1024, height = 600;
  bool threeD = false;
  bool tenLanes = false;
  bool silence = false;  // silence instead of noise, and no filters: `run` idling
};

inline std::string Describe(const EditorScene& s) {
  std::string text = std::string(s.threeD ? "3D " : "2D ") + std::to_string(s.width) + "x" + std::to_string(s.height);
  if (s.tenLanes) text += ", ten lanes, N = 65536";
  return text + (s.silence ? ", silence, no filters" : ", three filters") + ", 32-bit pixels";
}

class EditorFrameRig {
public:
  static constexpr double kFrameSeconds = 0.04;
  static constexpr double kRate = 44100.0;

  explicit EditorFrameRig(const EditorScene& scene) : feed_(20, scene.silence ? 0.0 : 0.5) {
    if (scene.tenLanes) {
      lanes_ = std::make_unique<FrameRig>(9, 8, true);
    } else {
      own_ = FrameRig::Make();
    }
    Varomindel& plug = Plug();
    if (scene.threeD) FrameRig::Set(plug, k3dMode, 1);
    if (!scene.silence) PlaceDemoFilters(plug);
    editor_ = std::make_unique<HeadlessEditor>([&plug](const VmdEditorHost* host) { return plug.GetGUI()->OpenEditor(host); });
    editor_->SetSize(scene.width, scene.height);
  }
  ~EditorFrameRig() { editor_.reset(); }

  Varomindel& Plug() { return lanes_ ? *lanes_->receiver : *own_; }
  HeadlessEditor& Editor() { return *editor_; }

  // 40 ms of audio through every instance, as the host plays it before a frame; its thread CPU time is added to
  // AudioSeconds().
  void PlayAudio() {
    const double start = bench_clock::ThreadCpu();
    const int64_t due = std::llround(static_cast<double>(++frames_) * kRate * kFrameSeconds);
    const int n = static_cast<int>(due - played_);
    played_ = due;
    if (lanes_)
      for (auto& sender : lanes_->senders) feed_.Play(*sender, n);
    feed_.Play(Plug(), n);
    audioSeconds_ += bench_clock::ThreadCpu() - start;
  }
  // The editor's frame: its timer tick, the clock 40 ms on.
  void Tick() {
    editor_->AdvanceMs(kFrameSeconds * 1e3);
    editor_->Tick();
  }
  // Frames with their audio, untimed: the averages fill and every buffer takes its size.
  void WarmUp(int count) {
    for (int i = 0; i < count; ++i) {
      PlayAudio();
      Tick();
    }
  }

  double AudioSeconds() const { return audioSeconds_; }
  int64_t Frames() const { return frames_; }

private:
  static void PlaceDemoFilters(Varomindel& plug) {
    const VmdFilterSettings filters[] = {
        {kLowCut, kButterworth, kBothChannels, 4, 80.0, 0.0, 2.0, 1.0, 1, 0},
        {kBand, kButterworth, kBothChannels, 2, 1000.0, -9.0, 2.0, 1.0, 1, 0},
        {kHighShelf, kButterworth, kBothChannels, 2, 8000.0, 4.0, 2.0, 1.0, 1, 0},
    };
    for (VmdFilterSettings f : filters) plug.PlaceFilter(&f);
  }

  std::unique_ptr<FrameRig> lanes_;
  std::unique_ptr<Varomindel> own_;
  std::unique_ptr<HeadlessEditor> editor_;
  NoiseFeed feed_;
  int64_t frames_ = 0, played_ = 0;
  double audioSeconds_ = 0;
};

}  // namespace bench_rig
