#pragma once
// Flush-to-zero and denormals-are-zero for a scope (an audio block); the caller's control word comes back
// afterwards.
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

class FlushDenormals {
public:
#if defined(__SSE2__)
  FlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040u); }
  ~FlushDenormals() { _mm_setcsr(saved_); }
  FlushDenormals(const FlushDenormals&) = delete;
  FlushDenormals& operator=(const FlushDenormals&) = delete;

private:
  unsigned saved_;
#endif
};
