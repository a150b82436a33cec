#pragma once
// Which instruction-set build of a kernel runs: the portable one (the x86-64-v2 baseline) or a wider one the CPU
// check allows. The wide builds of a kernel give the portable build's output to the last bit, so the choice is
// only about speed; tests and benchmarks may pick a build by hand.
namespace simd {

enum class Path { kPortable, kAvx2, kAvx512 };

struct CpuFeatures {
  bool avx2 = false;
  bool avx512f = false;
  bool fma = false;  // the transforms' wide builds fuse multiply-adds; the other kernels never do
};

// What this CPU (and its operating system) lets run. Any thread; reads the CPU once.
const CpuFeatures& DetectCpu();
// The widest path the features allow.
Path ChoosePath(const CpuFeatures& cpu);
// The widest path this CPU runs.
Path Chosen();
// True when a CPU with these features can run path.
bool CanRun(Path path, const CpuFeatures& cpu);
const char* PathName(Path path);

}  // namespace simd
