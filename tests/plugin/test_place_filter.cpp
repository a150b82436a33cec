// Filters the host places in the plug-in's own list: held to the ranges the editor's would be, outside values made
// safe, and refused when the list is full.
#include <gtest/gtest.h>

#include <cmath>

#include "ProcessRig.h"
#include "framework/PluginEntry.h"

namespace {

// Settings that pass through unchanged, as the first case shows, so whatever differs after a
// placement comes from what the case altered.
VmdFilterSettings Band(double frequency) {
  VmdFilterSettings s{};
  s.type = kBand;
  s.model = kButterworth;
  s.channel = kBothChannels;
  s.order = 2;
  s.frequency = frequency;
  s.gain = -6.0;
  s.quality = 3.0;
  s.ripple = 1.0;
  s.enabled = 1;
  return s;
}

// PlaceFilter corrects the caller's settings in place, and each case checks them after the call.
// Values past an end move to that end: order 40 becomes 20, gain 99 becomes 36, and a frequency of
// 30000 becomes 22049, one below half of 44100. An infinite gain becomes 0 rather than the
// maximum.
TEST(PlaceFilter, TheFilterTakesTheSettingsItCanHold) {
  const struct {
    const char* what;
    void (*change)(VmdFilterSettings&);
    void (*check)(const VmdFilterSettings&);
  } kCases[] = {
      {"as given", [](VmdFilterSettings&) {},
       [](const VmdFilterSettings& s) {
         EXPECT_EQ(s.type, kBand);
         EXPECT_EQ(s.frequency, 1000.0);
         EXPECT_EQ(s.gain, -6.0);
         EXPECT_EQ(s.quality, 3.0);
       }},
      {"above the rate's half", [](VmdFilterSettings& s) { s.frequency = 30000.0; },
       [](const VmdFilterSettings& s) { EXPECT_EQ(s.frequency, 22049.0); }},
      {"order and gain past their ends", [](VmdFilterSettings& s) { s.order = 40; s.gain = 99.0; },
       [](const VmdFilterSettings& s) { EXPECT_EQ(s.order, 20); EXPECT_EQ(s.gain, 36.0); }},
      {"enumerations past their ends", [](VmdFilterSettings& s) { s.type = 12; s.model = -1; s.channel = 9; },
       [](const VmdFilterSettings& s) {
         EXPECT_EQ(s.type, kNotch);
         EXPECT_EQ(s.model, kButterworth);
         EXPECT_EQ(s.channel, kBothChannels);
       }},
      {"numbers that are none", [](VmdFilterSettings& s) { s.frequency = std::nan(""); s.gain = INFINITY; },
       [](const VmdFilterSettings& s) { EXPECT_TRUE(std::isfinite(s.frequency)); EXPECT_EQ(s.gain, 0.0); }},
      {"a type without gain", [](VmdFilterSettings& s) { s.type = kLowCut; },
       [](const VmdFilterSettings& s) { EXPECT_EQ(s.gain, 0.0); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    // A new rig for each case starts with an empty list, so the placed filter is number 1 and sits
    // at index 0.
    ProcessRig rig;
    VmdFilterSettings s = Band(1000.0);
    c.change(s);
    ASSERT_EQ(rig.plug->PlaceFilter(&s), 1);
    c.check(s);
    // What it reports is what the engine's list holds.
    const Filter& placed = *rig.plug->Engine().GetFilter(0);
    EXPECT_EQ(placed.frequency, s.frequency);
    EXPECT_EQ(placed.gain, s.gain);
    EXPECT_EQ(placed.type, s.type);
    EXPECT_EQ(placed.order, s.order);
  }
}

// The return value is the filter's position counted from 1, so with one filter already there the
// first placement gives 2. A full list gives 0 and stays as it was.
TEST(PlaceFilter, FiltersGoAfterTheOthersUntilTheListIsFull) {
  ProcessRig rig;
  rig.AddFilter(kLowCut, 50.0);
  for (int n = 2; n <= kMaxFilters; ++n) {
    VmdFilterSettings s = Band(100.0 + n);
    ASSERT_EQ(rig.plug->PlaceFilter(&s), n);
  }
  VmdFilterSettings extra = Band(5000.0);
  EXPECT_EQ(rig.plug->PlaceFilter(&extra), 0);
  EXPECT_EQ(rig.plug->Engine().FilterCount(), kMaxFilters);
  // Index 1 holds the first placed filter, 100 + 2, so the refused one has not replaced it.
  EXPECT_EQ(rig.plug->Engine().GetFilter(1)->frequency, 102.0);
}

}  // namespace
