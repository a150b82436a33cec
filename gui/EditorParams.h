#pragma once
// The plug-in parameters that some controls of the library reach by their role rather than by the
// parameter they are bound to. The plug-in's own table checks that it agrees.
inline constexpr int kDisplayModeParamIdx = 130;        // "Display Mode": 0 default, 1 control hover, 2 full window
inline constexpr int kMenuMaskParamIdx = 134;           // "Menu mask": one bit per menu section, 0 .. 2^31 - 1
inline constexpr int kPanelParamIdx = 264;              // "Panel": the main panel's page
inline constexpr int kFirstReceiveChannelParamIdx = 179;  // "Channel receive" of receive slot 0
inline constexpr int kReceiveSlotParamStride = 4;       // parameters per receive slot
inline constexpr int kEditorReceiveSlots = 8;

// "Channel receive" of receive slot 0 .. 7, or -1 for any other slot.
constexpr int ReceiveChannelParamIdx(int slot) {
  return slot >= 0 && slot < kEditorReceiveSlots ? kFirstReceiveChannelParamIdx + kReceiveSlotParamStride * slot : -1;
}
