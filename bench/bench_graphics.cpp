// A full-window repaint through the editor's frame cycle (every control dirty, one timer tick: clear, draw
// every control, settle the flags, copy to the window), at the editor's start size and its largest size;
// against a plain copy of one frame as the reference. The window holds what a busy editor frame has: a
// background, a grid of framed, captioned boxes and a curve of thick-line segments across the width.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/FrameCopyReference.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/IPlugBase.h"
#include "framework/graphics/IGraphics.h"

namespace {

IPlugConfig BenchConfig() {
  IPlugConfig c;
  c.channelIOStr = "2-2";
  return c;
}

class BenchPlug : public IPlugBase {
 public:
  BenchPlug(int w, int h) : IPlugBase(BenchConfig(), PlugInstanceInfo{kAPISA, nullptr}) {
    AttachEditorGraphics(new IGraphics(this, w, h, 25));
  }
};

class Background : public IControl {
 public:
  using IControl::IControl;
  bool Draw(IGraphics* g) override { return g->FillRect(Color(255, 24, 26, 28), mRECT); }
};

// The drawing conventions of a box control: additive fill, bevelled frame, caption with shadow.
class Box : public IControl {
 public:
  Box(IPlugBase* plug, const Rect& r, const TextStyle& style) : IControl(plug, r) { mText = style; }
  bool Draw(IGraphics* g) override {
    const Blend add(kBlendAdd, 1.0f);
    g->FillRect(Color(255, 25, 25, 25), Rect(mRECT.left + 1, mRECT.top + 1, mRECT.right - 1, mRECT.bottom - 1), &add);
    g->DrawBevelRect(Color(255, 110, 145, 130), Rect(mRECT.left, mRECT.top, mRECT.right - 1, mRECT.bottom - 1), &mBlend);
    Rect shadow(mRECT.left + 1, mRECT.top + 4, mRECT.right + 1, mRECT.bottom);
    TextStyle dark = mText;
    dark.color = Color(255, 10, 45, 30);
    g->DrawText(dark, "GAIN", shadow);
    Rect text(mRECT.left, mRECT.top + 3, mRECT.right, mRECT.bottom);
    return g->DrawText(mText, "GAIN", text);
  }
};

// A filter curve: one 3-pixel thick segment per column.
class Curve : public IControl {
 public:
  using IControl::IControl;
  bool Draw(IGraphics* g) override {
    const int w = mRECT.W(), mid = (mRECT.top + mRECT.bottom) / 2, amp = mRECT.H() / 3;
    float prev = static_cast<float>(mid);
    for (int x = 1; x < w; ++x) {
      const float y = mid - amp * static_cast<float>(std::sin(x * 0.01) * std::exp(-std::fabs(x - w / 2.0) / w));
      g->DrawThickLine(Color(255, 230, 200, 60), static_cast<float>(mRECT.left + x - 1), prev,
                       static_cast<float>(mRECT.left + x), y, 3.0f);
      prev = y;
    }
    return true;
  }
};

void Populate(IPlugBase* plug, IGraphics* g, int w, int h) {
  g->AttachControl(new Background(plug, Rect(0, 0, w, h)));
  // Boxes of 64 × 24 pixels every 80 × 40 pixels over the lower third; the curve over the upper two.
  const TextStyle caption("Tahoma", 12, Color(255, 110, 145, 130), kStyleBold, kAlignCenter);
  for (int y = h * 2 / 3; y + 24 < h; y += 40)
    for (int x = 8; x + 64 < w; x += 80) g->AttachControl(new Box(plug, Rect(x, y, x + 64, y + 24), caption));
  g->AttachControl(new Curve(plug, Rect(0, 0, w, h * 2 / 3)));
}

// With `greyed` a modal window is up: everything outside it greyed on every frame.
void RunFullRepaint(benchmark::State& state, bool greyed) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  BenchPlug plug(w, h);
  IGraphics* g = plug.GetGUI();
  Populate(&plug, g, w, h);
  if (greyed) g->SetSoloControl(g->GetControl(1));
  HeadlessEditor editor([g](const VmdEditorHost* host) { return g->OpenEditor(host); });
  editor.Tick();
  for (auto _ : state) {
    g->SetAllDirty();
    editor.Tick();
    benchmark::DoNotOptimize(g->DrawLayer()->getBits());
    benchmark::ClobberMemory();
  }
  state.counters["controls"] = g->NControls();
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(w) * h * 4);
}

void BM_FullRepaint(benchmark::State& state) { RunFullRepaint(state, false); }
void BM_FullRepaintGreyed(benchmark::State& state) { RunFullRepaint(state, true); }

// One thick-line segment of the curve's kind.
void BM_ThickLineSegment(benchmark::State& state) {
  BenchPlug plug(1024, 600);
  IGraphics* g = plug.GetGUI();
  float x = 0.0f;
  for (auto _ : state) {
    g->DrawThickLine(Color(255, 230, 200, 60), x, 300.0f, x + 1.0f, 303.5f, 3.0f);
    x = x > 1000.0f ? 0.0f : x + 1.0f;
  }
}

#define SIZES Args({1024, 600})->Args({5120, 2880})
BENCHMARK(BM_FrameCopyReference)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaint)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintGreyed)->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThickLineSegment)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
