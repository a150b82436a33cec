#pragma once
// The row step of the spectrum fill of many columns (ShadeSpectrumColumns, type 0 with blend 0), shared by its
// portable build and its wide builds (ColumnFillsAvx2.cpp, ColumnFillsAvx512.cpp): whole-number arithmetic only, so
// all give the same pixels. The kernel has internal linkage in each file that includes it, so the builds never mix.
#include <algorithm>
#include <cstdint>

#include "lice/lice.h"

namespace shade_strip {

// ShadeSpectrumColumns works along rows, this many columns at a time: walking down a column touches a new cache
// line on every row, and on a layer whose rows are a multiple of 4 KiB apart every one of them falls into the same
// cache set.
inline constexpr int32_t kColumns = 64;

// The strip's columns for the row-wise walk: the rows each shades, and its ceil(2³²/d), apart from d = 1 (2³² does not
// fit 32 bits), where the whole colour is added instead.
struct Strip {
  int32_t first[kColumns], last[kColumns];
  uint32_t magic[kColumns], whole[kColumns];
};

namespace {

// Row y of the strip's columns: each column inside its rows gets floor(j·c/d) added to every channel (j = last + 1 −
// y, d = last − first + 1), without a branch, so that the compiler can work on several columns at once.
void RowKernel(LICE_pixel* row, int32_t y, int32_t width, const Strip& s, uint32_t cb, uint32_t cg, uint32_t cr) {
  for (int32_t k = 0; k < width; ++k) {
    const uint32_t live = static_cast<uint32_t>(~(((y - s.first[k]) | (s.last[k] - y)) >> 31));
    const uint32_t j = static_cast<uint32_t>(s.last[k] + 1 - y);
    const uint32_t m = s.magic[k], whole = s.whole[k];
    const uint32_t db = (static_cast<uint32_t>((uint64_t{j * cb} * m) >> 32) | (cb & whole)) & live;
    const uint32_t dg = (static_cast<uint32_t>((uint64_t{j * cg} * m) >> 32) | (cg & whole)) & live;
    const uint32_t dr = (static_cast<uint32_t>((uint64_t{j * cr} * m) >> 32) | (cr & whole)) & live;
    const uint32_t p = row[k];
    const uint32_t b = std::min((p & 255u) + db, 255u), g = std::min(((p >> 8) & 255u) + dg, 255u),
                   r = std::min(((p >> 16) & 255u) + dr, 255u);
    row[k] = (p & 0xFF000000u) | r << 16 | g << 8 | b;
  }
}

}  // namespace

// The builds: portable here, AVX2 in ColumnFillsAvx2.cpp and AVX-512 in ColumnFillsAvx512.cpp (only where the CPU
// check allows them).
void Row(LICE_pixel* row, int32_t y, int32_t width, const Strip& s, uint32_t cb, uint32_t cg, uint32_t cr);
void RowAvx2(LICE_pixel* row, int32_t y, int32_t width, const Strip& s, uint32_t cb, uint32_t cg, uint32_t cr);
void RowAvx512(LICE_pixel* row, int32_t y, int32_t width, const Strip& s, uint32_t cb, uint32_t cg, uint32_t cr);

}  // namespace shade_strip
