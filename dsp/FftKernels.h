#pragma once

// Transform kernels shared by the SSE3 build (Fft.cpp), the AVX2 build (FftAvx2.cpp) and the AVX-512
// build (FftAvx512.cpp). Everything here has internal linkage, so each file gets its own copy compiled for
// its own instruction set and the linker never mixes them. Included by those files, and by the test and
// benchmark for the entry points below.

#include <cstddef>
#include <cstdint>

#include <immintrin.h>

namespace fft_internal {

// Entry points of one instruction-set build; the public functions forward to the best one the CPU has.
struct FftImpl {
  const char* name;
  void (*complexFft)(double* data, int32_t n, bool inverse);
  void (*realFftCore)(double* data, int32_t n, bool inverse);
  void (*realFft)(double* data, int32_t n, bool inverse);
};

// Twiddles for radix-4 groups of 4s values, s = 2^m, m = 0 .. kMaxLog - 2, with w = e^(+2 pi i / 4s):
// three arrays of s interleaved complex values, w^j, w^2j and w^3j for j < s. The table for s starts
// at 6 (s - 1). w^j for group size n is also the twiddle of the real split for n real samples.
inline constexpr int kMaxLog = 16;
inline constexpr size_t kTwiddleDoubles = 6 * ((size_t{1} << (kMaxLog - 1)) - 1);
const double* TwiddleTable();  // built once, immutable afterwards

const FftImpl& SseImpl();
bool CpuHasAvx2Fma();
extern const FftImpl kAvx2Impl;    // call only when CpuHasAvx2Fma()
bool CpuHasAvx512();
extern const FftImpl kAvx512Impl;  // call only when CpuHasAvx512()

}  // namespace fft_internal

namespace {

using fft_internal::TwiddleTable;

inline const double* TwiddlesFor(const double* table, int32_t s) { return table + 6 * size_t(s - 1); }

// Passes whose radix-4 group fits in this many complex values run while the block is in L1.
constexpr int32_t kBlockSize = 1024;

// One complex value per register.
struct SseOps {
  using V = __m128d;
  static constexpr int kLanes = 1;
  using Narrow = SseOps;  // the build for passes with fewer than kLanes values per group
  static V Load(const double* p) { return _mm_loadu_pd(p); }
  static void Store(double* p, V v) { _mm_storeu_pd(p, v); }
  static V Add(V a, V b) { return _mm_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm_mul_pd(a, b); }
  static V Set(double re, double im) { return _mm_set_pd(im, re); }
  static V SwapParts(V v) { return _mm_shuffle_pd(v, v, 1); }
  static V Conj(V v) { return _mm_xor_pd(v, _mm_set_pd(-0.0, 0.0)); }
  static V NegReal(V v) { return _mm_xor_pd(v, _mm_set_pd(0.0, -0.0)); }
  // Reverses the order of the complex values in a register.
  static V Reverse(V v) { return v; }
  // Twiddles read from kLanes interleaved values, real and imaginary parts each spread over their value.
  struct Twiddle {
    V re, im;
  };
  static Twiddle LoadTwiddle(const double* w) { return {_mm_loaddup_pd(w), _mm_loaddup_pd(w + 1)}; }
  // a * w, or a * conj(w) when Conjugate.
  template <bool Conjugate>
  static V MulTwiddle(V a, Twiddle w) {
    const V im = Conjugate ? _mm_xor_pd(w.im, _mm_set1_pd(-0.0)) : w.im;
    return _mm_addsub_pd(_mm_mul_pd(a, w.re), _mm_mul_pd(SwapParts(a), im));
  }
};

#ifdef VAROMINDEL_FFT_AVX2
// Two complex values per register.
struct Avx2Ops {
  using V = __m256d;
  static constexpr int kLanes = 2;
  using Narrow = Avx2Ops;
  static V Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
  static V Add(V a, V b) { return _mm256_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm256_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm256_mul_pd(a, b); }
  static V Set(double re, double im) { return _mm256_set_pd(im, re, im, re); }
  static V SwapParts(V v) { return _mm256_permute_pd(v, 0b0101); }
  static V Conj(V v) { return _mm256_xor_pd(v, _mm256_set_pd(-0.0, 0.0, -0.0, 0.0)); }
  static V NegReal(V v) { return _mm256_xor_pd(v, _mm256_set_pd(0.0, -0.0, 0.0, -0.0)); }
  static V Reverse(V v) { return _mm256_permute2f128_pd(v, v, 1); }
  struct Twiddle {
    V re, im;
  };
  static Twiddle LoadTwiddle(const double* w) {
    const V wv = _mm256_loadu_pd(w);
    return {_mm256_movedup_pd(wv), _mm256_permute_pd(wv, 0b1111)};
  }
  template <bool Conjugate>
  static V MulTwiddle(V a, Twiddle w) {
    const V t = _mm256_mul_pd(SwapParts(a), w.im);
    if constexpr (Conjugate)
      return _mm256_fmsubadd_pd(a, w.re, t);
    else
      return _mm256_fmaddsub_pd(a, w.re, t);
  }
};
#endif

#ifdef VAROMINDEL_FFT_AVX512
// Four complex values per register. Built with AVX2 and FMA too, whose build takes the passes of groups of 2.
struct Avx512Ops {
  using V = __m512d;
  static constexpr int kLanes = 4;
  using Narrow = Avx2Ops;
  static V Load(const double* p) { return _mm512_loadu_pd(p); }
  static void Store(double* p, V v) { _mm512_storeu_pd(p, v); }
  static V Add(V a, V b) { return _mm512_add_pd(a, b); }
  static V Sub(V a, V b) { return _mm512_sub_pd(a, b); }
  static V Mul(V a, V b) { return _mm512_mul_pd(a, b); }
  static V Set(double re, double im) { return _mm512_set_pd(im, re, im, re, im, re, im, re); }
  // Lane moves as plain shuffles: GCC 12's intrinsics for them warn of an uninitialised value.
  static V SwapParts(V v) { return __builtin_shufflevector(v, v, 1, 0, 3, 2, 5, 4, 7, 6); }
  static V Flip(V v, __m512i signs) { return _mm512_castsi512_pd(_mm512_xor_si512(_mm512_castpd_si512(v), signs)); }
  static V Conj(V v) { return Flip(v, _mm512_set_epi64(kSign, 0, kSign, 0, kSign, 0, kSign, 0)); }
  static V NegReal(V v) { return Flip(v, _mm512_set_epi64(0, kSign, 0, kSign, 0, kSign, 0, kSign)); }
  static V Reverse(V v) { return __builtin_shufflevector(v, v, 6, 7, 4, 5, 2, 3, 0, 1); }
  struct Twiddle {
    V re, im;
  };
  static Twiddle LoadTwiddle(const double* w) {
    const V wv = _mm512_loadu_pd(w);
    return {__builtin_shufflevector(wv, wv, 0, 0, 2, 2, 4, 4, 6, 6), __builtin_shufflevector(wv, wv, 1, 1, 3, 3, 5, 5, 7, 7)};
  }
  template <bool Conjugate>
  static V MulTwiddle(V a, Twiddle w) {
    const V t = _mm512_mul_pd(SwapParts(a), w.im);
    if constexpr (Conjugate)
      return _mm512_fmsubadd_pd(a, w.re, t);
    else
      return _mm512_fmaddsub_pd(a, w.re, t);
  }
  static constexpr long long kSign = static_cast<long long>(0x8000000000000000ull);
};
#endif

// +i v, or -i v when Negative.
template <class Ops, bool Negative>
inline typename Ops::V MulI(typename Ops::V v) {
  const typename Ops::V sw = Ops::SwapParts(v);
  return Negative ? Ops::Conj(sw) : Ops::NegReal(sw);
}

// Radix-4 butterfly over the four sub-transforms at p0..p3. In bit-reversed order x1 holds the
// sub-transform of the indices 2 mod 4 and x2 that of 1 mod 4, so the odd pair is (x2, x3).
// When Scaled, the outputs are multiplied part by part by `scale`.
template <class Ops, bool Inv, bool Scaled = false>
inline void Butterfly4(double* p0, double* p1, double* p2, double* p3, typename Ops::V x0, typename Ops::V x1,
                       typename Ops::V x2, typename Ops::V x3, typename Ops::V scale) {
  using V = typename Ops::V;
  const V s01 = Ops::Add(x0, x1);
  const V d01 = Ops::Sub(x0, x1);
  const V s23 = Ops::Add(x2, x3);
  const V d23 = MulI<Ops, Inv>(Ops::Sub(x2, x3));
  V y0 = Ops::Add(s01, s23);
  V y1 = Ops::Add(d01, d23);
  V y2 = Ops::Sub(s01, s23);
  V y3 = Ops::Sub(d01, d23);
  if constexpr (Scaled) {
    y0 = Ops::Mul(y0, scale);
    y1 = Ops::Mul(y1, scale);
    y2 = Ops::Mul(y2, scale);
    y3 = Ops::Mul(y3, scale);
  }
  Ops::Store(p0, y0);
  Ops::Store(p1, y1);
  Ops::Store(p2, y2);
  Ops::Store(p3, y3);
}

// Radix-4 pass over groups of 4s values (s >= kLanes); the outputs are multiplied by `scale` when Scaled.
// A nonzero FixedS is s known at compile time: the few twiddles then stay in registers over all groups.
template <class Ops, bool Inv, bool Scaled, int32_t FixedS = 0>
void Radix4Pass(double* a, int32_t n, int32_t runtimeS, const double* tw, typename Ops::V scale) {
  using V = typename Ops::V;
  using Twiddle = typename Ops::Twiddle;
  const int32_t s = FixedS ? FixedS : runtimeS;
  const double* w1 = tw;
  const double* w2 = tw + 2 * s;
  const double* w3 = tw + 4 * s;
  auto group = [&](double* p0, int32_t j, Twiddle t1, Twiddle t2, Twiddle t3) {
    double* p1 = p0 + 2 * s;
    double* p2 = p1 + 2 * s;
    double* p3 = p2 + 2 * s;
    const V x0 = Ops::Load(p0 + j);
    const V x1 = Ops::template MulTwiddle<Inv>(Ops::Load(p1 + j), t2);
    const V x2 = Ops::template MulTwiddle<Inv>(Ops::Load(p2 + j), t1);
    const V x3 = Ops::template MulTwiddle<Inv>(Ops::Load(p3 + j), t3);
    Butterfly4<Ops, Inv, Scaled>(p0 + j, p1 + j, p2 + j, p3 + j, x0, x1, x2, x3, scale);
  };
  if constexpr (FixedS != 0) {
    constexpr int kSets = FixedS / Ops::kLanes;
    Twiddle t1[kSets], t2[kSets], t3[kSets];
    for (int i = 0; i < kSets; ++i) {
      t1[i] = Ops::LoadTwiddle(w1 + 2 * Ops::kLanes * i);
      t2[i] = Ops::LoadTwiddle(w2 + 2 * Ops::kLanes * i);
      t3[i] = Ops::LoadTwiddle(w3 + 2 * Ops::kLanes * i);
    }
    for (int32_t b = 0; b < n; b += 4 * s)
#pragma GCC unroll 4
      for (int i = 0; i < kSets; ++i) group(a + 2 * b, 2 * Ops::kLanes * i, t1[i], t2[i], t3[i]);
  } else {
    for (int32_t b = 0; b < n; b += 4 * s)
      for (int32_t j = 0; j < 2 * s; j += 2 * Ops::kLanes)
        group(a + 2 * b, j, Ops::LoadTwiddle(w1 + j), Ops::LoadTwiddle(w2 + j), Ops::LoadTwiddle(w3 + j));
  }
}

// The first radix-2 or radix-4 step on a group of 2 or 4 consecutive values (no twiddles).
template <bool Inv>
inline void FirstStep(double* p, const __m128d* x, bool radix2) {
  if (radix2) {
    SseOps::Store(p, SseOps::Add(x[0], x[1]));
    SseOps::Store(p + 2, SseOps::Sub(x[0], x[1]));
    SseOps::Store(p + 4, SseOps::Add(x[2], x[3]));
    SseOps::Store(p + 6, SseOps::Sub(x[2], x[3]));
  } else {
    Butterfly4<SseOps, Inv>(p, p + 2, p + 4, p + 6, x[0], x[1], x[2], x[3], x[0]);
  }
}

inline int32_t ReverseBits(int32_t v, int bits) {
  int32_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((v >> b) & 1) << (bits - 1 - b);
  return r;
}

// Bit-reversal permutation followed by the first radix-2 (odd log2 n) or radix-4 (even) step.
//
// Small n: plain swaps. Larger n: the index splits into hi | mid | lo with hi and lo two bits wide, and
// reversal maps (hi, mid, lo) to (rev lo, rev mid, rev hi). Each pair of mid values swaps two 4 x 4 tiles
// whose rows are runs of 4 values; every new row is one group of the first step, done before it is stored.
template <bool Inv>
void BitReverseAndFirstStep(double* a, int32_t n, int log2n) {
  const bool radix2 = (log2n & 1) != 0;
  if (log2n < 6) {
    for (int32_t i = 0, j = 0; i < n; ++i) {
      if (i < j) {
        const __m128d x = SseOps::Load(a + 2 * i);
        SseOps::Store(a + 2 * i, SseOps::Load(a + 2 * j));
        SseOps::Store(a + 2 * j, x);
      }
      int32_t bit = n >> 1;
      while (j & bit) {
        j ^= bit;
        bit >>= 1;
      }
      j |= bit;
    }
    if (n == 2) {
      const __m128d x0 = SseOps::Load(a);
      const __m128d x1 = SseOps::Load(a + 2);
      SseOps::Store(a, SseOps::Add(x0, x1));
      SseOps::Store(a + 2, SseOps::Sub(x0, x1));
      return;
    }
    for (int32_t i = 0; i < n; i += 4) {
      const __m128d x[4] = {SseOps::Load(a + 2 * i), SseOps::Load(a + 2 * i + 2), SseOps::Load(a + 2 * i + 4),
                            SseOps::Load(a + 2 * i + 6)};
      FirstStep<Inv>(a + 2 * i, x, radix2);
    }
    return;
  }

  constexpr int32_t kRev[4] = {0, 2, 1, 3};
  const int midBits = log2n - 4;
  const int32_t mids = int32_t{1} << midBits;
  const int hiShift = log2n - 2;
  for (int32_t m = 0; m < mids; ++m) {
    const int32_t rm = ReverseBits(m, midBits);
    if (rm < m) continue;
    double* tileA = a + 2 * size_t(m << 2);
    double* tileB = a + 2 * size_t(rm << 2);
    __m128d ta[4][4], tb[4][4];  // fully unrolled below, so both tiles stay in registers
#pragma GCC unroll 4
    for (int32_t hi = 0; hi < 4; ++hi)
#pragma GCC unroll 4
      for (int32_t lo = 0; lo < 4; ++lo) {
        ta[hi][lo] = SseOps::Load(tileA + 2 * size_t((hi << hiShift) | lo));
        tb[hi][lo] = SseOps::Load(tileB + 2 * size_t((hi << hiShift) | lo));
      }
#pragma GCC unroll 4
    for (int32_t hi = 0; hi < 4; ++hi) {
      // New row hi of A is column rev(hi) of B, read in bit-reversed order, and the other way round.
      const __m128d rowA[4] = {tb[0][kRev[hi]], tb[2][kRev[hi]], tb[1][kRev[hi]], tb[3][kRev[hi]]};
      FirstStep<Inv>(tileA + 2 * size_t(hi << hiShift), rowA, radix2);
      if (rm != m) {
        const __m128d rowB[4] = {ta[0][kRev[hi]], ta[2][kRev[hi]], ta[1][kRev[hi]], ta[3][kRev[hi]]};
        FirstStep<Inv>(tileB + 2 * size_t(hi << hiShift), rowB, radix2);
      }
    }
  }
}

// Transform of n complex values, positive exponent unless Inv; the result times (scaleRe, scaleIm).
template <class Ops, bool Inv>
void Transform(double* a, int32_t n, double scaleRe, double scaleIm) {
  if (n < 2) return;
  int log2n = 0;
  while ((int32_t{1} << log2n) < n) ++log2n;
  const double* table = TwiddleTable();
  const bool scaled = scaleRe != 1.0 || scaleIm != 1.0;

  BitReverseAndFirstStep<Inv>(a, n, log2n);
  if (n <= 4) {
    if (scaled)
      for (int32_t i = 0; i < n; ++i) {
        a[2 * i] *= scaleRe;
        a[2 * i + 1] *= scaleIm;
      }
    return;
  }

  // Every remaining pass is radix 4 with s >= 2; the last one applies the scale.
  auto pass = [&](double* data, int32_t size, int32_t s) {
    const double* tw = TwiddlesFor(table, s);
    auto run = [&](auto ops) {
      using O = decltype(ops);
      const typename O::V scale = O::Set(scaleRe, scaleIm);
      if (scaled && 4 * s == n)
        Radix4Pass<O, Inv, true>(data, size, s, tw, scale);
      else if (s == 2) {
        if constexpr (O::kLanes <= 2) Radix4Pass<O, Inv, false, 2>(data, size, s, tw, scale);
      } else if (s == 4)
        Radix4Pass<O, Inv, false, 4>(data, size, s, tw, scale);
      else
        Radix4Pass<O, Inv, false>(data, size, s, tw, scale);
    };
    // A group of s values fills fewer than kLanes lanes: the narrower build takes the pass.
    if (s < Ops::kLanes)
      run(typename Ops::Narrow{});
    else
      run(Ops{});
  };
  const int32_t firstS = (log2n & 1) ? 2 : 4;
  const int32_t block = n < kBlockSize ? n : kBlockSize;
  int32_t s = firstS;
  for (int32_t b = 0; b < n; b += block)
    for (s = firstS; 4 * s <= block; s *= 4) pass(a + 2 * b, block, s);
  for (; s < n; s *= 4) pass(a, n, s);
}

// Split of the n/2 transformed values z into the packed spectrum of n real samples, or (Inv) its exact
// inverse on a packed spectrum with the core's inverse scaling `scale` folded in. Pairs value k with
// value n/2 - k for k = 1 .. n/4 - 1 and scales value n/4 (which the split leaves as it is).
template <class Ops, bool Inv>
void RealSplit(double* a, int32_t n, double scale) {
  const int32_t half = n / 2;
  const int32_t quarter = n / 4;
  if (quarter == 0) return;
  const double* w = TwiddlesFor(TwiddleTable(), quarter);

  auto step = [&](auto ops, int32_t k) {
    using O = decltype(ops);
    using V = typename O::V;
    const V h = O::Set(0.5 * scale, 0.5 * scale);
    double* pa = a + 2 * k;
    double* pb = a + 2 * (half - k - (O::kLanes - 1));
    const V A = O::Load(pa);
    const V conjB = O::Conj(O::Reverse(O::Load(pb)));
    const V h1 = O::Mul(O::Add(A, conjB), h);
    const V d = O::Mul(O::Sub(A, conjB), h);
    V t;
    if constexpr (!Inv) {
      // h2 = (A - conj B) / 2i; bin k = h1 + w h2, bin n/2 - k = conj(h1 - w h2).
      t = O::template MulTwiddle<false>(MulI<O, true>(d), O::LoadTwiddle(w + 2 * k));
    } else {
      // O_k = (X_k - conj X_(n/2-k)) conj(w) / 2; Z_k = E + i O, Z_(n/2-k) = conj(E - i O), E = h1.
      t = MulI<O, false>(O::template MulTwiddle<true>(d, O::LoadTwiddle(w + 2 * k)));
    }
    O::Store(pa, O::Add(h1, t));
    O::Store(pb, O::Reverse(O::Conj(O::Sub(h1, t))));
  };

  int32_t k = 1;
  // Wide registers take k .. k + kLanes - 1 together while they stay clear of the mirrored values.
  for (; k + 2 * Ops::kLanes - 1 <= quarter; k += Ops::kLanes) step(Ops{}, k);
  for (; k < quarter; ++k) step(SseOps{}, k);
  if (scale != 1.0) {
    a[2 * quarter] *= scale;
    a[2 * quarter + 1] *= scale;
  }
}

inline bool ValidFftSize(int32_t n) {
  return n >= 1 && n <= (int32_t{1} << fft_internal::kMaxLog) && (n & (n - 1)) == 0;
}

template <class Ops>
void ComplexFftImpl(double* data, int32_t n, bool inverse) {
  if (!ValidFftSize(n)) return;
  if (inverse)
    Transform<Ops, true>(data, n, 1.0 / n, 1.0);
  else
    Transform<Ops, false>(data, n, 1.0, 1.0);
}

template <class Ops>
void RealFftCoreImpl(double* data, int32_t n, bool inverse) {
  if (!ValidFftSize(n)) return;
  if (inverse)
    Transform<Ops, true>(data, n, 1.0 / n, 1.0 / n);
  else
    Transform<Ops, false>(data, n, 1.0, 1.0);
}

template <class Ops>
void RealFftImpl(double* data, int32_t n, bool inverse) {
  if (!ValidFftSize(n) || n < 2) return;
  const int32_t half = n / 2;
  if (!inverse) {
    Transform<Ops, false>(data, half, 1.0, 1.0);
    RealSplit<Ops, false>(data, n, 1.0);
    const double a = data[0];
    const double b = data[1];
    data[0] = a + b;
    data[1] = a - b;
    return;
  }
  // The core's inverse scaling 1 / (n/2) is a power of two, so folding it into the split is exact.
  const double scale = 1.0 / half;
  const double e0 = data[0];
  const double e1 = data[1];
  data[0] = (e0 + e1) * 0.5 * scale;
  data[1] = (e0 - e1) * 0.5 * scale;
  RealSplit<Ops, true>(data, n, scale);
  Transform<Ops, true>(data, half, 1.0, 1.0);
}

}  // namespace
