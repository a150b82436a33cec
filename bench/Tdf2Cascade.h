#pragma once
// The plain, well-written reference for the recursive path, as one would write it without our stage chain:
// transposed direct form II (the direct form with the shortest chain from one sample to the next), each stage in
// turn over the whole block, left and right in the same loop, in double, with fused multiply-adds and built for the
// widest instruction set the CPU runs (WidestBuild.h). Another realisation with other rounding, so its output
// differs from ours in the last bits: compare within a tolerance.
#include <vector>

#include "bench/WidestBuild.h"
#include "dsp/FilterBank.h"

// Starts from a bank's state; every filter acts on both channels, the offsets as the bank applies them.
struct Tdf2Cascade {
  struct Stage {
    double b0, b1, b2, a1, a2;
    double offL, offR;
    double s[2][2];  // [channel][s1, s2]
  };
  std::vector<Stage> stages;
  simd::Path path;

  explicit Tdf2Cascade(const FilterBank& bank, simd::Path build = widest::Chosen()) : path(build) {
    for (const Filter& f : bank.Filters())
      for (int i = 0; i < f.stageCount; ++i) {
        const BiquadStage& st = f.stages[i];
        Stage s{st.b0, st.b1, st.b2, st.a1, st.a2, i == 0 ? -f.offset : 0.0, i == 0 ? f.offset : 0.0, {}};
        // The bank's direct form II history (w1, w2) as the transposed form's two sums.
        for (int c = 0; c < 2; ++c) {
          const double w1 = f.state[c][i][0], w2 = f.state[c][i][1];
          s.s[c][0] = (st.b1 - st.b0 * st.a1) * w1 + (st.b2 - st.b0 * st.a2) * w2;
          s.s[c][1] = (st.b2 - st.b0 * st.a2) * w1 + (st.a1 * st.b2 - st.a2 * st.b1) * w2;
        }
        stages.push_back(s);
      }
  }

  const char* Label() const { return widest::BuildName(path); }

  void Process(int frames, double* l, double* r) {
    widest::Run(path, [&]() __attribute__((always_inline)) {
      for (Stage& s : stages) {
        const double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2, offL = s.offL, offR = s.offR;
        double l1 = s.s[0][0], l2 = s.s[0][1], r1 = s.s[1][0], r2 = s.s[1][1];
        // The chain from one sample to the next runs through y and s1 alone: y = b0 x + s1 as a plain add (the
        // barrier keeps the product out of a fused multiply-add, whose latency is longer than an add's), then
        // s1 = (s2 + b1 x) - a1 y as one fused multiply-add.
        for (int t = 0; t < frames; ++t) {
          const double xl = l[t] + offL, xr = r[t] + offR;
          const double yl = __builtin_assoc_barrier(b0 * xl) + l1, yr = __builtin_assoc_barrier(b0 * xr) + r1;
          l1 = l2 + b1 * xl - a1 * yl;
          r1 = r2 + b1 * xr - a1 * yr;
          l2 = b2 * xl - a2 * yl;
          r2 = b2 * xr - a2 * yr;
          l[t] = yl;
          r[t] = yr;
        }
        s.s[0][0] = l1;
        s.s[0][1] = l2;
        s.s[1][0] = r1;
        s.s[1][1] = r2;
      }
    });
  }
};
