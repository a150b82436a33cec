#pragma once
// The analyser's capture side: the three rings that the audio thread fills and the analyser view reads, their
// write positions and the settings the plug-in hands the analysis. The plug-in owns it and hands it to its analyser
// view; the audio thread touches nothing here but the rings, under their locks, and the positions.
#include <atomic>
#include <cstdint>

#include "vocab/LockedStereoBuffer.h"

class AnalyserCapture {
public:
  enum class Ring { kPre, kSideChain, kPost };

  // Room behind the newest sample of the input and side-chain rings for the FIR modes' analysis delay.
  static constexpr int32_t kDelayRoom = 9216;
  static constexpr int32_t kDefaultFftSize = 16384;

  AnalyserCapture();

  // Settings, written under the framework lock by the sample-rate change and the parameter dispatch, and read
  // by the analyser view's frames on the editor's thread, which take them over at their next start.
  // The analysis rate is the larger of the sample rate and 44100.
  void SetSampleRate(int sampleRate) {
    analysisRate_.store(sampleRate > 44100 ? sampleRate : 44100, std::memory_order_relaxed);
  }
  int32_t AnalysisRate() const { return analysisRate_.load(std::memory_order_relaxed); }
  // New FFT size N: the input and side-chain rings become N + 9216 samples per side, the post ring N, all zeroed.
  // Not on the audio thread (it allocates).
  void SetFftSize(int32_t n);
  int32_t FftSize() const { return fftSize_.load(std::memory_order_relaxed); }
  void ResizeRings();
  // Samples the input, side-chain and received spectra are taken behind their write position.
  void SetAnalysisDelay(int32_t samples) { analysisDelay_.store(samples, std::memory_order_relaxed); }
  int32_t AnalysisDelay() const { return analysisDelay_.load(std::memory_order_relaxed); }
  // The channel this instance owns (1 .. 255), 0 for none; the audio path sends its output there.
  void SetSendChannel(int32_t channel) { sendChannel_.store(channel, std::memory_order_relaxed); }
  int32_t SendChannel() const { return sendChannel_.load(std::memory_order_relaxed); }

  // Audio thread. The input (left, right) and side chain (null for none: zeros) of one block; every sample
  // clamped to -1 .. 1. Returns false, writing nothing, when a ring is empty.
  bool CaptureInput(int frames, const double* left, const double* right, const double* sideLeft,
                    const double* sideRight);
  // The output of one block, clamped likewise.
  bool CaptureOutput(int frames, const double* left, const double* right);

  // Reading side. Write positions are published after each sample (relaxed; a stale value only shifts the
  // analysed window by a block).
  int32_t CaptureWritePos() const { return captureWritePos_.load(std::memory_order_relaxed); }
  int32_t LastCaptureWritePos() const { return lastCaptureWritePos_.load(std::memory_order_relaxed); }
  int32_t PostWritePos() const { return postWritePos_.load(std::memory_order_relaxed); }
  // Editor thread (the analyser's frames): copies the n samples per side that end just before ring index `end`
  // (wrapping; `end` may lie outside the ring) into left and right, holding the ring's lock for the copy only.
  // False, copying nothing, when the ring is empty or shorter than n.
  bool ReadRing(Ring ring, int32_t end, int32_t n, double* left, double* right);
  // The ring itself, for a reader that locks it around its own work.
  LockedStereoBuffer& Buffer(Ring ring);

private:
  LockedStereoBuffer preCapture_;
  LockedStereoBuffer sideChainCapture_;
  LockedStereoBuffer postCapture_;
  std::atomic<int32_t> captureWritePos_{0};
  std::atomic<int32_t> postWritePos_{0};
  std::atomic<int32_t> lastCaptureWritePos_{-1};
  std::atomic<int32_t> analysisDelay_{0};
  std::atomic<int32_t> sendChannel_{0};
  std::atomic<int32_t> analysisRate_{44100};
  std::atomic<int32_t> fftSize_{kDefaultFftSize};
};
