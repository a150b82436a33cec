// The row step of the spectrum fill compiled for AVX-512: sixteen columns per register. Runs only where the CPU
// check allows it (ShadeSpectrumColumns chooses).
#include "analyser/ShadeStripRow.h"

#pragma GCC target("avx512f,prefer-vector-width=512")

namespace shade_strip {

void RowAvx512(LICE_pixel* row, int32_t y, int32_t width, const Strip& s, uint32_t cb, uint32_t cg, uint32_t cr) {
  RowKernel(row, y, width, s, cb, cg, cr);
}

}  // namespace shade_strip
