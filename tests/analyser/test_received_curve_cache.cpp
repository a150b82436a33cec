// The received filters' curve kept per filter: after any change of the published list or of the columns it is the
// curve a full recompute gives, and an update at a width it has seen does not allocate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "analyser/FilterCurves.h"
#include "analyser/ReceivedCurveCache.h"
#include "tests/common/AllocationCounter.h"
#include "dsp/Filter.h"

namespace {

// Every filter is designed at this rate; the case that changes the analysis rate alters only
// Columns::rate and leaves the stages as they are.
constexpr int32_t kRate = 44100;

// Filled by position in the lists below, so the order of the fields matters: {kBand, 1200, 6, 2,
// kLeftMid} is type, frequency, gain, order, channel. Fields left out keep their defaults.
struct Settings {
  int type = kBand;
  double frequency = 1000;
  double gain = 0;
  int order = 2;
  int channel = kBothChannels;
  bool enabled = true;
};

// A filter as its owner publishes it: designed, its stages copied.
ChannelFilter Published(uint8_t id, const Settings& s) {
  Filter filter;
  // The first byte is id and the second 1; byte 2 stays free for the steep list, which numbers its
  // copies there.
  const FilterId identifier{{id, 1}};
  filter.SetAll(kRate, true, s.order, kButterworth, s.type, s.channel, s.frequency, 1.0, s.gain, 0.0, false,
                0, &identifier);
  // Has to come before stageCount and the stages are read below.
  filter.Design();
  ChannelFilter c;
  c.identifier = identifier;
  // The flag goes only into the published copy, not into SetAll, so a disabled filter still
  // carries its designed stages.
  c.enabled = s.enabled;
  c.channel = s.channel;
  c.frequency = s.frequency;
  c.gain = s.gain;
  c.type = s.type;
  c.order = s.order;
  c.stageCount = filter.stageCount;
  for (int i = 0; i < filter.stageCount; ++i) {
    const BiquadStage& st = filter.stages[i];
    // This order fixes the indices in ChannelFilter::stages: 0 and 1 are a1 and a2, 2 is b0. The
    // broken stage further down relies on it.
    const double coefficients[5] = {st.a1, st.a2, st.b0, st.b1, st.b2};
    std::copy(coefficients, coefficients + 5, c.stages[i]);
  }
  return c;
}

// The version goes to the cache along with the frequencies; the cases that replace the frequencies
// raise it from 1 to 2, while a change of rate leaves it alone.
struct Columns {
  std::vector<double> frequencies;
  uint32_t version = 1;
  int32_t rate = kRate;
};

Columns LogColumns(int count, double low, double high, uint32_t version) {
  Columns c;
  c.version = version;
  // Equal ratios between neighbours: 300 columns from 20 to 20000 grow by about 1.023 each, the
  // first being low and the last high. count must be at least 2, as 1 would give 0 / 0.
  for (int j = 0; j < count; ++j) c.frequencies.push_back(low * std::pow(high / low, j / double(count - 1)));
  return c;
}

// The filter with identifier n stands at index n - 1, which the changes below count on. Index 4 is
// the disabled one, and indices 2 and 3 act on a single channel.
std::vector<ChannelFilter> BaseList() {
  return {
      Published(1, {kLowCut, 40, 0, 8}),
      Published(2, {kBand, 250, -9}),
      Published(3, {kBand, 1200, 6, 2, kLeftMid}),
      Published(4, {kHighShelf, 6000, 4, 2, kRightSide}),
      Published(5, {kNotch, 3000, 0, 2, kBothChannels, false}),
      Published(6, {kHighCut, 15000, 0, 12}),
      Published(7, {kLowShelf, 120, -5}),
  };
}

// Magnitudes against a full recompute per column, and the curve values against the full curve (they can differ by
// one step of the level table where a magnitude lies on a step's edge).
void ExpectFullRecompute(const ReceivedCurveCache& cache, const std::vector<ChannelFilter>& list,
                         const Columns& columns, const double* curve0, const double* curve1, const char* what) {
  const int32_t n = static_cast<int32_t>(columns.frequencies.size());
  std::vector<double> full0(columns.frequencies.size()), full1(columns.frequencies.size());
  RemoteCurveValues(list.data(), static_cast<int32_t>(list.size()), columns.frequencies.data(), n, columns.rate,
                    full0.data(), full1.data());
  const double* curves[2] = {curve0, curve1};
  const double* fulls[2] = {full0.data(), full1.data()};
  for (int32_t band = 0; band < 2; ++band) {
    for (int32_t j = 0; j < n; ++j) {
      // The magnitude takes the frequency as a fraction of the rate, so 12000 is 0.25 at 48000 but
      // about 0.272 at 44100; a change of rate alone therefore moves the curve.
      const double expected = RemoteFilterMagnitude(list.data(), static_cast<int32_t>(list.size()), band,
                                                    columns.frequencies[j] / columns.rate);
      // Far below the curve's floor of -90 dB the two may underflow at different points.
      ASSERT_NEAR(cache.Magnitudes(band)[j], expected, 1e-12 * expected + 1e-100) << what << " band " << band << " col " << j;
      // A failed ASSERT leaves only this helper, at the first bad column; the calling test goes on
      // with its next case.
      ASSERT_NEAR(curves[band][j], fulls[band][j], 1e-3) << what << " band " << band << " col " << j;
    }
  }
}

// Each case fills a new cache from the base list, changes the list or the columns, updates the
// same cache again and compares it with a recompute from nothing.
TEST(ReceivedCurveCacheTest, AChangedListGivesTheCurveOfAFullRecompute) {
  struct Case {
    const char* what;
    std::function<void(std::vector<ChannelFilter>&, Columns&)> change;
  };
  const Case cases[] = {
      {"frequency moved", [](auto& l, auto&) { l[1] = Published(2, {kBand, 400, -9}); }},
      {"gain changed", [](auto& l, auto&) { l[2] = Published(3, {kBand, 1200, -12, 2, kLeftMid}); }},
      {"type changed", [](auto& l, auto&) { l[3] = Published(4, {kLowShelf, 6000, 4, 2, kRightSide}); }},
      {"order changed", [](auto& l, auto&) { l[0] = Published(1, {kLowCut, 40, 0, 2}); }},
      {"channel changed", [](auto& l, auto&) { l[1].channel = kRightSide; }},
      {"enabled", [](auto& l, auto&) { l[4].enabled = 1; }},
      {"disabled", [](auto& l, auto&) { l[6].enabled = 0; }},
      {"removed from the middle", [](auto& l, auto&) { l.erase(l.begin() + 2); }},
      {"added in front", [](auto& l, auto&) { l.insert(l.begin(), Published(9, {kBand, 90, 10})); }},
      {"two swapped, one moved", [](auto& l, auto&) {
         // After the swap index 6 holds identifier 2, which is then replaced by itself at 700
         // instead of 250. Filter 7 only changes its place, so position and content change in one
         // update.
         std::swap(l[1], l[6]);
         l[6] = Published(2, {kBand, 700, -9});
       }},
      {"an identifier taken by another filter", [](auto& l, auto&) { l[5] = Published(2, {kBandPass, 5000, 0, 4}); }},
      {"all removed", [](auto& l, auto&) { l.clear(); }},
      {"columns changed", [](auto&, auto& c) { c = LogColumns(450, 30, 18000, 2); }},
      {"columns grew past the first width", [](auto&, auto& c) { c = LogColumns(900, 20, 20000, 2); }},
      {"analysis rate changed", [](auto&, auto& c) { c.rate = 48000; }},
  };
  for (const Case& c : cases) {
    std::vector<ChannelFilter> list = BaseList();
    Columns columns = LogColumns(300, 20, 20000, 1);
    // 900 is the widest case's column count, so both curves have room for the second update as
    // well.
    std::vector<double> curve0(900), curve1(900), before(300);
    ReceivedCurveCache cache;
    cache.Update(list.data(), static_cast<int32_t>(list.size()), columns.frequencies.data(), 300, columns.rate,
                 columns.version, curve0.data(), curve1.data());
    // Copied out, since the second update may write over the values the cache points to.
    std::copy(cache.Magnitudes(0), cache.Magnitudes(0) + 300, before.begin());
    std::vector<double> before1(cache.Magnitudes(1), cache.Magnitudes(1) + 300);

    c.change(list, columns);
    const int32_t n = static_cast<int32_t>(columns.frequencies.size());
    cache.Update(list.data(), static_cast<int32_t>(list.size()), columns.frequencies.data(), n, columns.rate,
                 columns.version, curve0.data(), curve1.data());
    ExpectFullRecompute(cache, list, columns, curve0.data(), curve1.data(), c.what);

    // Every case changes the picture, so a cache that kept the old curve fails it.
    double moved = 0;
    // Only 300 old values exist, so the wider cases compare their first 300 columns.
    for (int32_t j = 0; j < std::min(n, 300); ++j) {
      // The larger change of both bands counts, because a filter on one channel may move only one
      // of them.
      moved = std::max({moved, std::abs(cache.Magnitudes(0)[j] - before[j]), std::abs(cache.Magnitudes(1)[j] - before1[j])});
    }
    EXPECT_GT(moved, 1e-3) << c.what;
  }
}

TEST(ReceivedCurveCacheTest, EdgesOfTheNumbers) {
  const Columns columns = LogColumns(64, 20, 20000, 1);
  std::vector<double> curve0(64), curve1(64);
  ReceivedCurveCache cache;
  // Empty list: 0 dB; a hundred steep filters: tiny but a number; a broken stage: 0, as the full recompute.
  std::vector<ChannelFilter> steep(kChannelFilterCapacity, Published(1, {kHighCut, 20, 0, 40}));
  // The copies share one identifier until here; a byte keeps them distinct for up to 256 filters.
  for (size_t i = 0; i < steep.size(); ++i) steep[i].identifier.bytes[2] = static_cast<uint8_t>(i);
  std::vector<ChannelFilter> broken = BaseList();
  // Index 2 is b0. NaN is unequal even to itself, so a comparison by value sees a change in the
  // repeated broken list too; the result must be right either way.
  broken[1].stages[0][2] = std::nan("");
  const std::vector<ChannelFilter>* lists[] = {&steep, &broken, &broken};  // the last: nothing changed
  // A null list goes with a count of 0. The same cache then takes the steep and the broken lists,
  // so each update starts from what the last one left.
  cache.Update(nullptr, 0, columns.frequencies.data(), 64, kRate, 1, curve0.data(), curve1.data());
  for (int j = 0; j < 64; ++j) EXPECT_EQ(cache.Magnitudes(0)[j], 1.0);
  for (const auto* list : lists) {
    cache.Update(list->data(), static_cast<int32_t>(list->size()), columns.frequencies.data(), 64, kRate, 1,
                 curve0.data(), curve1.data());
    ExpectFullRecompute(cache, *list, columns, curve0.data(), curve1.data(), list == &steep ? "steep" : "broken");
  }
}

TEST(ReceivedCurveCacheTest, OneMovedFilterAtASeenWidthDoesNotAllocate) {
  std::vector<ChannelFilter> list = BaseList();
  const Columns columns = LogColumns(1920, 20, 20000, 1);
  std::vector<double> curve0(1920), curve1(1920);
  ReceivedCurveCache cache;
  // The first update at this width may allocate, so it runs before the counting.
  cache.Update(list.data(), static_cast<int32_t>(list.size()), columns.frequencies.data(), 1920, kRate, 1,
               curve0.data(), curve1.data());
  // Designing the new filter and shortening the list happen outside the counted block, so only the
  // cache's own work is measured.
  list[3] = Published(4, {kHighShelf, 5000, 4, 2, kRightSide});
  list.pop_back();
  const long before = AllocationCount();
  {
    // Lives to the end of the block, which holds nothing but the update; the vectors of the
    // recompute below are made after it.
    CountAllocations counting;
    cache.Update(list.data(), static_cast<int32_t>(list.size()), columns.frequencies.data(), 1920, kRate, 1,
                 curve0.data(), curve1.data());
  }
  EXPECT_EQ(AllocationCount(), before);
  // An update that did no work would not allocate either, so the curve is checked as well.
  ExpectFullRecompute(cache, list, columns, curve0.data(), curve1.data(), "moved");
}

}  // namespace
