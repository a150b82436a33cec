// The dispatch across threads: the modified parameter never waits for the framework lock, layout requests
// from other threads than the editor's wait for its next tick, and editor changes with host automation and
// blocks on other threads leave a consistent engine.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "RedirectAppData.h"
#include "plugin/PluginIdentity.h"
#include "plugin/Varomindel.h"

namespace {

std::unique_ptr<Varomindel> MakePlug() {
  std::unique_ptr<Varomindel> plug(static_cast<Varomindel*>(CreatePluginInstance(PlugInstanceInfo{kAPIVST3, nullptr})));
  plug->RestorePreset(0);
  return plug;
}

TEST(ThreadedDispatchTest, ModifiedParameterReturnsWithoutTakingTheLock) {
  auto plug = MakePlug();
  std::future<void> dispatched;
  {
    // This thread holds the lock while another dispatches the modified parameter: a dispatch that took the lock
    // would still be waiting when the bound runs out, and finish only once the lock is let go below.
    IPlugBase::LockGuard lock(plug->Mutex());
    dispatched = std::async(std::launch::async, [&] { plug->HandleParamChange(kModifiedParam, false, false, true); });
    // Generous for a call that returns at once, even under a sanitizer on a busy machine.
    EXPECT_EQ(dispatched.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the dispatch waited for the framework lock";
  }
  dispatched.get();
}

TEST(ThreadedDispatchTest, LayoutRequestsOffTheEditorThreadArePosted) {
  auto plug = MakePlug();  // this thread created it: the editor's thread
  plug->TakePostedEditorLayout();
  for (int index : {kAllInOne, kShowRmsMeter}) {
    PlugParam* param = plug->GetParam(index);
    plug->SetParamFromEditor(index, 1.0 - param->GetNormalized());
    EXPECT_FALSE(plug->TakePostedEditorLayout()) << index;
    // Host automation arrives on the audio thread.
    std::thread([&] { plug->HostSetParam(index, 1.0 - param->GetNormalized()); }).join();
    EXPECT_TRUE(plug->TakePostedEditorLayout()) << index;
    EXPECT_FALSE(plug->TakePostedEditorLayout()) << "taken once, index " << index;
  }
  // A change without a layout posts nothing.
  std::thread([&] { plug->HostSetParam(kOutputGain, 0.5); }).join();
  EXPECT_FALSE(plug->TakePostedEditorLayout());
}

TEST(ThreadedDispatchTest, EditorChangesHostAutomationAndBlocksTogether) {
  auto plug = MakePlug();
  plug->SetInChannelConnected(0, true);
  plug->SetInChannelConnected(1, true);
  plug->SetOutChannelConnected(0, true);
  plug->SetOutChannelConnected(1, true);
  {
    IPlugBase::LockGuard lock(plug->Mutex());
    for (int i = 0; i < 8; ++i) plug->Engine().AddFilter(true, 4, kButterworth, kBand, kBothChannels, 500.0 + 100 * i,
                                                          2.0, 6.0, 0.0, false, 1 + i % 2);
  }
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    std::vector<double> l(64, 0.1), r(64, -0.1), ol(64), orr(64);
    double* ins[2] = {l.data(), r.data()};
    double* outs[2] = {ol.data(), orr.data()};
    // Until the editor is done, and at least once for each automation block.
    for (int n = 0; n < 2 || !stop.load(); ++n) {
      // From about 22 Hz to 740 Hz on the parameter's curve: inside what a filter takes at any rate.
      plug->HostSetParam(AutomationParamIndex(1 + n % 2, kPropFrequency), 0.25 + (n % 100) / 400.0);
      plug->HostSetParam(kOutputGain, (n % 10) / 10.0);
      plug->HostProcess(ins, outs, 64);
    }
  });
  for (int n = 0; n < 300; ++n) {
    plug->SetParamFromEditor(AutomationParamIndex(2, kPropGain), (n % 7) / 7.0);
    plug->SetParamFromEditor(kFilterMode, (n % 7) / 6.0);
    plug->SetParamFromEditor(kMidSideOn, n % 2);
    plug->SetParamFromEditor(kAnalyserWindow, (n % 7) / 6.0);
  }
  stop.store(true);
  audio.join();
  // Every filter ends where the last change of its automation block put it: none was lost between the threads.
  ASSERT_EQ(plug->Engine().FilterCount(), 8);
  const auto value = [&](int block, int property) {
    return plug->GetParam(AutomationParamIndex(block, property))->Value();
  };
  for (int i = 0; i < 8; ++i) {
    const Filter& f = *plug->Engine().GetFilter(i);
    const int block = 1 + i % 2;
    EXPECT_DOUBLE_EQ(f.frequency, value(block, kPropFrequency)) << i;
    EXPECT_DOUBLE_EQ(f.gain, block == 2 ? value(2, kPropGain) : 6.0) << i;
  }
}

}  // namespace
