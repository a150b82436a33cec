#pragma once
// Uniformly partitioned overlap-save convolution of two audio channels with one or two long symmetric kernels,
// in partitions of 1024 samples. Output is the convolution delayed by one partition. Every buffer is allocated
// by the constructor for the longest length; nothing after that allocates or locks.
#include <cstdint>
#include <memory>

#include "dsp/FilterMode.h"
#include "dsp/FirMac.h"

class FirConvolver {
public:
  static constexpr int32_t kBlock = kFirBlock;
  static constexpr int32_t kMinLength = 2048;
  static constexpr int32_t kMaxLength = 32768;
  static constexpr int32_t kMaxTaps = kMaxLength / 2 + 1;
  static constexpr int32_t kMaxPartitions = (kMaxTaps + kBlock - 1) / kBlock;

  FirConvolver();
  ~FirConvolver();
  FirConvolver(const FirConvolver&) = delete;
  FirConvolver& operator=(const FirConvolver&) = delete;

  // N clamped to 2048 .. 32768; the spectrum length L = N/2, taps M = L + 1, partitions P = ceil(M / 1024).
  // Changes sizes only: kernels and state must be built and cleared again before use.
  void SetLength(int32_t n);
  int32_t Length() const { return length_; }
  int32_t SpectrumLength() const { return length_ / 2; }
  int32_t Taps() const { return taps_; }
  int32_t Partitions() const { return partitions_; }

  // Kernel from magnitudes: magnitude(j) for j = 0 .. L/2 gives bin j of a zero-phase spectrum (j / L cycles per
  // sample); its inverse transform, centred on tap L/2 and Hamming-windowed, is the kernel. DC and half the rate
  // count like every other bin: a flat response gives a single tap of 1, a pure delay.
  template <class Magnitude>
  void BuildKernel(int kernel, Magnitude&& magnitude) {
    double* bins = buildWork_.get();
    const int32_t half = SpectrumLength() / 2;
    bins[0] = magnitude(0);     // the packed transform keeps bin 0 in slot 0
    bins[1] = magnitude(half);  // and bin L/2 in slot 1
    for (int32_t j = 1; j < half; ++j) {
      bins[2 * j] = magnitude(j);
      bins[2 * j + 1] = 0.0;
    }
    FinishKernel(kernel);
  }
  // Any M taps as kernel 0 or 1 (cut into partitions and transformed).
  void SetKernelTaps(int kernel, const double* taps);
  // 1: kernel 0 serves both channels; 2: channel 1 has kernel 1.
  void SetKernelCount(int count) { kernelCount_ = count == 2 ? 2 : 1; }
  int KernelCount() const { return kernelCount_; }
  const double* KernelTaps(int kernel) const { return kernelTaps_[kernel].get(); }

  // Counters, ring positions, input and output blocks and input spectra back to 0.
  void Clear();

  // One sample of channel 0 or 1.
  double ProcessSample(int channel, double x) {
    const int32_t c = counter_[channel];
    input_[channel][kBlock + c] = x;
    const double y = output_[channel][c];
    Advance(channel, 1, true);
    return y;
  }

  // Block access: Room samples fit before the partition fills. Write that many (or fewer) inputs at Input, read
  // as many outputs at Output, then Advance by the count. Without produce the partition only feeds the history
  // (the output block is left as it is).
  int32_t Room(int channel) const { return kBlock - counter_[channel]; }
  double* Input(int channel) { return input_[channel].get() + kBlock + counter_[channel]; }
  const double* Output(int channel) const { return output_[channel].get() + counter_[channel]; }
  void Advance(int channel, int32_t n, bool produce) {
    counter_[channel] += n;
    if (counter_[channel] == kBlock) CompletePartition(channel, produce);
  }

  // Takes other's input history (of the same length); kToMidSide and kFromMidSide turn the two channels'
  // histories from left/right into mid/side or back. Then recomputes the output blocks through this convolver's
  // kernels. False (nothing taken) when other has another length, or a conversion is asked for while its two
  // channels stand at different points.
  enum class Domain { kSame, kToMidSide, kFromMidSide };
  bool TakeHistory(const FirConvolver& other, Domain domain);

private:
  void FinishKernel(int kernel);
  void PartitionKernel(int kernel);
  void CompletePartition(int channel, bool produce);
  void ComputeOutput(int channel);
  double* RingSlot(int channel, int32_t position) const;
  double* KernelPartition(int kernel, int32_t partition) const;

  struct Free {
    void operator()(double* p) const;
  };
  using Buffer = std::unique_ptr<double[], Free>;
  static Buffer Allocate(size_t doubles);

  int32_t length_ = kMaxLength;
  int32_t taps_ = kMaxTaps;
  int32_t partitions_ = kMaxPartitions;
  int kernelCount_ = 1;
  fir_internal::MacFn mac_;
  int32_t counter_[2] = {0, 0};
  int32_t ringPos_[2] = {0, 0};

  // Spectra hold the 1025 bins of 2048 real values in 1024 slots, real parts in slots 0 .. 1023, imaginary parts
  // in 1024 .. 2047; slot 0 holds bin 0 as its real and bin 1024 as its imaginary part.
  Buffer kernels_;      // 2 kernels x P partition spectra
  Buffer ring_;         // 2 channels x P input spectra
  Buffer input_[2];     // previous and current partition
  Buffer output_[2];    // the partition being played out
  Buffer accumulator_;  // one spectrum
  Buffer work_;         // the audio path's transforms (2048 values)
  Buffer buildWork_;    // the kernel build's transforms (L values), apart: builds run on another thread
  Buffer kernelTaps_[2];  // the kernels as taps
};
