/*
 * Runs the editor's layout computation for a set of inputs and compares the resulting coordinates
 * with expected numbers. A test fills in the inputs, gets a computed record back, and reads it
 * through pointers to its slots or through named readers, which pair the text of a member
 * expression with a function that fetches it. The comparison returns its failures as text, so a
 * test can expect an empty list and still see each wrong value by name.
 */
#pragma once
// Shared by the layout tests: a computed record from one line, readable rectangles in failure messages, and
// every x of the main panel's columns by name.
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "editor/EditorLayout.h"

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as Rect.
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// Each field has a default, so a test sets just those it varies, for example the width alone.
struct LayoutInputs {
  int32_t width = 1024, height = 600;
  bool allInOne = false;
  int32_t displayMode = 0;
  int32_t scroll = 0;
  uint32_t menuMask = kDefaultMenuMask;
  bool showMeter = true;
};

inline EditorLayout Computed(const LayoutInputs& in) {
  EditorLayout layout;
  // The size goes in through the record itself and not as an argument, so it has to be set before
  // Compute runs.
  layout.width = in.width;
  layout.height = in.height;
  // The mask is held unsigned but passed signed; the cast keeps its bit pattern, top bit included.
  layout.Compute(in.allInOne, in.displayMode, in.scroll, static_cast<int32_t>(in.menuMask), in.showMeter);
  return layout;
}

// The preset row in row order: PRESETS, the up and left arrows, the name, the right and down arrows, A/B,
// then "A" … "H".
inline std::array<const LayoutSlot*, 15> PresetRow(const EditorLayout& l) {
  // The pointers refer into l, so the record must outlive the array. Passing a temporary from
  // Computed would leave them dangling once the statement ends.
  return {&l.presetsButton,  &l.presetArrows[0], &l.presetArrows[1], &l.presetName,      &l.presetArrows[2],
          &l.presetArrows[3], &l.compareAB,      &l.quickPresets[0], &l.quickPresets[1], &l.quickPresets[2],
          &l.quickPresets[3], &l.quickPresets[4], &l.quickPresets[5], &l.quickPresets[6], &l.quickPresets[7]};
}

// A named value of a computed record.
struct LayoutValue {
  const char* name;
  // A plain function pointer is enough, because the lambdas that LAYOUT_VALUE makes capture
  // nothing.
  int32_t (*read)(const EditorLayout&);
};
// The # operator takes the argument as spelled, so headerX[kMenuCtrl] is both the name shown and
// the member read. The lambda's parameter has to be called l, because the expression is placed
// after "l.".
#define LAYOUT_VALUE(expr) LayoutValue{#expr, [](const EditorLayout& l) { return l.expr; }}

// Every x the main panel's strip writes, in strip order (headers included).
inline const std::vector<LayoutValue>& MainStripXs() {
  // Built on the first call and kept for the rest of the program, so callers may hold on to the
  // reference.
  static const std::vector<LayoutValue> xs = {
      LAYOUT_VALUE(alwaysColumnX),
      LAYOUT_VALUE(headerX[kMenuCtrl]),
      LAYOUT_VALUE(bypassFreezeX),
      LAYOUT_VALUE(syncFreezeAllX),
      LAYOUT_VALUE(midSideTwoChannelsX),
      LAYOUT_VALUE(parallelAvgSumX),
      LAYOUT_VALUE(headerX[kMenuEq]),
      LAYOUT_VALUE(numberText.x),
      LAYOUT_VALUE(automationCaption.x),
      LAYOUT_VALUE(soloInvert.x),
      LAYOUT_VALUE(addButton.x),
      LAYOUT_VALUE(deleteButton.x),
      LAYOUT_VALUE(previousFilter.x),
      LAYOUT_VALUE(filterNumber.x),
      LAYOUT_VALUE(nextFilter.x),
      LAYOUT_VALUE(lockEnableX),
      LAYOUT_VALUE(typeSelectorX),
      LAYOUT_VALUE(frequencyKnobX),
      LAYOUT_VALUE(gainKnobX),
      LAYOUT_VALUE(filterModeCaption.x),
      LAYOUT_VALUE(orderKnobX),
      LAYOUT_VALUE(qualityKnobX),
      LAYOUT_VALUE(rippleKnobX),
      LAYOUT_VALUE(channelModelX),
      LAYOUT_VALUE(headerX[kMenuMidi]),
      LAYOUT_VALUE(midiOnClearAllX),
      LAYOUT_VALUE(midiLearnClearX),
      LAYOUT_VALUE(headerX[kMenuFft]),
      LAYOUT_VALUE(windowCaption.x),
      LAYOUT_VALUE(fftSizeCaptionX),
      LAYOUT_VALUE(fftAverageKnobX),
      LAYOUT_VALUE(tiltKnobX),
      LAYOUT_VALUE(headerX[kMenuTools]),
      LAYOUT_VALUE(nyquistCorrelatorX),
      LAYOUT_VALUE(meterSwitchX),
      LAYOUT_VALUE(dbCaptionsX),
      LAYOUT_VALUE(transitionKnobsX),
      LAYOUT_VALUE(headerX[kMenuMod]),
      LAYOUT_VALUE(protectSwapX),
      LAYOUT_VALUE(protectAtKnobX),
      LAYOUT_VALUE(phaseMonoX),
      LAYOUT_VALUE(muteX),
      LAYOUT_VALUE(panKnobX),
      LAYOUT_VALUE(headerX[kMenuGfx1]),
      LAYOUT_VALUE(filledShiftX),
      LAYOUT_VALUE(extFillShiftX),
      LAYOUT_VALUE(aliasX),
      LAYOUT_VALUE(smoothKnobX),
      LAYOUT_VALUE(blendKnobX),
      LAYOUT_VALUE(headerX[kMenuGfx2]),
      LAYOUT_VALUE(gridX),
      LAYOUT_VALUE(preInfoX),
      LAYOUT_VALUE(contourZPerspectiveX),
      LAYOUT_VALUE(headerX[kMenu3d]),
      LAYOUT_VALUE(gapKnobX),
      LAYOUT_VALUE(spreadKnobX),
      LAYOUT_VALUE(barContourKnobsX),
      LAYOUT_VALUE(headerX[kMenuLgt1]),
      LAYOUT_VALUE(emissiveKnobX),
      LAYOUT_VALUE(ambientKnobX),
      LAYOUT_VALUE(diffuseKnobX),
      LAYOUT_VALUE(specularKnobX),
      LAYOUT_VALUE(headerX[kMenuLgt2]),
      LAYOUT_VALUE(lightSwitchesX),
      LAYOUT_VALUE(lightColorsX),
      LAYOUT_VALUE(lightPositionX[0]),
      LAYOUT_VALUE(lightPositionX[1]),
      LAYOUT_VALUE(lightPositionX[2]),
      LAYOUT_VALUE(headerX[kMenuCol]),
      LAYOUT_VALUE(colorKnobX[0]),
      LAYOUT_VALUE(colorKnobX[1]),
      LAYOUT_VALUE(colorKnobX[2]),
      LAYOUT_VALUE(colorKnobX[3]),
      LAYOUT_VALUE(colorKnobX[4]),
      LAYOUT_VALUE(colorKnobX[5]),
      LAYOUT_VALUE(headerX[kMenuSnd]),
      LAYOUT_VALUE(sendColumnX),
      LAYOUT_VALUE(sideChainColumnX),
      LAYOUT_VALUE(headerX[kMenuRcv1]),
      LAYOUT_VALUE(receiveColumnX[0]),
      LAYOUT_VALUE(receiveColumnX[1]),
      LAYOUT_VALUE(headerX[kMenuRcv2]),
      LAYOUT_VALUE(receiveColumnX[2]),
      LAYOUT_VALUE(receiveColumnX[3]),
      LAYOUT_VALUE(receiveColumnX[4]),
      LAYOUT_VALUE(receiveColumnX[5]),
      LAYOUT_VALUE(receiveColumnX[6]),
      LAYOUT_VALUE(receiveColumnX[7]),
  };
  return xs;
}

// Checks each expected value of a record; a failure names the value.
struct Expected {
  LayoutValue value;
  int32_t expected;
};

// Goes through the whole list instead of stopping at the first difference. Expecting 40 for gridX
// when the record holds 42 yields "gridX = 42, expected 40"; an empty result means that all values
// match.
inline std::vector<std::string> Mismatches(const EditorLayout& layout, const std::vector<Expected>& expected) {
  std::vector<std::string> out;
  for (const Expected& e : expected) {
    const int32_t got = e.value.read(layout);
    if (got != e.expected)
      out.push_back(std::string(e.value.name) + " = " + std::to_string(got) + ", expected " + std::to_string(e.expected));
  }
  return out;
}
