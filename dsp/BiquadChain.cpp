#include "dsp/BiquadChain.h"

#include <type_traits>

namespace biquad_chain {
namespace {

// One stage on one frame.
inline __attribute__((always_inline)) v2d Step(const SlotCoefs& c, v2d off, v2d x, v2d& w1, v2d& w2) {
  const v2d w = x - c.a1 * w1 - c.a2 * w2 + off;
  const v2d y = c.b0 * w + c.b1 * w1 + c.b2 * w2;
  w2 = w1;
  w1 = w;
  return y;
}

// Runs K consecutive chain positions over buf[0 .. n) in place. Stage j works one frame behind stage j - 1, so
// the K recursions are independent within a step and overlap in the pipeline; every stage still sees exactly
// the inputs, in exactly the order, of a plain cascade.
template <int K>
void RunGroup(const SlotCoefs* c, const SlotOffsets* o, v2d* w1s, v2d* w2s, v2d* buf, int n) {
  v2d w1[K], w2[K];
#pragma GCC unroll 8
  for (int j = 0; j < K; ++j) {
    w1[j] = w1s[j];
    w2[j] = w2s[j];
  }
  if (n < 2 * K) {
    for (int j = 0; j < K; ++j)
      for (int f = 0; f < n; ++f) buf[f] = Step(c[j], o[j].off[f & 1], buf[f], w1[j], w2[j]);
  } else {
    // Fill: stage j takes frames 0 .. K - 2 - j.
    for (int j = 0; j < K - 1; ++j)
      for (int f = 0; f <= K - 2 - j; ++f) buf[f] = Step(c[j], o[j].off[f & 1], buf[f], w1[j], w2[j]);
    // p[j]: the input of stage j for frame t - j.
    v2d p[K];
#pragma GCC unroll 8
    for (int j = 1; j < K; ++j) p[j] = buf[K - 1 - j];
    auto step = [&](int t, auto parity) __attribute__((always_inline)) {
      constexpr int tp = decltype(parity)::value;
      p[0] = buf[t];
      v2d y[K];
#pragma GCC unroll 8
      for (int j = 0; j < K; ++j) y[j] = Step(c[j], o[j].off[(tp - j) & 1], p[j], w1[j], w2[j]);
      buf[t - K + 1] = y[K - 1];
#pragma GCC unroll 8
      for (int j = K - 1; j > 0; --j) p[j] = y[j - 1];
    };
    using Even = std::integral_constant<int, 0>;
    using Odd = std::integral_constant<int, 1>;
    int t = K - 1;
    if (t & 1) step(t++, Odd{});
    for (; t + 1 < n; t += 2) {
      step(t, Even{});
      step(t + 1, Odd{});
    }
    if (t < n) step(t++, Even{});
    // Drain: stage j still owes frames n - j .. n - 1.
#pragma GCC unroll 8
    for (int j = 1; j < K; ++j) buf[n - j] = p[j];
    for (int j = 1; j < K; ++j)
      for (int f = n - j; f < n; ++f) buf[f] = Step(c[j], o[j].off[f & 1], buf[f], w1[j], w2[j]);
  }
#pragma GCC unroll 8
  for (int j = 0; j < K; ++j) {
    w1s[j] = w1[j];
    w2s[j] = w2[j];
  }
}

constexpr int kGroup = 4;  // stages in flight: enough to hide the recursion, few enough to stay in registers

}  // namespace

void RunPortable(const SlotCoefs* c, const SlotOffsets* o, v2d* w1, v2d* w2, v2d* buf, int slots, int n) {
  int s = 0;
  for (; s + kGroup <= slots; s += kGroup) RunGroup<kGroup>(c + s, o + s, w1 + s, w2 + s, buf, n);
  static_assert(kGroup == 4, "the remainder below covers groups of 1 to 3");
  switch (slots - s) {
    case 3: RunGroup<3>(c + s, o + s, w1 + s, w2 + s, buf, n); break;
    case 2: RunGroup<2>(c + s, o + s, w1 + s, w2 + s, buf, n); break;
    case 1: RunGroup<1>(c + s, o + s, w1 + s, w2 + s, buf, n); break;
    default: break;
  }
}

ChainFn Kernel(simd::Path path) {
  switch (path) {
    case simd::Path::kAvx512: return RunAvx512;
    case simd::Path::kAvx2: return RunAvx2;
    case simd::Path::kPortable: return RunPortable;
  }
  return RunPortable;
}

}  // namespace biquad_chain
