// The filter record's setters: clamping, replacement of values that do not apply, change reports and dirty marks.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <set>
#include <string>

#include "dsp/Filter.h"
#include "vocab/FilterId.h"

namespace {

Filter WithType(int type) {
  Filter f;
  f.SetAll(48000, true, 2, kButterworth, type, kBothChannels, 1000, 2.0, 0, 0, false, 0, nullptr);
  // SetAll leaves the record marked dirty, so the mark is cleared here. Otherwise a test could not
  // tell whether the setter it calls next had set it.
  f.dirty = 0;
  return f;
}

TEST(FilterSettings, Defaults) {
  const Filter f;
  EXPECT_EQ(f.order, 2);
  EXPECT_EQ(f.model, kButterworth);
  EXPECT_EQ(f.type, kHighCut);
  EXPECT_EQ(f.frequency, 440.0);
  EXPECT_EQ(f.quality, 2.0);
  EXPECT_EQ(f.gain, 0.0);
  EXPECT_EQ(f.ripple, 0.0);
  EXPECT_EQ(f.channel, kBothChannels);
  EXPECT_EQ(f.dirty, 1);
  EXPECT_EQ(f.enabled, 1);
  EXPECT_EQ(f.offset, 1e-8);
  EXPECT_TRUE(f.identifier.IsZero());
  EXPECT_EQ(alignof(Filter), 32u);
}

TEST(FilterSettings, SetQuality) {
  struct Case {
    int type;
    double q, stored;
  };
  // Only band, band pass and notch keep a quality, limited to 0.01 through 1000. The other types,
  // including the out-of-range -1 and kNumFilterTypes, store 0.01, and so does NaN.
  const Case cases[] = {{kLowCut, 5, 0.01},   {kBand, 5, 5},         {kBandPass, 2000, 1000}, {kNotch, 0.001, 0.01},
                        {kNotch, std::numeric_limits<double>::quiet_NaN(), 0.01}, {kHighShelf, 0.5, 0.01},
                        {kHighCut, 5, 0.01},  {kLowShelf, 5, 0.01},  {kWeightedShelf, 5, 0.01},
                        {-1, 5, 0.01},        {kNumFilterTypes, 5, 0.01}};
  for (const Case& c : cases) {
    Filter f = WithType(kBand);
    f.type = c.type;
    // The starting value 2.0 differs from every stored value in the table, so the first call must
    // always report a change.
    f.quality = 2.0;
    EXPECT_TRUE(f.SetQuality(c.q)) << c.type << " " << c.q;
    EXPECT_EQ(f.quality, c.stored);
    EXPECT_EQ(f.dirty, 1);
    f.dirty = 0;
    // A change is judged on the stored value, not the argument: a second 2000 is limited to 1000
    // again, equals what is held, and leaves the mark alone.
    EXPECT_FALSE(f.SetQuality(c.q)) << "an unchanged value is no change";
    EXPECT_EQ(f.dirty, 0);
  }
}

TEST(FilterSettings, SetGain) {
  struct Case {
    int type;
    double g, stored;
  };
  // Band and the three shelves keep a gain, limited to -60 through 36, with NaN ending at -60.
  // Every other type, valid or not, stores 0.
  const Case cases[] = {{kBand, 50, 36}, {kHighCut, 50, 0}, {kLowShelf, -80, -60}, {kWeightedShelf, -3.5, -3.5},
                        {kNotch, 6, 0},  {kHighShelf, std::numeric_limits<double>::quiet_NaN(), -60},
                        {kLowCut, 6, 0}, {kBandPass, 6, 0}, {-1, 6, 0},          {kNumFilterTypes, 6, 0}};
  for (const Case& c : cases) {
    Filter f = WithType(c.type);
    f.gain = 1.0;
    EXPECT_TRUE(f.SetGain(c.g));
    EXPECT_EQ(f.gain, c.stored) << FilterTypeShortName(c.type) << " " << c.g;
    EXPECT_EQ(f.dirty, 1);
    f.dirty = 0;
    EXPECT_FALSE(f.SetGain(c.g));
    EXPECT_EQ(f.dirty, 0);
  }
}

TEST(FilterSettings, SetAllClampsAndReplaces) {
  struct Case {
    const char* what;
    double rate;
    int order, model, type;
    double frequency, quality, gain, ripple;
    int expectOrder;
    double expectFrequency, expectQuality, expectGain, expectRipple;
  };
  // The upper frequency limit is 1 Hz under half the rate: 44100 / 2 - 1 = 22049. Order is held to
  // 1 through 20. Ripple is held to 0.1 through 60 for the two Chebyshev models and replaced by
  // 0.1 for the rest.
  const Case cases[] = {
      {"frequency above half the rate", 44100, 2, kButterworth, kHighCut, 30000, 2, 0, 0, 2, 22049, 0.01, 0, 0.1},
      {"frequency below 10 Hz", 48000, 2, kButterworth, kLowCut, 5, 2, 0, 0, 2, 10, 0.01, 0, 0.1},
      {"order 0", 48000, 0, kBessel, kBand, 1000, 3, 4, 0, 1, 1000, 3, 4, 0.1},
      {"order 25", 48000, 25, kLegendre, kLowShelf, 1000, 3, 40, 0, 20, 1000, 0.01, 36, 0.1},
      {"CHEBY I small ripple", 48000, 4, kChebyshev1, kHighCut, 1000, 2, 0, 0.01, 4, 1000, 0.01, 0, 0.1},
      {"CHEBY II ripple kept", 48000, 4, kChebyshev2, kNotch, 1000, 9, 6, 45, 4, 1000, 9, 0, 45},
      {"CHEBY ripple clamped", 48000, 4, kChebyshev1, kBand, 1000, 2000, -70, 99, 4, 1000, 1000, -60, 60},
      {"BUTTER ripple dropped", 48000, 4, kButterworth, kBandPass, 1000, 0.001, 3, 12, 4, 1000, 0.01, 0, 0.1},
  };
  for (const Case& c : cases) {
    Filter f;
    f.dirty = 0;
    f.SetAll(c.rate, false, c.order, c.model, c.type, kRightSide, c.frequency, c.quality, c.gain, c.ripple, true, 7,
             nullptr);
    EXPECT_EQ(f.order, c.expectOrder) << c.what;
    EXPECT_EQ(f.frequency, c.expectFrequency) << c.what;
    EXPECT_EQ(f.quality, c.expectQuality) << c.what;
    EXPECT_EQ(f.gain, c.expectGain) << c.what;
    EXPECT_EQ(f.ripple, c.expectRipple) << c.what;
    EXPECT_EQ(f.sampleRate, c.rate);
    EXPECT_EQ(f.enabled, 0);
    EXPECT_EQ(f.locked, 1);
    EXPECT_EQ(f.automationChannel, 7);
    EXPECT_EQ(f.channel, kRightSide);
    EXPECT_EQ(f.dirty, 1) << c.what;
  }
}

TEST(FilterSettings, SetAllIdentifierAndDirtyAlways) {
  Filter f;
  const FilterId id = NewFilterId();
  f.SetAll(48000, true, 2, 0, 1, 2, 440, 2, 0, 0, false, 0, &id);
  EXPECT_EQ(f.identifier, id);
  f.dirty = 0;
  // Repeats the same settings with a null identifier. The old identifier must be cleared rather
  // than kept, and the record is marked dirty although no setting differs.
  f.SetAll(48000, true, 2, 0, 1, 2, 440, 2, 0, 0, false, 0, nullptr);
  EXPECT_TRUE(f.identifier.IsZero());
  EXPECT_EQ(f.dirty, 1);
}

TEST(FilterSettings, ShortNames) {
  constexpr std::array expected{"LC", "HC", "LS", "HS", "WS", "BA", "BP", "NT"};
  // Ties the table's length to the number of types, so adding a type without a short name here
  // stops the build.
  static_assert(expected.size() == kNumFilterTypes);
  for (int t = 0; t < kNumFilterTypes; ++t) EXPECT_STREQ(FilterTypeShortName(t), expected[static_cast<size_t>(t)]);
  EXPECT_STREQ(FilterTypeShortName(-1), "??");
  EXPECT_STREQ(FilterTypeShortName(kNumFilterTypes), "??");
}

TEST(FilterSettings, ActsOnChannel) {
  Filter f;
  f.channel = kLeftMid;
  // kLeftMid covers channel 0 alone, while kBothChannels covers 0 and 1.
  EXPECT_TRUE(f.ActsOn(0));
  EXPECT_FALSE(f.ActsOn(1));
  f.channel = kBothChannels;
  EXPECT_TRUE(f.ActsOn(0) && f.ActsOn(1));
}

TEST(FilterSettings, FreshIdentifiersAreNonZeroAndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const FilterId id = NewFilterId();
    EXPECT_FALSE(id.IsZero());
    // The explicit length of 16 keeps all the bytes. Without it the string would end at the first
    // zero byte, and distinct identifiers could look equal.
    seen.insert(std::string(reinterpret_cast<const char*>(id.bytes), 16));
  }
  EXPECT_EQ(seen.size(), 1000u);
}

// A design never reads past its workspace, whatever a caller wrote into the fields directly.
TEST(FilterSettings, DesignSurvivesOutOfRangeFields) {
  const int orders[] = {-3, 0, 21, 1000};
  for (int order : orders) {
    Filter f;
    // Assigning the field skips the limit SetAll applies, so Design receives the raw order and
    // must still keep stageCount within kMaxStages.
    f.order = order;
    f.type = kWeightedShelf;
    f.gain = 6;
    f.Design();
    EXPECT_LE(f.stageCount, kMaxStages);
  }
  Filter unknown;
  unknown.model = 9;
  unknown.Design();
  // An unknown model produces no stages, and the response of an empty cascade is 1, so the signal
  // would pass unchanged.
  EXPECT_EQ(unknown.stageCount, 0);
  EXPECT_EQ(unknown.CascadeResponse(0.1), Complex(1, 0));
  // The model is made valid again so that the type, 12 where only 0 through 7 exist, is the sole
  // reason for the empty result.
  unknown.model = kBessel;
  unknown.type = 12;
  unknown.Design();
  EXPECT_EQ(unknown.stageCount, 0);
}

}  // namespace
