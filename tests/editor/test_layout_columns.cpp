// Columns of a strip: one column placed or parked, and the main panel's sections laid out in tab mode, all in
// one and scrolled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "LayoutFixture.h"

namespace {

// ---- One column ----

struct PlaceCase {
  const char* name;
  // The strip before the column.
  uint32_t mask;
  int32_t remaining;
  uint8_t full;
  bool counting;
  int32_t counted, scroll, placedBefore;
  // The column.
  int32_t bit, width;
  bool advance;
  int32_t offset;
  // After.
  bool placed;
  int32_t x, y;
  uint8_t fullAfter;
  int32_t cursor, remainingAfter, countedAfter, seenAfter, placedCountAfter;
};

// The strip's cursor stands at 100 in a 1000-px window (parked x 1050); the column's y value is 7.
const PlaceCase kPlaceCases[] = {
    {"always shown, fits", 0, 60, 0, true, 0, 0, 0, -1, 48, true, 0, true, 100, 7, 0, 148, 12, 1, 1, 1},
    {"shared column keeps the cursor, takes its offset", 0, 60, 0, true, 0, 0, 0, -1, 48, false, 53, true, 153, 7, 0,
     100, 60, 0, 0, 1},
    {"closed section is parked but counted", 0, 60, 0, true, 0, 0, 0, 2, 48, true, 0, false, 1050, 0, 0, 100, 60, 1, 1,
     0},
    {"open section", 1u << 2, 60, 0, true, 0, 0, 0, 2, 48, true, 0, true, 100, 7, 0, 148, 12, 1, 1, 1},
    {"bit 31 counts as closed", 0xFFFFFFFFu, 60, 0, true, 0, 0, 0, 31, 48, true, 0, false, 1050, 0, 0, 100, 60, 1, 1,
     0},
    {"bit 30", 1u << 30, 60, 0, true, 0, 0, 0, 30, 48, true, 0, true, 100, 7, 0, 148, 12, 1, 1, 1},
    {"remaining equal to the width does not fit and fills the strip", 0, 48, 0, true, 0, 0, 1, -1, 48, true, 0, false,
     1050, 0, 1, 100, 48, 1, 1, 1},
    {"one pixel more fits", 0, 49, 0, true, 0, 0, 1, -1, 48, true, 0, true, 100, 7, 0, 148, 1, 1, 1, 2},
    {"a first column that does not fit leaves the strip open", 0, 40, 0, true, 0, 0, 0, -1, 48, true, 0, false, 1050,
     0, 0, 100, 40, 1, 1, 0},
    {"a full strip parks even a narrow column", 0, 500, 1, true, 0, 0, 1, -1, 10, true, 0, false, 1050, 0, 1, 100, 500,
     1, 1, 1},
    {"a shared column that does not fit fills the strip", 0, 100, 0, true, 0, 0, 1, -1, 154, false, 0, false, 1050, 0,
     1, 100, 100, 0, 0, 1},
    {"scrolled away", 0, 60, 0, true, 2, 3, 0, -1, 48, true, 0, false, 1050, 0, 0, 100, 60, 3, 1, 0},
    {"scroll reached", 0, 60, 0, true, 3, 3, 0, -1, 48, true, 0, true, 100, 7, 0, 148, 12, 4, 1, 1},
    {"counting off: no scroll, no count", 0, 60, 0, false, 0, 3, 0, -1, 48, true, 0, true, 100, 7, 0, 148, 12, 0, 1, 1},
    {"the placed list stops at 250", 0, 60, 0, true, 0, 0, 250, -1, 48, true, 0, true, 100, 7, 0, 148, 12, 1, 1, 250},
};

TEST(LayoutPlaceRow, PlacesOrParksOneColumn) {
  int32_t elsewhere = 0;
  for (const PlaceCase& c : kPlaceCases) {
    SCOPED_TRACE(c.name);
    EditorLayout l;
    l.width = 1000;
    l.menuMask = c.mask;
    l.remaining = c.remaining;
    l.cursor = 100;
    l.full = c.full;
    l.countingOff = c.counting ? 0 : 1;
    l.counted = c.counted;
    l.scroll = c.scroll;
    l.seen = 0;
    for (int32_t i = 0; i < c.placedBefore; ++i) l.placed[i] = &elsewhere;
    l.placedCount = c.placedBefore;
    int32_t x = -1, y = -1;
    EXPECT_EQ(l.PlaceRow(c.bit, c.width, &x, &y, 7, c.advance, c.offset), c.placed);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(l.full, c.fullAfter);
    EXPECT_EQ(l.cursor, c.cursor);
    EXPECT_EQ(l.remaining, c.remainingAfter);
    EXPECT_EQ(l.counted, c.countedAfter);
    EXPECT_EQ(l.seen, c.seenAfter);
    EXPECT_EQ(l.placedCount, c.placedCountAfter);
    const bool recorded = c.placed && c.placedBefore < EditorLayout::kMaxPlaced;
    EXPECT_EQ(recorded, l.placedCount > 0 && l.placed[l.placedCount - 1] == &x);
  }
}

TEST(LayoutPlaceRow, AColumnWithoutFieldsStillDecidesWhetherTheStripIsFull) {
  EditorLayout l;
  int32_t elsewhere = 0;
  l.placed[0] = &elsewhere;
  l.placedCount = 1;
  l.remaining = 60;
  EXPECT_FALSE(l.PlaceRow(-1, 64, nullptr, nullptr, 0, false, 8));
  EXPECT_EQ(l.full, 1);
  EXPECT_EQ(l.placedCount, 1);
}

// ---- The main panel ----

struct StripCase {
  const char* name;
  LayoutInputs in;
  std::vector<Expected> expected;
};

#define X(expr, value) Expected{LAYOUT_VALUE(expr), value}

const std::vector<StripCase>& StripCases() {
  static const std::vector<StripCase> cases = {
      // Four pages in one area, each centred on its own; closed sections show only their header.
      {"tab mode, default mask, 1024 x 600",
       {1024, 600, false, 0, 0, kDefaultMenuMask},
       {X(tabWidth, 100), X(alwaysColumnX, 137), X(headerX[kMenuCtrl], 185), X(bypassFreezeX, 1074),
        X(parallelAvgSumX, 1074), X(headerX[kMenuEq], 210), X(previousFilter.x, 240), X(previousFilter.y, 510),
        X(numberText.x, 240), X(numberText.y, 493), X(soloInvert.x, 240), X(soloInvert.y, 553), X(addButton.x, 240),
        X(addButton.y, 535), X(filterNumber.x, 266), X(filterNumber.y, 510), X(automationCaption.x, 266),
        X(automationCaption.y, 558), X(deleteButton.x, 293), X(deleteButton.y, 535), X(nextFilter.x, 320),
        X(lockEnableX, 346), X(typeSelectorX, 394), X(frequencyKnobX, 463), X(gainKnobX, 532), X(orderKnobX, 601),
        X(filterModeCaption.x, 601), X(filterModeCaption.y, 567), X(qualityKnobX, 654), X(rippleKnobX, 707),
        X(channelModelX, 760), X(headerX[kMenuMidi], 829), X(midiOnClearAllX, 1074), X(midiLearnClearX, 1074),
        // TOOLS page
        X(headerX[kMenuFft], 357), X(windowCaption.x, 1074), X(windowCaption.y, 0), X(headerX[kMenuTools], 382),
        X(nyquistCorrelatorX, 407), X(meterSwitchX, 455), X(dbCaptionsX, 503), X(transitionKnobsX, 572),
        X(headerX[kMenuMod], 609), X(protectSwapX, 1074),
        // GFX page
        X(headerX[kMenuGfx1], 288), X(filledShiftX, 313), X(blendKnobX, 525), X(headerX[kMenuGfx2], 578),
        X(headerX[kMenu3d], 603), X(headerX[kMenuLgt1], 628), X(headerX[kMenuLgt2], 653), X(headerX[kMenuCol], 678),
        X(diffuseKnobX, 1074), X(colorKnobX[5], 1074),
        // CHANNELS page: a 5-px gap between the send and the side-chain column
        X(headerX[kMenuSnd], 357), X(sendColumnX, 382), X(sideChainColumnX, 435), X(headerX[kMenuRcv1], 488),
        X(receiveColumnX[0], 513), X(receiveColumnX[1], 561), X(headerX[kMenuRcv2], 609), X(receiveColumnX[2], 1074),
        // Only the first page counts columns.
        X(headerColumn[kMenuCtrl], 0), X(headerColumn[kMenuEq], 5), X(headerColumn[kMenuMidi], 17),
        X(headerColumn[kMenuFft], -1), X(headerColumn[kMenuSnd], -1)}},

      // The constructor's layout: at GAIN 100 px remain, the 154-px filter-mode caption does not fit, and
      // ORDER (53) is parked with everything after it although it alone would fit.
      {"tab mode, constructor mask 0xFFFF, 1024 x 600",
       {1024, 600, false, 0, 0, kConstructionMenuMask},
       {X(alwaysColumnX, 167), X(headerX[kMenuCtrl], 215), X(bypassFreezeX, 240), X(syncFreezeAllX, 288),
        X(midSideTwoChannelsX, 336), X(parallelAvgSumX, 384), X(headerX[kMenuEq], 432), X(previousFilter.x, 462),
        X(filterNumber.x, 488), X(nextFilter.x, 542), X(lockEnableX, 568), X(typeSelectorX, 616),
        X(frequencyKnobX, 685), X(gainKnobX, 754), X(filterModeCaption.x, 1074), X(filterModeCaption.y, 0),
        X(orderKnobX, 1074), X(channelModelX, 1074), X(headerX[kMenuMidi], 1074), X(midiOnClearAllX, 1074),
        // TOOLS page: everything open and in place
        X(headerX[kMenuFft], 144), X(windowCaption.x, 169), X(windowCaption.y, 510), X(fftSizeCaptionX, 169),
        X(fftAverageKnobX, 238), X(tiltKnobX, 291), X(headerX[kMenuTools], 344), X(nyquistCorrelatorX, 369),
        X(transitionKnobsX, 534), X(headerX[kMenuMod], 571), X(protectSwapX, 596), X(phaseMonoX, 702),
        X(muteX, 750), X(panKnobX, 798),
        // GFX and CHANNELS pages: all sections closed
        X(headerX[kMenuGfx1], 420), X(headerX[kMenuCol], 545), X(headerX[kMenuSnd], 458), X(headerX[kMenuRcv2], 508),
        X(sendColumnX, 1074)}},

      // One strip from the panel's left; it fills up at METER.
      {"all in one, default mask, 1024 x 600",
       {1024, 600, true, 0, 0, kDefaultMenuMask},
       {X(tabWidth, 0), X(alwaysColumnX, 15), X(headerX[kMenuCtrl], 63), X(headerX[kMenuEq], 88),
        X(previousFilter.x, 118), X(numberText.x, 118), X(channelModelX, 638), X(headerX[kMenuMidi], 707),
        X(headerX[kMenuFft], 732), X(headerX[kMenuTools], 757), X(nyquistCorrelatorX, 782), X(meterSwitchX, 1074),
        X(dbCaptionsX, 1074), X(headerX[kMenuMod], 1074), X(headerX[kMenuRcv2], 1074), X(receiveColumnX[7], 1074)}},

      {"all in one, scroll 20: FFT comes first",
       {1024, 600, true, 0, 20, kDefaultMenuMask},
       {X(scroll, 20), X(alwaysColumnX, 15), X(headerX[kMenuCtrl], 1074), X(headerX[kMenuEq], 1074),
        X(previousFilter.x, 1074), X(numberText.x, 1074), X(headerX[kMenuMidi], 1074), X(headerX[kMenuFft], 63),
        X(headerX[kMenuTools], 88), X(nyquistCorrelatorX, 113), X(meterSwitchX, 161), X(dbCaptionsX, 209),
        X(transitionKnobsX, 278), X(headerX[kMenuMod], 315), X(headerX[kMenuGfx1], 340), X(filledShiftX, 365)}},

      {"tab mode ignores the scroll",
       {1024, 600, false, 0, 20, kDefaultMenuMask},
       {X(scroll, 0), X(alwaysColumnX, 137), X(headerX[kMenuCtrl], 185), X(headerX[kMenuEq], 210)}},

      // Scrolling one counted column at a time (every section open, room for all at 5120).
      {"scroll 1 hides the CTRL header",
       {5120, 2880, true, 0, 1, 0x7FFFFFFFu},
       {X(alwaysColumnX, 15), X(headerX[kMenuCtrl], 5170), X(bypassFreezeX, 63), X(syncFreezeAllX, 111)}},
      {"scroll 5 starts at the EQ header",
       {5120, 2880, true, 0, 5, 0x7FFFFFFFu},
       {X(parallelAvgSumX, 5170), X(headerX[kMenuEq], 63), X(numberText.x, 93), X(previousFilter.x, 93)}},
      // The gap after EQ's header stays although the header itself scrolled away.
      {"scroll 6 keeps the gap",
       {5120, 2880, true, 0, 6, 0x7FFFFFFFu},
       {X(headerX[kMenuEq], 5170), X(numberText.x, 68), X(deleteButton.x, 121), X(previousFilter.x, 68),
        X(filterNumber.x, 94)}},
      {"scroll 7 takes the shared controls with the first EQ column",
       {5120, 2880, true, 0, 7, 0x7FFFFFFFu},
       {X(numberText.x, 5170), X(addButton.x, 5170), X(previousFilter.x, 5170), X(filterNumber.x, 63)}},
      {"scroll 60, the largest, starts at COL",
       {5120, 2880, true, 0, 60, 0x7FFFFFFFu},
       {X(alwaysColumnX, 15), X(headerX[kMenuLgt2], 5170), X(lightPositionX[2], 5170), X(headerX[kMenuCol], 63),
        X(colorKnobX[0], 88), X(colorKnobX[3], 189), X(headerX[kMenuSnd], 285)}},

      // Every section open at the largest size: all of it fits, nothing is parked.
      {"all in one, every section open, 5120 x 2880",
       {5120, 2880, true, 0, 0, 0x7FFFFFFFu},
       {X(headerX[kMenuCtrl], 63), X(headerX[kMenuMidi], 899), X(headerX[kMenuCol], 2718), X(receiveColumnX[7], 3457)}},

      {"320 x 240, all in one: the AIO column and two headers",
       {320, 240, true, 0, 0, kDefaultMenuMask},
       {X(alwaysColumnX, 15), X(headerX[kMenuCtrl], 63), X(headerX[kMenuEq], 88), X(numberText.x, 370),
        X(previousFilter.x, 370), X(headerX[kMenuMidi], 370), X(headerX[kMenuRcv2], 370)}},
      // On the TOOLS page the closed FFT section's 69-px column does not fit in the 27 px left: though it
      // takes no room, it ends the strip, and the TOOLS header is parked.
      {"320 x 240, tab mode: the AIO column, then the strip is full",
       {320, 240, false, 0, 0, kDefaultMenuMask},
       {X(alwaysColumnX, 119), X(headerX[kMenuCtrl], 370), X(headerX[kMenuEq], 370), X(headerX[kMenuFft], 131),
        X(headerX[kMenuTools], 370), X(nyquistCorrelatorX, 370)}},

      // LGT1's empty slot over DIF and SPC: with 50 px left after AMB neither shows; with 90 both do.
      {"LGT1 with 50 px left after AMB", {580, 600, true, 0, 0, 1u << kMenuLgt1},
       {X(emissiveKnobX, 313), X(ambientKnobX, 345), X(diffuseKnobX, 630), X(specularKnobX, 630)}},
      {"LGT1 with 90 px left after AMB", {620, 600, true, 0, 0, 1u << kMenuLgt1},
       {X(ambientKnobX, 345), X(diffuseKnobX, 377), X(specularKnobX, 409), X(headerX[kMenuLgt2], 441)}},
  };
  return cases;
}

TEST(LayoutMainPanel, SectionColumnsLandWhereTheirStripPutsThem) {
  for (const StripCase& c : StripCases()) {
    SCOPED_TRACE(c.name);
    for (const std::string& m : Mismatches(Computed(c.in), c.expected)) ADD_FAILURE() << m;
  }
}

TEST(LayoutMainPanel, AClosedSectionShowsOnlyItsHeader) {
  const EditorLayout closed = Computed({1024, 600, true, 0, 0, 0});
  for (const LayoutValue& v : MainStripXs()) {
    const bool header = std::strncmp(v.name, "headerX", 7) == 0;
    if (!header && std::strcmp(v.name, "alwaysColumnX") != 0) {
      EXPECT_EQ(v.read(closed), 1074) << v.name;
    }
  }
  // The headers close up, one after the other.
  const MenuSectionBit sections[] = {kMenuCtrl, kMenuEq,   kMenuMidi, kMenuFft, kMenuTools,
                                     kMenuMod,  kMenuGfx1, kMenuGfx2, kMenu3d,  kMenuLgt1,
                                     kMenuLgt2, kMenuCol,  kMenuSnd,  kMenuRcv1, kMenuRcv2};
  for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(closed.headerX[sections[i]], 63 + 25 * i) << "section " << i;
}

// The key catcher scrolls to a section by these indices; they do not depend on what is open or fits.
TEST(LayoutMainPanel, HeaderColumnsInAllInOneAreTheSameForEveryMask) {
  const std::pair<MenuSectionBit, int32_t> expected[] = {
      {kMenuCtrl, 0},  {kMenuEq, 5},    {kMenuMidi, 17}, {kMenuFft, 20},  {kMenuTools, 24},
      {kMenuMod, 29},  {kMenuGfx1, 35}, {kMenuGfx2, 41}, {kMenu3d, 45},   {kMenuLgt1, 49},
      {kMenuLgt2, 54}, {kMenuCol, 60},  {kMenuSnd, 67},  {kMenuRcv1, 70}, {kMenuRcv2, 73}};
  for (uint32_t mask : {0u, kDefaultMenuMask, 0x7FFFFFFFu}) {
    for (int32_t width : {320, 1024}) {
      const EditorLayout l = Computed({width, 600, true, 0, 0, mask});
      bool section[kMenuSectionSlots] = {};
      for (const auto& [bit, column] : expected) {
        EXPECT_EQ(l.headerColumn[bit], column) << "mask " << mask << " width " << width << " bit " << bit;
        section[bit] = true;
      }
      for (int32_t bit = 0; bit < kMenuSectionSlots; ++bit) {
        if (section[bit]) continue;
        EXPECT_EQ(l.headerColumn[bit], -1) << bit;
        EXPECT_EQ(l.headerX[bit], 0) << bit;
      }
    }
  }
}

// A layout pass leaves nothing behind for the next: the same inputs give the same record whatever came before.
TEST(LayoutMainPanel, RecomputingGivesTheSameRecordWhateverCameBefore) {
  const LayoutInputs passes[] = {{1024, 600, false, 0, 0, kDefaultMenuMask},
                                 {320, 240, true, 0, 13, 0x7FFFFFFFu},
                                 {5120, 2880, true, 2, 60, 0u, false},
                                 {1024, 280, false, 1, 0, kConstructionMenuMask}};
  // The placed list points into its own record, so it is left out.
  auto withoutPlacedList = [](EditorLayout l) {
    std::fill(std::begin(l.placed), std::end(l.placed), nullptr);
    return l;
  };
  for (const LayoutInputs& target : passes) {
    const EditorLayout fresh = Computed(target);
    EditorLayout reused;
    for (const LayoutInputs& before : passes) {
      reused.width = before.width;
      reused.height = before.height;
      reused.Compute(before.allInOne, before.displayMode, before.scroll, static_cast<int32_t>(before.menuMask),
                     before.showMeter);
    }
    reused.width = target.width;
    reused.height = target.height;
    reused.Compute(target.allInOne, target.displayMode, target.scroll, static_cast<int32_t>(target.menuMask),
                   target.showMeter);
    EXPECT_TRUE(withoutPlacedList(fresh) == withoutPlacedList(reused)) << target.width << "x" << target.height;
  }
}

}  // namespace
