#pragma once
// The tags of the editor's controls that report to Varomindel::HandleControlEvent. Controls that only change a
// parameter carry no tag (-1). Tags 20 to 22 are not dispatched: they let the analyser's and the track window's
// mouse-leave handling recognise the analyser and the two hover windows. Plain numbers; any thread.
#include <cstdint>

enum EditorTag : int32_t {
  kTagPresetsButton = 0,
  kTagQuickPresetA = 1,  // .. kTagQuickPresetH = 8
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
  kTagAnalyser = 20,
  kTagFilterInfo = 21,
  kTagTrackControl = 22,
  kTagLogo = 23,
};
