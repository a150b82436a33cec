#pragma once
// The fairest plain reference for the recursive path: for each stage of each filter in turn, the whole block, left
// and right in the same loop, direct form II with a bank's coefficients, offsets and state. Its output is the
// bank's to the last bit.
#include <vector>

#include "dsp/FilterBank.h"

// Starts from a bank's state; every filter acts on both channels, so left adds the flipped offset and right the
// stored one on every frame, as the bank does.
struct FairCascade {
  // The build it runs: the benchmarks' baseline flags, where the compiler has no fused multiply-add to contract to.
  static constexpr const char* kLabel = "x86-64-v2, no FMA, the engine's operation order";

  struct Stage {
    double a1, a2, b0, b1, b2;
    double offL, offR;
    double w[2][2];  // [channel][w1, w2]
  };
  std::vector<Stage> stages;

  explicit FairCascade(const FilterBank& bank) {
    for (const Filter& f : bank.Filters())
      for (int i = 0; i < f.stageCount; ++i) {
        const BiquadStage& st = f.stages[i];
        Stage s{st.a1, st.a2, st.b0, st.b1, st.b2, i == 0 ? -f.offset : 0.0, i == 0 ? f.offset : 0.0, {}};
        for (int c = 0; c < 2; ++c) {
          s.w[c][0] = f.state[c][i][0];
          s.w[c][1] = f.state[c][i][1];
        }
        stages.push_back(s);
      }
  }

  void Process(int frames, double* l, double* r) {
    for (Stage& s : stages) {
      double l1 = s.w[0][0], l2 = s.w[0][1], r1 = s.w[1][0], r2 = s.w[1][1];
      for (int t = 0; t < frames; ++t) {
        const double wl = l[t] - s.a1 * l1 - s.a2 * l2 + s.offL;
        const double wr = r[t] - s.a1 * r1 - s.a2 * r2 + s.offR;
        l[t] = s.b0 * wl + s.b1 * l1 + s.b2 * l2;
        r[t] = s.b0 * wr + s.b1 * r1 + s.b2 * r2;
        l2 = l1;
        l1 = wl;
        r2 = r1;
        r1 = wr;
      }
      s.w[0][0] = l1;
      s.w[0][1] = l2;
      s.w[1][0] = r1;
      s.w[1][1] = r2;
    }
  }
};
