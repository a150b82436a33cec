#pragma once
// The recursive path's inner loop: a chain of direct-form II stages run over a block, both audio channels side by
// side. One portable build and wider builds for CPUs that have AVX2 or AVX-512; every build gives exactly the
// same output (same operations in the same order, no fused multiply-add), so the choice is only about speed.
#include "dsp/SimdPath.h"

namespace biquad_chain {

// Both audio channels of one value: lane 0 left (or mid), lane 1 right (or side).
typedef double v2d __attribute__((vector_size(16)));

// Coefficients of one position in the chain, one stage per lane.
struct SlotCoefs {
  v2d a1, a2, b0, b1, b2;
};
// What a position adds to w, by the parity of the frame within the block; zero except at a filter's first stage.
struct SlotOffsets {
  v2d off[2];
};

// Runs positions 0 .. slots - 1 in order over buf[0 .. n) in place: position i takes {w1[i], w2[i]} as its state
// and leaves its new state there. Frame f of position i computes
//   w = ((x - a1 w1) - a2 w2) + off[f & 1];   y = (b0 w + b1 w1) + b2 w2.
// Audio thread: no allocation, no lock; buf, w1 and w2 16-byte aligned.
using ChainFn = void (*)(const SlotCoefs* c, const SlotOffsets* o, v2d* w1, v2d* w2, v2d* buf, int slots, int n);

// The build of path.
ChainFn Kernel(simd::Path path);

// The builds themselves; the wide ones only on a CPU that can run them (simd::CanRun).
void RunPortable(const SlotCoefs* c, const SlotOffsets* o, v2d* w1, v2d* w2, v2d* buf, int slots, int n);
void RunAvx2(const SlotCoefs* c, const SlotOffsets* o, v2d* w1, v2d* w2, v2d* buf, int slots, int n);
void RunAvx512(const SlotCoefs* c, const SlotOffsets* o, v2d* w1, v2d* w2, v2d* buf, int slots, int n);

}  // namespace biquad_chain
