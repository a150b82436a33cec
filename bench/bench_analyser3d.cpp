// The analyser's whole 3D picture (OscControl::DrawFrame with "3d mode" on: background, renderer set-up and depth
// clear, floor and back-plane grids with labels, every lane's surface of one quad per pixel column rendered lane
// by lane, the filter curve, the banners) of a plug-in fed noise, the view turned 20° about X and 335° about Y:
//   threads  "Threading" on (helpers on every core, woken only for frames with enough drawing: OscControl3D.cpp),
//   one      a second plug-in, identical but with "Threading" off (each keeps its own renderer and helpers),
//   fill     the plain reference: std::fill of the view's pixels and of as many depth values.
// The frame step (analysis) runs once before; only the picture is timed. Side by side in every iteration, the
// order rotating, in the process's CPU time (the helpers' work counts). Counters: each variant's median in ms (and
// in wall time), x_one = one / threads (the threads' speed-up in CPU time), and x_fill = fill / threads.
// Suggested run: bench_analyser3d --benchmark_repetitions=3
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "analyser/OscControl.h"
#include "bench/AnalyserFrameRig.h"
#include "bench/SideBySide.h"
#include "framework/graphics/IGraphics.h"

namespace {

using bench_rig::FrameRig;

// A second receiver of the rig's senders, with the analyser settings of the rig's own, fed alike.
std::unique_ptr<Varomindel> SecondReceiver(const FrameRig& rig, int receives) {
  std::unique_ptr<Varomindel> plug = FrameRig::Make();
  std::vector<int> copied = {kFftSize, kTwoChannelsOn, kSideChainHideOn, kParallelOn};
  for (int slot = 1; slot <= receives; ++slot) copied.push_back(ReceiveSlotParamIndex(slot, kReceiveChannelField));
  for (int index : copied) {
    if (const PlugParam* param = rig.receiver->GetParam(index)) FrameRig::Set(*plug, index, param->Value());
  }
  FrameRig::Feed(*plug, 80000);
  return plug;
}

// A plug-in's analyser filling a width × height editor in 3D, its analysis done.
OscControl& Prepare(Varomindel& plug, int width, int height, bool threading) {
  FrameRig::Set(plug, k3dMode, 1);
  FrameRig::Set(plug, kThreading, threading ? 1 : 0);
  FrameRig::Set(plug, kRotationX, 20);
  FrameRig::Set(plug, kRotationY, 335);
  FrameRig::Set(plug, kGridBottom, 1);
  IGraphics* graphics = plug.GetGUI();
  graphics->CreateLayers();
  graphics->Resize(width, height);
  OscControl& view = plug.Analyser();
  view.SetRECT(Rect(0, 0, width, height));
  view.TakeFilterSnapshot();
  view.AnalyseFrame(width);
  return view;
}

void BM_Analyser3DFrame(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const int receives = static_cast<int>(state.range(2));
  FrameRig rig(7, receives, false);
  std::unique_ptr<Varomindel> single = SecondReceiver(rig, receives);
  OscControl& threaded = Prepare(*rig.receiver, width, height, true);
  OscControl& one = Prepare(*single, width, height, false);
  IGraphics* threadedGraphics = rig.receiver->GetGUI();
  IGraphics* oneGraphics = single->GetGUI();
  std::vector<LICE_pixel> pixels(static_cast<size_t>(width) * height);
  std::vector<int32_t> depth(pixels.size());
  SideBySide sides({
      {"threads", [&] { threaded.Draw(threadedGraphics); }, "32-bit pixels, helper threads"},
      {"one", [&] { one.Draw(oneGraphics); }, "32-bit pixels, one thread"},
      {"fill",
       [&] {
         std::fill(depth.begin(), depth.end(), 0x7F7F7F7F);
         std::fill(pixels.begin(), pixels.end(), LICE_pixel{0xFF102030});
         benchmark::DoNotOptimize(depth.data());
         benchmark::DoNotOptimize(pixels.data());
       },
       "std::fill, 32-bit pixels and depth values"},
  }, SideBySide::Clock::kProcess);
  // The first frames start the helpers and size the buffers.
  for (int i = 0; i < 3; ++i) {
    threaded.Draw(threadedGraphics);
    one.Draw(oneGraphics);
  }
  sides.Run(state);
  state.counters["lanes"] = receives > 0 ? receives + 2 : 1;
  sides.SetTimes(state, "ms", 1e3);
  state.counters["x_one"] = sides.Median(1) / sides.Median(0);
  state.counters["x_fill"] = sides.Median(2) / sides.Median(0);
}
BENCHMARK(BM_Analyser3DFrame)
    ->ArgNames({"w", "h", "receives"})
    ->Args({1024, 600, 0})
    ->Args({1920, 1080, 8})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
