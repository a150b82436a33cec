#include "dsp/FilterBank.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/NonFinite.h"

namespace {

using biquad_chain::SlotCoefs;
using biquad_chain::SlotOffsets;
using biquad_chain::v2d;

constexpr int kChunk = 512;  // frames per pass over the stage chain
constexpr int kMaxSlots = kMaxFilters * kMaxStages;

// Room for count elements, every page of it written once here: the system maps a page on its first write, and
// that first write must not fall on the audio thread (the first change copied into a bank would otherwise pay
// for a page fault every few kilobytes, hundreds in one block).
template <class T>
void Prefault(std::vector<T>& v, size_t count) {
  v.resize(count);
  v.clear();
}

}  // namespace

// The running order of the recursive path: per lane, the stages of the copies that take part, in order. The
// shorter lane is padded with pass-through stages so both lanes step together.
struct FilterBank::Chain {
  struct StateRef {
    double* lane[2];  // {w1, w2} of the stage in its copy, per lane
  };
  struct FirstSlot {
    int32_t slot, lane, filter;
    bool both;  // the filter runs on both lanes
  };
  struct Part {
    int32_t filter;
    bool lane[2];
    int32_t stages;
  };

  int slots = 0;
  std::vector<SlotCoefs> coefs;
  std::vector<SlotOffsets> offsets;
  std::vector<StateRef> states;
  std::vector<FirstSlot> firsts;
  std::vector<Part> parts;
  std::vector<v2d> w1, w2;  // the states gathered for one pass
  double padState[2][2] = {};
  bool redesigned[kMaxFilters] = {};  // by the last rebuild: the copy's stages are new
  alignas(16) v2d buf[kChunk];

  Chain() {
    Prefault(coefs, kMaxSlots);
    Prefault(offsets, kMaxSlots);
    Prefault(states, kMaxSlots);
    Prefault(firsts, 2 * kMaxFilters);
    Prefault(parts, kMaxFilters);
    w1.resize(kMaxSlots);
    w2.resize(kMaxSlots);
  }
};

FilterBank::FilterBank() : chain_(std::make_unique<Chain>()), fir_(std::make_unique<FirConvolver>()) {
  Prefault(filters_, kMaxFilters);
  SetChainPath(simd::Chosen());
}

FilterBank::~FilterBank() = default;

void FilterBank::SetFirLength(int n) { fir_->SetLength(n); }

bool FilterBank::SetChainPath(simd::Path path) {
  if (!simd::CanRun(path, simd::DetectCpu())) return false;
  chainPath_ = path;
  runChain_ = biquad_chain::Kernel(path);
  return true;
}

void FilterBank::CopyFilters(const std::vector<std::unique_ptr<Filter>>& user) {
  filters_.resize(user.size());
  for (size_t i = 0; i < user.size(); ++i) {
    const Filter& u = *user[i];
    Filter& c = filters_[i];
    c.SetAll(std::trunc(u.sampleRate), u.enabled, u.order, u.model, u.type, u.channel, u.frequency,
             IsQualityType(u.type) ? u.quality : 0.0, IsGainType(u.type) ? u.gain : 0.0, u.ripple, u.locked,
             u.automationChannel, &u.identifier);
    c.soloInvert = soloIndex_ > 0 && soloIndex_ == static_cast<int>(i) + 1;
  }
}

void FilterBank::Rebuild(const FilterBank* donor) {
  int shift = 0;
  for (size_t i = 0; i < filters_.size(); ++i) {
    Filter& c = filters_[i];
    const bool kept = c.HasSameDesign(c);
    if (kept)
      c.ClearState();
    else if (const Filter* d = donor ? donor->FindDesign(c, static_cast<int>(i), shift) : nullptr)
      c.TakeDesign(*d);
    else
      c.Design();
    chain_->redesigned[i] = !kept;
  }
  PrepareChain();
  if (firMode_) {
    BuildFirKernel();
    fir_->Clear();
  }
  changedForDrawing_.store(true);
}

const Filter* FilterBank::FindDesign(const Filter& c, int position, int& shift) const {
  const int n = static_cast<int>(filters_.size());
  const auto holds = [&](int j) { return j >= 0 && j < n && c.HasSameDesign(filters_[j]); };
  const auto same = [&](int j) { return j >= 0 && j < n && filters_[j].identifier == c.identifier; };
  int j = position + shift;
  if (!holds(j)) j = position;
  if (!holds(j)) {
    // Where the filter itself is, its settings have changed (a state load that changes every filter ends here).
    if (!c.identifier.IsZero() && (same(position + shift) || same(position))) return nullptr;
    // Else it may have moved; a scan costs a fraction of the design it may save.
    for (j = 0; j < n && !holds(j); ++j) {
    }
    if (j == n) return nullptr;
  }
  shift = j - position;
  return &filters_[j];
}

void FilterBank::BuildFirKernel() {
  bool two = false;
  for (const Filter& f : filters_) two = two || (f.enabled && f.channel != kBothChannels);
  fir_->SetKernelCount(two ? 2 : 1);
  const double l = fir_->SpectrumLength();
  for (int kernel = 0; kernel < fir_->KernelCount(); ++kernel)
    fir_->BuildKernel(kernel, [&](int32_t j) { return ResponseMagnitude(kernel, j / l); });
}

bool FilterBank::TakesPart(const Filter& f, int position, int channel) const {
  return (soloIndex_ <= 0 || soloIndex_ == position) && f.enabled && f.ActsOn(channel);
}

bool FilterBank::ChainLayoutHolds() const {
  const Chain& ch = *chain_;
  size_t k = 0;
  for (size_t i = 0; i < filters_.size(); ++i) {
    const Filter& f = filters_[i];
    const int pos = static_cast<int>(i) + 1;
    const bool in0 = TakesPart(f, pos, 0), in1 = TakesPart(f, pos, 1);
    if (!in0 && !in1) continue;
    if (k == ch.parts.size()) return false;
    const Chain::Part& part = ch.parts[k++];
    if (part.filter != static_cast<int32_t>(i) || part.lane[0] != in0 || part.lane[1] != in1 ||
        part.stages != f.stageCount)
      return false;
  }
  return k == ch.parts.size();
}

void FilterBank::WriteSlots(int32_t filter, int lane, int slot) {
  Chain& ch = *chain_;
  Filter& f = filters_[filter];
  for (int s = 0; s < f.stageCount; ++s, ++slot) {
    const BiquadStage& st = f.stages[s];
    SlotCoefs& c = ch.coefs[slot];
    c.a1[lane] = st.a1;
    c.a2[lane] = st.a2;
    c.b0[lane] = st.b0;
    c.b1[lane] = st.b1;
    c.b2[lane] = st.b2;
    ch.states[slot].lane[lane] = f.state[lane][s];
  }
}

void FilterBank::PrepareChain() {
  Chain& ch = *chain_;
  std::fill(&ch.padState[0][0], &ch.padState[0][0] + 4, 0.0);
  // An edit that keeps every copy's place in the chain (a frequency, a gain) rewrites only what it redesigned;
  // the other slots still hold the stages they were written from.
  if (ChainLayoutHolds()) {
    for (int lane = 0; lane < 2; ++lane) {
      int slot = 0;
      for (const Chain::Part& part : ch.parts) {
        if (!part.lane[lane]) continue;
        if (ch.redesigned[part.filter]) WriteSlots(part.filter, lane, slot);
        slot += part.stages;
      }
    }
    return;
  }
  ch.parts.clear();
  ch.firsts.clear();
  int length[2] = {0, 0};
  for (size_t i = 0; i < filters_.size(); ++i) {
    const Filter& f = filters_[i];
    const int pos = static_cast<int>(i) + 1;
    const bool in0 = TakesPart(f, pos, 0), in1 = TakesPart(f, pos, 1);
    if (!in0 && !in1) continue;
    ch.parts.push_back({static_cast<int32_t>(i), {in0, in1}, f.stageCount});
    if (in0) length[0] += f.stageCount;
    if (in1) length[1] += f.stageCount;
  }
  ch.slots = std::max(length[0], length[1]);
  ch.coefs.resize(ch.slots);
  ch.offsets.assign(ch.slots, SlotOffsets{});
  ch.states.resize(ch.slots);
  for (int lane = 0; lane < 2; ++lane) {
    int slot = 0;
    for (const Chain::Part& part : ch.parts) {
      if (!part.lane[lane]) continue;
      if (part.stages > 0) ch.firsts.push_back({slot, lane, part.filter, part.lane[0] && part.lane[1]});
      WriteSlots(part.filter, lane, slot);
      slot += part.stages;
    }
    for (; slot < ch.slots; ++slot) {
      SlotCoefs& c = ch.coefs[slot];
      c.a1[lane] = c.a2[lane] = c.b1[lane] = c.b2[lane] = 0.0;
      c.b0[lane] = 1.0;
      ch.states[slot].lane[lane] = ch.padState[lane];
    }
  }
}

double FilterBank::ProcessSample(int channel, double x) {
  return firMode_ ? ProcessFirSample(channel, x) : ProcessRecursiveSample(channel, x);
}

double FilterBank::ProcessRecursiveSample(int channel, double x) {
  int position = 0;
  for (Filter& f : filters_) {
    ++position;
    if (!TakesPart(f, position, channel)) continue;
    f.offset = -f.offset;
    for (int s = 0; s < f.stageCount; ++s) {
      const BiquadStage& st = f.stages[s];
      double* w = f.state[channel][s];
      double v = x - st.a1 * w[0] - st.a2 * w[1];
      if (s == 0) v += f.offset;
      x = st.b0 * v + st.b1 * w[0] + st.b2 * w[1];
      w[1] = w[0];
      w[0] = v;
    }
  }
  return x;
}

double FilterBank::ProcessFirSample(int channel, double x) { return fir_->ProcessSample(channel, x); }

// Host blocks of any size fill the 1024-sample partitions piece by piece. Without produce (a bypassed bank) the
// input history is kept current and the audio is left as it is, so that leaving bypass continues the
// convolution instead of starting from silence or from the audio of before the bypass.
void FilterBank::ProcessFirBlock(int frames, double* left, double* right, bool produce) {
  FirConvolver& fir = *fir_;
  firStereo_ = right != nullptr;
  const bool ms = midSide_ && right;
  for (int done = 0; done < frames;) {
    int n = std::min(frames - done, static_cast<int>(fir.Room(0)));
    if (right) n = std::min(n, static_cast<int>(fir.Room(1)));
    double* l = left + done;
    double* r = right ? right + done : nullptr;
    double* in0 = fir.Input(0);
    double* in1 = right ? fir.Input(1) : nullptr;
    if (ms) {
      for (int i = 0; i < n; ++i) {
        in0[i] = (l[i] + r[i]) * 0.5;
        in1[i] = (l[i] - r[i]) * 0.5;
      }
    } else {
      std::copy(l, l + n, in0);
      if (right) std::copy(r, r + n, in1);
    }
    if (produce) {
      const double* out0 = fir.Output(0);
      const double* out1 = right ? fir.Output(1) : nullptr;
      if (ms) {
        for (int i = 0; i < n; ++i) {
          l[i] = out0[i] + out1[i];
          r[i] = out0[i] - out1[i];
        }
      } else {
        std::copy(out0, out0 + n, l);
        if (right) std::copy(out1, out1 + n, r);
      }
    }
    fir.Advance(0, n, produce);
    if (right) fir.Advance(1, n, produce);
    done += n;
  }
}

void FilterBank::CopyConvolutionState(const FilterBank& outgoing) {
  if (!firMode_ || !outgoing.firMode_) return;
  // A mono history is channel 0 in either domain.
  FirConvolver::Domain domain = FirConvolver::Domain::kSame;
  if (outgoing.firStereo_ && outgoing.midSide_ != midSide_)
    domain = midSide_ ? FirConvolver::Domain::kToMidSide : FirConvolver::Domain::kFromMidSide;
  if (fir_->TakeHistory(*outgoing.fir_, domain)) firStereo_ = outgoing.firStereo_;
}

void FilterBank::ProcessFrame(double& left, double* right) {
  if (bypass_) {
    if (firMode_) ProcessFirBlock(1, &left, right, false);
    return;
  }
  if (firMode_) firStereo_ = right != nullptr;
  if (midSide_ && right) {
    const double m = ProcessSample(0, (left + *right) * 0.5);
    const double s = ProcessSample(1, (left - *right) * 0.5);
    left = m + s;
    *right = m - s;
    return;
  }
  left = ProcessSample(0, left);
  if (right) *right = ProcessSample(1, *right);
}

void FilterBank::ProcessBlock(int frames, double* left, double* right) {
  if (bypass_) {
    if (firMode_) ProcessFirBlock(frames, left, right, false);
    return;
  }
  if (firMode_) {
    ProcessFirBlock(frames, left, right, true);
    // A kernel asked for a response beyond what the audio path carries: silence, and a history that starts again.
    const bool silenced = SilenceUncarried(left, frames);
    if ((right && SilenceUncarried(right, frames)) || silenced) fir_->Clear();
  } else {
    ProcessRecursiveBlock(frames, left, right);
  }
}

void FilterBank::ProcessRecursiveBlock(int frames, double* left, double* right) {
  Chain& ch = *chain_;
  const bool stereo = right != nullptr;
  const bool ms = midSide_ && stereo;
  for (int done = 0; done < frames; done += kChunk) {
    const int n = std::min(kChunk, frames - done);
    double* l = left + done;
    double* r = stereo ? right + done : nullptr;

    // A filter run on both channels flips its offset twice per frame, so the left channel always adds the
    // flipped sign and the right one the stored sign; a filter run once per frame alternates frame by frame.
    for (const Chain::FirstSlot& first : ch.firsts) {
      const double s = filters_[first.filter].offset;
      v2d* off = ch.offsets[first.slot].off;
      const int lane = first.lane;
      if (lane == 1 && !stereo) {
        off[0][1] = off[1][1] = 0.0;
      } else if (first.both && stereo) {
        off[0][lane] = off[1][lane] = lane == 0 ? -s : s;
      } else {
        off[0][lane] = -s;
        off[1][lane] = s;
      }
    }
    if (n & 1)
      for (const Chain::Part& part : ch.parts)
        if (!(part.lane[0] && part.lane[1] && stereo) && (part.lane[0] || stereo)) {
          Filter& f = filters_[part.filter];
          f.offset = -f.offset;
        }

    if (ms) {
      for (int i = 0; i < n; ++i) ch.buf[i] = v2d{(l[i] + r[i]) * 0.5, (l[i] - r[i]) * 0.5};
    } else {
      for (int i = 0; i < n; ++i) ch.buf[i] = v2d{l[i], stereo ? r[i] : 0.0};
    }

    for (int i = 0; i < ch.slots; ++i) {
      const Chain::StateRef& st = ch.states[i];
      ch.w1[i] = v2d{st.lane[0][0], st.lane[1][0]};
      ch.w2[i] = v2d{st.lane[0][1], st.lane[1][1]};
    }
    runChain_(ch.coefs.data(), ch.offsets.data(), ch.w1.data(), ch.w2.data(), ch.buf, ch.slots, n);
    // A mono pass leaves the right channel's state as it was.
    const int lanes = stereo ? 2 : 1;
    for (int i = 0; i < ch.slots; ++i) {
      const Chain::StateRef& st = ch.states[i];
      for (int lane = 0; lane < lanes; ++lane) {
        st.lane[lane][0] = ch.w1[i][lane];
        st.lane[lane][1] = ch.w2[i][lane];
      }
    }

    if (ms) {
      for (int i = 0; i < n; ++i) {
        l[i] = ch.buf[i][0] + ch.buf[i][1];
        r[i] = ch.buf[i][0] - ch.buf[i][1];
      }
    } else {
      for (int i = 0; i < n; ++i) l[i] = ch.buf[i][0];
      if (stereo)
        for (int i = 0; i < n; ++i) r[i] = ch.buf[i][1];
    }
    // A response of thousands of dB is what was asked for, but a sample the audio path cannot carry is not, and a
    // state beyond what a double holds would stay for good: such samples become silence and the chain starts again.
    const bool silenced = SilenceUncarried(l, n);
    if ((stereo && SilenceUncarried(r, n)) || silenced || !StateFinite()) ClearChainState();
  }
}

bool FilterBank::StateFinite() const {
  // Only infinities and NaNs: a stage inside the chain may run far above what its output comes down to. Read from
  // the pass's own copy of the states it wrote back, both lanes side by side in one run of memory.
  const Chain& ch = *chain_;
  return AllFinite(reinterpret_cast<const double*>(ch.w1.data()), 2 * ch.slots) &&
         AllFinite(reinterpret_cast<const double*>(ch.w2.data()), 2 * ch.slots);
}

void FilterBank::ClearChainState() {
  for (const Chain::StateRef& st : chain_->states) {
    st.lane[0][0] = st.lane[0][1] = 0.0;
    st.lane[1][0] = st.lane[1][1] = 0.0;
  }
}

double FilterBank::ResponseMagnitude(int channel, double f) const {
  if (filters_.empty()) return 1.0;
  const double w = 2.0 * std::numbers::pi * f;
  const Complex z1 = std::polar(1.0, -w), z2 = std::polar(1.0, -2.0 * w);
  Complex num(1.0, 0.0), den(1.0, 0.0);
  int position = 0;
  for (const Filter& c : filters_) {
    ++position;
    if (soloIndex_ > 0 && soloIndex_ != position) continue;
    c.MultiplyResponse(channel, z1, z2, num, den);
  }
  const double m = std::abs(num / den);
  return std::isnan(m) ? 0.0 : m;
}
