// The builds of the recursive path's stage chain: every build this CPU runs gives the portable build's output to
// the last bit, and the CPU check picks the widest build the CPU has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "FilterList.h"
#include "dsp/SimdPath.h"
#include "dsp/FilterBank.h"

namespace {

using simd::CpuFeatures;
using simd::Path;

std::vector<Spec> Bands(int count, int order) {
  std::vector<Spec> v;
  for (int i = 0; i < count; ++i) v.push_back({kBand, kButterworth, order, 40.0 + 180.0 * i, i % 2 ? 3.0 : -3.0, 2});
  return v;
}

struct SetCase {
  const char* name;
  std::vector<Spec> specs;
  bool midSide = false;
};

// The stage totals matter: below one wide register, between registers, full groups plus a tail, and the worst
// case. Channels that differ give lanes of different lengths.
const std::vector<SetCase>& Sets() {
  static const std::vector<SetCase> sets = {
      {"one stage", {{kHighCut, kButterworth, 1, 3000, 0, 1}}},
      {"five stages, the channels apart",
       {{kLowShelf, kButterworth, 3, 200, 6, 1, kLeftMid},
        {kBand, kButterworth, 3, 1500, -9, 3, kRightSide},
        {kHighCut, kButterworth, 2, 9000, 0, 1}}},
      {"thirty-seven stages in mid/side",
       {{kLowShelf, kChebyshev1, 3, 200, 6, 1, kLeftMid},
        {kBand, kBessel, 5, 1500, -9, 3, kRightSide},
        {kNotch, kButterworth, 4, 5000, 0, 4},
        {kHighCut, kLegendre, 7, 9000, 0, 1, kLeftMid},
        {kWeightedShelf, kButterworth, 2, 800, 4, 1},
        {kBand, kButterworth, 20, 2500, 5, 2},
        {kLowCut, kButterworth, 6, 60, 0, 1, kBothChannels, false}},
       true},
      {"one hundred bands of order 20", Bands(kMaxFilters, 20)},
  };
  return sets;
}

// Index of the first sample whose bits differ, -1 when none does.
long FirstDifference(const std::vector<double>& a, const std::vector<double>& b) {
  for (size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) return static_cast<long>(i);
  return -1;
}

std::vector<Path> WidePathsThisCpuRuns() {
  std::vector<Path> paths;
  for (Path p : {Path::kAvx2, Path::kAvx512})
    if (simd::CanRun(p, simd::DetectCpu())) paths.push_back(p);
  return paths;
}

void Build(FilterBank& bank, const UserList& list, bool midSide) {
  bank.SetMidSide(midSide);
  bank.CopyFilters(list);
  bank.Rebuild();
}

TEST(ChainPaths, EveryBuildGivesThePortableOutputBitForBit) {
  const std::vector<Path> paths = WidePathsThisCpuRuns();
  if (paths.empty()) GTEST_SKIP() << "this CPU runs the portable build only";
  for (const SetCase& set : Sets()) {
    const UserList list = MakeList(set.specs);
    FilterBank portable, wide;
    ASSERT_TRUE(portable.SetChainPath(Path::kPortable));
    Build(portable, list, set.midSide);
    Build(wide, list, set.midSide);
    for (Path path : paths)
      for (int block : {1, 7, 24, 100, 512, 4096})
        for (int channels : {2, 1}) {
          SCOPED_TRACE(::testing::Message() << set.name << ", " << simd::PathName(path) << ", blocks of "
                                            << block << ", " << channels << " channel(s)");
          ASSERT_TRUE(wide.SetChainPath(path));
          portable.Rebuild();  // back to a cleared state
          wide.Rebuild();
          const int frames = std::max(block, 1024);
          std::vector<double> l = Noise(frames, 1), r = Noise(frames, 2);
          std::vector<double> l2 = l, r2 = r;
          for (int at = 0; at < frames; at += block) {
            const int n = std::min(block, frames - at);
            portable.ProcessBlock(n, l.data() + at, channels == 2 ? r.data() + at : nullptr);
            wide.ProcessBlock(n, l2.data() + at, channels == 2 ? r2.data() + at : nullptr);
          }
          EXPECT_EQ(FirstDifference(l, l2), -1);
          EXPECT_EQ(FirstDifference(r, r2), -1);
        }
  }
}

TEST(ChainPaths, TheCpuCheckPicksTheWidestBuildTheCpuHas) {
  struct Case {
    CpuFeatures cpu;
    Path chosen;
  };
  const Case cases[] = {
      {{false, false}, Path::kPortable},
      {{true, false}, Path::kAvx2},
      {{true, true}, Path::kAvx512},
      {{false, true}, Path::kAvx512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "avx2 " << c.cpu.avx2 << ", avx512f " << c.cpu.avx512f);
    EXPECT_EQ(simd::ChoosePath(c.cpu), c.chosen);
    EXPECT_TRUE(simd::CanRun(Path::kPortable, c.cpu));
    EXPECT_EQ(simd::CanRun(Path::kAvx2, c.cpu), c.cpu.avx2);
    EXPECT_EQ(simd::CanRun(Path::kAvx512, c.cpu), c.cpu.avx512f);
  }
  // A new bank starts on the build chosen for this CPU, and refuses one this CPU cannot run.
  const CpuFeatures here = simd::DetectCpu();
  FilterBank bank;
  EXPECT_EQ(bank.ChainPath(), simd::ChoosePath(here));
  for (Path p : {Path::kPortable, Path::kAvx2, Path::kAvx512}) {
    EXPECT_EQ(bank.SetChainPath(p), simd::CanRun(p, here));
    if (simd::CanRun(p, here)) {
      EXPECT_EQ(bank.ChainPath(), p);
    }
  }
}

}  // namespace
