// The framework lock keeps the audio block, parameter dispatch and state apart across threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/IPlugVST3.h"

namespace {

// Counts overlaps of the block with dispatch or state work; any overlap is a fault.
class OverlapPlug : public IPlugBase {
public:
  static IPlugConfig Config() {
    IPlugConfig config;
    config.nParams = 2;
    config.channelIOStr = "2-2";
    return config;
  }
  // Two parameters serve two threads: the editor thread moves 0 and the audio thread automates 1,
  // so both sources of dispatch meet on one plug-in.
  explicit OverlapPlug(const PlugInstanceInfo& info) : IPlugBase(Config(), info) {
    GetParam(0)->InitDouble("a", 0.0, 0.0, 1.0, 0.001);
    GetParam(1)->InitInt("b", 0, 0, 100);
    MakeDefaultPreset("-");
  }
  static IPlugBase* Create(const PlugInstanceInfo& info) { return new OverlapPlug(info); }

  void ProcessBlock(double** inputs, double** outputs, int nFrames) override {
    Enter();
    IPlugBase::ProcessBlock(inputs, outputs, nFrames);
    blocks.fetch_add(1, std::memory_order_relaxed);
    Leave();
  }
  void HandleParamChange(int, bool, bool, bool) override {
    Enter();
    dispatches.fetch_add(1, std::memory_order_relaxed);
    Leave();
  }
  bool WriteState(ChunkBuffer* chunk) override {
    Enter();
    const bool ok = IPlugBase::WriteState(chunk);
    Leave();
    return ok;
  }

  // Relaxed increments are enough for the counters because the test reads them only after joining
  // the threads.
  std::atomic<int> overlaps{0}, blocks{0}, dispatches{0};

private:
  // exchange returns the previous value, so finding true means another caller is still between
  // Enter and Leave. It counts instead of waiting; blocking here would hide a missing lock.
  void Enter() {
    if (mInside.exchange(true)) overlaps.fetch_add(1);
  }
  // After an overlap the first Leave clears the flag while the other caller is still inside, so
  // the count is a lower bound. That suffices for a test that expects zero.
  void Leave() { mInside.store(false); }
  // Re-entry on one thread happens only through the recursive lock, never here.
  std::atomic<bool> mInside{false};
};

TEST(ThreadedFrameworkLockTest, BlocksNeverOverlapDispatchOrState) {
  VmdHostCallbacks callbacks{};
  std::unique_ptr<IPlugWrapper> wrapper(IPlugVST3::Make(&callbacks, OverlapPlug::Create));
  ASSERT_TRUE(wrapper);
  auto* plug = static_cast<OverlapPlug*>(wrapper->Plug());
  VmdPlugin* c = wrapper->AsPlugin();
  std::atomic<bool> stop{false};

  std::thread audio([&] {
    std::vector<double> left(64, 0.5), right(64, -0.5);
    const double* in[2] = {left.data(), right.data()};
    double* out[2] = {left.data(), right.data()};
    VmdEvent event{};
    event.type = VMD_EVENT_PARAM;
    event.index = 1;
    for (int i = 0; i < 3000; ++i) {
      // The value climbs from 0.00 to 1.00 in 101 steps and wraps, so consecutive blocks never
      // carry the same value.
      event.value = (i % 101) / 100.0;
      c->ops->process(c, &event, 1, in, out, 64);
    }
    stop = true;
  });
  std::thread ui([&] {
    int i = 0;
    while (!stop) {
      plug->SetParamFromEditor(0, (i++ % 1000) / 1000.0);
      (void)c->ops->getParamNormalized(c, 1);  // read without the lock
    }
  });
  std::thread state([&] {
    while (!stop) {
      int64_t size = 0;
      const uint8_t* bytes = c->ops->getState(c, VMD_STATE_PROGRAM, &size);
      // The copy gives setState bytes of its own, separate from the buffer that getState handed
      // out.
      std::vector<uint8_t> copy(bytes, bytes + size);
      c->ops->setState(c, VMD_STATE_PROGRAM, copy.data(), size);
    }
  });
  // The audio thread is joined first because it sets stop, which ends the other two loops.
  audio.join();
  ui.join();
  state.join();
  EXPECT_EQ(plug->overlaps.load(), 0);
  EXPECT_EQ(plug->blocks.load(), 3000);
  EXPECT_GT(plug->dispatches.load(), 3000);
}

}  // namespace
