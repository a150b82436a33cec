#pragma once
// One pixel moved towards a colour, every channel and alpha alike: c + (p − c)·keep / 256, the division truncated
// towards zero (keep 1 … 256). The 3D renderer's antialiased lines and the kept filter curves both blend this way,
// and a replayed curve must give the very pixels the drawing gave.
#include <smmintrin.h>

#include "lice/lice.h"

inline LICE_pixel MixTowards(LICE_pixel p, LICE_pixel colour, int keep) {
  const __m128i c = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(colour)));
  const __m128i t =
      _mm_mullo_epi32(_mm_sub_epi32(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(p))), c), _mm_set1_epi32(keep));
  // Towards zero: a negative product is raised by 255 before the shift.
  const __m128i q = _mm_srai_epi32(_mm_add_epi32(t, _mm_and_si128(_mm_srai_epi32(t, 31), _mm_set1_epi32(255))), 8);
  const __m128i r = _mm_add_epi32(c, q);
  return static_cast<LICE_pixel>(_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packus_epi32(r, r), _mm_setzero_si128())));
}
