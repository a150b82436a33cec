/*
 * Reads the CPU's features and picks the instruction-set build to run. Chosen passes DetectCpu's
 * result to ChoosePath, which asks CanRun about the paths from the widest down; both results are
 * kept in function statics, whose initialization is thread-safe.
 */
#include "dsp/SimdPath.h"

#include <initializer_list>

namespace simd {

const CpuFeatures& DetectCpu() {
  static const CpuFeatures cpu = [] {
    __builtin_cpu_init();  // the checks include the operating system's support for the wider registers
    CpuFeatures f;
    f.avx2 = __builtin_cpu_supports("avx2");
    f.avx512f = __builtin_cpu_supports("avx512f");
    f.fma = __builtin_cpu_supports("fma");
    return f;
  }();
  return cpu;
}

// fma plays no part here: avx2 alone is enough for kAvx2.
bool CanRun(Path path, const CpuFeatures& cpu) {
  switch (path) {
    case Path::kAvx512: return cpu.avx512f;
    case Path::kAvx2: return cpu.avx2;
    case Path::kPortable: return true;
  }
  return false;
}

Path ChoosePath(const CpuFeatures& cpu) {
  // The order decides: a CPU with both features gets kAvx512.
  for (Path p : {Path::kAvx512, Path::kAvx2})
    if (CanRun(p, cpu)) return p;
  return Path::kPortable;
}

Path Chosen() {
  static const Path path = ChoosePath(DetectCpu());
  return path;
}

const char* PathName(Path path) {
  switch (path) {
    case Path::kAvx512: return "avx512";
    case Path::kAvx2: return "avx2";
    case Path::kPortable: return "portable";
  }
  return "?";
}

}  // namespace simd
