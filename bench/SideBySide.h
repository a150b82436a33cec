#pragma once
// Times variants of the same work side by side in CPU time: every iteration runs each variant once, the order
// rotating from one iteration to the next, so that load on a shared machine hits all of them alike. CPU time
// leaves out the time another process holds the core, which wall time would charge to whichever variant was
// running (the longer one most). The thread's clock by default; the process's where worker threads take part, so
// their work is counted too. Each variant's figure is the median of its per-iteration times. Wall time is kept
// beside it for the reader.
//
// A timed sample runs a variant several times in a row (chosen so that the quickest variant's sample is long
// against the clock's own cost); every figure is per run. The benchmark's own time (UseManualTime) is one sample
// of the first variant.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench_clock {

inline double Seconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
inline double ThreadCpu() { return Seconds(CLOCK_THREAD_CPUTIME_ID); }
inline double ProcessCpu() { return Seconds(CLOCK_PROCESS_CPUTIME_ID); }
inline double Wall() { return Seconds(CLOCK_MONOTONIC); }

}  // namespace bench_clock

class SideBySide {
public:
  enum class Clock { kThread, kProcess };

  struct Variant {
    std::string name;
    std::function<void()> run;
    // What the figure is of: precision and SIMD width (and flags where they matter), e.g. "f64 AVX-512".
    std::string label = {};
    // Untimed, before every timed sample (to refill an in-place buffer, or feed audio, say).
    std::function<void()> prepare = {};
  };

  explicit SideBySide(std::vector<Variant> variants, Clock clock = Clock::kThread)
      : variants_(std::move(variants)), clock_(clock), cpu_(variants_.size()), wall_(variants_.size()) {}

  // Sets Repeat() so that the quickest variant's sample takes at least minSeconds of CPU, up to maxRepeat.
  // Runs every variant once, so all of them advance alike.
  void Calibrate(double minSeconds = 50e-6, int maxRepeat = 4096) {
    double quickest = 1e30;
    for (Variant& v : variants_) {
      if (v.prepare) v.prepare();
      const double start = Cpu();
      v.run();
      benchmark::ClobberMemory();
      quickest = std::min(quickest, Cpu() - start);
    }
    repeat_ = static_cast<int>(std::clamp(std::ceil(minSeconds / std::max(quickest, 1e-9)), 1.0,
                                          static_cast<double>(maxRepeat)));
  }

  // after, when given, runs untimed after every iteration (to compare the variants' outputs, say).
  void Run(benchmark::State& state, const std::function<void()>& after = {}) {
    const size_t n = variants_.size();
    size_t first = 0;
    std::vector<double> cpu(n), wall(n);
    for (auto _ : state) {
      for (size_t k = 0; k < n; ++k) {
        const size_t v = (first + k) % n;
        Variant& variant = variants_[v];
        if (variant.prepare) variant.prepare();
        const double wallStart = bench_clock::Wall();
        const double start = Cpu();
        for (int r = 0; r < repeat_; ++r) variant.run();
        benchmark::ClobberMemory();
        cpu[v] = Cpu() - start;
        wall[v] = bench_clock::Wall() - wallStart;
      }
      for (size_t v = 0; v < n; ++v) {
        cpu_[v].push_back(cpu[v] / repeat_);
        wall_[v].push_back(wall[v] / repeat_);
      }
      if (after) after();
      state.SetIterationTime(cpu[0]);
      first = (first + 1) % n;
    }
    state.SetLabel(Label());
    if (repeat_ > 1) state.counters["runs_per_sample"] = repeat_;
  }

  // Median CPU seconds per run of variant v, and the same in wall time.
  double Median(size_t v) const { return MedianOf(cpu_[v]); }
  double WallMedian(size_t v) const { return MedianOf(wall_[v]); }

  // <name>_rtf for every variant (median CPU time over audio time: each run processes audioSeconds), and
  // x_<name> for every variant after the first: how many times faster the first variant runs than that one.
  void SetCounters(benchmark::State& state, double audioSeconds) const {
    for (size_t v = 0; v < variants_.size(); ++v) {
      state.counters[variants_[v].name + "_rtf"] = Median(v) / audioSeconds;
      if (v > 0) state.counters["x_" + variants_[v].name] = Median(v) / Median(0);
    }
  }

  // <name>_<unit> and <name>_wall_<unit> for every variant, with scale seconds to the unit (1e3 for ms).
  void SetTimes(benchmark::State& state, const char* unit, double scale) const {
    for (size_t v = 0; v < variants_.size(); ++v) {
      state.counters[variants_[v].name + "_" + unit] = scale * Median(v);
      state.counters[variants_[v].name + "_wall_" + unit] = scale * WallMedian(v);
    }
  }

  // "name: label; …" for the variants that have a label, and the clock.
  std::string Label() const {
    std::string text;
    for (const Variant& v : variants_) {
      if (v.label.empty()) continue;
      text += (text.empty() ? "" : "; ") + v.name + ": " + v.label;
    }
    return text + (text.empty() ? "" : "; ") + (clock_ == Clock::kThread ? "thread CPU" : "process CPU");
  }

private:
  double Cpu() const { return clock_ == Clock::kThread ? bench_clock::ThreadCpu() : bench_clock::ProcessCpu(); }
  static double MedianOf(std::vector<double> s) {
    if (s.empty()) return 0.0;
    std::nth_element(s.begin(), s.begin() + s.size() / 2, s.end());
    return s[s.size() / 2];
  }

  std::vector<Variant> variants_;
  Clock clock_;
  int repeat_ = 1;
  std::vector<std::vector<double>> cpu_, wall_;
};

// err_<name>: the largest difference of a reference's output from ours; past tolerance the benchmark fails, since
// a figure against a reference that computes something else means nothing. False then.
inline bool CheckReference(benchmark::State& state, const std::string& name, double err, double tolerance) {
  state.counters["err_" + name] = err;
  if (err <= tolerance && !std::isnan(err)) return true;
  char message[160];
  std::snprintf(message, sizeof message, "%s differs from ours by %.3g, more than %.3g", name.c_str(), err, tolerance);
  state.SkipWithError(message);
  return false;
}
