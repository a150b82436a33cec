// The row step of the spectrum fill compiled for AVX2: eight columns per register. Runs only where the CPU check
// allows it (ShadeSpectrumColumns chooses).
#include "analyser/ShadeStripRow.h"

#pragma GCC target("avx2")

namespace shade_strip {

void RowAvx2(LICE_pixel* row, int32_t y, int32_t width, const Strip& s, uint32_t cb, uint32_t cg, uint32_t cr) {
  RowKernel(row, y, width, s, cb, cg, cr);
}

}  // namespace shade_strip
