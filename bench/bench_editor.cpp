// The whole editor as the plug-in builds it: a full repaint (every control dirty, one timer tick) with the
// analyser view hidden, at the start size and at the largest size, and one layout pass after a resize; each
// timed side by side with a plain copy of one frame of the same size (FrameCopyReference.h's work).
// Counters: repaint_ms / layout_ms and copy_ms are medians of the interleaved iterations, x_copy how many
// frame copies the editor's work costs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analyser/OscControl.h"
#include "bench/ScratchAppData.h"
#include "bench/SideBySide.h"
#include "framework/graphics/HeadlessEditor.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/Varomindel.h"

namespace {

struct Editor {
  std::unique_ptr<Varomindel> plug;
  std::unique_ptr<HeadlessEditor> editor;

  Editor(int w, int h) {
    plug = std::make_unique<Varomindel>(PlugInstanceInfo{kAPIVST3, nullptr});
    Varomindel* p = plug.get();
    editor = std::make_unique<HeadlessEditor>([p](const VmdEditorHost* host) { return p->GetGUI()->OpenEditor(host); });
    editor->SetSize(w, h);
    // The analyser's drawing and analysis are measured on their own.
    plug->Analyser().Hide(true);
    editor->Tick();
  }
  ~Editor() { editor.reset(); }
};

// A copy of one frame of w × h pixels.
struct FrameCopy {
  std::vector<LICE_pixel> a, b;
  FrameCopy(int w, int h) : a(static_cast<size_t>(w) * h, 1), b(static_cast<size_t>(w) * h, 2) {}
  void Run() {
    std::memcpy(b.data(), a.data(), b.size() * sizeof(LICE_pixel));
    benchmark::DoNotOptimize(b.data());
  }
};

void Report(benchmark::State& state, const SideBySide& runs, const char* name) {
  state.counters[std::string(name) + "_ms"] = runs.Median(0) * 1e3;
  state.counters["copy_ms"] = runs.Median(1) * 1e3;
  state.counters["x_copy"] = runs.Median(0) / runs.Median(1);
}

void BM_EditorRepaint(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Editor e(w, h);
  IGraphics* g = e.plug->GetGUI();
  FrameCopy copy(w, h);
  SideBySide runs({{"repaint",
                    [&] {
                      g->SetAllDirty();
                      e.editor->Tick();
                      benchmark::DoNotOptimize(g->DrawLayer()->getBits());
                    }},
                   {"copy", [&] { copy.Run(); }}});
  runs.Run(state);
  Report(state, runs, "repaint");
  state.counters["controls"] = g->NControls();
}

// The layout a resize brings: the size stored, the record computed, every control moved. Two sizes a pixel
// apart alternate, so each pass is a real resize.
void BM_EditorLayoutAfterResize(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  Editor e(w, h);
  FrameCopy copy(w, h);
  int step = 0;
  SideBySide runs({{"layout",
                    [&] {
                      step ^= 1;
                      e.plug->EditorResized(w - step, h - step);
                    }},
                   {"copy", [&] { copy.Run(); }}});
  runs.Run(state);
  Report(state, runs, "layout");
}

#define SIZES Args({1024, 600})->Args({5120, 2880})
BENCHMARK(BM_EditorRepaint)->SIZES->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorLayoutAfterResize)->SIZES->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
