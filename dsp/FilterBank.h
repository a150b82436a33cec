#pragma once
// One complete, independently running snapshot of the filter set: designed copies of the user's filters and the
// switches that shape the processing. The engine owns two and cross-fades between them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/BiquadChain.h"
#include "dsp/Filter.h"
#include "dsp/FirConvolver.h"

class FilterBank {
public:
  FilterBank();
  ~FilterBank();
  FilterBank(const FilterBank&) = delete;
  FilterBank& operator=(const FilterBank&) = delete;

  // The engine sets these before CopyFilters.
  void SetBypass(bool on) { bypass_ = on; }
  void SetMidSide(bool on) { midSide_ = on; }
  void SetFirMode(bool on) { firMode_ = on; }
  void SetSoloIndex(int index) { soloIndex_ = index; }  // 1-based position; <= 0 none
  // Clamped to 2048 .. 32768; sets taps, partitions and spectrum length. Never reallocates.
  void SetFirLength(int n);

  bool FirMode() const { return firMode_; }
  int SoloIndex() const { return soloIndex_; }
  int FirLength() const { return fir_->Length(); }
  int FirTaps() const { return fir_->Taps(); }
  int FirPartitions() const { return fir_->Partitions(); }
  int FirSpectrumLength() const { return fir_->SpectrumLength(); }
  // The kernel build gives channel 1 its own kernel when an enabled copy acts on one channel only.
  bool TwoKernels() const { return fir_->KernelCount() == 2; }
  const FirConvolver& Fir() const { return *fir_; }

  // Makes the copies match the user list (rate truncated to whole hertz; the soloed copy designs its inverse).
  // Never allocates up to kMaxFilters, nor writes memory the constructor has not written (a page the system would
  // first map then). Rebuild follows before the bank processes again.
  void CopyFilters(const std::vector<std::unique_ptr<Filter>>& user);
  // Designs every copy and clears the running state. A copy that already holds the design of its settings keeps
  // it, and one whose settings design exactly what one of donor's copies holds takes that design: an edit of one
  // filter, or filters added or removed, redesign only the filters whose settings changed.
  void Rebuild(const FilterBank* donor = nullptr);

  // One sample of audio channel 0 or 1.
  double ProcessSample(int channel, double x);
  // One frame in place; right null for a mono frame. A bypassed bank leaves the audio as it is; in a FIR mode it
  // still feeds the input history, which the bank that follows it continues.
  void ProcessFrame(double& left, double* right);
  // Frames in place, the same as ProcessFrame on each frame in turn; right null for mono.
  void ProcessBlock(int frames, double* left, double* right);

  // |H| of channel 0 or 1 at f cycles per sample over the copies that pass the solo test; 1 without copies,
  // 0 when the result is not a number.
  double ResponseMagnitude(int channel, double f) const;

  // Hands the convolution state over at a switch into this bank: when both run FIR at the same length, this bank
  // continues outgoing's input history (turned into this bank's mid/side domain) through its own kernels, so the
  // convolution goes on without a gap. Otherwise the state stays as the rebuild cleared it.
  void CopyConvolutionState(const FilterBank& outgoing);

  const std::vector<Filter>& Filters() const { return filters_; }

  // The build of the recursive path's stage chain: the widest this CPU runs unless set otherwise (tests and
  // benchmarks). All builds give the same output to the last bit. False (nothing changed) for a build this CPU
  // cannot run. Any thread, but never while the audio thread runs the bank.
  bool SetChainPath(simd::Path path);
  simd::Path ChainPath() const { return chainPath_; }

  // Readers mark the bank before they read its response; the engine does not copy into a marked bank.
  void MarkInUse() { readers_.fetch_add(1); }
  void ClearInUse() { readers_.fetch_sub(1); }
  bool InUse() const { return readers_.load() > 0; }

  // Set by every rebuild; the drawing side takes it to know when to recompute its curves.
  bool TakeChangedForDrawing() { return changedForDrawing_.exchange(false); }

private:
  struct Chain;

  // The copy that holds exactly the design c's settings make, or null: the one at position + shift first (filters
  // added or removed before it move the rest of the list by the same count), then the one at position, then any.
  // shift becomes the offset of the copy found.
  const Filter* FindDesign(const Filter& c, int position, int& shift) const;

  void PrepareChain();
  // The chain's parts are still the copies that take part now, on the same lanes, with the same stage counts.
  bool ChainLayoutHolds() const;
  // The coefficients and state places of one copy's stages on one lane, from chain position slot on.
  void WriteSlots(int32_t filter, int lane, int slot);
  void ProcessRecursiveBlock(int frames, double* left, double* right);
  // Whether every stage of the chain holds a finite state (no infinity, no NaN); the clear zeroes them all.
  bool StateFinite() const;
  void ClearChainState();
  void ProcessFirBlock(int frames, double* left, double* right, bool produce);
  double ProcessRecursiveSample(int channel, double x);
  double ProcessFirSample(int channel, double x);
  void BuildFirKernel();
  bool TakesPart(const Filter& f, int position, int channel) const;

  bool firMode_ = false;
  int32_t soloIndex_ = 0;
  std::vector<Filter> filters_;
  bool bypass_ = false;
  bool midSide_ = false;
  bool firStereo_ = true;  // the FIR history was last fed a right channel too

  std::unique_ptr<Chain> chain_;
  simd::Path chainPath_ = simd::Path::kPortable;
  biquad_chain::ChainFn runChain_ = biquad_chain::RunPortable;
  std::unique_ptr<FirConvolver> fir_;
  std::atomic<int> readers_{0};
  std::atomic<bool> changedForDrawing_{false};
};
