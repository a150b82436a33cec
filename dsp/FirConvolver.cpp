/*
 * Convolves two channels with long kernels by overlap-save in partitions of 1024 taps. A kernel is
 * cut into zero-padded pieces kept as spectra; each full input block adds one spectrum to its
 * channel's ring, and the sum of ring spectra times kernel spectra gives the next 1024 output
 * samples. SetLength comes before the kernel build and Clear, since both work on the current
 * partition count. TakeHistory lets one convolver go on from another's input with its own kernels.
 */
#include "dsp/FirConvolver.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "dsp/Fft.h"

namespace {

constexpr int32_t kB = FirConvolver::kBlock;
constexpr int32_t kSpectrum = 2 * kB;  // doubles per spectrum: 1024 real parts, then 1024 imaginary parts
constexpr size_t kAlign = 64;

// Packed spectrum of 2048 real values -> split slots, and back.
void Split(const double* packed, double* split) {
  for (int32_t i = 0; i < kB; ++i) {
    split[i] = packed[2 * i];
    split[kB + i] = packed[2 * i + 1];
  }
}
void Pack(const double* split, double* packed) {
  for (int32_t i = 0; i < kB; ++i) {
    packed[2 * i] = split[i];
    packed[2 * i + 1] = split[kB + i];
  }
}

}  // namespace

// Memory from the aligned new must go back through the aligned delete with the same alignment.
void FirConvolver::Free::operator()(double* p) const { ::operator delete[](p, std::align_val_t(kAlign)); }

FirConvolver::Buffer FirConvolver::Allocate(size_t doubles) {
  double* p = static_cast<double*>(::operator new[](doubles * sizeof(double), std::align_val_t(kAlign)));
  // Besides giving silence, this writes the whole buffer, so no page is first touched later during
  // processing.
  std::fill(p, p + doubles, 0.0);
  return Buffer(p);
}

FirConvolver::FirConvolver()
    : mac_(fir_internal::Mac(simd::Chosen())),
      kernels_(Allocate(size_t{2} * kMaxPartitions * kSpectrum)),
      ring_(Allocate(size_t{2} * kMaxPartitions * kSpectrum)),
      input_{Allocate(2 * kB), Allocate(2 * kB)},
      output_{Allocate(kB), Allocate(kB)},
      accumulator_(Allocate(kSpectrum)),
      work_(Allocate(kSpectrum)),
      buildWork_(Allocate(kMaxLength / 2)),
      kernelTaps_{Allocate(kMaxTaps), Allocate(kMaxTaps)} {}

FirConvolver::~FirConvolver() = default;

// Only the counts change, as the buffers are sized for the longest kernel. For n = 8192 there are
// 4097 taps and (4097 + 1023) / 1024 = 5 partitions, the last holding a single tap.
void FirConvolver::SetLength(int32_t n) {
  length_ = std::clamp(n, kMinLength, kMaxLength);
  taps_ = length_ / 2 + 1;
  partitions_ = (taps_ + kB - 1) / kB;
}

// Channel 1 starts kMaxPartitions slots in, whatever the current length, so a new length does not
// move it.
double* FirConvolver::RingSlot(int channel, int32_t position) const {
  return ring_.get() + (size_t(channel) * kMaxPartitions + position) * kSpectrum;
}

double* FirConvolver::KernelPartition(int kernel, int32_t partition) const {
  return kernels_.get() + (size_t(kernel) * kMaxPartitions + partition) * kSpectrum;
}

// Expects the kernel's packed spectrum in buildWork_, which the inverse transform overwrites.
void FirConvolver::FinishKernel(int kernel) {
  const int32_t l = SpectrumLength();
  const int32_t half = l / 2;
  double* h = buildWork_.get();
  RealFft(h, l, true);  // real and even: h[j] == h[l - j]
  double* t = kernelTaps_[kernel].get();
  // Moves the peak h[0] to the centre, which makes the kernel causal at a delay of half samples;
  // h[half] goes to both ends.
  for (int32_t j = 0; j <= half; ++j) t[half + j] = h[j];
  for (int32_t j = 1; j <= half; ++j) t[half - j] = h[j];
  // A Hamming window, 0.08 at the ends and 1 at the centre. Writing each product to both mirrored
  // places keeps the taps symmetric to the last bit.
  const double step = 2.0 * std::numbers::pi / (taps_ - 1);
  for (int32_t j = 0; j <= half; ++j) {
    const double v = (0.54 - 0.46 * std::cos(step * j)) * t[j];
    t[j] = v;
    t[taps_ - 1 - j] = v;
  }
  PartitionKernel(kernel);
}

void FirConvolver::SetKernelTaps(int kernel, const double* taps) {
  std::copy(taps, taps + taps_, kernelTaps_[kernel].get());
  PartitionKernel(kernel);
}

void FirConvolver::PartitionKernel(int kernel) {
  const double* t = kernelTaps_[kernel].get();
  // Reuses buildWork_, so the taps must already be copied out of it.
  double* w = buildWork_.get();
  for (int32_t p = 0; p < partitions_; ++p) {
    const int32_t first = p * kB;
    const int32_t count = std::min(kB, taps_ - first);
    std::copy(t + first, t + first + count, w);
    // The zero half leaves room for the circular wrap, which then stays in the first 1024 output
    // samples.
    std::fill(w + count, w + kSpectrum, 0.0);
    RealFft(w, kSpectrum, false);
    Split(w, KernelPartition(kernel, p));
  }
}

void FirConvolver::Clear() {
  for (int c = 0; c < 2; ++c) {
    counter_[c] = 0;
    ringPos_[c] = 0;
    std::fill(input_[c].get(), input_[c].get() + 2 * kB, 0.0);
    std::fill(output_[c].get(), output_[c].get() + kB, 0.0);
    // Clears only the slots in use at this length; after a change to a longer one the added slots
    // may hold old spectra until this runs.
    std::fill(RingSlot(c, 0), RingSlot(c, 0) + size_t(partitions_) * kSpectrum, 0.0);
  }
}

void FirConvolver::CompletePartition(int channel, bool produce) {
  int32_t& position = ringPos_[channel];
  // Advances before writing, so ringPos_ names the newest spectrum, where ComputeOutput starts.
  if (++position == partitions_) position = 0;
  double* w = work_.get();
  double* in = input_[channel].get();
  std::copy(in, in + kSpectrum, w);
  RealFft(w, kSpectrum, false);
  Split(w, RingSlot(channel, position));
  // Without produce the ring still advances, so a later TakeHistory finds the full history.
  if (produce) ComputeOutput(channel);
  // The newest block becomes the older half of the next transform.
  std::copy(in + kB, in + kSpectrum, in);
  counter_[channel] = 0;
}

void FirConvolver::ComputeOutput(int channel) {
  const int kernel = channel == 1 && kernelCount_ == 2 ? 1 : 0;
  const double* x[kMaxPartitions];
  const double* k[kMaxPartitions];
  // Walks back in time so that the newest block meets partition 0. With 5 partitions and ringPos_
  // 1 the slots are 1, 0, 4, 3, 2.
  int32_t slot = ringPos_[channel];
  for (int32_t j = 0; j < partitions_; ++j) {
    x[j] = RingSlot(channel, slot);
    k[j] = KernelPartition(kernel, j);
    slot = slot == 0 ? partitions_ - 1 : slot - 1;
  }
  double* acc = accumulator_.get();
  mac_(acc, x, k, partitions_);
  // Bins 0 and 1024 are real and share slot 0.
  double dc = 0.0, nyquist = 0.0;
  // The complex product would mix these two real bins, so their sums are made apart and replace
  // what mac_ left there.
  for (int32_t j = 0; j < partitions_; ++j) {
    dc += x[j][0] * k[j][0];
    nyquist += x[j][kB] * k[j][kB];
  }
  acc[0] = dc;
  acc[kB] = nyquist;
  double* w = work_.get();
  Pack(acc, w);
  RealFft(w, kSpectrum, true);
  // The first half carries the circular wrap and is dropped.
  std::copy(w + kB, w + kSpectrum, output_[channel].get());
}

bool FirConvolver::TakeHistory(const FirConvolver& other, Domain domain) {
  if (other.length_ != length_) return false;
  // The conversion combines both channels element by element, so they must stand at the same
  // sample and slot. Both refusals come before anything is changed.
  if (domain != Domain::kSame &&
      (other.counter_[0] != other.counter_[1] || other.ringPos_[0] != other.ringPos_[1]))
    return false;
  const size_t ringDoubles = size_t(partitions_) * kSpectrum;
  for (int c = 0; c < 2; ++c) {
    counter_[c] = other.counter_[c];
    ringPos_[c] = other.ringPos_[c];
  }
  if (domain == Domain::kSame) {
    for (int c = 0; c < 2; ++c) {
      std::copy(other.input_[c].get(), other.input_[c].get() + kSpectrum, input_[c].get());
      std::copy(other.RingSlot(c, 0), other.RingSlot(c, 0) + ringDoubles, RingSlot(c, 0));
    }
  } else {
    // Histories and their spectra are linear in the signal, so they convert like the samples themselves.
    const double g = domain == Domain::kToMidSide ? 0.5 : 1.0;
    auto convert = [g](const double* a, const double* b, double* s, double* d, size_t n) {
      for (size_t i = 0; i < n; ++i) {
        const double x = a[i], y = b[i];
        s[i] = (x + y) * g;
        d[i] = (x - y) * g;
      }
    };
    convert(other.input_[0].get(), other.input_[1].get(), input_[0].get(), input_[1].get(), kSpectrum);
    convert(other.RingSlot(0, 0), other.RingSlot(1, 0), RingSlot(0, 0), RingSlot(1, 0), ringDoubles);
  }
  // The other's output came from its own kernels, so the current block is computed anew from the
  // ring; this convolver's kernels must be ready by now.
  ComputeOutput(0);
  ComputeOutput(1);
  return true;
}
