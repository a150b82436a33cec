#pragma once
// The tags the editor builder gives the controls that report to the plug-in's control-event handler, and the
// ones that only identify a window to the analyser's hover handling. Every other control keeps tag -1.
#include <cstdint>

enum EditorTag : int32_t {
  kTagPresetsButton = 0,
  kTagQuickPresetA = 1,  // … kTagQuickPresetH
  kTagQuickPresetH = 8,
  kTagCompareAB = 9,
  kTagPreviousSlot = 10,
  kTagPreviousPreset = 11,
  kTagNextPreset = 12,
  kTagNextSlot = 13,
  kTagPresetManager = 14,
  kTagPreviousFilter = 15,
  kTagNextFilter = 16,
  kTagAddFilter = 17,
  kTagDeleteFilter = 18,
  kTagSoloInvertFilter = 19,
  // 20 is the analyser view's, kTagAnalyser, declared with the view.
  kTagFilterInfo = 21,
  kTagTrackControl = 22,
  kTagLogo = 23,
};
