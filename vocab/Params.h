#pragma once
// Fixed parameter indices of the plug-in, their groups and the layout of the default colour palette. The table
// that declares each parameter is the plug-in's (plugin/ParamTable.h). No state; any thread.
#include <array>
#include <cstdint>

// Indices 0..302. Each enumerator carries the parameter's name; repeated groups (automation blocks,
// receive slots, reserved rows) only name their first index and are reached through the helpers below.
enum ParamIndex : int {
  kFunction = 0,               // "Function"
  kBypass = 1,                 // "Bypass on/off"
  kFreeze = 2,                 // "Freeze on/off"
  kFreezeAllToggle = 3,        // "Freeze all toggle"
  kFirstAutomationParam = 4,   // "Filter enabled 1" … "Filter dummy 10" (4..103)
  kModifiedParam = 104,        // "Modified parameter"
  kReserved1 = 105,            // "Reserved parameter 1" … "11" (105..115)
  kFilterMode = 116,           // "Filter mode"
  kPhaseOn = 117,              // "Phase on/off"
  kMonoOn = 118,               // "Mono on/off"
  kGainProtectionOn = 119,     // "Gain protection on/off"
  kGainProtectionAt = 120,     // "Gain protection at"
  kOutputGain = 121,           // "Gain"
  kSwapLROn = 122,             // "Swap LR on/off"
  kAnalyserWindow = 123,       // "Window"
  kFftAverage = 124,           // "FFT Average"
  kFftSize = 125,              // "FFT Size"
  kAnalyserTilt = 126,         // "Tilt"
  kNyquistMode = 127,          // "Nyquist mode"
  kCorrelator = 128,           // "Correlator"
  k3dMode = 129,               // "3d mode"
  kDisplayMode = 130,          // "Display Mode"
  kDisplayWidth = 131,         // "Display resolution width"
  kDisplayHeight = 132,        // "Display resolution height"
  kAllInOne = 133,             // "All in one"
  kMenuMask = 134,             // "Menu mask"
  kFps = 135,                  // "FPS"
  kTwoChannelsOn = 136,        // "2 channels on/off"
  kMidSideOn = 137,            // "Mid/Side on/off"
  kFilledOn = 138,             // "Filled on/off"
  kAntialiasOn = 139,          // "Antialias on/off"
  kSmoothWidth = 140,          // "Smooth width"
  kBlend = 141,                // "Blend"
  kBlendMethod = 142,          // "Blend Method"
  kVerticalTop = 143,          // "Vertical top"
  kVerticalBottom = 144,       // "Vertical bottom"
  kSpectrumLeft = 145,         // "Spectrum horizontal left"
  kSpectrumRight = 146,        // "Spectrum horizontal right"
  kSignalTop = 147,            // "Signal vertical top"
  kSignalBottom = 148,         // "Signal vertical bottom"
  kShowPost = 149,             // "Show post"
  kExternFill = 150,           // "Extern fill"
  kExternShift = 151,          // "Extern shift"
  kGridBack = 152,             // "Grid back"
  kGridBottom = 153,           // "Grid bottom"
  kReserved12 = 154,           // "Reserved parameter 12" … "16" (154..158)
  kTextR = 159,                // "Text R"
  kTextG = 160,                // "Text G"
  kTextB = 161,                // "Text B"
  kSecR = 162,                 // "Sec R"
  kSecG = 163,                 // "Sec G"
  kSecB = 164,                 // "Sec B"
  kViewR = 165,                // "View R"
  kViewG = 166,                // "View G"
  kViewB = 167,                // "View B"
  kBackR = 168,                // "Back R"
  kBackG = 169,                // "Back G"
  kBackB = 170,                // "Back B"
  kSyncToReceives = 171,       // "Sync to receives"
  kChannelSend = 172,          // "Channel send"
  kSendColor = 173,            // "Color"
  kSendSoloOn = 174,           // "Solo on/off"
  kSendHideOn = 175,           // "Hide on/off"
  kSideChainColor = 176,       // "Color SC"
  kSideChainSoloOn = 177,      // "Solo SC on/off"
  kSideChainHideOn = 178,      // "Hide SC on/off"
  kFirstReceiveSlotParam = 179,  // "Channel receive" … "Hide receive on/off 8" (179..210)
  kRotationX = 211,            // "Rotation X spec"
  kRotationY = 212,            // "Rotation Y spec"
  kRotationZ = 213,            // "Rotation Z spec"
  kPositionX = 214,            // "Position X spec"
  kPositionY = 215,            // "Position Y spec"
  kPositionZ = 216,            // "Position Z spec"
  kBarWidth = 217,             // "Bar width"
  kChannelGap = 218,           // "Channel gap"
  kContour = 219,              // "Contour"
  kContourZ = 220,             // "Contour Z"
  kContourZNew = 221,          // "Contour Z (new)"
  kSpread = 222,               // "Spread"
  kThreading = 223,            // "Threading"
  kLight1On = 224,             // "Light 1"
  kLight1Color = 225,          // "Light color 1"
  kLight1X = 226,              // "Light 1 position X"
  kLight1Y = 227,              // "Light 1 position Y"
  kLight1Z = 228,              // "Light 1 Position Z"
  kLight2On = 229,             // "Light 2"
  kLight2Color = 230,          // "Light color 2"
  kLight2X = 231,              // "Light 2 position X"
  kLight2Y = 232,              // "Light 2 position Y"
  kLight2Z = 233,              // "Light 2 Position Z"
  kMatEmissive = 234,          // "Mat emissive"
  kMatAmbient = 235,           // "Mat ambient"
  kMatDiffuse = 236,           // "Mat diffuse"
  kMatSpecular = 237,          // "Mat specular"
  kAmbientColor = 238,         // "Ambient color"
  kPerspective = 239,          // "Perspective"
  kFilterInfoOn = 240,         // "Filter info"
  kShowRmsMeter = 241,         // "Show RMS meter"
  kRmsTopDb = 242,             // "RMS top db position"
  kRmsDbSize = 243,            // "RMS db size"
  kTransitionTime = 244,       // "Transition time"
  kTransitionHold = 245,       // "Transition hold"
  kReserved17 = 246,           // "Reserved parameter 17" … "27" (246..256)
  kParallelOn = 257,           // "Parallel on/off"
  kMonoMixAverageSum = 258,    // "Mono mix average sum"
  kMixShift = 259,             // "Shift"
  kAudioSoloOn = 260,          // "Audio solo on/off"
  kAudioMuteOn = 261,          // "Audio mute on/off"
  kMixPan = 262,               // "Pan"
  kMidiOn = 263,               // "Midi on/off"
  kPanel = 264,                // "Panel"
  kTab1 = 265,                 // "Tab 1"
  kTab2 = 266,                 // "Tab 2"
  kTab3 = 267,                 // "Tab 3"
  kTab4 = 268,                 // "Tab 4"
  kFilterNr = 269,             // "Filter nr."
  kDirectEnabled = 270,        // "Direct enabled"
  kDirectLocked = 271,         // "Direct locked"
  kDirectFrequency = 272,      // "Direct frequency"
  kDirectNote = 273,           // "Direct note"
  kDirectGain = 274,           // "Direct gain"
  kDirectOrder = 275,          // "Direct order"
  kDirectQuality = 276,        // "Direct quality"
  kDirectRipple = 277,         // "Direct ripple"
  kDirectType = 278,           // "Direct type"
  kDirectChannel = 279,        // "Direct channel"
  kDirectModel = 280,          // "Direct model"
  kDirectDelete = 281,         // "Direct delete"
  kCurrentEnabled = 282,       // "Enabled"
  kCurrentLocked = 283,        // "Locked"
  kCurrentFrequency = 284,     // "Current frequency"
  kCurrentGain = 285,          // "Current gain"
  kCurrentQuality = 286,       // "Current quality"
  kCurrentRipple = 287,        // "Current ripple"
  kCurrentType = 288,          // "Current type"
  kCurrentModel = 289,         // "Current model"
  kCurrentFilterChannel = 290,      // "Current filter channel"
  kCurrentAutomationChannel = 291,  // "Current automation channel"
  kCurrentOrder = 292,         // "Current order"
  kTcGain = 293,               // "TC gain"
  kTcPan = 294,                // "TC pan"
  kTcAudioSoloOn = 295,        // "TC audio solo on/off"
  kTcAudioMuteOn = 296,        // "TC audio mute on/off"
  kTcPhaseOn = 297,            // "TC phase on/off"
  kTcMonoOn = 298,             // "TC mono on/off"
  kTcSwapLROn = 299,           // "TC swap LR on/off"
  kMidiLearnOn = 300,          // "Midi learn on/off"
  kMidiClearOn = 301,          // "Midi clear on/off"
  kMidiClearAll = 302,         // "Midi clear all"
  kNumParams = 303
};

// Parameters 0..263 go into the state chunk and to hosts that see only the stored set.
inline constexpr int kNumStoredParams = 264;

// An inclusive run of parameter indices.
struct ParamRange {
  int first;
  int last;
  constexpr int Count() const { return last - first + 1; }
  constexpr bool Contains(int index) const { return index >= first && index <= last; }
};

inline constexpr ParamRange GlobalParams{0, 3};
inline constexpr ParamRange AutomationBlockParams{4, 103};
inline constexpr ParamRange ModifiedParam{104, 104};
inline constexpr std::array<ParamRange, 3> ReservedParams{{{105, 115}, {154, 158}, {246, 256}}};
inline constexpr ParamRange OutputStageParams{116, 122};
inline constexpr ParamRange AnalyserParams{123, 129};
inline constexpr ParamRange DisplayParams{130, 135};
inline constexpr ParamRange SpectrumViewParams{136, 153};
inline constexpr ParamRange ColorParams{159, 170};
inline constexpr ParamRange SendParams{171, 178};
inline constexpr ParamRange ReceiveSlotParams{179, 210};
inline constexpr ParamRange View3dParams{211, 239};
inline constexpr ParamRange MeterParams{240, 243};
inline constexpr ParamRange TransitionParams{244, 245};
inline constexpr ParamRange MixParams{257, 263};
inline constexpr ParamRange PanelParams{264, 268};
inline constexpr ParamRange FilterNumberParam{269, 269};
inline constexpr ParamRange DirectParams{270, 281};
inline constexpr ParamRange CurrentParams{282, 292};
inline constexpr ParamRange TrackControlParams{293, 299};
inline constexpr ParamRange MidiLearnParams{300, 302};

constexpr bool IsReservedParam(int index) {
  for (const ParamRange& range : ReservedParams) {
    if (range.Contains(index)) return true;
  }
  return false;
}

// Automation blocks: block 1..10, each ten parameters; the offset within a block is the filter property
// (0 enabled, 1 frequency, 2 gain, 3 channel, 4 quality, 5 ripple, 6 type, 7 model, 8 order, 9 dummy).
inline constexpr int kNumAutomationBlocks = 10;
inline constexpr int kAutomationBlockSize = 10;
constexpr int AutomationParamIndex(int block, int property) {
  return kFirstAutomationParam + kAutomationBlockSize * (block - 1) + property;
}
// For an index inside AutomationBlockParams only.
constexpr int AutomationBlockOfParam(int index) {
  return (index - kFirstAutomationParam) / kAutomationBlockSize + 1;
}
constexpr int AutomationPropertyOfParam(int index) {
  return (index - kFirstAutomationParam) % kAutomationBlockSize;
}

// Receive slots: slot 1..8, each four parameters in this order.
enum ReceiveSlotField : int {
  kReceiveChannelField = 0,
  kReceiveColorField = 1,
  kReceiveSoloField = 2,
  kReceiveHideField = 3
};
inline constexpr int kNumReceiveSlots = 8;
inline constexpr int kReceiveSlotSize = 4;
constexpr int ReceiveSlotParamIndex(int slot, int field) {
  return kFirstReceiveSlotParam + kReceiveSlotSize * (slot - 1) + field;
}
// "Channel receive" of the slot at receiveIndex 0 .. 7 (the editor's controls count the slots from 0), or -1 for
// any other index.
constexpr int ReceiveChannelParamAt(int receiveIndex) {
  return receiveIndex >= 0 && receiveIndex < kNumReceiveSlots
             ? ReceiveSlotParamIndex(receiveIndex + 1, kReceiveChannelField)
             : -1;
}
// For an index inside ReceiveSlotParams only.
constexpr int ReceiveSlotOfParam(int index) { return (index - kFirstReceiveSlotParam) / kReceiveSlotSize + 1; }
constexpr int ReceiveFieldOfParam(int index) { return (index - kFirstReceiveSlotParam) % kReceiveSlotSize; }

// The plug-in's fixed default colours, {alpha, red, green, blue}, each 0..255.
struct PaletteColor {
  int32_t alpha;
  int32_t red;
  int32_t green;
  int32_t blue;
};
inline constexpr int kPaletteSize = 16;
using ColorPalette = std::array<PaletteColor, kPaletteSize>;

// Colour parameters hold red + 256 * green + 65536 * blue (red in the low byte).
inline constexpr int kMaxPackedColor = 16777215;
constexpr int PackColor(const PaletteColor& color) { return color.red + 256 * color.green + 65536 * color.blue; }
