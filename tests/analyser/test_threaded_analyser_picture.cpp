// The analyser's picture on the editor's thread while the audio thread adds and removes filters (as requests from
// receiving instances make it do) and a host runs frame steps of its own: the frame copies the filter list under
// the framework lock and never holds the analyser mutex while waiting for it. Nothing may race, deadlock or read a
// filter that is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "PictureRig.h"

namespace {

TEST(ThreadedAnalyserPictureTest, FramesDrawWhileFiltersComeAndGo) {
  PictureRig p;
  Edit(*p.rig.plug, kCorrelator, 1);
  Edit(*p.rig.plug, kTwoChannelsOn, 1);
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    for (int block = 0; !stop.load(); ++block) {
      {
        IPlugBase::LockGuard lock(p.rig.plug->Mutex());
        AudioProcessor& engine = p.rig.plug->Engine();
        if ((block % 3 == 2 || engine.FilterCount() >= 12) && engine.FilterCount() > 0) {
          engine.RemoveFilter(0);
        } else {
          engine.AddFilter(true, 2, kButterworth, kBand, block % 3, 100.0 + 37.0 * (block % 200), 1.0, 6.0, 1.0,
                           false, 0);
        }
      }
      for (int i = 0; i < 256; ++i) p.rig.In(0)[i] = p.rig.In(1)[i] = (i % 32) / 32.0 - 0.5;
      p.rig.Process(256);
    }
  });
  // A host's frame steps, as `analyse` runs them, beside the editor's own.
  std::thread host([&] {
    VmdAnalyserFrame frame{};
    while (!stop.load()) p.rig.plug->RunAnalyserFrame(300, 0, &frame);
  });
  // At least 30 frames race with the other threads; then frames go on until a handle was drawn, however slowly a
  // sanitizer lets the audio thread add filters (the bound only stops a test that hangs).
  int64_t handles = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (int frame = 0; frame < 30 || (handles == 0 && std::chrono::steady_clock::now() < deadline); ++frame) {
    p.view.OnMouseOver(frame * 13 % 1000, frame * 7 % 400, MouseMod());
    handles += static_cast<int64_t>(p.Frame().Of("bitmap").size());
  }
  stop = true;
  audio.join();
  host.join();
  EXPECT_GT(handles, 0);
}

}  // namespace
