// The engine with its worker: edits while the worker rebuilds, readers holding a bank, stopping mid-rebuild.
// The framework lock that the plug-in holds around every block and every edit is stood in for by a mutex.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "dsp/AudioProcessor.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Rig {
  AudioProcessor engine;
  std::recursive_mutex frameworkLock;
  std::atomic<bool> audioRunning{true};
  std::thread audio;

  explicit Rig(int filters, int model = kBessel, int order = 12) {
    engine.SetSampleRate(48000);
    engine.SetTransitionTime(5);
    engine.SetTransitionHold(0);
    engine.SetFirSwitch(true);  // rebuilds go to the worker
    for (int i = 0; i < filters; ++i)
      engine.AddFilter(true, order, model, i % 2 ? kBand : kLowShelf, kBothChannels, 100.0 + 200 * i, 2,
                       i % 2 ? 4.0 : -4.0, 1, false, 0);
    engine.RunWorkerThread();
  }
  ~Rig() {
    StopAudio();
    engine.StopWorkerThread();
  }

  void StartAudio() {
    audio = std::thread([this] {
      std::vector<double> l(256), r(256);
      double* bufs[2] = {l.data(), r.data()};
      long t = 0;
      while (audioRunning.load()) {
        for (int i = 0; i < 256; ++i, ++t) l[i] = r[i] = std::sin(0.01 * t);
        {
          const std::lock_guard<std::recursive_mutex> lock(frameworkLock);
          engine.ProcessBlock(256, 2, bufs);
        }
        std::this_thread::yield();
      }
    });
  }
  void StopAudio() {
    audioRunning.store(false);
    if (audio.joinable()) audio.join();
  }

  // True once the bank the fade favours holds the user list as it is now and no change is pending.
  bool Settled() {
    const std::lock_guard<std::recursive_mutex> lock(frameworkLock);
    const double p = engine.FadePosition();
    if (p != 0.0 && p != 1.0) return false;
    if (engine.WorkerState() != 0) return false;
    const FilterBank& bank = p == 1.0 ? engine.BankA() : engine.BankB();
    if (bank.Filters().size() != static_cast<size_t>(engine.FilterCount())) return false;
    for (int i = 0; i < engine.FilterCount(); ++i) {
      const Filter& user = *engine.Filters()[i];
      if (user.dirty || bank.Filters()[i].frequency != user.frequency) return false;
    }
    return true;
  }

  bool WaitSettled(std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (Settled()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

// Edits keep arriving while the worker rebuilds and a reader draws; the last edit always reaches the audio.
TEST(ThreadedEngine, EditsDuringRebuildsAreNeverLost) {
  Rig rig(24);
  rig.StartAudio();
  std::atomic<bool> drawing{true};
  std::atomic<long> reads{0};
  std::thread reader([&] {
    std::mt19937 gen(3);
    while (drawing.load()) {
      DrawingBank bank(rig.engine);
      for (int i = 1; i < 40; ++i) {
        const double m = bank->ResponseMagnitude(i % 2, i / 100.0);
        ASSERT_TRUE(m >= 0.0 && std::isfinite(m));
      }
      ++reads;
      if (gen() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(gen() % 2000));
    }
  });

  std::mt19937 gen(11);
  for (int edit = 0; edit < 300; ++edit) {
    {
      const std::lock_guard<std::recursive_mutex> lock(rig.frameworkLock);
      AudioProcessor& e = rig.engine;
      const int what = static_cast<int>(gen() % 10);
      if (what == 0 && e.FilterCount() < kMaxFilters) {
        e.AddFilter(true, 10, kLegendre, kHighShelf, kBothChannels, 300 + gen() % 5000, 1, 3, 1, false, 0);
      } else if (what == 1 && e.FilterCount() > 5) {
        e.RemoveFilter(static_cast<int>(gen() % e.FilterCount()));
      } else if (what == 2) {
        e.SetMidSide(!e.MidSide());
      } else {
        Filter& f = *e.GetFilter(static_cast<int>(gen() % e.FilterCount()));
        f.frequency = 50.0 + gen() % 15000;
        f.dirty = 1;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(gen() % 600));
  }
  EXPECT_TRUE(rig.WaitSettled());
  drawing.store(false);
  reader.join();
  EXPECT_GT(reads.load(), 0);
}

// A reader that holds a bank sees it unchanged for as long as it holds it, and the edits made meanwhile arrive
// once it lets go.
TEST(ThreadedEngine, ReaderHoldingABank) {
  Rig rig(10);
  rig.StartAudio();
  ASSERT_TRUE(rig.WaitSettled());
  for (int round = 0; round < 6; ++round) {
    DrawingBank bank(rig.engine);
    const std::vector<Filter>& copies = bank->Filters();
    std::vector<double> before;
    for (const Filter& f : copies) before.push_back(f.frequency);
    const double response = bank->ResponseMagnitude(0, 0.01);
    for (int edit = 0; edit < 20; ++edit) {
      {
        const std::lock_guard<std::recursive_mutex> lock(rig.frameworkLock);
        Filter& f = *rig.engine.GetFilter(edit % rig.engine.FilterCount());
        f.frequency = 1000.0 + 37 * edit + round;
        f.dirty = 1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(copies.size(), before.size());
    for (size_t i = 0; i < copies.size(); ++i) ASSERT_EQ(copies[i].frequency, before[i]) << round << " " << i;
    ASSERT_EQ(bank->ResponseMagnitude(0, 0.01), response);
  }
  EXPECT_TRUE(rig.WaitSettled());
}

// Each request wakes the worker and ends in exactly one switch.
TEST(ThreadedEngine, EveryRequestEndsInASwitch) {
  Rig rig(4, kButterworth, 4);
  std::vector<double> l(64, 0.1), r(64, 0.1);
  double* bufs[2] = {l.data(), r.data()};
  for (int request = 0; request < 100; ++request) {
    {
      const std::lock_guard<std::recursive_mutex> lock(rig.frameworkLock);
      Filter& f = *rig.engine.GetFilter(request % 4);
      f.frequency += 1;
      f.dirty = 1;
    }
    int switches = 0;
    const auto end = Clock::now() + std::chrono::seconds(20);
    // Through the fade and hold of the previous switch, the request, the rebuild and the switch.
    while (switches == 0) {
      ASSERT_LT(Clock::now(), end) << "request " << request;
      const std::lock_guard<std::recursive_mutex> lock(rig.frameworkLock);
      switches += rig.engine.ProcessBlock(64, 2, bufs);
    }
  }
}

// Stopping while the worker rebuilds lets the rebuild finish, then joins. A loaded machine may let a rebuild
// finish before the test sees it running, so it tries again.
TEST(ThreadedEngine, StopDuringARebuild) {
  bool caught = false;
  for (int attempt = 0; attempt < 200 && !caught; ++attempt) {
    auto rig = std::make_unique<Rig>(kMaxFilters, kLegendre, 20);
    std::vector<double> l(64), r(64);
    double* bufs[2] = {l.data(), r.data()};
    rig->engine.ProcessBlock(64, 2, bufs);  // the first change: every copy is designed on the worker
    const auto end = Clock::now() + std::chrono::seconds(20);
    int state = rig->engine.WorkerState();
    while (state == 1 && Clock::now() < end) state = rig->engine.WorkerState();
    if (state != 2) continue;
    rig->engine.StopWorkerThread();
    EXPECT_EQ(rig->engine.WorkerState(), 3);
    caught = true;
    // The finished bank is taken on the next block; without the worker no further request is served.
    EXPECT_TRUE(rig->engine.ProcessBlock(64, 2, bufs));
  }
  EXPECT_TRUE(caught);
}

}  // namespace
