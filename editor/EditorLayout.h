#pragma once
// Where every part of the editor goes for a window size and the four layout parameters: the top bar, the
// analyser with its frame, zoom faders and level meter, the preset strip, and the bottom panel whose menu
// sections stand side by side as columns. Pure integer arithmetic on the record itself: no controls, no
// plug-in, no allocation. The plug-in keeps one record; the editor's thread computes it and moves the
// controls to what it holds, the analyser and the key catcher read it there.
#include <cstdint>

#include "framework/graphics/GraphicsTypes.h"
#include "vocab/FilterTypes.h"

// Bit numbers of the menu sections in "Menu mask". 31 header slots exist; the numbers in between are unused.
enum MenuSectionBit : int32_t {
  kMenuCtrl = 0,
  kMenuEq = 2,
  kMenuMidi = 3,
  kMenuFft = 8,
  kMenuTools = 9,
  kMenuMod = 10,
  kMenuGfx1 = 16,
  kMenuGfx2 = 17,
  kMenu3d = 18,
  kMenuLgt1 = 19,
  kMenuLgt2 = 20,
  kMenuCol = 22,
  kMenuSnd = 24,
  kMenuRcv1 = 25,
  kMenuRcv2 = 26,
  kMenuSectionSlots = 31,
};

// The set of open menu sections, one bit per `MenuSectionBit`.
using MenuMask = uint32_t;
// EQ, TOOLS, GFX1, SND and RCV1 open: the parameter's default.
constexpr MenuMask kDefaultMenuMask = 0x7B81FAF4u;
// The mask the plug-in's first layout is computed with, before the parameters count.
constexpr MenuMask kConstructionMenuMask = 0xFFFFu;

// Bit 31 and anything outside 0 .. 30 count as closed.
constexpr bool MenuSectionOpen(MenuMask mask, int32_t bit) {
  return bit >= 0 && bit < kMenuSectionSlots && ((mask >> bit) & 1u) != 0;
}

// One placed control whose row gives it its own line: x and y, both 0 until placed, x parked right of the
// window (and y 0) while hidden.
struct LayoutSlot {
  int32_t x = 0;
  int32_t y = 0;
  constexpr bool operator==(const LayoutSlot&) const = default;
};

struct EditorLayout {
  static constexpr int32_t kMaxPlaced = 250;
  // How far right of the window a hidden column is parked.
  static constexpr int32_t kParkOffset = 50;
  static constexpr int32_t kHeaderWidth = 25;
  static constexpr int32_t kGapWidth = 5;
  static constexpr int32_t kSectionHeight = 103;
  static constexpr int32_t kHelpWidth = 35, kHelpHeight = 15;
  static constexpr int32_t kZoomLabelWidth = 25, kZoomLabelHeight = 14;
  // The filter-type picker: four columns of 64-pixel frames, a row for every four types.
  static constexpr int32_t kBitmapPickerWidth = 4 * 64 + 50;
  static constexpr int32_t kBitmapPickerHeight = (kNumFilterTypes + 3) / 4 * (64 + 5) + 5;

  // Where the controls of a column sit relative to its x (the column's own lines are upperLine and lowerLine):
  // a switch 12 px in; the SHIFT and EXTSHIFT knobs 8 px in; the blend-method caption 62 px below the upper
  // line; light colour 1 and 2 19 px below the upper and the lower line.
  static constexpr int32_t kSwitchInset = 12;
  static constexpr int32_t kShiftKnobInset = 8;
  static constexpr int32_t kBlendCaptionDrop = 62;
  static constexpr int32_t kLightColorDrop = 19;
  // A channel column (send, side chain, receives): texts, captions, name input and swatch 5 px in; the solo
  // switch 4 px and the hide switch 25 px in. Its rows are channelCaptionY … channelSwitchY below.
  static constexpr int32_t kChannelInset = 5;
  static constexpr int32_t kChannelSoloInset = 4;
  static constexpr int32_t kChannelHideInset = 25;

  // ---- The strip being filled (scratch of Compute and PlaceRow) ----
  int32_t remaining = 0;   // width still free
  int32_t stripWidth = 0;  // width the strip is centred in
  int32_t cursor = 0;      // x of the next column, from the strip's left edge
  int32_t counted = 0;     // advancing columns met since counting was switched on
  int32_t seen = 0;        // advancing columns met in this strip
  uint8_t countingOff = 1;
  int32_t scroll = 0;      // leading counted columns to hide (all-in-one only)
  MenuMask menuMask = kConstructionMenuMask;
  // The x fields placed in this strip, shifted together once the strip is done. They point into the record
  // they were placed in: meaningless in a copy.
  int32_t* placed[kMaxPlaced] = {};
  int32_t placedCount = 0;
  uint8_t full = 0;        // a column did not fit: the rest of the strip is hidden

  // ---- Inputs ----
  int32_t width = 1024;
  int32_t height = 600;
  // Per `MenuSectionBit`: the header's x (0 for slots without a section), and its counted-column index, the
  // scroll that brings it to the front (-1 when it was met with counting off).
  int32_t headerX[kMenuSectionSlots] = {};
  int32_t headerColumn[kMenuSectionSlots] = {};
  bool allInOne = false;
  int32_t displayMode = 0;
  bool showMeter = true;

  // ---- Top bar ----
  Rect helpButton;
  int32_t sizeBoxY = 0;
  int32_t widthBoxX = 0;   // "Display resolution width" caption
  int32_t timesTextX = 0;  // the "x" between the two boxes
  int32_t heightBoxX = 0;  // "Display resolution height" caption

  // ---- Analyser ----
  Rect frame;     // the grey frame panel, shown in display mode 0 only
  Rect analyser;
  int32_t meterWidth = 0;
  Rect meter;     // beside the analyser; the analyser is narrower by its width only while the meter is shown

  // Vertical zoom faders: one x, one length, the top of each.
  int32_t verticalFaderX = 0;
  int32_t verticalFaderLength = 0;
  int32_t verticalTopY = 0;          // 143 "Vertical top"
  int32_t verticalBottomY = 0;       // 144 "Vertical bottom"
  int32_t signalVerticalTopY = 0;    // 147 "Signal vertical top"
  int32_t signalVerticalBottomY = 0; // 148 "Signal vertical bottom"
  Rect vertLabel;   // "VERT"
  Rect zoomLabel;   // "ZOOM"

  // Horizontal zoom faders below the analyser.
  int32_t horizontalFaderY = 0;
  int32_t horizontalFaderLength = 0;
  int32_t horizontalLeftX = 0;   // 145 "Spectrum horizontal left"
  int32_t horizontalRightX = 0;  // 146 "Spectrum horizontal right"
  Rect leftPositionLabel;   // "LEFT POSITION", spanning fader 145
  Rect rightPositionLabel;  // "RIGHT POSITION", spanning fader 146

  // ---- Lines of the bottom area ----
  int32_t upperLine = 0;
  int32_t lowerLine = 0;
  int32_t presetLine = 0;

  // ---- Preset strip ----
  Rect presetStrip;
  LayoutSlot presetsButton;
  LayoutSlot presetArrows[4];  // up (previous slot), left (previous preset), right (next preset), down (next slot)
  LayoutSlot presetName;
  LayoutSlot compareAB;
  LayoutSlot quickPresets[8];  // "A" … "H"

  // ---- Main panel ----
  Rect mainPanel;
  int32_t tabWidth = 0;  // 0 in all-in-one mode
  int32_t headerY = 0;
  int32_t logoX = 0;
  int32_t logoY = 0;
  int32_t secondLogoY = 0;
  int32_t channelCaptionY = 0;  // channel caption, "CHAIN" or a receive's channel caption
  int32_t channelNameY = 0;     // name input
  int32_t channelSwatchY = 0;   // colour swatch
  int32_t channelSwitchY = 0;   // solo and hide switches

  // Columns of the main panel, named by what they hold ("upper / lower" line). Hidden: x = width + 50.
  int32_t alwaysColumnX = 0;  // "AIO" / "3D"
  // CTRL
  int32_t bypassFreezeX = 0;        // BYPASS / FREEZE
  int32_t syncFreezeAllX = 0;       // SYNC R / FRZ A
  int32_t midSideTwoChannelsX = 0;  // M/S / 2 CHAN
  int32_t parallelAvgSumX = 0;      // PARAL / AVG SUM
  // EQ: the first five share the x of the previous-filter arrow's column.
  LayoutSlot numberText;
  LayoutSlot automationCaption;
  LayoutSlot soloInvert;
  LayoutSlot addButton;
  LayoutSlot deleteButton;
  LayoutSlot previousFilter;
  LayoutSlot filterNumber;
  LayoutSlot nextFilter;
  int32_t lockEnableX = 0;      // LOCK / ENABLE
  int32_t typeSelectorX = 0;
  int32_t frequencyKnobX = 0;
  int32_t gainKnobX = 0;
  LayoutSlot filterModeCaption;  // shares the ORDER column's x
  int32_t orderKnobX = 0;
  int32_t qualityKnobX = 0;
  int32_t rippleKnobX = 0;
  int32_t channelModelX = 0;    // CHANNEL / MODEL captions
  // MIDI
  int32_t midiOnClearAllX = 0;  // ON / CLALL
  int32_t midiLearnClearX = 0;  // LEARN / CLEAR
  // FFT: the "FFT TYPE" text sits at (windowCaption.x, upperLine).
  LayoutSlot windowCaption;
  int32_t fftSizeCaptionX = 0;  // lower line
  int32_t fftAverageKnobX = 0;
  int32_t tiltKnobX = 0;
  // TOOLS
  int32_t nyquistCorrelatorX = 0;  // NYQUIST / CORR
  int32_t meterSwitchX = 0;        // METER
  int32_t dbCaptionsX = 0;         // DB TOP / DB SIZE
  int32_t transitionKnobsX = 0;    // TRTIME / TRHOLD
  // MOD
  int32_t protectSwapX = 0;      // PROTECT / SWAP LR
  int32_t protectAtKnobX = 0;    // PROT AT
  int32_t phaseMonoX = 0;        // PHASE / MONO
  int32_t muteX = 0;             // MUTE
  int32_t panKnobX = 0;          // PAN
  // GFX1: SHIFT and EXTSHIFT knobs on the lower line, kShiftKnobInset in.
  int32_t filledShiftX = 0;      // FILLED / SHIFT
  int32_t extFillShiftX = 0;     // EXTFILL / EXTSHIFT
  int32_t aliasX = 0;            // ALIAS
  int32_t smoothKnobX = 0;       // SMOOTH
  int32_t blendKnobX = 0;        // BLEND; blend-method caption at (x, upperLine + kBlendCaptionDrop)
  // GFX2
  int32_t gridX = 0;                   // GRID 1 / GRID 2
  int32_t preInfoX = 0;                // PRE / INFO
  int32_t contourZPerspectiveX = 0;    // CONT Z / PSCV
  // 3D
  int32_t gapKnobX = 0;
  int32_t spreadKnobX = 0;
  int32_t barContourKnobsX = 0;  // BAR / CONT
  // LGT1
  int32_t emissiveKnobX = 0;  // EMT
  int32_t ambientKnobX = 0;   // AMB / ambient colour swatch
  int32_t diffuseKnobX = 0;   // DIF
  int32_t specularKnobX = 0;  // SPC
  // LGT2
  int32_t lightSwitchesX = 0;     // LGT1 / LGT2 switches
  int32_t lightColorsX = 0;       // light colour 1 / light colour 2, kLightColorDrop below each line
  int32_t lightPositionX[3] = {};  // light 1 X, Y, Z knobs / light 2 X, Y, Z knobs
  // COL: Text / Sec R, G, B, then View / Back R, G, B.
  int32_t colorKnobX[6] = {};
  // SND, RCV1, RCV2
  int32_t sendColumnX = 0;
  int32_t sideChainColumnX = 0;
  int32_t receiveColumnX[8] = {};  // receive 1 … 8

  // Places one column of the strip being filled. bit -1: always shown; x and y may be null; yValue is y when
  // placed; a column with advance clear stacks on the next advancing one. Hidden (section closed, strip
  // full, scrolled away, or remaining <= width): x parked at width + 50, y 0, and the strip marked full when
  // the column did not fit after something was placed. Advancing columns are counted, placed or not. True
  // when placed. Editor's thread.
  bool PlaceRow(int32_t bit, int32_t columnWidth, int32_t* x, int32_t* y, int32_t yValue, bool advance,
                int32_t offset);

  // Fills the record for width × height and the inputs: scroll is the main panel's scroll (used in all-in-one
  // mode only), menuMask "Menu mask" as an integer. Editor's thread, or the constructor before the editor
  // exists; never allocates.
  void Compute(bool allInOneInput, int32_t displayModeInput, int32_t scrollInput, int32_t menuMaskInput,
               bool showMeterInput);

  // Tab i (0 … 3) of the main panel's tab column, top to bottom, with right and bottom inclusive like the
  // panel draws them: x from the panel's left to left + tabWidth, rows split from the panel's 103 in four.
  Rect TabRect(int32_t page) const;

  bool operator==(const EditorLayout&) const = default;

 private:
  // A new strip: nothing placed, counting off.
  void ResetStrip(int32_t stripWidthInput, int32_t remainingInput);
  void ShiftPlaced(int32_t dx);
  // Moves the placed columns so the strip's content is centred in stripWidth after a tab column of `tab`.
  void CentreStrip(int32_t left, int32_t tab);
  // A section header at 25 px, then its counted-column index.
  void PlaceHeader(MenuSectionBit bit);
  // 5 px between columns of an open section, unless scrolled away or out of room.
  void PlaceGap(MenuSectionBit bit);
  // The end of a page in tab mode: the page is centred and the next one starts over the same area.
  void EndPage();
  void PlaceSectionColumns();
};
