// The filter bank: block processing against a plain cascade, mid/side, bypass, solo, the response and the copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "FilterList.h"
#include "dsp/AudioProcessor.h"
#include "dsp/FilterBank.h"
#include "tests/common/AllocationCounter.h"

namespace {

void Build(FilterBank& bank, const UserList& list, int solo = 0, bool midSide = false) {
  bank.SetSoloIndex(solo);
  bank.SetMidSide(midSide);
  bank.CopyFilters(list);
  bank.Rebuild();
}

// A plain direct-form II cascade over the stages of the copies that run on a channel; no anti-denormal offset.
std::vector<double> PlainCascade(const FilterBank& bank, int channel, std::vector<double> x) {
  int position = 0;
  for (const Filter& f : bank.Filters()) {
    ++position;
    if (bank.SoloIndex() > 0 && bank.SoloIndex() != position) continue;
    if (!f.enabled || !f.ActsOn(channel)) continue;
    for (int s = 0; s < f.stageCount; ++s) {
      const BiquadStage& st = f.stages[s];
      double w1 = 0, w2 = 0;
      for (double& v : x) {
        const double w = v - st.a1 * w1 - st.a2 * w2;
        v = st.b0 * w + st.b1 * w1 + st.b2 * w2;
        w2 = w1;
        w1 = w;
      }
    }
  }
  return x;
}

double MaxAbs(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

struct ProcessCase {
  const char* name;
  std::vector<Spec> specs;
  int solo = 0;
  bool midSide = false;
};

const std::vector<ProcessCase>& ProcessCases() {
  static const std::vector<ProcessCase> cases = {
      {"one first-order cut", {{kHighCut, kButterworth, 1, 3000, 0, 1}}},
      {"one second-order cut", {{kHighCut, kButterworth, 2, 1000, 0, 1}}},
      {"ten bands of order 8",
       [] {
         std::vector<Spec> v;
         for (int i = 0; i < 10; ++i) v.push_back({kBand, kButterworth, 8, 100.0 * (i + 1), i % 2 ? 6.0 : -6.0, 2});
         return v;
       }()},
      {"channels and stage counts differ",
       {{kLowShelf, kChebyshev1, 3, 200, 6, 1, kLeftMid},
        {kBand, kBessel, 5, 1500, -9, 3, kRightSide},
        {kNotch, kButterworth, 4, 5000, 0, 4},
        {kHighCut, kLegendre, 7, 9000, 0, 1, kLeftMid},
        {kWeightedShelf, kButterworth, 2, 800, 4, 1},
        {kLowCut, kButterworth, 6, 60, 0, 1, kBothChannels, false}}},
      {"solo picks the third copy",
       {{kLowCut, kButterworth, 4, 100, 0, 1}, {kBand, kButterworth, 2, 500, 9, 2}, {kBand, kButterworth, 4, 2000, 6, 5},
        {kHighCut, kButterworth, 3, 8000, 0, 1}},
       3},
      {"mid/side",
       {{kLowShelf, kButterworth, 2, 150, 6, 1, kLeftMid}, {kBand, kButterworth, 6, 3000, -6, 2, kRightSide},
        {kHighShelf, kButterworth, 3, 6000, 3, 1}},
       0, true},
  };
  return cases;
}

// The block path is the same arithmetic as frame-by-frame processing, for every block length (pipeline fill and
// drain, odd lengths and lengths across the internal chunk), in stereo and mono.
TEST(Bank, BlockPathEqualsFrameByFrame) {
  for (const ProcessCase& c : ProcessCases()) {
    SCOPED_TRACE(c.name);
    const UserList list = MakeList(c.specs);
    for (int channels : {2, 1}) {
      FilterBank block, frame;
      Build(block, list, c.solo, c.midSide);
      Build(frame, list, c.solo, c.midSide);
      const int total = 6000;
      std::vector<double> l = Noise(total, 1), r = Noise(total, 2);
      std::vector<double> l2 = l, r2 = r;
      int at = 0;
      for (int len : {1, 2, 3, 7, 8, 9, 64, 511, 512, 513, 1500, 2000}) {
        len = std::min(len, total - at);
        block.ProcessBlock(len, l.data() + at, channels == 2 ? r.data() + at : nullptr);
        at += len;
      }
      block.ProcessBlock(total - at, l.data() + at, channels == 2 ? r.data() + at : nullptr);
      for (int i = 0; i < total; ++i) frame.ProcessFrame(l2[i], channels == 2 ? &r2[i] : nullptr);
      for (int i = 0; i < total; ++i) {
        ASSERT_EQ(l[i], l2[i]) << "channels " << channels << " frame " << i;
        if (channels == 2) {
          ASSERT_EQ(r[i], r2[i]) << "frame " << i;
        }
      }
    }
  }
}

// Against an independent plain cascade of the same coefficients (which leaves out the anti-denormal offset).
TEST(Bank, MatchesPlainCascade) {
  for (const ProcessCase& c : ProcessCases()) {
    if (c.midSide) continue;
    SCOPED_TRACE(c.name);
    FilterBank bank;
    Build(bank, MakeList(c.specs), c.solo);
    const int n = 4096;
    std::vector<double> l = Noise(n, 3), r = Noise(n, 4);
    const std::vector<double> refL = PlainCascade(bank, 0, l), refR = PlainCascade(bank, 1, r);
    bank.ProcessBlock(n, l.data(), r.data());
    const double scale = std::max(1.0, std::max(MaxAbs(refL), MaxAbs(refR)));
    for (int i = 0; i < n; ++i) {
      ASSERT_NEAR(l[i], refL[i], 1e-6 * scale) << i;
      ASSERT_NEAR(r[i], refR[i], 1e-6 * scale) << i;
    }
  }
}

TEST(Bank, SoloRunsOnlyTheSoloedCopyInverted) {
  const UserList list = MakeList(ProcessCases()[4].specs);
  FilterBank bank;
  Build(bank, list, 3);
  EXPECT_EQ(bank.Filters()[2].effectiveType, kBandPass);
  EXPECT_EQ(bank.Filters()[0].effectiveType, kLowCut);
  // A lone BAND PASS at 2 kHz: unity at its centre, far down an octave and more away.
  const double f = 2000.0 / 48000;
  EXPECT_NEAR(bank.ResponseMagnitude(0, f), 1.0, 0.02);
  EXPECT_LT(bank.ResponseMagnitude(0, 200.0 / 48000), 0.05);
  EXPECT_LT(bank.ResponseMagnitude(1, 16000.0 / 48000), 0.05);

  // Solo on a disabled copy: nothing runs.
  UserList off = MakeList({{kBand, kButterworth, 4, 1000, 12, 2}, {kHighCut, kButterworth, 4, 500, 0, 1, 2, false}});
  FilterBank silent;
  Build(silent, off, 2);
  std::vector<double> l = Noise(1000, 5), r = Noise(1000, 6);
  const std::vector<double> l0 = l, r0 = r;
  silent.ProcessBlock(1000, l.data(), r.data());
  EXPECT_EQ(l, l0);
  EXPECT_EQ(r, r0);
  EXPECT_EQ(silent.ResponseMagnitude(0, 0.01), 1.0);
}

TEST(Bank, MidSideFiltersMidAndSideApart) {
  const int n = 4000;
  // No filters: L and R come back within rounding.
  {
    FilterBank bank;
    Build(bank, {}, 0, true);
    std::vector<double> l = Noise(n, 7), r = Noise(n, 8);
    const std::vector<double> l0 = l, r0 = r;
    bank.ProcessBlock(n, l.data(), r.data());
    for (int i = 0; i < n; ++i) {
      ASSERT_NEAR(l[i], l0[i], 1e-15);
      ASSERT_NEAR(r[i], r0[i], 1e-15);
    }
  }
  // A gain filter on the mid channel leaves L - R alone and changes L + R; one on the side does the reverse.
  for (int channel : {kLeftMid, kRightSide}) {
    SCOPED_TRACE(channel);
    FilterBank bank;
    Build(bank, MakeList({{kLowShelf, kButterworth, 2, 2000, 12, 1, channel}}), 0, true);
    std::vector<double> l = Noise(n, 9), r = Noise(n, 10);
    const std::vector<double> l0 = l, r0 = r;
    bank.ProcessBlock(n, l.data(), r.data());
    double untouched = 0, changed = 0;
    for (int i = 0; i < n; ++i) {
      const double keep = channel == kLeftMid ? (l[i] - r[i]) - (l0[i] - r0[i]) : (l[i] + r[i]) - (l0[i] + r0[i]);
      const double move = channel == kLeftMid ? (l[i] + r[i]) - (l0[i] + r0[i]) : (l[i] - r[i]) - (l0[i] - r0[i]);
      untouched = std::max(untouched, std::fabs(keep));
      changed = std::max(changed, std::fabs(move));
    }
    EXPECT_LT(untouched, 1e-7);  // the anti-denormal offset is all that may reach the other channel
    EXPECT_GT(changed, 0.5);
  }
  // A mono frame stays on channel 0, also in mid/side mode.
  FilterBank ms, plain;
  const UserList list = MakeList({{kLowShelf, kButterworth, 2, 2000, 12, 1, kLeftMid}});
  Build(ms, list, 0, true);
  Build(plain, list);
  std::vector<double> a = Noise(n, 11), b = a;
  ms.ProcessBlock(n, a.data(), nullptr);
  plain.ProcessBlock(n, b.data(), nullptr);
  EXPECT_EQ(a, b);
}

TEST(Bank, BypassPassesEveryFrameUnchanged) {
  for (bool midSide : {false, true})
    for (bool fir : {false, true}) {
      FilterBank bank;
      bank.SetBypass(true);
      bank.SetFirMode(fir);
      Build(bank, MakeList({{kBand, kButterworth, 8, 1000, 12, 1}}), 0, midSide);
      std::vector<double> l = Noise(700, 12), r = Noise(700, 13);
      const std::vector<double> l0 = l, r0 = r;
      bank.ProcessBlock(300, l.data(), r.data());
      for (int i = 300; i < 700; ++i) bank.ProcessFrame(l[i], &r[i]);
      EXPECT_EQ(l, l0);
      EXPECT_EQ(r, r0);
    }
}

// A sine through the bank settles at the amplitude that the response reports.
TEST(Bank, SteadySineMatchesResponse) {
  FilterBank bank;
  Build(bank, MakeList({{kBand, kButterworth, 4, 1000, 9, 2}, {kHighCut, kChebyshev1, 5, 3000, 0, 1},
                        {kLowShelf, kButterworth, 2, 300, -6, 1, kRightSide}}));
  for (double hz : {300.0, 1000.0, 2500.0}) {
    const double f = hz / 48000;
    const int n = 48000;
    std::vector<double> l(n), r(n);
    for (int i = 0; i < n; ++i) l[i] = r[i] = std::sin(2 * std::numbers::pi * f * i);
    FilterBank fresh;
    Build(fresh, MakeList({{kBand, kButterworth, 4, 1000, 9, 2}, {kHighCut, kChebyshev1, 5, 3000, 0, 1},
                           {kLowShelf, kButterworth, 2, 300, -6, 1, kRightSide}}));
    fresh.ProcessBlock(n, l.data(), r.data());
    double peakL = 0, peakR = 0;
    for (int i = n / 2; i < n; ++i) {
      peakL = std::max(peakL, std::fabs(l[i]));
      peakR = std::max(peakR, std::fabs(r[i]));
    }
    EXPECT_NEAR(peakL, bank.ResponseMagnitude(0, f), 2e-3 * peakL) << hz;
    EXPECT_NEAR(peakR, bank.ResponseMagnitude(1, f), 2e-3 * peakR) << hz;
  }
}

TEST(Bank, ResponseOfManySteepLowFiltersDoesNotCollapse) {
  // Seven 20th-order cuts at 20 Hz: the raw products of all stages underflow far above the magnitude's own range.
  std::vector<Spec> cuts(7, Spec{kHighCut, kButterworth, 20, 20, 0, 1});
  FilterBank bank;
  Build(bank, MakeList(cuts));
  const double f = 11.7 / 48000;
  const double one = std::abs(bank.Filters()[0].CascadeResponse(f));
  const double m = bank.ResponseMagnitude(0, f);
  EXPECT_GT(m, 0.0);
  EXPECT_NEAR(std::log(m), 7 * std::log(one), 1e-9);

  // Two +36 dB bands of order 20, Q 1000, at 10 Hz: +72 dB at the centre, not 0.
  std::vector<Spec> bands(2, Spec{kBand, kButterworth, 20, 10, 36, 1000});
  FilterBank peaks;
  Build(peaks, MakeList(bands));
  const TransformParams& t = peaks.Filters()[0].transform;
  const double centre = std::acos(t.alpha) / (2 * std::numbers::pi);
  EXPECT_NEAR(20 * std::log10(peaks.ResponseMagnitude(0, centre)), 72.0, 0.01);

  FilterBank empty;
  EXPECT_EQ(empty.ResponseMagnitude(0, 0.1), 1.0);
  EXPECT_EQ(empty.ResponseMagnitude(1, 0.4), 1.0);
}

TEST(Bank, CopyTruncatesTheRateAndFollowsTheList) {
  UserList list = MakeList({{kBand, kButterworth, 2, 1000, 6, 2}, {kLowCut, kButterworth, 2, 80, 0, 1}}, 44100.7);
  FilterBank bank;
  Build(bank, list);
  ASSERT_EQ(bank.Filters().size(), 2u);
  EXPECT_EQ(bank.Filters()[0].sampleRate, 44100.0);
  EXPECT_EQ(bank.Filters()[1].type, kLowCut);
  list.erase(list.begin());
  Build(bank, list);
  ASSERT_EQ(bank.Filters().size(), 1u);
  EXPECT_EQ(bank.Filters()[0].type, kLowCut);
  Build(bank, {});
  EXPECT_TRUE(bank.Filters().empty());
}

// Copy, rebuild and processing of the largest filter set allocate nothing once the bank exists.
// A hundred bands at their top gain ask for a response of thousands of dB. However large the samples grow, none that
// leaves the bank is infinite, not a number, or beyond what a host's 32-bit float sample holds (it would turn
// infinite there), and the recursive bank goes on producing sound rather than falling silent for good.
TEST(Bank, AResponseOfThousandsOfDecibelsNeverGivesASampleAHostCannotCarry) {
  // The recursive chain starts again from a cleared state, which takes a while to grow past the limit; a FIR
  // kernel of that response lifts every sample of the noise past it at once.
  const struct {
    const char* name;
    bool fir, midSide, stereo, sounds;
  } kCases[] = {
      {"recursive", false, false, true, true},
      {"recursive, mid/side", false, true, true, true},
      {"recursive, mono", false, false, false, true},
      {"FIR", true, false, true, false},
  };
  const UserList list = MakeList(std::vector<Spec>(100, Spec{kBand, kButterworth, 4, 1000.0, kMaxGain, 8.0}));
  for (const auto& c : kCases) {
    FilterBank bank;
    bank.SetFirMode(c.fir);
    Build(bank, list, 0, c.midSide);
    std::vector<double> left = Noise(48000, 7), right = Noise(48000, 8);
    for (int done = 0; done < 48000; done += 1000) {
      bank.ProcessBlock(1000, left.data() + done, c.stereo ? right.data() + done : nullptr);
    }
    int uncarried = 0, sounding = 0, lastSounding = -1;
    for (int i = 0; i < 48000; ++i) {
      for (double x : {left[i], c.stereo ? right[i] : 0.0}) {
        if (!(std::fabs(x) <= std::numeric_limits<float>::max())) ++uncarried;
        if (std::isfinite(x) && x != 0.0) {
          ++sounding;
          lastSounding = i;
        }
      }
    }
    EXPECT_EQ(uncarried, 0) << c.name;
    if (c.sounds) {
      EXPECT_GT(sounding, 0) << c.name;
      EXPECT_GE(lastSounding, 47000) << c.name << ": sound again after a silenced stretch";
    }
  }
}

TEST(Bank, FullSetAllocatesNothing) {
  const CountAllocations counting(CountAllocations::kEveryThread);
  std::vector<Spec> specs;
  for (int i = 0; i < kMaxFilters; ++i)
    specs.push_back({i % 2 ? kBand : kHighCut, i % 3 == 0 ? kBessel : kButterworth, 20, 50.0 + 100 * i, 3, 2,
                     i % 5 == 0 ? kLeftMid : kBothChannels});
  const UserList list = MakeList(specs);
  FilterBank bank, donor;
  std::vector<double> l = Noise(1024, 14), r = Noise(1024, 15);
  const long before = AllocationCount();
  Build(donor, list, 7);
  Build(bank, list);
  bank.Rebuild(&donor);
  bank.ProcessBlock(1024, l.data(), r.data());
  bank.ProcessBlock(512, l.data(), nullptr);
  (void)bank.ResponseMagnitude(0, 0.01);
  EXPECT_EQ(AllocationCount(), before);

  // The engine's block, switches and rebuilds included.
  AudioProcessor engine;
  engine.SetSampleRate(48000);
  for (const Spec& s : specs)
    engine.AddFilter(true, s.order, s.model, s.type, s.channel, s.frequency, s.quality, s.gain, 1, false, 0);
  const long start = AllocationCount();
  double* bufs[2] = {l.data(), r.data()};
  for (int block = 0; block < 30; ++block) {
    if (block == 10) engine.SetSoloIndex(4);
    if (block == 20) engine.RemoveFilter(50);  // the edit frees; only the audio side is counted below
    const long mark = AllocationCount();
    engine.ProcessBlock(1024, 2, bufs);
    EXPECT_EQ(AllocationCount(), mark) << block;
  }
  EXPECT_EQ(AllocationCount(), start);
}

// A design taken over from the other bank is the one a fresh design gives, including when solo moved away.
TEST(Bank, RebuildFromADonorDesignsWhatChanged) {
  UserList list = MakeList({{kBand, kBessel, 6, 700, 6, 3}, {kLowShelf, kLegendre, 9, 200, -8, 1},
                            {kNotch, kButterworth, 4, 3000, 0, 2}});
  FilterBank donor;
  Build(donor, list, 2);
  list[2]->frequency = 3500;
  list[2]->dirty = 1;
  FilterBank reused, fresh;
  reused.SetSoloIndex(0);
  reused.CopyFilters(list);
  reused.Rebuild(&donor);
  Build(fresh, list);
  for (size_t i = 0; i < list.size(); ++i) {
    const Filter &a = reused.Filters()[i], &b = fresh.Filters()[i];
    ASSERT_EQ(a.stageCount, b.stageCount) << i;
    EXPECT_EQ(a.effectiveType, b.effectiveType) << i;
    for (int s = 0; s < a.stageCount; ++s) {
      EXPECT_EQ(a.stages[s].a1, b.stages[s].a1) << i << " " << s;
      EXPECT_EQ(a.stages[s].b0, b.stages[s].b0) << i << " " << s;
      EXPECT_EQ(a.stages[s].b2, b.stages[s].b2) << i << " " << s;
    }
  }
}

// Edit after edit, the bank that takes an edit (reusing the designs it and the other bank hold, rewriting only
// part of its chain) sounds exactly like a bank designed afresh from the list, in both paths. The two banks take
// turns as the engine's do, so each one starts from the list as it was two edits before.
TEST(Bank, AnEditSoundsExactlyLikeAFullRedesign) {
  const auto startList = [] {
    UserList list = MakeList({{kBand, kBessel, 6, 700, 6, 3},
                              {kLowShelf, kLegendre, 9, 200, -8, 1},
                              {kNotch, kButterworth, 4, 3000, 0, 2},
                              {kHighCut, kChebyshev1, 7, 9000, 0, 1, kLeftMid},
                              {kWeightedShelf, kButterworth, 3, 900, 4, 1},
                              {kLowCut, kChebyshev2, 5, 60, 0, 1},
                              {kHighShelf, kBessel, 2, 5000, -3, 1, kRightSide}});
    for (size_t i = 0; i < list.size(); ++i) list[i]->identifier.bytes[0] = static_cast<uint8_t>(i + 1);
    return list;
  };
  UserList list;
  int solo = 0;
  struct Step {
    const char* name;
    std::function<void()> edit;
  };
  const Step steps[] = {
      {"nothing changed", [] {}},
      {"one frequency", [&] { list[3]->frequency *= 1.1; }},
      {"another filter's gain", [&] { list[4]->SetGain(list[4]->gain + 2); }},
      {"the same frequency again", [&] { list[3]->frequency *= 1.1; }},
      {"an order, which moves the chain", [&] { list[1]->order += 3; }},
      {"the first filter removed", [&] { list.erase(list.begin()); }},
      {"a filter added in front",
       [&] {
         UserList one = MakeList({{kBandPass, kLegendre, 3, 1200, 0, 4}});
         one[0]->identifier.bytes[0] = 99;
         list.insert(list.begin(), std::move(one[0]));
       }},
      {"the list turned around", [&] { std::reverse(list.begin(), list.end()); }},
      {"a filter disabled", [&] { list[2]->enabled = 0; }},
      {"a filter moved to one channel", [&] { list[5]->channel = kRightSide; }},
      {"solo on the third filter", [&] { solo = 3; }},
      {"a soloed filter's frequency", [&] { list[2]->frequency *= 0.8; }},
      {"solo off", [&] { solo = 0; }},
      {"every filter changed", [&] {
         for (auto& f : list) f->frequency *= 0.9;
       }}};
  for (bool fir : {false, true}) {
    SCOPED_TRACE(fir ? "FIR" : "recursive");
    list = startList();
    solo = 0;
    FilterBank banks[2];
    const auto build = [&](FilterBank& bank, const FilterBank* donor) {
      bank.SetFirMode(fir);
      bank.SetFirLength(8192);
      bank.SetSoloIndex(solo);
      bank.CopyFilters(list);
      bank.Rebuild(donor);
    };
    build(banks[0], nullptr);
    int active = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.edit();
      FilterBank& incoming = banks[1 - active];
      build(incoming, &banks[active]);
      FilterBank fresh;
      build(fresh, nullptr);
      // An even count: every copy's anti-denormal offset ends with the sign a fresh copy starts with.
      std::vector<double> l = Noise(3000, 21), r = Noise(3000, 22);
      std::vector<double> l2 = l, r2 = r;
      incoming.ProcessBlock(static_cast<int>(l.size()), l.data(), r.data());
      fresh.ProcessBlock(static_cast<int>(l2.size()), l2.data(), r2.data());
      ASSERT_EQ(l, l2);
      ASSERT_EQ(r, r2);
      active = 1 - active;
    }
  }
}

TEST(Bank, RebuildMarksTheDrawingChange) {
  FilterBank bank;
  EXPECT_FALSE(bank.TakeChangedForDrawing());
  Build(bank, MakeList({{kHighCut, kButterworth, 2, 1000, 0, 1}}));
  EXPECT_TRUE(bank.TakeChangedForDrawing());
  EXPECT_FALSE(bank.TakeChangedForDrawing());
}

}  // namespace
