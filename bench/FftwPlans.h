#pragma once
// What FFTW chose for a plan, for the labels of the figures beside it.
#include <fftw3.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace fftw_plans {

// The widest vector codelet in a printed plan, in bits (64 where it has scalar codelets alone). Codelet names end
// in their instruction set; "_128" marks a 128-bit build of a wider set.
inline int WidestCodeletBits(const std::string& plan) {
  const struct {
    const char* suffix;
    int bits;
  } kinds[] = {{"_avx512\"", 512}, {"_avx2\"", 256},       {"_avx\"", 256},
               {"_avx2_128\"", 128}, {"_avx_128_fma\"", 128}, {"_sse2\"", 128}};
  int bits = 64;
  for (const auto& k : kinds)
    if (plan.find(k.suffix) != std::string::npos) bits = std::max(bits, k.bits);
  return bits;
}

inline std::string Printed(char* text) {
  std::string plan(text ? text : "");
  std::free(text);
  return plan;
}
inline int WidestCodeletBits(fftw_plan plan) { return WidestCodeletBits(Printed(fftw_sprint_plan(plan))); }
inline int WidestCodeletBits(fftwf_plan plan) { return WidestCodeletBits(Printed(fftwf_sprint_plan(plan))); }

}  // namespace fftw_plans
