// What the editor costs per frame, each figure beside a plain copy of one frame of the same size
// (FrameCopyReference.h), the two interleaved in every iteration and counted in the process's CPU time (the 3D
// renderer's helper threads take part), wall time reported beside it:
//   EditorFrame  the editor as `render-editor --in` drives it (EditorFrameRig.h): default settings, three filters,
//                the analyser shown; per frame 40 ms of audio (untimed, "audio_ms" apart) and one timer tick, which
//                analyses, draws what is dirty and copies it to the window's picture. One row per picture: 2D and 3D
//                at 1024 x 600, 1920 x 1080 and 5120 x 2880, and the ten-lane, 65536-point worst case at
//                1920 x 1080.
//   RunIdle      what stands for `run` with silence at 1024 x 600: the tick, then the window back-end's present path
//                on SDL's dummy video driver (the rectangles that changed copied into the window's surface and sent
//                out; nothing when nothing changed).
//   EditorLayoutAfterResize  one layout pass after a resize.
// Counters: frame_ms / frame_wall_ms and copy_ms / copy_wall_ms (medians), x_copy = frame_ms / copy_ms, core_at_25fps
// the share of one core the frames take at 25 frames a second.
// Suggested run (the rows' table):
//   taskset -c 3 bench_editor --benchmark_filter='EditorFrame|RunIdle' --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/EditorFrameRig.h"
#include "bench/FrameCopyReference.h"
#include "bench/SideBySide.h"
#include "editorhost/sdl/SdlEditorWindow.h"

namespace {

using bench_rig::EditorFrameRig;
using bench_rig::EditorScene;

constexpr int kWarmUpFrames = 12;

void Report(benchmark::State& state, const SideBySide& runs, const EditorFrameRig& rig) {
  runs.SetTimes(state, "ms", 1e3);
  state.counters["x_copy"] = runs.Median(0) / runs.Median(1);
  state.counters["core_at_25fps"] = runs.Median(0) / EditorFrameRig::kFrameSeconds;
  state.counters["audio_ms"] = 1e3 * rig.AudioSeconds() / static_cast<double>(rig.Frames());
}

void BM_EditorFrame(benchmark::State& state) {
  EditorScene scene;
  scene.width = static_cast<int>(state.range(0));
  scene.height = static_cast<int>(state.range(1));
  scene.threeD = state.range(2) != 0;
  scene.tenLanes = state.range(3) != 0;
  EditorFrameRig rig(scene);
  rig.WarmUp(kWarmUpFrames);
  FrameCopy copy(scene.width, scene.height);
  SideBySide runs({{"frame", [&] { rig.Tick(); }, Describe(scene), [&] { rig.PlayAudio(); }},
                   {"copy", [&] { copy(); }, FrameCopy::kLabel}},
                  SideBySide::Clock::kProcess);
  runs.Run(state);
  Report(state, runs, rig);
}
BENCHMARK(BM_EditorFrame)
    ->ArgNames({"w", "h", "3d", "ten_lanes"})
    ->Args({1024, 600, 0, 0})
    ->Args({1920, 1080, 0, 0})
    ->Args({1920, 1080, 0, 1})
    ->Args({1024, 600, 1, 0})
    ->Args({1920, 1080, 1, 0})
    ->Args({5120, 2880, 0, 0})
    ->Args({5120, 2880, 1, 0})
    ->UseManualTime()
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);

// The window back-end on SDL's dummy video driver: no display needed, and the same copies into the window's surface
// and the same update calls as on a screen.
void BM_RunIdle(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  EditorScene scene;
  scene.silence = true;
  EditorFrameRig rig(scene);
  // The window opens the editor anew.
  rig.Editor().Close();
  Varomindel& plug = rig.Plug();
  std::string error;
  auto window = SdlEditorWindow::Open(
      "bench", [&plug](const VmdEditorHost* host) { return plug.GetGUI()->OpenEditor(host); }, &error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (int i = 0; i < kWarmUpFrames; ++i) {
    rig.PlayAudio();
    window->TickAndPresent();
  }
  FrameCopy copy(scene.width, scene.height);
  SideBySide runs({{"frame", [&] { window->TickAndPresent(); }, Describe(scene) + ", SDL dummy window surface, changed rectangles",
                    [&] { rig.PlayAudio(); }},
                   {"copy", [&] { copy(); }, FrameCopy::kLabel}},
                  SideBySide::Clock::kProcess);
  runs.Run(state);
  Report(state, runs, rig);
}
BENCHMARK(BM_RunIdle)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

// The layout a resize brings: the size stored, the record computed, every control moved. Two sizes a pixel
// apart alternate, so each pass is a real resize.
void BM_EditorLayoutAfterResize(benchmark::State& state) {
  EditorScene scene;
  scene.width = static_cast<int>(state.range(0));
  scene.height = static_cast<int>(state.range(1));
  EditorFrameRig rig(scene);
  rig.WarmUp(1);
  FrameCopy copy(scene.width, scene.height);
  int step = 0;
  SideBySide runs({{"layout",
                    [&] {
                      step ^= 1;
                      rig.Plug().EditorResized(scene.width - step, scene.height - step);
                    }},
                   {"copy", [&] { copy(); }, FrameCopy::kLabel}});
  runs.Run(state);
  runs.SetTimes(state, "us", 1e6);
  state.counters["x_copy"] = runs.Median(0) / runs.Median(1);
}
BENCHMARK(BM_EditorLayoutAfterResize)
    ->Args({1024, 600})
    ->Args({5120, 2880})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
