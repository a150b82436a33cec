#pragma once
// Times variants of the same work side by side: every iteration runs each variant once, the order rotating from
// one iteration to the next, so that load on a shared machine hits all of them alike. Each variant's figure is the
// median of its per-iteration times, which an iteration the scheduler interrupted does not move. The benchmark's
// own time is the first variant's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class SideBySide {
public:
  struct Variant {
    std::string name;
    std::function<void()> run;
  };

  explicit SideBySide(std::vector<Variant> variants) : variants_(std::move(variants)), seconds_(variants_.size()) {}

  // after, when given, runs untimed after every iteration (to compare the variants' outputs, say).
  void Run(benchmark::State& state, const std::function<void()>& after = {}) {
    using Clock = std::chrono::steady_clock;
    const size_t n = variants_.size();
    size_t first = 0;
    std::vector<double> times(n);
    for (auto _ : state) {
      for (size_t k = 0; k < n; ++k) {
        const size_t v = (first + k) % n;
        const auto start = Clock::now();
        variants_[v].run();
        benchmark::ClobberMemory();
        times[v] = std::chrono::duration<double>(Clock::now() - start).count();
      }
      for (size_t v = 0; v < n; ++v) seconds_[v].push_back(times[v]);
      if (after) after();
      state.SetIterationTime(times[0]);
      first = (first + 1) % n;
    }
  }

  // Median seconds per iteration of variant v.
  double Median(size_t v) const {
    std::vector<double> s = seconds_[v];
    if (s.empty()) return 0.0;
    std::nth_element(s.begin(), s.begin() + s.size() / 2, s.end());
    return s[s.size() / 2];
  }

  // <name>_rtf for every variant (median time over audio time: each iteration processes audioSeconds), and
  // x_<name> for every variant after the first: how many times faster the first variant runs than that one.
  void SetCounters(benchmark::State& state, double audioSeconds) const {
    for (size_t v = 0; v < variants_.size(); ++v) {
      state.counters[variants_[v].name + "_rtf"] = Median(v) / audioSeconds;
      if (v > 0) state.counters["x_" + variants_[v].name] = Median(v) / Median(0);
    }
  }

private:
  std::vector<Variant> variants_;
  std::vector<std::vector<double>> seconds_;
};
