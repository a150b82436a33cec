/*
 * Checks the FFT against a slow reference transform and against signals whose spectra can be
 * worked out by hand. The reference sums the definition directly in long double, and the
 * comparison tests give it the same random data as the transform, then demand agreement within a
 * bound that grows with the input norm and only with the logarithm of the size. Those tests and
 * the round trips run through each implementation table the CPU supports, while the remaining
 * tests call the public functions. The transforms work in place on interleaved real and imaginary
 * doubles, so the comparison tests copy their input before the call.
 */
#include "dsp/Fft.h"
#include "dsp/FftKernels.h"
#include "tests/common/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr long double kTwoPi = 6.283185307179586476925286766559005768L;

// Uniform values in [-1, 1) from a fixed seed, so a failure repeats with the same data on the next
// run.
std::vector<double> RandomValues(size_t count, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  std::vector<double> v(count);
  for (double& x : v) x = dist(rng);
  return v;
}

// Plain DFT in long double: bin k of sum_j z_j e^(sign 2 pi i j k / n) over n interleaved complex values.
class Dft {
 public:
  // Tabulates one full turn in n steps, so Bin needs no trigonometric calls. The product kTwoPi *
  // i is formed first in long double, which keeps i / n from being an integer division.
  explicit Dft(int32_t n) : n_(n), cos_(n), sin_(n) {
    for (int32_t i = 0; i < n; ++i) {
      cos_[i] = std::cos(kTwoPi * i / n);
      sin_[i] = std::sin(kTwoPi * i / n);
    }
  }

  void Bin(const std::vector<double>& z, int32_t k, int sign, long double& re, long double& im) const {
    re = 0;
    im = 0;
    for (int32_t j = 0; j < n_; ++j) {
      // The exponent has period n, so j * k is reduced to a table index: with n = 8, j = 5 and k =
      // 7, 35 becomes 3. The product is taken in 64 bits because it can exceed 32 for large n.
      const int32_t idx = int32_t((int64_t(j) * k) % n_);
      const long double c = cos_[idx];
      // Cosine is even and sine is odd, so flipping the sine alone turns the exponent's sign
      // around with the same tables.
      const long double s = sign * sin_[idx];
      re += z[2 * j] * c - z[2 * j + 1] * s;
      im += z[2 * j] * s + z[2 * j + 1] * c;
    }
  }

 private:
  int32_t n_;
  std::vector<long double> cos_, sin_;
};

// Every bin for small sizes; a spread sample (with both ends) for large ones, to keep the test fast.
std::vector<int32_t> BinsToCheck(int32_t n) {
  std::vector<int32_t> bins;
  if (n <= 512) {
    for (int32_t k = 0; k < n; ++k) bins.push_back(k);
    return bins;
  }
  // Seeding with n gives each size the same sample on every run. A random bin may repeat one
  // already listed, which only repeats a check.
  std::mt19937 rng(static_cast<uint32_t>(n));
  for (int32_t k : {0, 1, 2, n / 4, n / 2 - 1, n / 2, n / 2 + 1, n - 2, n - 1}) bins.push_back(k);
  for (int i = 0; i < 16; ++i) bins.push_back(int32_t(rng() % uint32_t(n)));
  return bins;
}

double Norm(const std::vector<double>& v) {
  long double sum = 0;
  for (double x : v) sum += (long double)x * x;
  return double(std::sqrt(sum));
}

// Rounding bound for a transform of n values with input norm `norm` (much smaller than any real fault).
double Tolerance(int32_t n, double norm) {
  // For n = 1024 the logarithm is about 10, so the bound is about 3.6e-14 times the norm.
  return 16.0 * std::numeric_limits<double>::epsilon() * std::log2(double(n) + 1) * norm;
}

// The baseline build and, where the CPU has them, the wider ones; the public functions use the widest.
std::vector<const fft_internal::FftImpl*> Implementations() {
  // The wider tables are added only after their CPU check, since running instructions the CPU
  // lacks would crash the test program.
  std::vector<const fft_internal::FftImpl*> impls = {&fft_internal::SseImpl()};
  if (fft_internal::CpuHasAvx2Fma()) impls.push_back(&fft_internal::kAvx2Impl);
  if (fft_internal::CpuHasAvx512()) impls.push_back(&fft_internal::kAvx512Impl);
  return impls;
}

std::vector<int32_t> AllSizes() {
  std::vector<int32_t> sizes;
  for (int32_t n = 2; n <= kFftMaxSize; n *= 2) sizes.push_back(n);
  return sizes;
}

// Which parts of the output a transform divides by n; the forward cases use None.
enum class Scaling { None, RealPartsOnly, Both };

using TransformFn = void (*)(double*, int32_t, bool);

struct ComplexCase {
  const char* name;
  // Pointer to a function-pointer member of the table, so one case can be applied to each
  // implementation with impl->*fft.
  TransformFn fft_internal::FftImpl::*fft;
  bool inverse;
  Scaling scaling;
};

TEST(Fft, ComplexTransformsMatchPlainDftAtEverySize) {
  const ComplexCase cases[] = {
      {"ComplexFft forward", &fft_internal::FftImpl::complexFft, false, Scaling::None},
      {"ComplexFft inverse", &fft_internal::FftImpl::complexFft, true, Scaling::RealPartsOnly},
      {"RealFftCore forward", &fft_internal::FftImpl::realFftCore, false, Scaling::None},
      {"RealFftCore inverse", &fft_internal::FftImpl::realFftCore, true, Scaling::Both},
  };
  for (const fft_internal::FftImpl* impl : Implementations())
  for (const ComplexCase& c : cases) {
    for (int32_t n : AllSizes()) {
      SCOPED_TRACE(testing::Message() << impl->name << " " << c.name << " n=" << n);
      // Two doubles per complex value. Adding the inverse flag to the seed gives the two
      // directions different data.
      const std::vector<double> in = RandomValues(2 * size_t(n), uint64_t(n) * 7 + c.inverse);
      std::vector<double> out = in;
      (impl->*c.fft)(out.data(), n, c.inverse);
      const Dft dft(n);
      const double tol = Tolerance(n, Norm(in));
      for (int32_t k : BinsToCheck(n)) {
        long double re, im;
        // Bin returns the unscaled sum, with the forward direction taking the positive exponent.
        // The divisions below bring the reference to the scale that the case promises.
        dft.Bin(in, k, c.inverse ? -1 : +1, re, im);
        if (c.scaling != Scaling::None) re /= n;
        if (c.scaling == Scaling::Both) im /= n;
        // Scaled values are compared against the scaled tolerance.
        const double tolRe = c.scaling == Scaling::None ? tol : tol / n;
        // Each part needs its own bound: for a RealPartsOnly inverse the real error shrinks by n
        // while the imaginary error stays at full size.
        const double tolIm = c.scaling == Scaling::Both ? tol / n : tol;
        ASSERT_NEAR(out[2 * k], double(re), tolRe) << "bin " << k;
        ASSERT_NEAR(out[2 * k + 1], double(im), tolIm) << "bin " << k;
      }
    }
  }
}

TEST(Fft, RealFftForwardGivesPackedSpectrumOfPlainDft) {
  for (const fft_internal::FftImpl* impl : Implementations())
  for (int32_t n : AllSizes()) {
    SCOPED_TRACE(testing::Message() << impl->name << " n=" << n);
    const std::vector<double> x = RandomValues(size_t(n), uint64_t(n) * 13);
    // The reference takes complex input, so the real samples get zero imaginary parts.
    std::vector<double> asComplex(2 * size_t(n), 0.0);
    for (int32_t j = 0; j < n; ++j) asComplex[2 * j] = x[j];
    std::vector<double> out = x;
    impl->realFft(out.data(), n, false);

    const Dft dft(n);
    const double tol = Tolerance(n, Norm(x));
    for (int32_t k : BinsToCheck(n)) {
      // Real input makes bin n - k the conjugate of bin k, so the packed output stores nothing
      // above n / 2.
      if (k > n / 2) continue;
      long double re, im;
      dft.Bin(asComplex, k, +1, re, im);
      // These two bins are purely real, which lets both fit in the first pair: element 0 holds bin
      // 0 and element 1 holds bin n / 2. For n = 2 they are the whole output.
      if (k == 0 || k == n / 2) {
        ASSERT_NEAR(double(im), 0.0, tol);
        ASSERT_NEAR(out[k == 0 ? 0 : 1], double(re), tol) << "bin " << k;
      } else {
        ASSERT_NEAR(out[2 * k], double(re), tol) << "bin " << k;
        ASSERT_NEAR(out[2 * k + 1], double(im), tol) << "bin " << k;
      }
    }
  }
}

TEST(Fft, RealFftInverseSynthesisesSamplesFromPackedSpectrum) {
  for (const fft_internal::FftImpl* impl : Implementations())
  for (int32_t n : AllSizes()) {
    SCOPED_TRACE(testing::Message() << impl->name << " n=" << n);
    const std::vector<double> packed = RandomValues(size_t(n), uint64_t(n) * 17);
    std::vector<double> out = packed;
    impl->realFft(out.data(), n, true);

    // x_j = (X_0 + (-1)^j X_(n/2) + 2 Re sum_(k=1)^(n/2-1) X_k e^(-2 pi i j k / n)) / n
    std::vector<double> bins(2 * size_t(n), 0.0);
    bins[0] = packed[0];
    // Bin n / 2 has its real part at index 2 * (n / 2) = n. Its imaginary part stays zero, as does
    // that of bin 0.
    bins[n] = packed[1];
    for (int32_t k = 1; k < n / 2; ++k) {
      // Doubling stands in for the conjugate bins above n / 2, whose contribution to the real part
      // equals that of bin k. The sum's imaginary part is therefore meaningless here and is not
      // compared.
      bins[2 * k] = 2 * packed[2 * k];
      bins[2 * k + 1] = 2 * packed[2 * k + 1];
    }
    const Dft dft(n);
    // The norm is taken over the doubled bins the reference really sums, and divided by n because
    // the output is scaled.
    const double tol = Tolerance(n, Norm(bins)) / n;
    for (int32_t j : BinsToCheck(n)) {
      long double re, im;
      dft.Bin(bins, j, -1, re, im);
      ASSERT_NEAR(out[j], double(re / n), tol) << "sample " << j;
    }
  }
}

TEST(Fft, RoundTripsReturnTheInput) {
  for (const fft_internal::FftImpl* impl : Implementations())
  for (int32_t n : AllSizes()) {
    SCOPED_TRACE(testing::Message() << impl->name << " n=" << n);
    const std::vector<double> in = RandomValues(2 * size_t(n), uint64_t(n) * 19);
    // The inputs lie within [-1, 1), so a norm of 1 gives a bound on the error per element.
    const double tol = Tolerance(n, 1.0);

    std::vector<double> c = in;
    impl->complexFft(c.data(), n, false);
    impl->complexFft(c.data(), n, true);
    std::vector<double> core = in;
    impl->realFftCore(core.data(), n, false);
    impl->realFftCore(core.data(), n, true);
    // The real transform uses only n doubles, so it takes the first half of the shared input.
    std::vector<double> real(in.begin(), in.begin() + n);
    impl->realFft(real.data(), n, false);
    impl->realFft(real.data(), n, true);

    for (int32_t i = 0; i < n; ++i) {
      // Only the real part is compared for complexFft: its inverse leaves imaginary parts
      // unscaled, so they return n times too large. realFftCore scales both, so both are compared.
      ASSERT_NEAR(c[2 * i], in[2 * i], tol) << i;
      ASSERT_NEAR(core[2 * i], in[2 * i], tol) << i;
      ASSERT_NEAR(core[2 * i + 1], in[2 * i + 1], tol) << i;
      ASSERT_NEAR(real[i], in[i], tol) << i;
    }
  }
}

TEST(Fft, RealFftPacksDcAndNyquistIntoTheFirstTwoElements) {
  for (int32_t n : {2, 4, 8, 64, 4096}) {
    SCOPED_TRACE(testing::Message() << "n=" << n);
    std::vector<double> impulse(static_cast<size_t>(n), 0.0);
    impulse[0] = 1.0;
    RealFft(impulse.data(), n, false);
    // An impulse has the value 1 + 0i in each bin, so even elements are 1 and odd ones 0, except
    // element 1, which holds the real value of bin n / 2.
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(impulse[i], (i < 2 || i % 2 == 0) ? 1.0 : 0.0) << i;

    std::vector<double> constant(static_cast<size_t>(n), 1.0);
    RealFft(constant.data(), n, false);
    EXPECT_EQ(constant[0], double(n));
    for (int32_t i = 1; i < n; ++i) EXPECT_NEAR(constant[i], 0.0, 1e-12 * n) << i;

    // Alternating signs are all Nyquist: element 1 holds n, element 0 nothing.
    std::vector<double> alternating(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) alternating[i] = (i % 2) ? -1.0 : 1.0;
    RealFft(alternating.data(), n, false);
    EXPECT_NEAR(alternating[0], 0.0, 1e-12 * n);
    EXPECT_NEAR(alternating[1], double(n), 1e-12 * n);
  }
}

TEST(Fft, ForwardUsesThePositiveExponent) {
  for (int32_t n : {2, 8, 1024}) {
    SCOPED_TRACE(testing::Message() << "n=" << n);
    // One turn of e^(+2 pi i j / n) lands in bin n - 1 forward, and the inverse brings bin 1 back to it.
    std::vector<double> z(2 * size_t(n));
    for (int32_t j = 0; j < n; ++j) {
      z[2 * j] = double(std::cos(kTwoPi * j / n));
      z[2 * j + 1] = double(std::sin(kTwoPi * j / n));
    }
    ComplexFft(z.data(), n, false);
    for (int32_t k = 0; k < n; ++k) {
      // The forward sum has the exponent j * (k + 1), which adds up to n only when k + 1 is a
      // multiple of n. The opposite sign would put the peak in bin 1.
      EXPECT_NEAR(z[2 * k], k == n - 1 ? n : 0.0, 1e-12 * n) << k;
      EXPECT_NEAR(z[2 * k + 1], 0.0, 1e-12 * n) << k;
    }

    // Real samples cos(2 pi j / n) + sin(2 pi j / n): bin 1 is n/2 (1 + i) under this sign, n/2 (1 - i)
    // under the other.
    if (n < 4) continue;
    // Bin 1 sits in elements 2 and 3, which do not exist for n = 2.
    std::vector<double> x(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) x[j] = double(std::cos(kTwoPi * j / n) + std::sin(kTwoPi * j / n));
    RealFft(x.data(), n, false);
    EXPECT_NEAR(x[2], n / 2.0, 1e-12 * n);
    EXPECT_NEAR(x[3], n / 2.0, 1e-12 * n);
  }
}

TEST(Fft, ComplexFftInverseScalesOnlyTheRealParts) {
  // A constant spectrum (1, 1): the inverse is an impulse, real part 1/n, imaginary part unscaled n.
  const int32_t n = 16;
  std::vector<double> z(2 * n, 1.0);
  ComplexFft(z.data(), n, true);
  EXPECT_DOUBLE_EQ(z[0], 1.0);
  // The sixteen ones add up to 16 in each part. The real part is divided back to 1 and the
  // imaginary part stays 16, whereas RealFftCore below returns 1 for both.
  EXPECT_DOUBLE_EQ(z[1], double(n));
  std::vector<double> core(2 * n, 1.0);
  RealFftCore(core.data(), n, true);
  EXPECT_DOUBLE_EQ(core[0], 1.0);
  EXPECT_DOUBLE_EQ(core[1], 1.0);
}

TEST(Fft, UnsupportedSizesLeaveTheDataAlone) {
  // Large enough for a complex transform of twice the maximum size, so a call that wrongly ran
  // would change the data and fail the comparison instead of writing past the end.
  std::vector<double> data = RandomValues(4 * size_t(kFftMaxSize), 5);
  const std::vector<double> before = data;
  // Covers zero, a negative size, two sizes that are not powers of two, and a power of two above
  // the limit.
  for (int32_t n : {0, -8, 3, 12, 2 * kFftMaxSize}) {
    SCOPED_TRACE(testing::Message() << "n=" << n);
    ComplexFft(data.data(), n, false);
    RealFftCore(data.data(), n, true);
    RealFft(data.data(), n, false);
    RealFft(data.data(), n, true);
    ASSERT_EQ(data, before);
  }
}

TEST(Fft, TransformsAllocateNothing) {
  std::vector<double> data = RandomValues(2 * size_t(kFftMaxSize), 23);
  // Built before counting starts, because filling the vector allocates.
  const std::vector<int32_t> sizes = AllSizes();
  const long before = AllocationCount();
  {
    const CountAllocations counting(CountAllocations::kEveryThread);
    for (int32_t n : sizes)
      for (bool inverse : {false, true}) {
        ComplexFft(data.data(), n, inverse);
        RealFftCore(data.data(), n, inverse);
        RealFft(data.data(), n, inverse);
      }
  }
  // Checked after the counting scope has closed, as a difference, so allocations counted earlier
  // do not matter.
  EXPECT_EQ(AllocationCount() - before, 0);
}

}  // namespace
