// The regions around the analyser and the bottom area for window sizes and display modes, as rectangles.
#include <gtest/gtest.h>

#include "LayoutFixture.h"

namespace {

// The menu sections page by page, in strip order.
const std::vector<std::vector<MenuSectionBit>> kPages = {
    {kMenuCtrl, kMenuEq, kMenuMidi},
    {kMenuFft, kMenuTools, kMenuMod},
    {kMenuGfx1, kMenuGfx2, kMenu3d, kMenuLgt1, kMenuLgt2, kMenuCol},
    {kMenuSnd, kMenuRcv1, kMenuRcv2}};

// One window with the regions it must give. Rectangles are written left, top, right, bottom.
// Values at a fixed distance from another one have no field here; the test derives them, such as
// the two size-box positions from widthBoxX and the meter's width from its rectangle.
struct RegionCase {
  const char* name;
  LayoutInputs in;
  Rect help;
  int32_t widthBoxX;
  Rect frame, analyser, meter;
  // The four tops run down the frame: the two verticalTopY/BottomY faders, then the two signal
  // ones. The lengths fit (frame height - 20) / 4 rounded down, with the 20 px left between the
  // pairs. At 1024 x 600 the frame is 415 high, so (415 - 20) / 4 gives 98 and the tops are 25, 25
  // + 98 = 123, 123 + 98 + 20 = 241 and 339.
  int32_t verticalFaderX, verticalLength, verticalTops[4];
  Rect vert, zoom;
  // Two faders of equal length share the analyser's width with 10 px between them. At 1024 x 600
  // that is (924 - 10) / 2 = 457, so the right one starts at 40 + 457 + 10 = 507. With the meter
  // off the analyser is 968 wide and the length grows to 479.
  int32_t horizontalLength, horizontalLeftX, horizontalRightX, horizontalY;
  Rect leftLabel, rightLabel;
  Rect presetStrip, mainPanel;
  int32_t logoX;
};

// Hidden regions keep their size and move right of the window, to one of two places: the window
// width itself (help button, faders, 1024) or 50 px beyond it (the vert and zoom labels, 1074).
// The frame's bottom stays at height - 160 on both sides of the 300-px limit in mode 0; below the
// limit its other three edges move out to the window's.
const RegionCase kRegionCases[] = {
    {"1024 x 600, framed, meter shown", {1024, 600},
     {40, 5, 75, 20}, 85,
     {40, 25, 1014, 440}, {43, 28, 967, 437}, {967, 28, 1011, 437},
     10, 98, {25, 123, 241, 339}, {10, 218, 35, 232}, {10, 232, 35, 246},
     457, 40, 507, 442, {40, 449, 497, 464}, {507, 449, 964, 464},
     {10, 465, 1014, 488}, {10, 492, 876, 595}, 886},
    {"1024 x 600, framed, meter off: the analyser takes its width back", {1024, 600, false, 0, 0, kDefaultMenuMask, false},
     {40, 5, 75, 20}, 85,
     {40, 25, 1014, 440}, {43, 28, 1011, 437}, {1011, 28, 1055, 437},
     10, 98, {25, 123, 241, 339}, {10, 218, 35, 232}, {10, 232, 35, 246},
     479, 40, 529, 442, {40, 449, 519, 464}, {529, 449, 1008, 464},
     {10, 465, 1014, 488}, {10, 492, 876, 595}, 886},
    {"300 high: still framed", {1024, 300},
     {40, 5, 75, 20}, 85,
     {40, 25, 1014, 140}, {43, 28, 967, 137}, {967, 28, 1011, 137},
     10, 23, {25, 48, 91, 114}, {10, 68, 35, 82}, {10, 82, 35, 96},
     457, 40, 507, 142, {40, 149, 497, 164}, {507, 149, 964, 164},
     {10, 165, 1014, 188}, {10, 192, 876, 295}, 886},
    {"299 high: full width, top bar and vertical faders parked", {1024, 299},
     {1024, 5, 1059, 20}, 1024,
     {0, 0, 1024, 139}, {3, 3, 976, 136}, {976, 3, 1021, 136},
     1024, 29, {0, 29, 78, 107}, {1074, 55, 1099, 69}, {1074, 69, 1099, 83},
     481, 0, 491, 141, {0, 148, 481, 163}, {491, 148, 972, 163},
     {10, 164, 1014, 187}, {10, 191, 876, 294}, 886},
    {"280 high", {1024, 280},
     {1024, 5, 1059, 20}, 1024,
     {0, 0, 1024, 120}, {3, 3, 976, 117}, {976, 3, 1021, 117},
     1024, 25, {0, 25, 70, 95}, {1074, 46, 1099, 60}, {1074, 60, 1099, 74},
     481, 0, 491, 122, {0, 129, 481, 144}, {491, 129, 972, 144},
     {10, 145, 1014, 168}, {10, 172, 876, 275}, 886},
    {"smallest window, 320 x 240", {320, 240, true},
     {320, 5, 355, 20}, 320,
     {0, 0, 320, 80}, {3, 3, 290, 77}, {290, 3, 317, 77},
     320, 15, {0, 15, 50, 65}, {370, 26, 395, 40}, {370, 40, 395, 54},
     138, 0, 148, 82, {0, 89, 138, 104}, {148, 89, 286, 104},
     {10, 105, 310, 128}, {10, 132, 172, 235}, 182},
    {"largest window, 5120 x 2880", {5120, 2880},
     {40, 5, 75, 20}, 85,
     {40, 25, 5110, 2720}, {43, 28, 4961, 2717}, {4961, 28, 5107, 2717},
     10, 668, {25, 693, 1381, 2049}, {10, 1358, 35, 1372}, {10, 1372, 35, 1386},
     2454, 40, 2504, 2722, {40, 2729, 2494, 2744}, {2504, 2729, 4958, 2744},
     {10, 2745, 5110, 2768}, {10, 2772, 4972, 2875}, 4982},
    {"display mode 1: the analyser fills the window under the panels", {1024, 600, false, 1},
     {1024, 5, 1059, 20}, 1024,
     {0, 0, 1024, 600}, {0, 0, 979, 600}, {979, 0, 1024, 600},
     1024, 145, {0, 145, 310, 455}, {1074, 286, 1099, 300}, {1074, 300, 1099, 314},
     484, 1024, 1024, 602, {1024, 609, 1508, 624}, {1024, 609, 1508, 624},
     {10, 465, 1014, 488}, {10, 492, 876, 595}, 886},
    {"display mode 2: the panels and logos leave the window too", {1024, 600, false, 2},
     {1024, 5, 1059, 20}, 1024,
     {0, 0, 1024, 600}, {0, 0, 979, 600}, {979, 0, 1024, 600},
     1024, 145, {0, 145, 310, 455}, {1074, 286, 1099, 300}, {1074, 300, 1099, 314},
     484, 1024, 1024, 602, {1024, 609, 1508, 624}, {1024, 609, 1508, 624},
     {1024, 465, 2048, 488}, {1024, 492, 2048, 595}, 1024},
};

TEST(LayoutRegions, EachWindowAndModeGivesItsRectangles) {
  for (const RegionCase& c : kRegionCases) {
    SCOPED_TRACE(c.name);
    const EditorLayout l = Computed(c.in);
    EXPECT_EQ(l.helpButton, c.help);
    EXPECT_EQ(l.widthBoxX, c.widthBoxX);
    // The text and the height box follow the width box at fixed distances, also when all of them
    // stand right of the window.
    EXPECT_EQ(l.timesTextX, c.widthBoxX + 40);
    EXPECT_EQ(l.heightBoxX, c.widthBoxX + 55);
    EXPECT_EQ(l.sizeBoxY, 5);
    EXPECT_EQ(l.frame, c.frame);
    EXPECT_EQ(l.analyser, c.analyser);
    EXPECT_EQ(l.meter, c.meter);
    // Holds with the meter off too: its rectangle then starts at the analyser's right edge, 1011,
    // and still spans 44 px, so the width must not be read as a sign that the meter is shown.
    EXPECT_EQ(l.meterWidth, c.meter.W());
    EXPECT_EQ(l.verticalFaderX, c.verticalFaderX);
    EXPECT_EQ(l.verticalFaderLength, c.verticalLength);
    EXPECT_EQ(l.verticalTopY, c.verticalTops[0]);
    EXPECT_EQ(l.verticalBottomY, c.verticalTops[1]);
    EXPECT_EQ(l.signalVerticalTopY, c.verticalTops[2]);
    EXPECT_EQ(l.signalVerticalBottomY, c.verticalTops[3]);
    EXPECT_EQ(l.vertLabel, c.vert);
    EXPECT_EQ(l.zoomLabel, c.zoom);
    EXPECT_EQ(l.horizontalFaderLength, c.horizontalLength);
    EXPECT_EQ(l.horizontalLeftX, c.horizontalLeftX);
    EXPECT_EQ(l.horizontalRightX, c.horizontalRightX);
    EXPECT_EQ(l.horizontalFaderY, c.horizontalY);
    EXPECT_EQ(l.leftPositionLabel, c.leftLabel);
    EXPECT_EQ(l.rightPositionLabel, c.rightLabel);
    EXPECT_EQ(l.presetStrip, c.presetStrip);
    EXPECT_EQ(l.mainPanel, c.mainPanel);
    EXPECT_EQ(l.logoX, c.logoX);
  }
}

// These lines hang from the window's bottom edge alone. The heights lie on both sides of the
// 300-px limit, so a change to the framed or unframed area must not move them.
TEST(LayoutRegions, BottomLinesFollowTheWindowHeight) {
  for (int32_t h : {240, 600, 2880}) {
    SCOPED_TRACE(h);
    const EditorLayout l = Computed({1024, h});
    EXPECT_EQ(l.presetLine, h - 131);
    EXPECT_EQ(l.upperLine, h - 107);
    EXPECT_EQ(l.lowerLine, h - 63);
    EXPECT_EQ(l.headerY, h - 103);
    EXPECT_EQ(l.logoY, h - 107);
    EXPECT_EQ(l.secondLogoY, h - 92);
    EXPECT_EQ(l.channelCaptionY, h - 91);
    EXPECT_EQ(l.channelNameY, h - 75);
    EXPECT_EQ(l.channelSwatchY, h - 59);
    EXPECT_EQ(l.channelSwitchY, h - 39);
  }
}

// A tab's bottom counts as its own last row, so the next top is one more. The panel is 103 px
// high, which four does not divide: the tops fit 492 + i * 103 / 4 rounded down, giving 492, 517,
// 543 and 569, and the first tab comes out one row shorter than the others.
TEST(LayoutRegions, TabsSplitThePanelHeightInFourWithoutGapOrOverlap) {
  const EditorLayout tabs = Computed({1024, 600});
  const Rect expected[4] = {{10, 492, 110, 516}, {10, 517, 110, 542}, {10, 543, 110, 568}, {10, 569, 110, 594}};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(tabs.TabRect(i), expected[i]) << "tab " << i;

  // Without tabs the rectangle keeps its height but has no width, left and right both being 10.
  const EditorLayout allInOne = Computed({1024, 600, true});
  EXPECT_EQ(allInOne.tabWidth, 0);
  EXPECT_EQ(allInOne.TabRect(0), Rect(10, 492, 10, 516));
}

// The preset row at 1024 x 600 fits and is centred; at 320 x 240 the name does not fit, so the strip is full
// and what follows is parked even where it would fit.
TEST(LayoutRegions, PresetRowIsCentredAndParksWhatDoesNotFit) {
  struct Row {
    const char* name;
    LayoutInputs in;
    int32_t xs[15];  // PRESETS, 4 arrows, name, A/B, A … H in row order
  };
  // At 320 the first three entries end at 197 + 26 = 223. The name takes 185 px and would reach
  // 408, past the strip's right edge at 310, so it and the twelve entries... after it get x 320 +
  // 50 = 370. The start moves from 161 to 102 because the row is centred by what fits.
  const Row rows[] = {
      {"1024 x 600", {1024, 600}, {161, 230, 256, 282, 467, 493, 519, 572, 609, 646, 683, 720, 757, 794, 831}},
      {"320 x 240", {320, 240}, {102, 171, 197, 370, 370, 370, 370, 370, 370, 370, 370, 370, 370, 370, 370}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const EditorLayout l = Computed(r.in);
    const auto inRowOrder = PresetRow(l);
    for (int32_t i = 0; i < 15; ++i) {
      EXPECT_EQ(inRowOrder[i]->x, r.xs[i]) << "entry " << i;
      const bool parked = r.xs[i] == r.in.width + EditorLayout::kParkOffset;
      // Entry 3, the name, sits one pixel lower than its neighbours. A parked entry gets y 0
      // whichever it is.
      const int32_t y = parked ? 0 : (i == 3 ? r.in.height - 130 : r.in.height - 131);
      EXPECT_EQ(inRowOrder[i]->y, y) << "entry " << i;
    }
  }
}

// Over the whole size range, every mode and the masks that matter: sizes stay positive, the regions keep
// their order from top to bottom, and every column lands inside its strip or is parked right of the window.
TEST(LayoutRegions, NothingOverlapsOrLeavesItsStripAcrossTheSizeRange) {
  // The sizes include both ends of the range, odd widths that leave a remainder when halved, and
  // heights just below, at and above 300, where the frame appears. With the modes, scrolls, masks
  // and meter states this makes 12,480 layouts, so the checks are ASSERTs: the first failure ends
  // the test instead of flooding the log.
  const int32_t widths[] = {320, 321, 400, 577, 640, 1023, 1024, 1280, 1920, 2560, 3840, 5119, 5120};
  const int32_t heights[] = {240, 241, 299, 300, 301, 480, 600, 1080, 2160, 2880};
  const uint32_t masks[] = {0u, kDefaultMenuMask, kConstructionMenuMask, 0x7FFFFFFFu};
  for (int32_t w : widths)
    for (int32_t h : heights)
      for (int32_t mode = 0; mode <= 2; ++mode)
        for (int32_t aio = 0; aio <= 1; ++aio)
          for (int32_t scroll : {0, 13, 60})
            for (uint32_t mask : masks)
              for (bool meter : {false, true}) {
                // Tab mode sets the scroll to 0, so other scroll values would only repeat the same
                // layout.
                if (!aio && scroll) continue;
                const LayoutInputs in{w, h, aio != 0, mode, scroll, mask, meter};
                const EditorLayout l = Computed(in);
                const std::string where = std::to_string(w) + "x" + std::to_string(h) + " mode " +
                                          std::to_string(mode) + " aio " + std::to_string(aio) + " scroll " +
                                          std::to_string(scroll) + " mask " + std::to_string(mask) +
                                          (meter ? " meter" : "");
                SCOPED_TRACE(where);
                // Parking is recognised by this exact x. Being right of the window is not enough,
                // since in mode 2 the whole panel lies there and its columns are still placed
                // within it.
                const int32_t parked = w + EditorLayout::kParkOffset;

                for (const Rect& r : {l.helpButton, l.frame, l.analyser, l.meter, l.vertLabel, l.zoomLabel,
                                      l.leftPositionLabel, l.presetStrip, l.mainPanel}) {
                  ASSERT_GT(r.W(), 0);
                  ASSERT_GT(r.H(), 0);
                }
                ASSERT_GT(l.verticalFaderLength, 0);
                ASSERT_GT(l.horizontalFaderLength, 0);
                ASSERT_LE(l.presetStrip.bottom, l.mainPanel.top);
                // The other modes stretch the analyser over the window and put both horizontal
                // faders at x = w, so they have no left-to-right or top-to-bottom order to check.
                if (mode == 0) {
                  ASSERT_EQ(l.analyser.left, l.frame.left + 3);
                  // Whichever of the two is shown last must end inside the frame's 3-px border.
                  // With the meter off its rectangle runs past the frame (1055 against 1014 at
                  // 1024 wide), so the analyser is measured instead.
                  ASSERT_LE((meter ? l.meter : l.analyser).right, l.frame.right - 3);
                  ASSERT_LT(l.horizontalLeftX + l.horizontalFaderLength, l.horizontalRightX);
                  ASSERT_LE(l.horizontalRightX + l.horizontalFaderLength, l.frame.right);
                  ASSERT_LE(l.leftPositionLabel.bottom, l.presetStrip.top);
                  // Below 300 px of height the button is moved to x = w and the frame starts at y
                  // 0, above the button's bottom at 20, so the order only matters while the button
                  // is visible.
                  if (l.helpButton.left < w) {
                    ASSERT_LE(l.helpButton.bottom, l.frame.top);
                  }
                }
                // Mode 2 is left out because the panel then runs from w to 2w while the logo
                // stands at w.
                if (mode <= 1) {
                  ASSERT_LT(l.mainPanel.right, l.logoX);
                }

                // The preset row: placed entries inside the strip, left to right.
                int32_t previous = l.presetStrip.left;
                for (const LayoutSlot* s : PresetRow(l)) {
                  if (s->x == parked) continue;
                  ASSERT_GT(s->x, previous);
                  ASSERT_LT(s->x, l.presetStrip.right - 5);
                  previous = s->x;
                }

                // The main panel: placed columns right of the tab column and left of the panel's edge.
                for (const LayoutValue& v : MainStripXs()) {
                  const int32_t x = v.read(l);
                  if (x == parked) continue;
                  // In all-in-one mode tabWidth is 0, so the first column may start at 10 + 0 + 5
                  // = 15; with tabs at 1024 the limit is 10 + 100 + 5 = 115.
                  ASSERT_GE(x, l.mainPanel.left + l.tabWidth + 5) << v.name;
                  ASSERT_LT(x, l.mainPanel.right - 5) << v.name;
                  if (mode == 2) {
                    ASSERT_GE(x, w) << v.name;
                  }
                }

                // Placed headers keep their strip order, at least a header apart, page by page in tab mode.
                int32_t last = -1000;
                for (const std::vector<MenuSectionBit>& page : kPages) {
                  // The four pages share one area, so x starts over on each: at 1024 x 600 with
                  // the default mask MIDI is at 829 and FFT, on the next page, at 357. All in one
                  // is a single strip, and the position carries over from page to page.
                  if (!aio) last = -1000;
                  for (MenuSectionBit bit : page) {
                    const int32_t x = l.headerX[bit];
                    if (x == parked) continue;
                    ASSERT_GE(x, last + EditorLayout::kHeaderWidth) << "header " << bit;
                    last = x;
                  }
                }
              }
}

}  // namespace
