// A 3D analyser frame (depth clear, lights and markers, a floor grid, then per lane one quad and one
// antialiased curve segment per pixel column, rendered lane by lane) drawn three ways side by side (SideBySide.h),
// in the process's CPU time (the helpers' work counts), wall time beside it:
//   one      the renderer with threading off,
//   threads  the renderer with threading on: every core, or at most range(3) threads,
//   fill     the plain reference: std::fill of as many depth values and pixels as the frame writes (the depth
//            clear over the view, plus one pixel and one depth value per pixel the lanes and grid cover).
// Reported: milliseconds of each (CPU and wall), the speed-up of threads over one in CPU time, and each against the
// fill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/SideBySide.h"
#include "lice/lice.h"
#include "testkit/SpectrumScene.h"

namespace {

struct Scene {
  spectrum_scene::Options options;
  std::vector<std::vector<RenderPrimitive>> lanes;  // built once: the frame measures the renderer only
  double gap = 30.0;
};

void DrawScene(Renderer3D& r, LICE_IBitmap* layer, const Scene& s) {
  spectrum_scene::BeginFrame(r, layer, s.options);
  const double front = s.gap * (s.options.lanes - 1) / 2.0 + 75.0;
  spectrum_scene::DrawFloor(r, s.options, -front, front);
  for (const auto& lane : s.lanes) {
    for (const RenderPrimitive& p : lane) r.AddPrimitive(p);
    r.Render();
  }
}

// Pixels the lanes and the floor cover, each drawn alone on an empty layer.
int64_t CoveredPixels(const Scene& s) {
  const int32_t w = s.options.width, h = s.options.height;
  auto count = [&](const LICE_MemBitmap& bm) {
    int64_t n = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) n += bm.row(y)[x] != 0 ? 1 : 0;
    return n;
  };
  int64_t total = 0;
  for (std::size_t k = 0; k <= s.lanes.size(); ++k) {
    LICE_MemBitmap bm(w, h);
    Renderer3D r;
    spectrum_scene::Options o = s.options;
    spectrum_scene::BeginFrame(r, &bm, o);
    if (k == s.lanes.size()) {
      const double front = s.gap * (o.lanes - 1) / 2.0 + 75.0;
      spectrum_scene::DrawFloor(r, o, -front, front);
    } else {
      for (const RenderPrimitive& p : s.lanes[k]) r.AddPrimitive(p);
      r.Render();
    }
    total += count(bm);
  }
  return total;
}

void BM_Renderer3DFrame(benchmark::State& state) {
  Scene scene;
  scene.options.width = static_cast<int32_t>(state.range(0));
  scene.options.height = static_cast<int32_t>(state.range(1));
  scene.options.lanes = static_cast<int32_t>(state.range(2));
  for (int32_t k = 0; k < scene.options.lanes; ++k) {
    scene.lanes.push_back(
        spectrum_scene::LanePrimitives(scene.options, k, spectrum_scene::LaneZ(scene.options, k, scene.gap)));
  }
  Scene threaded = scene;
  threaded.options.threading = true;
  threaded.options.maxThreads = static_cast<int32_t>(state.range(3));

  const int64_t view = int64_t{scene.options.width} * scene.options.height;
  const int64_t covered = CoveredPixels(scene);
  LICE_MemBitmap layer(scene.options.width, scene.options.height);
  std::vector<LICE_pixel> fillPixels(static_cast<std::size_t>(view));
  std::vector<int32_t> fillDepth(static_cast<std::size_t>(view));
  Renderer3D one, many;
  // A first frame each: the depth buffers and queues get their room and the helper threads start.
  DrawScene(one, &layer, scene);
  DrawScene(many, &layer, threaded);

  SideBySide runs({{"one", [&] { DrawScene(one, &layer, scene); }, "32-bit pixels, one thread"},
                   {"threads", [&] { DrawScene(many, &layer, threaded); }, "32-bit pixels, helper threads"},
                   {"fill",
                    [&] {
                      std::fill(fillDepth.begin(), fillDepth.end(), Renderer3D::kDepthClear);
                      for (int64_t done = 0; done < covered; done += view) {
                        const auto n = static_cast<std::ptrdiff_t>(std::min(view, covered - done));
                        std::fill(fillPixels.begin(), fillPixels.begin() + n, static_cast<LICE_pixel>(done));
                        std::fill(fillDepth.begin(), fillDepth.begin() + n, static_cast<int32_t>(done));
                      }
                      benchmark::DoNotOptimize(fillPixels.data());
                      benchmark::DoNotOptimize(fillDepth.data());
                    },
                    "std::fill, 32-bit pixels and depth values"}},
                  SideBySide::Clock::kProcess);
  runs.Run(state);
  runs.SetTimes(state, "ms", 1e3);
  state.counters["speedup"] = runs.Median(0) / runs.Median(1);
  state.counters["one_vs_fill"] = runs.Median(0) / runs.Median(2);
  state.counters["threads_vs_fill"] = runs.Median(1) / runs.Median(2);
  state.counters["covered_px"] = static_cast<double>(covered);
}

}  // namespace

BENCHMARK(BM_Renderer3DFrame)
    ->ArgNames({"w", "h", "lanes", "threads"})
    ->Args({1024, 600, 1, 0})
    ->Args({1920, 1080, 10, 0})
    ->Args({1920, 1080, 10, 2})
    ->Args({1920, 1080, 10, 4})
    ->Args({5120, 2880, 1, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
