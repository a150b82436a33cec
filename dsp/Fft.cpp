#include "dsp/Fft.h"

#include <cmath>
#include <cstddef>
#include <vector>

#if !defined(__SSE3__)
#error "dsp/Fft.cpp needs SSE3 (the x86-64-v2 baseline)"
#endif
#include <pmmintrin.h>

// Method: iterative radix-4 decimation in time on bit-reversed data (a radix-2 step first when log2 n is
// odd), which gives the same values as the textbook radix-2 transform within rounding. One complex value
// lives in one SSE register. Passes small enough for the L1 cache run block by block, the rest over the
// whole array, all with unit-stride access. Twiddles come from immutable tables, exact to the last bit
// (octant symmetry over long double sines), instead of a recurrence.

namespace {

constexpr int kMaxLog = 16;
static_assert((1 << kMaxLog) == kFftMaxSize);

// Passes whose radix-4 group fits in this many complex values run while the block is in L1.
constexpr int32_t kBlockSize = 1024;

// Twiddles for radix-4 groups of 4s values, s = 2^m for m = 0 .. kMaxLog - 2: for j < s the triplet
// (w^j, w^2j, w^3j), w = e^(+2 pi i / 4s), each as (re, im). The table for s starts at 6 (s - 1).
constexpr size_t kTwiddleDoubles = 6 * ((size_t{1} << (kMaxLog - 1)) - 1);

struct FftTables {
  alignas(64) double twiddle[kTwiddleDoubles];

  FftTables() {
    // cos and sin of 2 pi k / kFftMaxSize over the first octant, in long double; the rest by symmetry,
    // so every entry is the correctly rounded value and w^(n/4) is exactly i.
    constexpr int32_t kOctant = kFftMaxSize / 8;
    std::vector<long double> octantCos(kOctant + 1);
    std::vector<long double> octantSin(kOctant + 1);
    const long double step = 2.0L * 3.141592653589793238462643383279502884L / kFftMaxSize;
    for (int32_t k = 0; k <= kOctant; ++k) {
      octantCos[k] = std::cos(step * k);
      octantSin[k] = std::sin(step * k);
    }
    auto unit = [&](int32_t k, double& re, double& im) {
      k &= kFftMaxSize - 1;
      const int32_t quadrant = k / (kFftMaxSize / 4);
      int32_t r = k % (kFftMaxSize / 4);
      long double c, s;
      if (r <= kOctant) {
        c = octantCos[r];
        s = octantSin[r];
      } else {
        r = kFftMaxSize / 4 - r;
        c = octantSin[r];
        s = octantCos[r];
      }
      switch (quadrant) {
        case 0: re = double(c); im = double(s); break;
        case 1: re = double(-s); im = double(c); break;
        case 2: re = double(-c); im = double(-s); break;
        default: re = double(s); im = double(-c); break;
      }
    };
    for (int m = 0; m <= kMaxLog - 2; ++m) {
      const int32_t s = int32_t{1} << m;
      const int32_t stride = kFftMaxSize / (4 * s);
      double* t = twiddle + 6 * size_t(s - 1);
      for (int32_t j = 0; j < s; ++j) {
        unit(j * stride, t[6 * j + 0], t[6 * j + 1]);
        unit(2 * j * stride, t[6 * j + 2], t[6 * j + 3]);
        unit(3 * j * stride, t[6 * j + 4], t[6 * j + 5]);
      }
    }
  }
};

// Thread-safe first use (a function-local static); the initialiser below makes that first use happen
// when the library loads, so no audio or analyser thread ever builds the tables.
const FftTables& Tables() {
  static const FftTables tables;
  return tables;
}
[[maybe_unused]] const FftTables& gTablesAtLoad = Tables();

inline const double* TwiddlesFor(int32_t s) { return Tables().twiddle + 6 * size_t(s - 1); }

int Log2(int32_t n) {
  int l = 0;
  while ((int32_t{1} << l) < n) ++l;
  return l;
}

bool ValidSize(int32_t n) { return n >= 1 && n <= kFftMaxSize && (n & (n - 1)) == 0; }

// ---- complex arithmetic on one value per register ----

inline __m128d Load(const double* p) { return _mm_loadu_pd(p); }
inline void Store(double* p, __m128d v) { _mm_storeu_pd(p, v); }
inline __m128d Swap(__m128d v) { return _mm_shuffle_pd(v, v, 1); }

// a * w, or a * conj(w) for the inverse direction.
template <bool Inv>
inline __m128d MulTwiddle(__m128d a, const double* w) {
  const __m128d re = _mm_loaddup_pd(w);
  __m128d im = _mm_loaddup_pd(w + 1);
  if constexpr (Inv) im = _mm_xor_pd(im, _mm_set1_pd(-0.0));
  return _mm_addsub_pd(_mm_mul_pd(a, re), _mm_mul_pd(Swap(a), im));
}

// +i * v forward, -i * v inverse.
template <bool Inv>
inline __m128d MulI(__m128d v) {
  const __m128d sign = Inv ? _mm_set_pd(-0.0, 0.0) : _mm_set_pd(0.0, -0.0);
  return _mm_xor_pd(Swap(v), sign);
}

// ---- permutation ----

void BitReverseSimple(double* a, int32_t n) {
  for (int32_t i = 0, j = 0; i < n; ++i) {
    if (i < j) {
      const __m128d x = Load(a + 2 * i);
      Store(a + 2 * i, Load(a + 2 * j));
      Store(a + 2 * j, x);
    }
    int32_t bit = n >> 1;
    while (j & bit) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
}

inline int32_t ReverseBits(int32_t v, int bits) {
  int32_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((v >> b) & 1) << (bits - 1 - b);
  return r;
}

// Index = hi | mid | lo with hi and lo kEdgeBits wide; reversal maps (hi, mid, lo) to
// (rev lo, rev mid, rev hi), so each pair of mid values swaps two small tiles whose rows are whole
// cache lines, instead of scattering single values over the array.
constexpr int kEdgeBits = 2;
constexpr int kEdge = 1 << kEdgeBits;

void BitReverseTiled(double* a, int log2n) {
  const int midBits = log2n - 2 * kEdgeBits;
  const int32_t mids = int32_t{1} << midBits;
  const int hiShift = log2n - kEdgeBits;
  static constexpr int32_t kRev[kEdge] = {0, 2, 1, 3};
  static_assert(kEdgeBits == 2);
  for (int32_t m = 0; m < mids; ++m) {
    const int32_t rm = ReverseBits(m, midBits);
    if (rm < m) continue;
    const int32_t baseA = m << kEdgeBits;
    const int32_t baseB = rm << kEdgeBits;
    for (int32_t hi = 0; hi < kEdge; ++hi) {
      for (int32_t lo = 0; lo < kEdge; ++lo) {
        const int32_t i = (hi << hiShift) | baseA | lo;
        const int32_t j = (kRev[lo] << hiShift) | baseB | kRev[hi];
        if (rm == m && j <= i) continue;
        const __m128d x = Load(a + 2 * i);
        Store(a + 2 * i, Load(a + 2 * j));
        Store(a + 2 * j, x);
      }
    }
  }
}

void BitReverse(double* a, int32_t n, int log2n) {
  if (log2n >= 2 * kEdgeBits + 2)
    BitReverseTiled(a, log2n);
  else
    BitReverseSimple(a, n);
}

// ---- butterfly passes ----

void Radix2FirstPass(double* a, int32_t n) {
  for (int32_t i = 0; i < n; i += 2) {
    const __m128d x0 = Load(a + 2 * i);
    const __m128d x1 = Load(a + 2 * i + 2);
    Store(a + 2 * i, _mm_add_pd(x0, x1));
    Store(a + 2 * i + 2, _mm_sub_pd(x0, x1));
  }
}

template <bool Inv>
inline void Butterfly4(double* p0, double* p1, double* p2, double* p3, __m128d x0, __m128d x1, __m128d x2,
                       __m128d x3) {
  // x1 holds the sub-transform of the indices 2 mod 4, x2 that of 1 mod 4 (bit-reversed order).
  const __m128d s01 = _mm_add_pd(x0, x1);
  const __m128d d01 = _mm_sub_pd(x0, x1);
  const __m128d s23 = _mm_add_pd(x2, x3);
  const __m128d d23 = MulI<Inv>(_mm_sub_pd(x2, x3));
  Store(p0, _mm_add_pd(s01, s23));
  Store(p2, _mm_sub_pd(s01, s23));
  Store(p1, _mm_add_pd(d01, d23));
  Store(p3, _mm_sub_pd(d01, d23));
}

template <bool Inv>
void Radix4FirstPass(double* a, int32_t n) {
  for (int32_t i = 0; i < n; i += 4) {
    double* p = a + 2 * i;
    Butterfly4<Inv>(p, p + 2, p + 4, p + 6, Load(p), Load(p + 2), Load(p + 4), Load(p + 6));
  }
}

template <bool Inv>
void Radix4Pass(double* a, int32_t n, int32_t s) {
  const double* tw = TwiddlesFor(s);
  for (int32_t b = 0; b < n; b += 4 * s) {
    double* p0 = a + 2 * b;
    double* p1 = p0 + 2 * s;
    double* p2 = p1 + 2 * s;
    double* p3 = p2 + 2 * s;
    for (int32_t j = 0; j < s; ++j) {
      const double* w = tw + 6 * j;
      const __m128d x0 = Load(p0 + 2 * j);
      const __m128d x1 = MulTwiddle<Inv>(Load(p1 + 2 * j), w + 2);
      const __m128d x2 = MulTwiddle<Inv>(Load(p2 + 2 * j), w);
      const __m128d x3 = MulTwiddle<Inv>(Load(p3 + 2 * j), w + 4);
      Butterfly4<Inv>(p0 + 2 * j, p1 + 2 * j, p2 + 2 * j, p3 + 2 * j, x0, x1, x2, x3);
    }
  }
}

// Unscaled transform of n complex values, positive exponent unless Inv.
template <bool Inv>
void Transform(double* a, int32_t n) {
  if (n < 2) return;
  const int log2n = Log2(n);
  BitReverse(a, n, log2n);

  const int32_t block = n < kBlockSize ? n : kBlockSize;
  const int32_t firstS = (log2n & 1) ? 2 : 4;
  int32_t s = firstS;
  for (int32_t b = 0; b < n; b += block) {
    double* blockData = a + 2 * b;
    if (log2n & 1)
      Radix2FirstPass(blockData, block);
    else
      Radix4FirstPass<Inv>(blockData, block);
    for (s = firstS; 4 * s <= block; s *= 4) Radix4Pass<Inv>(blockData, block, s);
  }
  for (; s < n; s *= 4) Radix4Pass<Inv>(a, n, s);
}

// Forward split of n/2 transformed complex values into the packed spectrum of n real samples
// (scale 1), or its exact inverse (scale 1/n folds in the core's inverse scaling, a power of two).
template <bool Inv>
void RealSplit(double* a, int32_t n, double scale) {
  const int32_t half = n / 2;
  const int32_t quarter = n / 4;
  const __m128d conjSign = _mm_set_pd(-0.0, 0.0);
  const __m128d h = _mm_set1_pd(0.5 * scale);
  const double* tw = quarter > 0 ? TwiddlesFor(quarter) : nullptr;
  for (int32_t k = 1; k < quarter; ++k) {
    double* pa = a + 2 * k;
    double* pb = a + 2 * (half - k);
    const __m128d A = Load(pa);
    const __m128d conjB = _mm_xor_pd(Load(pb), conjSign);
    const __m128d h1 = _mm_mul_pd(_mm_add_pd(A, conjB), h);
    if constexpr (!Inv) {
      // h2 = (A - conj B) / 2i; bin k = h1 + w h2, bin n/2 - k = conj(h1 - w h2)
      const __m128d d = _mm_mul_pd(_mm_sub_pd(A, conjB), h);
      const __m128d h2 = MulI<true>(d);
      const __m128d t = MulTwiddle<false>(h2, tw + 6 * k);
      Store(pa, _mm_add_pd(h1, t));
      Store(pb, _mm_xor_pd(_mm_sub_pd(h1, t), conjSign));
    } else {
      // E = h1, O = (X_k - conj X_(n/2-k)) conj(w) / 2; Z_k = E + i O, Z_(n/2-k) = conj(E - i O)
      const __m128d o = MulTwiddle<true>(_mm_mul_pd(_mm_sub_pd(A, conjB), h), tw + 6 * k);
      const __m128d io = MulI<false>(o);
      Store(pa, _mm_add_pd(h1, io));
      Store(pb, _mm_xor_pd(_mm_sub_pd(h1, io), conjSign));
    }
  }
  if (quarter > 0 && scale != 1.0) {
    double* pq = a + 2 * quarter;
    pq[0] *= scale;
    pq[1] *= scale;
  }
}

}  // namespace

void PrepareFft() { (void)Tables(); }

void ComplexFft(double* data, int32_t n, bool inverse) {
  if (!ValidSize(n)) return;
  if (!inverse) {
    Transform<false>(data, n);
    return;
  }
  Transform<true>(data, n);
  const double scale = 1.0 / n;
  for (int32_t i = 0; i < n; ++i) data[2 * i] *= scale;
}

void RealFftCore(double* data, int32_t n, bool inverse) {
  if (!ValidSize(n)) return;
  if (!inverse) {
    Transform<false>(data, n);
    return;
  }
  Transform<true>(data, n);
  const double scale = 1.0 / n;
  for (int32_t i = 0; i < 2 * n; ++i) data[i] *= scale;
}

void RealFft(double* data, int32_t n, bool inverse) {
  if (!ValidSize(n) || n < 2) return;
  const int32_t half = n / 2;
  if (!inverse) {
    Transform<false>(data, half);
    RealSplit<false>(data, n, 1.0);
    const double a = data[0];
    const double b = data[1];
    data[0] = a + b;
    data[1] = a - b;
    return;
  }
  const double scale = 1.0 / half;
  const double e0 = data[0];
  const double e1 = data[1];
  data[0] = (e0 + e1) * 0.5 * scale;
  data[1] = (e0 - e1) * 0.5 * scale;
  RealSplit<true>(data, n, scale);
  Transform<true>(data, half);
}

double FftMagnitudes(double* data, int32_t count) {
  double last = 0.0;
  if (count <= 0) return last;
  for (int32_t i = 0; i < count; ++i) {
    const double re = data[2 * i];
    const double im = data[2 * i + 1];
    last = std::sqrt(re * re + im * im) / count;
    data[2 * i] = last;
    data[2 * i + 1] = 0.0;
  }
  return last;
}

double MultiplyWindow(double* data, const double* window, int32_t count) {
  double sum = 0.0;
  for (int32_t i = 0; i < count; ++i) {
    data[i] *= window[i];
    sum += window[i];
  }
  return sum;
}
