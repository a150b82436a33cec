// The FIR path: mode sizes, overlap-save against direct convolution, the kernel a filter set builds, its response
// against the recursive one, and the convolution state handed from bank to bank.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "FilterList.h"
#include "dsp/FilterBank.h"
#include "dsp/FilterMode.h"
#include "dsp/FirConvolver.h"
#include "dsp/FirMac.h"

namespace {

struct BankSettings {
  int firLength = 8192;
  bool midSide = false;
  bool bypass = false;
  bool fir = true;
};

std::unique_ptr<FilterBank> MakeBank(const UserList& list, const BankSettings& s) {
  auto bank = std::make_unique<FilterBank>();
  bank->SetFirMode(s.fir);
  bank->SetFirLength(s.firLength);
  bank->SetMidSide(s.midSide);
  bank->SetBypass(s.bypass);
  bank->CopyFilters(list);
  bank->Rebuild();
  return bank;
}

// |sum t[n] e^(-i 2 pi f n)|.
double TapsMagnitude(const double* taps, int count, double f) {
  std::complex<double> sum = 0.0;
  const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi * f);
  std::complex<double> z = 1.0;
  for (int n = 0; n < count; ++n) {
    sum += taps[n] * z;
    z *= step;
    if ((n & 255) == 255) z /= std::abs(z);
  }
  return std::abs(sum);
}

double AmplitudeDb(double x) { return 20.0 * std::log10(x); }

// A smooth set: gentle shelves and wide bands.
const std::vector<Spec> kSmooth = {
    {kLowShelf, kButterworth, 2, 150, 5, 1},   {kBand, kButterworth, 2, 900, -4, 0.7},
    {kBand, kBessel, 4, 3000, 3, 0.5},         {kHighShelf, kButterworth, 2, 9000, -6, 1},
    {kHighCut, kButterworth, 2, 20000, 0, 1},
};

TEST(FilterModes, SizesDelaysAndReportedLatency) {
  struct Row {
    int mode, firLength, taps, partitions, delay, latency;
  };
  const Row rows[] = {
      {kZeroLatency, 0, 0, 0, 0, 0},
      {kLinearPhaseLow, 8192, 4097, 5, 3072, 0},
      {kLinearPhaseMedium, 16384, 8193, 9, 5120, 0},
      {kLinearPhaseHigh, 32768, 16385, 17, 9216, 0},
      {kZeroPhaseLow, 8192, 4097, 5, 3072, 3072},
      {kZeroPhaseMedium, 16384, 8193, 9, 5120, 5120},
      {kZeroPhaseHigh, 32768, 16385, 17, 9216, 9216},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    const FilterModeInfo info = GetFilterModeInfo(r.mode);
    EXPECT_EQ(info.firLength, r.firLength);
    EXPECT_EQ(info.taps, r.taps);
    EXPECT_EQ(info.delay, r.delay);
    EXPECT_EQ(info.latency, r.latency);
    if (r.mode == kZeroLatency) continue;
    FilterBank bank;
    bank.SetFirLength(info.firLength);
    EXPECT_EQ(bank.FirLength(), r.firLength);
    EXPECT_EQ(bank.FirTaps(), r.taps);
    EXPECT_EQ(bank.FirPartitions(), r.partitions);
    EXPECT_EQ(bank.FirSpectrumLength(), r.firLength / 2);
  }
  EXPECT_EQ(GetFilterModeInfo(-3).delay, 0);
  EXPECT_EQ(GetFilterModeInfo(12).latency, 9216);

  // Lengths outside the modes are clamped; ZERO LATENCY's length 0 becomes the shortest.
  FilterBank bank;
  bank.SetFirLength(0);
  EXPECT_EQ(bank.FirLength(), 2048);
  EXPECT_EQ(bank.FirTaps(), 1025);
  EXPECT_EQ(bank.FirPartitions(), 2);
  bank.SetFirLength(65536);
  EXPECT_EQ(bank.FirLength(), 32768);
  EXPECT_EQ(bank.FirPartitions(), 17);
}

// Output n is sum over k of h[k] x[n - 1024 - k], for host blocks of any size, with a separate kernel on
// channel 1 when there are two.
TEST(FirConvolver, MatchesDirectConvolutionDelayedByOnePartition) {
  const int blockSizes[] = {1, 3, 1024, 7, 513, 2000, 1, 1023, 4096, 64, 999};
  for (int length : {2048, 8192, 32768}) {
    SCOPED_TRACE(length);
    FirConvolver conv;
    conv.SetLength(length);
    const int taps = conv.Taps();
    const std::vector<double> h0 = Noise(taps, 1), h1 = Noise(taps, 2);
    conv.SetKernelTaps(0, h0.data());
    conv.SetKernelTaps(1, h1.data());
    conv.SetKernelCount(2);
    conv.Clear();
    const int n = taps + 6000;
    const std::vector<double> x0 = Noise(n, 3), x1 = Noise(n, 4);
    std::vector<double> y0(n), y1(n);
    for (int done = 0, b = 0; done < n; ++b) {
      int count = std::min(blockSizes[b % std::size(blockSizes)], n - done);
      while (count > 0) {
        const int k = std::min(count, static_cast<int>(conv.Room(0)));
        std::copy(x0.begin() + done, x0.begin() + done + k, conv.Input(0));
        std::copy(x1.begin() + done, x1.begin() + done + k, conv.Input(1));
        std::copy(conv.Output(0), conv.Output(0) + k, y0.begin() + done);
        std::copy(conv.Output(1), conv.Output(1) + k, y1.begin() + done);
        conv.Advance(0, k, true);
        conv.Advance(1, k, true);
        done += k;
        count -= k;
      }
    }
    // The longest kernel is checked on a sample of the outputs only.
    const int stride = length == 32768 ? 97 : 1;
    for (int t = 0; t < n; t += stride) {
      double e0 = 0.0, e1 = 0.0;
      for (int k = 0; k < taps && k <= t - 1024; ++k) {
        e0 += h0[k] * x0[t - 1024 - k];
        e1 += h1[k] * x1[t - 1024 - k];
      }
      ASSERT_NEAR(y0[t], e0, 1e-10) << t;
      ASSERT_NEAR(y1[t], e1, 1e-10) << t;
    }
  }
}

// The portable multiply-accumulate against a plain sum of complex products, and every wider build this CPU runs
// against the portable one, to the last bit.
TEST(FirConvolver, MultiplyAccumulateBuildsAgree) {
  constexpr int kSlots = 1024;
  struct Aligned {
    void operator()(double* p) const { ::operator delete[](p, std::align_val_t(64)); }
  };
  auto spectra = [](int count, unsigned seed) {
    std::unique_ptr<double[], Aligned> p(
        static_cast<double*>(::operator new[](sizeof(double) * 2 * kSlots * count, std::align_val_t(64))));
    const std::vector<double> v = Noise(2 * kSlots * count, seed);
    std::copy(v.begin(), v.end(), p.get());
    return p;
  };
  auto xs = spectra(17, 1), ks = spectra(17, 2), portable = spectra(1, 3), wide = spectra(1, 4);
  for (int count : {1, 2, 5, 17}) {
    SCOPED_TRACE(::testing::Message() << "count " << count);
    const double* x[17];
    const double* k[17];
    for (int j = 0; j < count; ++j) {
      x[j] = xs.get() + 2 * kSlots * ((j * 7) % 17);  // any order of ring slots
      k[j] = ks.get() + 2 * kSlots * j;
    }
    fir_internal::Mac(simd::Path::kPortable)(portable.get(), x, k, count);
    for (int i = 0; i < kSlots; ++i) {
      std::complex<double> sum = 0.0;
      for (int j = 0; j < count; ++j)
        sum += std::complex<double>(x[j][i], x[j][kSlots + i]) * std::complex<double>(k[j][i], k[j][kSlots + i]);
      ASSERT_NEAR(portable[i], sum.real(), 1e-13) << i;
      ASSERT_NEAR(portable[kSlots + i], sum.imag(), 1e-13) << i;
    }
    for (simd::Path path : {simd::Path::kAvx2, simd::Path::kAvx512}) {
      if (!simd::CanRun(path, simd::DetectCpu())) continue;
      SCOPED_TRACE(simd::PathName(path));
      fir_internal::Mac(path)(wide.get(), x, k, count);
      EXPECT_EQ(std::memcmp(wide.get(), portable.get(), sizeof(double) * 2 * kSlots), 0);
    }
  }
}

// The kernel the way it is defined, without a fast transform: the zero-phase inverse of the magnitudes of bins 0
// to L/2, centred and Hamming-windowed.
std::vector<double> ReferenceKernel(const FilterBank& bank, int channel) {
  const int l = bank.FirSpectrumLength(), half = l / 2, taps = bank.FirTaps();
  std::vector<double> mag(half + 1), cosine(l), h(half + 1);
  for (int k = 0; k <= half; ++k) mag[k] = bank.ResponseMagnitude(channel, double(k) / l);
  for (int i = 0; i < l; ++i) cosine[i] = std::cos(2.0 * std::numbers::pi * i / l);
  for (int j = 0; j <= half; ++j) {
    double sum = 0.0;
    long index = j;
    for (int k = 1; k < half; ++k, index += j) sum += mag[k] * cosine[index % l];
    // Bins 0 and L/2 have no mirror image.
    h[j] = (mag[0] + (j % 2 ? -mag[half] : mag[half]) + 2.0 * sum) / l;
  }
  std::vector<double> t(taps);
  for (int i = 0; i < taps; ++i) {
    const double w = 0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * i / (taps - 1));
    t[i] = w * h[std::abs(i - half)];
  }
  return t;
}

// An impulse comes out as the kernel, 1024 samples late, peaking at m + 1024: on both channels, in every mode.
TEST(FirBank, ImpulseComesOutAsTheKernel) {
  const UserList list = MakeList(kSmooth);
  for (int mode = kLinearPhaseLow; mode <= kZeroPhaseHigh; ++mode) {
    SCOPED_TRACE(mode);
    const FilterModeInfo info = GetFilterModeInfo(mode);
    auto bank = MakeBank(list, {info.firLength});
    ASSERT_FALSE(bank->TwoKernels());
    const double* kernel = bank->Fir().KernelTaps(0);
    if (mode <= kLinearPhaseHigh) {  // the zero-phase modes build the same lengths again
      const std::vector<double> reference = ReferenceKernel(*bank, 0);
      double peak = 0.0;
      for (double v : reference) peak = std::max(peak, std::fabs(v));
      for (int i = 0; i < info.taps; ++i) ASSERT_NEAR(kernel[i], reference[i], 1e-12 * peak) << i;
    }
    const int n = info.taps + 2048;
    std::vector<double> l(n, 0.0), r(n, 0.0);
    l[0] = 1.0;
    r[0] = -0.5;
    bank->ProcessBlock(n, l.data(), r.data());
    for (int t = 0; t < 1024; ++t) {
      ASSERT_EQ(l[t], 0.0);
      ASSERT_EQ(r[t], 0.0);
    }
    for (int k = 0; k < info.taps; ++k) {
      ASSERT_NEAR(l[1024 + k], kernel[k], 1e-14) << k;
      ASSERT_NEAR(r[1024 + k], -0.5 * kernel[k], 1e-14) << k;
    }
    for (int t = 1024 + info.taps; t < n; ++t) ASSERT_NEAR(l[t], 0.0, 1e-14) << t;
    const auto peak = std::max_element(l.begin(), l.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_EQ(peak - l.begin(), info.delay);
  }
}

// Where the set changes nothing, the kernel is a single tap of 1 at its centre: a pure delay, flat from DC to
// half the rate, in every mode.
TEST(FirBank, AFlatSetIsAPureDelay) {
  struct Case {
    const char* name;
    std::vector<Spec> specs;
  };
  const Case cases[] = {
      {"no filter", {}},
      {"a disabled filter", {{kLowCut, kButterworth, 8, 200, 0, 1, kBothChannels, false}}},
      {"a filter on the other channel", {{kHighShelf, kButterworth, 2, 3000, -6, 1, kRightSide}}},
  };
  for (const Case& c : cases) {
    const UserList list = MakeList(c.specs);
    for (int mode = kLinearPhaseLow; mode <= kLinearPhaseHigh; ++mode) {
      SCOPED_TRACE(::testing::Message() << c.name << ", mode " << mode);
      auto bank = MakeBank(list, {GetFilterModeInfo(mode).firLength});
      const int taps = bank->FirTaps(), centre = taps / 2;
      const double* kernel = bank->Fir().KernelTaps(0);
      for (int i = 0; i < taps; ++i) ASSERT_NEAR(kernel[i], i == centre ? 1.0 : 0.0, 1e-12) << i;
      for (double f : {0.0, 1e-5, 1e-4, 1e-3, 0.01, 0.1, 0.3, 0.45, 0.5})
        ASSERT_NEAR(AmplitudeDb(TapsMagnitude(kernel, taps, f)), 0.0, 0.01) << f;
    }
  }
}

// The lowest bins carry the set's response: a +6 dB low shelf at 60 Hz keeps its boost down to DC in the
// shortest kernel, whose bins lie 11 Hz apart at 44.1 kHz and 23 Hz apart at 96 kHz.
TEST(FirBank, ALowShelfKeepsItsBoostDownToDc) {
  for (double rate : {44100.0, 96000.0}) {
    const UserList list = MakeList({{kLowShelf, kButterworth, 2, 60, 6, 1}}, rate);
    auto bank = MakeBank(list, {GetFilterModeInfo(kZeroPhaseLow).firLength});
    for (double hz : {0.0, 2.0, 10.0, 20.0}) {
      const double fir = TapsMagnitude(bank->Fir().KernelTaps(0), bank->FirTaps(), hz / rate);
      EXPECT_NEAR(AmplitudeDb(fir), AmplitudeDb(bank->ResponseMagnitude(0, hz / rate)), 0.3) << rate << " " << hz;
    }
  }
}

// Within 0.1 dB of the recursive response from 50 Hz to 18 kHz at 48 kHz, on both kernels.
TEST(FirBank, MagnitudeFollowsTheRecursiveResponse) {
  const std::vector<std::vector<Spec>> sets = {
      kSmooth,
      {{kLowCut, kButterworth, 2, 20, 0, 1}, {kBand, kChebyshev1, 2, 500, 6, 0.5, kLeftMid},
       {kHighShelf, kBessel, 3, 4000, 4, 1, kRightSide}, {kLowShelf, kLegendre, 2, 300, -3, 1}},
      {},
  };
  for (size_t set = 0; set < sets.size(); ++set) {
    const UserList list = MakeList(sets[set]);
    for (int mode = kLinearPhaseLow; mode <= kZeroPhaseHigh; ++mode) {
      SCOPED_TRACE(::testing::Message() << "set " << set << " mode " << mode);
      auto bank = MakeBank(list, {GetFilterModeInfo(mode).firLength});
      for (int channel = 0; channel < (bank->TwoKernels() ? 2 : 1); ++channel)
        for (double hz = 50; hz <= 18000; hz *= 1.07) {
          const double f = hz / 48000;
          const double fir = TapsMagnitude(bank->Fir().KernelTaps(channel), bank->FirTaps(), f);
          ASSERT_NEAR(AmplitudeDb(fir), AmplitudeDb(bank->ResponseMagnitude(channel, f)), 0.1) << channel << " " << hz;
        }
    }
  }
}

// Twelve high-order cuts low in the spectrum multiply out below the smallest double. The kernel must still pass
// the frequencies below the cuts.
TEST(FirBank, ManyHighOrderLowFiltersKeepTheirLowFrequencies) {
  std::vector<Spec> specs;
  for (int i = 0; i < 12; ++i) specs.push_back({kHighCut, kButterworth, 20, 200.0 + 10 * i, 0, 1});
  const UserList list = MakeList(specs);
  auto bank = MakeBank(list, {GetFilterModeInfo(kZeroPhaseHigh).firLength});

  // A plain product of the stages really does underflow here.
  const double f = 60.0 / 48000;
  const std::complex<double> z1 = std::polar(1.0, -2 * std::numbers::pi * f), z2 = z1 * z1;
  std::complex<double> num = 1.0, den = 1.0;
  for (const Filter& c : bank->Filters())
    for (int s = 0; s < c.stageCount; ++s) {
      const BiquadStage& st = c.stages[s];
      num *= st.b0 + st.b1 * z1 + st.b2 * z2;
      den *= 1.0 + st.a1 * z1 + st.a2 * z2;
    }
  ASSERT_EQ(std::abs(num), 0.0);

  for (double hz : {40.0, 60.0, 100.0, 140.0}) {
    const double fir = TapsMagnitude(bank->Fir().KernelTaps(0), bank->FirTaps(), hz / 48000);
    EXPECT_NEAR(AmplitudeDb(fir), 0.0, 0.1) << hz;
  }
  // And the audio: a 60 Hz sine passes at full level.
  const int n = 48000;
  std::vector<double> l(n), r(n);
  for (int i = 0; i < n; ++i) l[i] = r[i] = std::sin(2 * std::numbers::pi * f * i);
  bank->ProcessBlock(n, l.data(), r.data());
  double peak = 0.0;
  for (int i = n / 2; i < n; ++i) peak = std::max(peak, std::fabs(l[i]));
  EXPECT_NEAR(peak, 1.0, 0.02);
}

// A filter on one channel gives channel 1 a kernel of its own; only enabled filters count.
TEST(FirBank, TwoKernelsWhenAFilterActsOnOneChannel) {
  struct Case {
    int channel;
    bool enabled;
    bool two;
  };
  const Case cases[] = {{kBothChannels, true, false}, {kLeftMid, true, true}, {kRightSide, true, true},
                        {kLeftMid, false, false}};
  auto plain = MakeBank(MakeList({}), {});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.channel << " " << c.enabled);
    const UserList list = MakeList({{kBand, kButterworth, 4, 1000, 12, 1, c.channel, c.enabled},
                                    {kLowShelf, kButterworth, 2, 200, 3, 1, kBothChannels}});
    auto bank = MakeBank(list, {});
    EXPECT_EQ(bank->TwoKernels(), c.two);
    if (!c.two) continue;
    const int taps = bank->FirTaps();
    const double* k0 = bank->Fir().KernelTaps(0);
    const double* k1 = bank->Fir().KernelTaps(1);
    // The band's channel has +12 dB at 1 kHz, the other channel only the shelf.
    const int banded = c.channel == kLeftMid ? 0 : 1;
    EXPECT_NEAR(AmplitudeDb(TapsMagnitude(banded == 0 ? k0 : k1, taps, 1000.0 / 48000)), 12.0, 0.1);
    EXPECT_NEAR(AmplitudeDb(TapsMagnitude(banded == 0 ? k1 : k0, taps, 1000.0 / 48000)), 0.0, 0.1);
    // The audio goes through the kernel of its channel.
    std::vector<double> l(taps + 1024, 0.0), r(taps + 1024, 0.0);
    l[0] = r[0] = 1.0;
    bank->ProcessBlock(static_cast<int>(l.size()), l.data(), r.data());
    for (int k = 0; k < taps; k += 7) {
      ASSERT_NEAR(l[1024 + k], k0[k], 1e-14);
      ASSERT_NEAR(r[1024 + k], k1[k], 1e-14);
    }
  }
}

// Host blocks of any size give exactly what frame-by-frame processing gives: stereo, mid/side and mono.
TEST(FirBank, BlocksOfAnySizeEqualFrameByFrame) {
  const UserList list = MakeList({{kBand, kButterworth, 4, 700, 9, 2, kLeftMid}, {kLowShelf, kBessel, 3, 200, -6, 1}});
  const int sizes[] = {1, 1023, 5, 1024, 1, 333, 2048, 17, 1500};
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    const bool midSide = variant == 1, mono = variant == 2;
    auto blocks = MakeBank(list, {8192, midSide});
    auto frames = MakeBank(list, {8192, midSide});
    const int n = 12000;
    std::vector<double> l = Noise(n, 5), r = Noise(n, 6);
    std::vector<double> l2 = l, r2 = r;
    for (int done = 0, b = 0; done < n; ++b) {
      const int k = std::min(sizes[b % std::size(sizes)], n - done);
      blocks->ProcessBlock(k, l.data() + done, mono ? nullptr : r.data() + done);
      done += k;
    }
    for (int i = 0; i < n; ++i) frames->ProcessFrame(l2[i], mono ? nullptr : &r2[i]);
    ASSERT_EQ(l, l2);
    if (!mono) {
      ASSERT_EQ(r, r2);
    }
  }
}

// At a switch the incoming bank continues the outgoing bank's history through its own kernel: from then on it
// sounds exactly like a bank with its settings that had run all along. It starts afresh (a partition of silence)
// when there is no such history: another length, or the recursive path.
TEST(FirBank, ConvolutionStateCarriesOverOnlyWhereItFits) {
  const UserList before = MakeList({{kBand, kButterworth, 4, 700, 9, 2}, {kLowShelf, kBessel, 3, 200, -6, 1}});
  const UserList after = MakeList({{kBand, kButterworth, 4, 900, -5, 2, kLeftMid}, {kHighShelf, kBessel, 3, 5000, 4, 1}});
  struct Case {
    const char* name;
    BankSettings out, in;
    bool carried;
    bool mono = false;
  };
  const Case cases[] = {
      {"same length", {8192}, {8192}, true},
      {"into mid/side", {8192}, {8192, true}, true},
      {"out of mid/side", {8192, true}, {8192}, true},
      {"mono into mid/side", {8192}, {8192, true}, true, true},
      {"out of bypass", {8192, false, true}, {8192}, true},
      {"out of bypass into mid/side", {8192, false, true}, {8192, true}, true},
      {"another length", {16384}, {8192}, false},
      {"from the recursive path", {8192, false, false, false}, {8192}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Not on a partition boundary, and long enough for history older than one kernel.
    const int switchAt = 3 * 8192 + 517, n = switchAt + 10000;
    const std::vector<double> l0 = Noise(n, 7), r0 = Noise(n, 8);
    auto outgoing = MakeBank(before, c.out);
    auto incoming = MakeBank(after, c.in);
    auto allAlong = MakeBank(after, c.in);
    double* noRight = nullptr;
    std::vector<double> l = l0, r = r0, la = l0, ra = r0;
    outgoing->ProcessBlock(switchAt, l.data(), c.mono ? noRight : r.data());
    allAlong->ProcessBlock(switchAt, la.data(), c.mono ? noRight : ra.data());
    incoming->CopyConvolutionState(*outgoing);
    incoming->ProcessBlock(n - switchAt, l.data() + switchAt, c.mono ? noRight : r.data() + switchAt);
    allAlong->ProcessBlock(n - switchAt, la.data() + switchAt, c.mono ? noRight : ra.data() + switchAt);
    if (c.carried) {
      for (int t = switchAt; t < n; ++t) {
        ASSERT_NEAR(l[t], la[t], 1e-12) << t;
        if (!c.mono) {
          ASSERT_NEAR(r[t], ra[t], 1e-12) << t;
        }
      }
    } else {
      for (int t = switchAt; t < switchAt + 1024; ++t) ASSERT_EQ(l[t], 0.0) << t;
    }
  }
}

}  // namespace
