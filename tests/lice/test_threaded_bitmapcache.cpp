// Instances created on different threads share one decoded copy of each image.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "lice/lice_resources.h"

TEST(BitmapCache, ConcurrentFirstLoadsShareOneBitmap) {
  constexpr int kThreads = 4;
  const int ids[] = {101, 107, 108, 109, 110, 111};
  // Each thread appends only to its own list, so the lists need no lock and are compared after the
  // joins.
  std::vector<std::vector<const LICE_IBitmap*>> seen(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread counts itself in and then spins until all four have arrived, so that their
      // first loads overlap instead of running one after another.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int id : ids) seen[t].push_back(LICE_LoadResourceBitmap(id));
    });
  for (auto& th : threads) th.join();
  for (size_t i = 0; i < std::size(ids); ++i) {
    ASSERT_NE(seen[0][i], nullptr);
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][i], seen[0][i]) << "image " << ids[i];
  }
}
