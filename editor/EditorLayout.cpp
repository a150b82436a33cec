/*
 * Computes where the editor's controls go, as rectangles and x and y members. Compute derives the
 * fixed areas from width and height, then fills strips from left to right through PlaceRow, which
 * puts a column at the cursor or parks it at width plus kParkOffset. Placed x values are relative
 * to the strip until a shift through the recorded pointers moves them to their final place, so a
 * strip has to be reset, filled and shifted in that order. PlaceSectionColumns fills four pages
 * this way, or one scrolling strip when allInOne is set.
 */
#include "editor/EditorLayout.h"

namespace {

// Halves truncate toward zero, the same as multiplying by 0.5 and truncating.
constexpr int32_t Half(int32_t v) { return v / 2; }

}  // namespace

bool EditorLayout::PlaceRow(int32_t bit, int32_t columnWidth, int32_t* x, int32_t* y, int32_t yValue, bool advance,
                            int32_t offset) {
  // A column needs one pixel more than its width: 48 px fit when 49 remain, not when 48 do.
  const bool noRoom = remaining <= columnWidth;
  const bool hidden = (bit >= 0 && !MenuSectionOpen(menuMask, bit)) || full || (!countingOff && counted < scroll) ||
                      noRoom;
  if (hidden) {
    if (x) *x = width + kParkOffset;
    if (y) *y = 0;
    // This latches, so a narrower column further on cannot slip in behind one that was dropped:
    // with 50 px left a 53 px knob hides, and a 37 px one after it hides too. A strip with nothing
    // placed yet does not latch.
    if (noRoom && placedCount > 0) full = 1;
  } else {
    if (x) {
      *x = cursor + offset;
      // Parked slots are not recorded, so the later shift leaves them where they are.
      if (placedCount < kMaxPlaced) placed[placedCount++] = x;
    }
    if (y) *y = yValue;
    if (advance) {
      cursor += columnWidth;
      remaining -= columnWidth;
    }
  }
  if (advance) {
    // Hidden columns count as well, so scroll and headerColumn use the same numbering whichever
    // sections are open.
    if (!countingOff) ++counted;
    ++seen;
  }
  return !hidden;
}

void EditorLayout::ResetStrip(int32_t stripWidthInput, int32_t remainingInput) {
  stripWidth = stripWidthInput;
  remaining = remainingInput;
  cursor = counted = seen = placedCount = 0;
  full = 0;
  countingOff = 1;
}

void EditorLayout::ShiftPlaced(int32_t dx) {
  for (int32_t i = 0; i < placedCount; ++i) *placed[i] += dx;
}

void EditorLayout::CentreStrip(int32_t left, int32_t tab) {
  // Centres the row between left + tab + 5 and the strip's right edge. With left 10, tab 100, a
  // strip of 600 and a row of 300 the shift is 115 + 247 - 150 = 212.
  ShiftPlaced(left + tab + 5 + Half(stripWidth - tab - 5) - Half(cursor));
}

void EditorLayout::PlaceHeader(MenuSectionBit bit) {
  // Bit -1 skips the test for an open section, so a closed section still shows its header.
  PlaceRow(-1, kHeaderWidth, &headerX[bit], nullptr, 0, true, 0);
  headerColumn[bit] = counted - 1;
}

void EditorLayout::PlaceGap(MenuSectionBit bit) {
  // A gap takes space but no scroll step, and goes away with a closed or scrolled-off section.
  if (MenuSectionOpen(menuMask, bit) && counted >= scroll && remaining > kGapWidth) {
    cursor += kGapWidth;
    remaining -= kGapWidth;
  }
}

// Every page starts again at the same left edge, so the pages overlap in x and a position does not
// tell which page a control is on.
void EditorLayout::EndPage() {
  if (allInOne) return;
  CentreStrip(mainPanel.left, tabWidth);
  ResetStrip(mainPanel.W(), mainPanel.W() - tabWidth - 10);
}

// width and height must be set before the call. Several controls that a display mode leaves out
// get x = W, the window's right edge, instead of a flag.
void EditorLayout::Compute(bool allInOneInput, int32_t displayModeInput, int32_t scrollInput, int32_t menuMaskInput,
                           bool showMeterInput) {
  allInOne = allInOneInput;
  displayMode = displayModeInput;
  scroll = allInOne ? scrollInput : 0;
  menuMask = static_cast<MenuMask>(menuMaskInput);
  showMeter = showMeterInput;
  const int32_t W = width, H = height;
  // In mode 0 a window lower than 300 px gives its border to the analyser: at H = 300 the frame is
  // 300 - 25 - 160 = 115 px high, at 299 it is 139.
  const bool framed = displayMode == 0 && H >= 300;
  const bool panels = displayMode <= 1;
  const int32_t m0 = displayMode == 0 ? 1 : 0;

  // Top bar.
  const int32_t helpX = framed ? 40 : W;
  helpButton = Rect(helpX, 5, helpX + kHelpWidth, 5 + kHelpHeight);
  sizeBoxY = 5;
  widthBoxX = framed ? 85 : W;
  timesTextX = widthBoxX + 40;
  heightBoxX = widthBoxX + 55;

  // Analyser frame, analyser and meter.
  const int32_t fx = framed ? 40 : 0;
  const int32_t l = framed ? 25 : 0;
  const int32_t fw = framed ? W - 50 : W;
  const int32_t fh = displayMode == 0 ? H - l - 160 : H - 2 * l;
  frame = Rect(fx, l, fx + fw, l + fh);
  const int32_t ax = fx + 3 * m0, ay = l + 3 * m0;
  int32_t aw = fw - 6 * m0;
  const int32_t ah = fh - 6 * m0;
  // Taken from the full inner width, before the meter's share comes off: framed with W = 1000, aw
  // is 944, the meter gets 23 + 20 = 43 and the analyser keeps 901.
  meterWidth = aw / 40 + 20;
  if (showMeter) aw -= meterWidth;
  analyser = Rect(ax, ay, ax + aw, ay + ah);
  meter = Rect(ax + aw, ay, ax + aw + meterWidth, ay + ah);

  // Vertical zoom.
  const int32_t labelX = framed ? 10 : W + kParkOffset;
  verticalFaderX = framed ? 10 : W;
  // Two faders of length q with q + 20 px between them, where the labels go. For fh = 415, q is
  // 98: they run from l to l + 98 and from l + 216 to l + 314.
  const int32_t q = static_cast<int32_t>(fh * 0.25 - 5);
  verticalFaderLength = q;
  verticalTopY = l;
  verticalBottomY = l + q;
  signalVerticalTopY = l + 2 * q + 20;
  signalVerticalBottomY = l + 3 * q + 20;
  const int32_t middle = l + Half(fh);
  vertLabel = Rect(labelX, middle - 14, labelX + kZoomLabelWidth, middle - 14 + kZoomLabelHeight);
  zoomLabel = Rect(labelX, middle, labelX + kZoomLabelWidth, middle + kZoomLabelHeight);

  // Horizontal zoom.
  const int32_t b = Half(aw - 10);
  horizontalFaderLength = b;
  horizontalLeftX = displayMode == 0 ? fx : W;
  horizontalRightX = displayMode == 0 ? horizontalLeftX + b + 10 : W;
  horizontalFaderY = fh + l + 2;
  // The captions sit just below the faders' groove (which runs through the middle of the 12 px handle): level
  // with it, the groove would cross the text. They still end above the preset strip (23 px under the faders).
  leftPositionLabel = Rect(horizontalLeftX, horizontalFaderY + 7, horizontalLeftX + b, horizontalFaderY + 22);
  rightPositionLabel = Rect(horizontalRightX, horizontalFaderY + 7, horizontalRightX + b, horizontalFaderY + 22);

  upperLine = H - 107;
  lowerLine = H - 63;
  presetLine = H - 131;

  // Preset strip: one centred row.
  presetStrip = Rect(panels ? 10 : W, H - 135, panels ? W - 10 : 2 * W, H - 112);
  ResetStrip(presetStrip.W(), presetStrip.W() - 10);
  const int32_t nameY = H - 130;
  PlaceRow(-1, 69, &presetsButton.x, &presetsButton.y, presetLine, true, 0);
  PlaceRow(-1, 26, &presetArrows[0].x, &presetArrows[0].y, presetLine, true, 0);
  PlaceRow(-1, 26, &presetArrows[1].x, &presetArrows[1].y, presetLine, true, 0);
  PlaceRow(-1, 185, &presetName.x, &presetName.y, nameY, true, 0);
  PlaceRow(-1, 26, &presetArrows[2].x, &presetArrows[2].y, presetLine, true, 0);
  PlaceRow(-1, 26, &presetArrows[3].x, &presetArrows[3].y, presetLine, true, 0);
  PlaceRow(-1, 53, &compareAB.x, &compareAB.y, presetLine, true, 0);
  for (LayoutSlot& quick : quickPresets) PlaceRow(-1, 37, &quick.x, &quick.y, presetLine, true, 0);
  CentreStrip(presetStrip.left, 0);

  // Main panel.
  mainPanel = Rect(panels ? 10 : W, H - 108, panels ? W - 148 : 2 * W, H - 5);
  // Must be set before the sections are placed, because EndPage reads it for each page.
  tabWidth = allInOne ? 0 : 100;
  headerY = H - 103;
  logoX = panels ? W - 138 : W;
  logoY = H - 107;
  secondLogoY = H - 92;
  channelCaptionY = H - 91;
  channelNameY = H - 75;
  channelSwatchY = H - 59;
  channelSwitchY = H - 39;
  ResetStrip(mainPanel.W(), mainPanel.W() - tabWidth - 10);
  for (int32_t bit = 0; bit < kMenuSectionSlots; ++bit) {
    // A slot that no header is placed for keeps these values.
    headerX[bit] = 0;
    headerColumn[bit] = -1;
  }
  PlaceSectionColumns();
  // The last page is centred like the others; the all-in-one strip starts at the panel's left.
  if (allInOne) ShiftPlaced(mainPanel.left + tabWidth + 5);
  else CentreStrip(mainPanel.left, tabWidth);
}

void EditorLayout::PlaceSectionColumns() {
  const int32_t u = upperLine, d = lowerLine, H = height;
  auto column = [this](int32_t bit, int32_t columnWidth, int32_t& x) {
    PlaceRow(bit, columnWidth, &x, nullptr, 0, true, 0);
  };
  // A shared slot takes no space and hides with the column that follows it when that is scrolled
  // off. Its width still matters: if it does not fit, it marks the strip full and hides the
  // columns behind it.
  auto shared = [this](int32_t bit, int32_t columnWidth, LayoutSlot& slot, int32_t y, int32_t offset) {
    PlaceRow(bit, columnWidth, &slot.x, &slot.y, y, false, offset);
  };

  column(-1, 48, alwaysColumnX);
  // The column above was placed with counting off, so it stays at any scroll and has no index; the
  // first header gets index 0.
  countingOff = 0;

  PlaceHeader(kMenuCtrl);
  for (int32_t* x : {&bypassFreezeX, &syncFreezeAllX, &midSideTwoChannelsX, &parallelAvgSumX}) column(kMenuCtrl, 48, *x);

  PlaceHeader(kMenuEq);
  PlaceGap(kMenuEq);
  const int32_t addY = static_cast<int32_t>(u + 20 + 22.5);
  // With 97 px or less left, this slot hides the whole filter number group, although
  // previousFilter alone would fit in 27.
  shared(kMenuEq, 97, numberText, u, 0);
  shared(kMenuEq, 71, automationCaption, H - 42, 26);
  shared(kMenuEq, 26, soloInvert, H - 47, 0);
  shared(kMenuEq, 53, addButton, addY, 0);
  shared(kMenuEq, 53, deleteButton, addY, 53);
  PlaceRow(kMenuEq, 26, &previousFilter.x, &previousFilter.y, u + 17, true, 0);
  PlaceRow(kMenuEq, 54, &filterNumber.x, &filterNumber.y, u + 17, true, 0);
  PlaceRow(kMenuEq, 26, &nextFilter.x, &nextFilter.y, u + 17, true, 0);
  column(kMenuEq, 48, lockEnableX);
  column(kMenuEq, 69, typeSelectorX);
  column(kMenuEq, 69, frequencyKnobX);
  column(kMenuEq, 69, gainKnobX);
  // Lies over the three 53 px knobs that follow; with 154 px or less left they all hide, not just
  // the last one.
  shared(kMenuEq, 154, filterModeCaption, d + 30, 0);
  column(kMenuEq, 53, orderKnobX);
  column(kMenuEq, 53, qualityKnobX);
  column(kMenuEq, 53, rippleKnobX);
  column(kMenuEq, 69, channelModelX);

  PlaceHeader(kMenuMidi);
  column(kMenuMidi, 48, midiOnClearAllX);
  column(kMenuMidi, 48, midiLearnClearX);
  // Ends the first of four pages. The last one is left open, for Compute to shift.
  EndPage();

  PlaceHeader(kMenuFft);
  shared(kMenuFft, 69, windowCaption, u + 17, 0);
  column(kMenuFft, 69, fftSizeCaptionX);
  column(kMenuFft, 53, fftAverageKnobX);
  column(kMenuFft, 53, tiltKnobX);

  PlaceHeader(kMenuTools);
  column(kMenuTools, 48, nyquistCorrelatorX);
  column(kMenuTools, 48, meterSwitchX);
  column(kMenuTools, 69, dbCaptionsX);
  column(kMenuTools, 37, transitionKnobsX);

  PlaceHeader(kMenuMod);
  column(kMenuMod, 53, protectSwapX);
  column(kMenuMod, 53, protectAtKnobX);
  column(kMenuMod, 48, phaseMonoX);
  // The empty slot MUTE's column shares; as wide as the column, it never decides anything.
  PlaceRow(kMenuMod, 48, nullptr, nullptr, 0, false, 0);
  column(kMenuMod, 48, muteX);
  column(kMenuMod, 48, panKnobX);
  EndPage();

  PlaceHeader(kMenuGfx1);
  for (int32_t* x : {&filledShiftX, &extFillShiftX, &aliasX, &smoothKnobX, &blendKnobX}) column(kMenuGfx1, 53, *x);

  PlaceHeader(kMenuGfx2);
  column(kMenuGfx2, 53, gridX);
  column(kMenuGfx2, 53, preInfoX);
  column(kMenuGfx2, 48, contourZPerspectiveX);

  PlaceHeader(kMenu3d);
  column(kMenu3d, 53, gapKnobX);
  column(kMenu3d, 53, spreadKnobX);
  column(kMenu3d, 37, barContourKnobsX);

  PlaceHeader(kMenuLgt1);
  column(kMenuLgt1, 32, emissiveKnobX);
  column(kMenuLgt1, 32, ambientKnobX);
  // Kept as a placeholder over DIF and SPC: with 64 px or less left, neither of the two shows, not DIF alone.
  PlaceRow(kMenuLgt1, 64, nullptr, nullptr, 0, false, 8);
  column(kMenuLgt1, 32, diffuseKnobX);
  column(kMenuLgt1, 32, specularKnobX);

  PlaceHeader(kMenuLgt2);
  column(kMenuLgt2, 48, lightSwitchesX);
  column(kMenuLgt2, 37, lightColorsX);
  for (int32_t& x : lightPositionX) column(kMenuLgt2, 32, x);

  PlaceHeader(kMenuCol);
  static constexpr int32_t kColorKnobWidths[6] = {32, 32, 37, 32, 32, 32};
  for (int32_t i = 0; i < 6; ++i) column(kMenuCol, kColorKnobWidths[i], colorKnobX[i]);
  EndPage();

  PlaceHeader(kMenuSnd);
  column(kMenuSnd, 48, sendColumnX);
  PlaceGap(kMenuSnd);
  column(kMenuSnd, 53, sideChainColumnX);

  PlaceHeader(kMenuRcv1);
  column(kMenuRcv1, 48, receiveColumnX[0]);
  column(kMenuRcv1, 48, receiveColumnX[1]);

  PlaceHeader(kMenuRcv2);
  for (int32_t i = 2; i < 8; ++i) column(kMenuRcv2, 48, receiveColumnX[i]);
  // The gap adds to the cursor, so on a centred page it moves the row left by half its width.
  PlaceGap(kMenuRcv2);
}

// Four tabs of 25.75 px fill the panel's 103 px. Truncating after the multiplication keeps the
// error from adding up: at height 600 they start at 492, 517, 543 and 569, each one pixel below
// the end of the tab before. With allInOne tabWidth is 0 and the rectangle is empty.
Rect EditorLayout::TabRect(int32_t page) const {
  const double top = height - 108;
  return Rect(mainPanel.left, static_cast<int32_t>(top + page * 25.75), mainPanel.left + tabWidth,
              static_cast<int32_t>(top + (page + 1) * 25.75 - 1));
}
