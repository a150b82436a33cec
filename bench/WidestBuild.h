#pragma once
// The plain references, built like our kernels: the same body compiled for the x86-64-v2 baseline, for AVX2 with
// fused multiply-adds and for AVX-512 (512-bit vectors preferred) with fused multiply-adds, and the widest one this
// CPU runs chosen at run time. A body is a lambda marked always-inline, so that it is compiled with the build's
// instruction set; the compiler contracts a * b + c to a fused multiply-add where the build has them.
#include "dsp/SimdPath.h"

namespace widest {

template <class Body>
[[gnu::target("avx512f,avx2,fma,prefer-vector-width=512"), gnu::noinline]] void RunAvx512(const Body& body) {
  body();
}
template <class Body>
[[gnu::target("avx2,fma"), gnu::noinline]] void RunAvx2(const Body& body) {
  body();
}
template <class Body>
[[gnu::noinline]] void RunPortable(const Body& body) {
  body();
}

// The widest build this CPU runs: our own kernels' choice, where the CPU also has fused multiply-adds.
inline simd::Path Chosen() {
  const simd::CpuFeatures& cpu = simd::DetectCpu();
  return cpu.fma ? simd::Chosen() : simd::Path::kPortable;
}

template <class Body>
void Run(simd::Path path, const Body& body) {
  switch (path) {
    case simd::Path::kAvx512: RunAvx512(body); break;
    case simd::Path::kAvx2: RunAvx2(body); break;
    case simd::Path::kPortable: RunPortable(body); break;
  }
}

// What a build is, for the figures' labels.
inline const char* BuildName(simd::Path path) {
  switch (path) {
    case simd::Path::kAvx512: return "AVX-512 + FMA";
    case simd::Path::kAvx2: return "AVX2 + FMA";
    case simd::Path::kPortable: return "x86-64-v2, no FMA";
  }
  return "?";
}

}  // namespace widest
