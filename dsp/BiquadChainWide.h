#pragma once
// The wide builds of the stage chain, shared by BiquadChainAvx2.cpp and BiquadChainAvx512.cpp. Everything here has
// internal linkage, so each file gets its own copy compiled for its own instruction set and the linker never
// mixes them. Include it after the file's target pragma, and after every other header.
//
// A register holds kStages stages of both channels. As in the portable build, stage s of a group works s frames
// behind the group's input, so all stages of a group are independent within a step; register j of the group holds
// stages j, K + j, 2K + j, ... in its lane pairs, so that register j takes register j - 1's outputs of the step
// before unchanged, and only register 0 shifts its input by one lane pair. The pipeline's fill and drain steps
// run the same arithmetic with the lanes outside the block masked out of the state. The operations and their order
// are those of the portable build (no fused multiply-add: the files are built with -ffp-contract=off), so the
// output is the same to the last bit.

#include <type_traits>

#include "dsp/BiquadChain.h"

namespace {

using biquad_chain::SlotCoefs;
using biquad_chain::SlotOffsets;
using biquad_chain::v2d;

template <class V>
inline __attribute__((always_inline)) V Load(const double* p) {
  return *reinterpret_cast<const V*>(p);
}

// Ops: V, a vector of 2 kStages doubles; kRegisters per group; kMinFrames, the shortest block worth the pipeline;
// ShiftIn(x, last), x's two values in lane pair 0 and last's lane pairs 0 .. kStages - 2 in 1 .. kStages - 1;
// StoreLast(p, v), lane pair kStages - 1 to p.
template <class Ops, int K>
void RunWideGroup(const SlotCoefs* c, const SlotOffsets* o, v2d* w1s, v2d* w2s, v2d* buf, int n) {
  using V = typename Ops::V;
  constexpr int Q = Ops::kStages;
  constexpr int G = Q * K;  // stages in flight
  struct alignas(64) Lanes {
    double v[2 * Q];
  };
  // Lane pair q of register j is chain position q K + j.
  Lanes a1[K], a2[K], b0[K], b1[K], b2[K], off[2][K], stage[K], w1l[K], w2l[K];
  for (int j = 0; j < K; ++j)
    for (int q = 0; q < Q; ++q) {
      const int s = q * K + j;
      for (int lane = 0; lane < 2; ++lane) {
        const int i = 2 * q + lane;
        a1[j].v[i] = c[s].a1[lane];
        a2[j].v[i] = c[s].a2[lane];
        b0[j].v[i] = c[s].b0[lane];
        b1[j].v[i] = c[s].b1[lane];
        b2[j].v[i] = c[s].b2[lane];
        // Stage s works on frame t - s at step t.
        for (int parity = 0; parity < 2; ++parity) off[parity][j].v[i] = o[s].off[(parity - s) & 1][lane];
        stage[j].v[i] = s;
        w1l[j].v[i] = w1s[s][lane];
        w2l[j].v[i] = w2s[s][lane];
      }
    }
  V w1[K], w2[K], y[K];
  for (int j = 0; j < K; ++j) {
    w1[j] = Load<V>(w1l[j].v);
    w2[j] = Load<V>(w2l[j].v);
    y[j] = V{};
  }
  const V frames = V{} + n;
  alignas(16) static constexpr double kSilence[2] = {0.0, 0.0};

  auto step = [&](int t, auto parity, auto masked) __attribute__((always_inline)) {
    constexpr int tp = decltype(parity)::value;
    constexpr bool edge = decltype(masked)::value;
    const double* x = !edge || t < n ? reinterpret_cast<const double*>(buf + t) : kSilence;
    const V in0 = Ops::ShiftIn(x, y[K - 1]);
#pragma GCC unroll 8
    for (int j = K - 1; j >= 0; --j) {
      const V p = j == 0 ? in0 : y[j - 1];
      const V w = p - Load<V>(a1[j].v) * w1[j] - Load<V>(a2[j].v) * w2[j] + Load<V>(off[tp][j].v);
      y[j] = Load<V>(b0[j].v) * w + Load<V>(b1[j].v) * w1[j] + Load<V>(b2[j].v) * w2[j];
      if constexpr (edge) {
        // Only lanes whose frame t - s lies in the block move on.
        const V frame = t - Load<V>(stage[j].v);
        const auto live = (frame >= 0.0) & (frame < frames);
        w2[j] = live ? w1[j] : w2[j];
        w1[j] = live ? w : w1[j];
      } else {
        w2[j] = w1[j];
        w1[j] = w;
      }
    }
    if (t >= G - 1) Ops::StoreLast(reinterpret_cast<double*>(buf + t - G + 1), y[K - 1]);
  };
  using Even = std::integral_constant<int, 0>;
  using Odd = std::integral_constant<int, 1>;
  using Edge = std::true_type;
  using Inside = std::false_type;
  auto edgeStep = [&](int t) {
    if (t & 1)
      step(t, Odd{}, Edge{});
    else
      step(t, Even{}, Edge{});
  };

  int t = 0;
  for (; t < G - 1; ++t) edgeStep(t);
  if (t < n && (t & 1)) step(t++, Odd{}, Inside{});
  for (; t + 1 < n; t += 2) {
    step(t, Even{}, Inside{});
    step(t + 1, Odd{}, Inside{});
  }
  if (t < n) step(t++, Even{}, Inside{});
  for (; t < n + G - 1; ++t) edgeStep(t);

  for (int j = 0; j < K; ++j) {
    *reinterpret_cast<V*>(w1l[j].v) = w1[j];
    *reinterpret_cast<V*>(w2l[j].v) = w2[j];
  }
  for (int j = 0; j < K; ++j)
    for (int q = 0; q < Q; ++q)
      for (int lane = 0; lane < 2; ++lane) {
        w1s[q * K + j][lane] = w1l[j].v[2 * q + lane];
        w2s[q * K + j][lane] = w2l[j].v[2 * q + lane];
      }
}

// Groups of fewer registers for what is left after the full groups.
template <class Ops, int K>
void RunWideTail(int registers, const SlotCoefs* c, const SlotOffsets* o, v2d* w1, v2d* w2, v2d* buf, int n) {
  if constexpr (K > 0) {
    if (registers == K)
      RunWideGroup<Ops, K>(c, o, w1, w2, buf, n);
    else
      RunWideTail<Ops, K - 1>(registers, c, o, w1, w2, buf, n);
  }
}

template <class Ops>
void RunWideChain(const SlotCoefs* c, const SlotOffsets* o, v2d* w1, v2d* w2, v2d* buf, int slots, int n) {
  constexpr int Q = Ops::kStages;
  constexpr int K = Ops::kRegisters;
  // A short block spends most of its steps filling and draining the pipeline; the narrow build is as exact.
  if (n < Ops::kMinFrames) {
    biquad_chain::RunPortable(c, o, w1, w2, buf, slots, n);
    return;
  }
  int s = 0;
  for (; s + Q * K <= slots; s += Q * K) RunWideGroup<Ops, K>(c + s, o + s, w1 + s, w2 + s, buf, n);
  const int registers = (slots - s) / Q;
  RunWideTail<Ops, K - 1>(registers, c + s, o + s, w1 + s, w2 + s, buf, n);
  s += registers * Q;
  biquad_chain::RunPortable(c + s, o + s, w1 + s, w2 + s, buf, slots - s, n);
}

}  // namespace
