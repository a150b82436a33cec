// The parameter table's rows and their declaration. The plug-in's constructor; any thread, no shared state.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <string>

#include "plugin/ParamTable.h"
#include "vocab/FilterTypes.h"

namespace {

using Texts = std::span<const char* const>;

// Selects the Init call a row ends in. kColor finishes as an int parameter and kChannel as an enum
// one, so those two kinds exist only to send the row to InitColorParam or InitChannelEnumParam.
enum class Kind { kBool, kInt, kEnum, kDouble, kColor, kChannel };

// Gives the trailing false in the rows a readable name. It is a plain bool and converts silently
// to a number, so in a Double row the unit and shape must be written out before it; one place too
// early and it compiles as a shape of 0.
inline constexpr bool kNoAutomation = false;

// One declared parameter. For kColor the default is the palette entry; for kEnum the texts give the count.
struct Row {
  // Absolute parameter index in kRows, but an offset from the block's first parameter in
  // kAutomationBlockRows.
  int index;
  Kind kind;
  const char* name;
  // A double serves every kind. It holds 32-bit integers exactly, so large defaults such as the
  // menu mask 2072115956 survive the cast back to int.
  double defaultValue;
  // The limits reach the parameter only for kInt and kDouble rows; the other kinds get their range
  // from their own Init call or helper.
  double minValue;
  double maxValue;
  // Passed on for kDouble rows only, like shape.
  double step;
  const char* unit;
  // Handed to InitDouble as its last argument. It stays 1 unless a row says otherwise: the
  // frequency rows use 6, the quality and ripple rows 4.
  double shape;
  bool automatable;
  // A view, not a copy. It stays valid because the text arrays it points into are namespace-scope
  // constants; a row must not be built over a temporary array. Empty for every kind but kEnum.
  Texts texts;
};

constexpr Row Bool(int index, const char* name, int defaultValue, bool automatable = true) {
  return {index, Kind::kBool, name, double(defaultValue), 0, 1, 1, "", 1, automatable, {}};
}
// The highest value follows from the texts, so adding a text widens the range by itself: two
// function texts give 0..1. The default is a position in the list and must stay below its length.
constexpr Row Enum(int index, const char* name, int defaultValue, Texts texts, bool automatable = true) {
  return {index, Kind::kEnum, name, double(defaultValue), 0, double(texts.size()) - 1, 1, "", 1, automatable, texts};
}
constexpr Row Int(int index, const char* name, double defaultValue, double minValue, double maxValue,
                  bool automatable = true) {
  return {index, Kind::kInt, name, defaultValue, minValue, maxValue, 1, "", 1, automatable, {}};
}
// The optional arguments are positional: a row that only wants to turn automation off still has to
// spell out unit "" and shape 1 first.
constexpr Row Double(int index, const char* name, double defaultValue, double minValue, double maxValue, double step,
                     const char* unit = "", double shape = 1, bool automatable = true) {
  return {index, Kind::kDouble, name, defaultValue, minValue, maxValue, step, unit, shape, automatable, {}};
}
// Takes a position in the palette, not a packed colour. The colour itself is looked up when
// DeclareParamTable runs, because the palette is filled at run time and this row is a compile-time
// constant.
constexpr Row Colour(int index, const char* name, int paletteIndex) {
  return {index, Kind::kColor, name, double(paletteIndex), 0, kMaxPackedColor, 1, "", 1, true, {}};
}
// Carries no texts, since InitChannelEnumParam generates all 256 of them. The default 0 is the
// entry shown as "NONE".
constexpr Row Channel(int index, const char* name) {
  return {index, Kind::kChannel, name, 0, 0, 255, 1, "", 1, true, {}};
}

// In this and the following lists a text's position is the parameter's value. Inserting or
// reordering texts therefore changes what an existing value means; appending leaves the old values
// alone.
constexpr const char* kFunctionTexts[] = {"SPECT", "(DUMMY)"};
constexpr const char* kFilterModeTexts[] = {"ZERO LATENCY",   "LINEAR PHASE LOW",  "LINEAR PHASE MEDIUM",
                                            "LINEAR PHASE HIGH", "ZERO PHASE LOW", "ZERO PHASE MEDIUM",
                                            "ZERO PHASE HIGH"};
// The "Window" row defaults to 2, which is "HANNING" here.
constexpr const char* kWindowTexts[] = {"RECTANG", "TRIANG", "HANNING", "HAMMING", "KAISER", "BLACKMAN", "BLK-HARR"};
// Entry n reads 128 shifted left by n, so the "FFT Size" default of 7 is 128 * 128 = 16384.
constexpr const char* kFftSizeTexts[] = {"128",  "256",  "512",   "1024",  "2048",
                                         "4096", "8192", "16384", "32768", "65536"};
constexpr const char* kBlendMethodTexts[] = {"TYPE 1", "TYPE 2", "TYPE 3", "TYPE 4", "TYPE 5"};
// Entry n stands for 6 - 6n dB: 0 is +6 dB, 11 is -60 dB.
constexpr const char* kRmsTopTexts[] = {"+6 dB",   "0 dB",    "-6 dB",   "-12 dB",  "-18 dB",  "-24 dB",
                                        "-30 dB",  "-36 dB",  "-42 dB",  "-48 dB",  "-54 dB",  "-60 dB"};
// Entry n stands for 12 + 6n dB, so the default of 13 is the last entry, 90 dB.
constexpr const char* kRmsSizeTexts[] = {"12 dB", "18 dB", "24 dB", "30 dB", "36 dB", "42 dB", "48 dB",
                                         "54 dB", "60 dB", "66 dB", "72 dB", "78 dB", "84 dB", "90 dB"};
constexpr const char* kFilterChannelTexts[] = {"L/M", "R/S", "L+R/M+S"};
constexpr const char* kFilterTypeTexts[] = {"LOW CUT",        "HIGH CUT", "LOW SHELF", "HIGH SHELF",
                                            "WEIGHTED SHELF", "BAND",     "BAND PASS", "NOTCH"};
// Stops the build when a filter type is added or removed without its text. It checks the count
// only; the order still has to be kept by hand.
static_assert(std::size(kFilterTypeTexts) == kNumFilterTypes, "a text per filter type");
constexpr const char* kFilterModelTexts[] = {"BUTTER", "CHEBY I", "CHEBY II", "BESSEL", "LEGEND"};
// The filter info window has narrow fields, hence the short texts of the "Direct" rows.
constexpr const char* kDirectTypeTexts[] = {"LOW CUT", "HIGH CUT", "LOW SHELF", "HIGH SHELF",
                                            "WGT SHELF", "BAND",   "BAND PASS", "NOTCH"};
static_assert(std::size(kDirectTypeTexts) == kNumFilterTypes, "a text per filter type");
// Same positions as kFilterChannelTexts, only shorter, so one channel value reads alike in both
// lists: 2 is "L+R/M+S" there and "2CH" here. A change to one list belongs in the other too.
constexpr const char* kDirectChannelTexts[] = {"L/M", "R/S", "2CH"};
// Runs parallel to kFilterModelTexts in the same way: 1 is "CHEBY I" there and "CH1" here.
constexpr const char* kDirectModelTexts[] = {"BUT", "CH1", "CH2", "BES", "LEG"};
// Entry 0 means no channel is chosen, which makes the value equal to the channel number for 1 to
// 10.
constexpr const char* kAutomationChannelTexts[] = {"AUTO CH -", "AUTO CH 1", "AUTO CH 2", "AUTO CH 3",
                                                   "AUTO CH 4", "AUTO CH 5", "AUTO CH 6", "AUTO CH 7",
                                                   "AUTO CH 8", "AUTO CH 9", "AUTO CH 10"};

// One automation block; the index field is the offset within the block, names get the block number appended.
constexpr Row kAutomationBlockRows[kAutomationBlockSize] = {
    Bool(0, "Filter enabled ", 1),
    Double(1, "Filter frequency ", 440, 10, 47999, 0.01, "Hz", 6),
    Double(2, "Filter gain ", 0, -60, 36, 0.01, "dB"),
    Enum(3, "Filter channel ", 0, kFilterChannelTexts),
    Double(4, "Filter quality ", 2, 0.01, 1000, 0.01, "", 4),
    Double(5, "Filter ripple ", 6, 0.01, 60, 0.01, "dB", 4),
    Enum(6, "Filter type ", 0, kFilterTypeTexts),
    Enum(7, "Filter model ", 0, kFilterModelTexts),
    Int(8, "Filter order ", 1, 1, 20),
    Double(9, "Filter dummy ", 0, 0, 1, 0.01, "", 1, kNoAutomation),
};

// Every parameter outside the automation blocks, the receive slots and the reserved rows, by index.
constexpr Row kRows[] = {
    Enum(kFunction, "Function", 0, kFunctionTexts, kNoAutomation),
    Bool(kBypass, "Bypass on/off", 0),
    Bool(kFreeze, "Freeze on/off", 0),
    Bool(kFreezeAllToggle, "Freeze all toggle", 0),
    Bool(kModifiedParam, "Modified parameter", 0, kNoAutomation),
    Enum(kFilterMode, "Filter mode", 0, kFilterModeTexts),
    Bool(kPhaseOn, "Phase on/off", 0),
    Bool(kMonoOn, "Mono on/off", 0),
    Bool(kGainProtectionOn, "Gain protection on/off", 1),
    Double(kGainProtectionAt, "Gain protection at", 0, -6, 6, 0.1, "dB"),
    Double(kOutputGain, "Gain", 0, -90, 6, 0.1, "dB"),
    Bool(kSwapLROn, "Swap LR on/off", 0),
    Enum(kAnalyserWindow, "Window", 2, kWindowTexts),
    Double(kFftAverage, "FFT Average", 4.5, 1, 50, 0.1),
    Enum(kFftSize, "FFT Size", 7, kFftSizeTexts),
    Double(kAnalyserTilt, "Tilt", 3, -6, 6, 0.1),
    Bool(kNyquistMode, "Nyquist mode", 0),
    Bool(kCorrelator, "Correlator", 0),
    Bool(k3dMode, "3d mode", 0),
    Int(kDisplayMode, "Display Mode", 0, 0, 2, kNoAutomation),
    Int(kDisplayWidth, "Display resolution width", 1024, 320, 5120, kNoAutomation),
    Int(kDisplayHeight, "Display resolution height", 600, 240, 2880, kNoAutomation),
    Bool(kAllInOne, "All in one", 1),
    Int(kMenuMask, "Menu mask", 2072115956, 0, 2147483647, kNoAutomation),
    Int(kFps, "FPS", 25, 5, 60),
    Bool(kTwoChannelsOn, "2 channels on/off", 0),
    Bool(kMidSideOn, "Mid/Side on/off", 0),
    Bool(kFilledOn, "Filled on/off", 1),
    Bool(kAntialiasOn, "Antialias on/off", 1),
    Int(kSmoothWidth, "Smooth width", 5, 0, 30),
    Double(kBlend, "Blend", 0, -1, 1, 0.01),
    Enum(kBlendMethod, "Blend Method", 0, kBlendMethodTexts),
    Double(kVerticalTop, "Vertical top", 60, 0, 100, 1),
    Double(kVerticalBottom, "Vertical bottom", 40, 0, 100, 1),
    Double(kSpectrumLeft, "Spectrum horizontal left", 10, 0, 100, 0.01),
    Double(kSpectrumRight, "Spectrum horizontal right", 100, 0, 100, 0.01),
    Double(kSignalTop, "Signal vertical top", 0.5, 0, 1, 0.01),
    Double(kSignalBottom, "Signal vertical bottom", 0, 0, 1, 0.01),
    Bool(kShowPost, "Show post", 1),
    Bool(kExternFill, "Extern fill", 1),
    Double(kExternShift, "Extern shift", 0, -90, 24, 0.01, "dB"),
    Bool(kGridBack, "Grid back", 1),
    Bool(kGridBottom, "Grid bottom", 1),
    Int(kTextR, "Text R", 150, 0, 255),
    Int(kTextG, "Text G", 150, 0, 255),
    Int(kTextB, "Text B", 140, 0, 255),
    Int(kSecR, "Sec R", -255, -255, 255),
    Int(kSecG, "Sec G", -255, -255, 255),
    Int(kSecB, "Sec B", -255, -255, 255),
    Int(kViewR, "View R", 75, 0, 255),
    Int(kViewG, "View G", 75, 0, 255),
    Int(kViewB, "View B", 70, 0, 255),
    Int(kBackR, "Back R", 0, 0, 255),
    Int(kBackG, "Back G", 0, 0, 255),
    Int(kBackB, "Back B", 0, 0, 255),
    Bool(kSyncToReceives, "Sync to receives", 0, kNoAutomation),
    Channel(kChannelSend, "Channel send"),
    Colour(kSendColor, "Color", 2),
    Bool(kSendSoloOn, "Solo on/off", 0),
    Bool(kSendHideOn, "Hide on/off", 0),
    Colour(kSideChainColor, "Color SC", 5),
    Bool(kSideChainSoloOn, "Solo SC on/off", 0),
    Bool(kSideChainHideOn, "Hide SC on/off", 1),
    Double(kRotationX, "Rotation X spec", 0, 0, 359.9, 0.1),
    Double(kRotationY, "Rotation Y spec", 0, 0, 359.9, 0.1),
    Double(kRotationZ, "Rotation Z spec", 0, 0, 359.9, 0.1),
    Double(kPositionX, "Position X spec", 0, -800, 800, 1),
    Double(kPositionY, "Position Y spec", 0, -800, 800, 1),
    Double(kPositionZ, "Position Z spec", 420, 100, 2000, 1),
    Int(kBarWidth, "Bar width", 5, 0, 100),
    Double(kChannelGap, "Channel gap", 100, 25, 250, 1),
    Double(kContour, "Contour", 0.8, 0, 1, 0.01),
    Bool(kContourZ, "Contour Z", 1),
    Bool(kContourZNew, "Contour Z (new)", 0),
    Double(kSpread, "Spread", 1, 0.5, 2, 0.01),
    Bool(kThreading, "Threading", 1, kNoAutomation),
    Bool(kLight1On, "Light 1", 1),
    Int(kLight1Color, "Light color 1", 16777088, 0, kMaxPackedColor),
    Double(kLight1X, "Light 1 position X", -500, -2000, 2000, 1),
    Double(kLight1Y, "Light 1 position Y", 500, -2000, 2000, 1),
    Double(kLight1Z, "Light 1 Position Z", -500, -2000, 2000, 1),
    Bool(kLight2On, "Light 2", 1),
    Int(kLight2Color, "Light color 2", 8454143, 0, kMaxPackedColor),
    Double(kLight2X, "Light 2 position X", 500, -2000, 2000, 1),
    Double(kLight2Y, "Light 2 position Y", 500, -2000, 2000, 1),
    Double(kLight2Z, "Light 2 Position Z", -500, -2000, 2000, 1),
    Double(kMatEmissive, "Mat emissive", 0.5, 0, 1, 0.01),
    Double(kMatAmbient, "Mat ambient", 0.2, 0, 1, 0.01),
    Double(kMatDiffuse, "Mat diffuse", 0.5, 0, 1, 0.01),
    Double(kMatSpecular, "Mat specular", 0.5, 0, 1, 0.01),
    Int(kAmbientColor, "Ambient color", 6619135, 0, kMaxPackedColor),
    Bool(kPerspective, "Perspective", 1),
    Bool(kFilterInfoOn, "Filter info", 1, kNoAutomation),
    Bool(kShowRmsMeter, "Show RMS meter", 1),
    Enum(kRmsTopDb, "RMS top db position", 0, kRmsTopTexts),
    Enum(kRmsDbSize, "RMS db size", 13, kRmsSizeTexts),
    Double(kTransitionTime, "Transition time", 50, 5, 250, 1, "", 1, kNoAutomation),  // ms
    Double(kTransitionHold, "Transition hold", 5, 0, 250, 1, "", 1, kNoAutomation),   // ms
    Bool(kParallelOn, "Parallel on/off", 0),
    Bool(kMonoMixAverageSum, "Mono mix average sum", 0),
    Double(kMixShift, "Shift", 0, -90, 24, 0.01, "dB"),
    Bool(kAudioSoloOn, "Audio solo on/off", 0),
    Bool(kAudioMuteOn, "Audio mute on/off", 0),
    Double(kMixPan, "Pan", 0, -100, 100, 1),
    Bool(kMidiOn, "Midi on/off", 0, kNoAutomation),
    Int(kPanel, "Panel", 0, 0, 3, kNoAutomation),
    Double(kTab1, "Tab 1", 0, 0, 1, 0.1),
    Double(kTab2, "Tab 2", 0, 0, 1, 0.1),
    Double(kTab3, "Tab 3", 0, 0, 1, 0.1),
    Double(kTab4, "Tab 4", 0, 0, 1, 0.1),
    Int(kFilterNr, "Filter nr.", 1, 1, 100, kNoAutomation),
    Bool(kDirectEnabled, "Direct enabled", 1, kNoAutomation),
    Bool(kDirectLocked, "Direct locked", 0, kNoAutomation),
    Double(kDirectFrequency, "Direct frequency", 440, 10, 47999, 0.01, "", 6, kNoAutomation),
    Double(kDirectNote, "Direct note", 0, 0, 1, 0.01, "", 1, kNoAutomation),
    Double(kDirectGain, "Direct gain", 0, -60, 36, 0.01, "dB", 1, kNoAutomation),
    Int(kDirectOrder, "Direct order", 1, 1, 20, kNoAutomation),
    Double(kDirectQuality, "Direct quality", 2, 0.01, 1000, 0.01, "", 4, kNoAutomation),
    Double(kDirectRipple, "Direct ripple", 6, 0.01, 60, 0.01, "", 4, kNoAutomation),
    Enum(kDirectType, "Direct type", 0, kDirectTypeTexts, kNoAutomation),
    Enum(kDirectChannel, "Direct channel", 0, kDirectChannelTexts, kNoAutomation),
    Enum(kDirectModel, "Direct model", 0, kDirectModelTexts, kNoAutomation),
    Bool(kDirectDelete, "Direct delete", 0),
    Bool(kCurrentEnabled, "Enabled", 1, kNoAutomation),
    Bool(kCurrentLocked, "Locked", 0, kNoAutomation),
    Double(kCurrentFrequency, "Current frequency", 440, 10, 47999, 0.01, "", 6, kNoAutomation),
    Double(kCurrentGain, "Current gain", 0, -60, 36, 0.01, "", 1, kNoAutomation),
    Double(kCurrentQuality, "Current quality", 2, 0.01, 1000, 0.01, "", 4, kNoAutomation),
    Double(kCurrentRipple, "Current ripple", 6, 0.01, 60, 0.01, "", 4, kNoAutomation),
    Enum(kCurrentType, "Current type", 0, kFilterTypeTexts, kNoAutomation),
    Enum(kCurrentModel, "Current model", 0, kFilterModelTexts, kNoAutomation),
    Enum(kCurrentFilterChannel, "Current filter channel", 0, kFilterChannelTexts, kNoAutomation),
    Enum(kCurrentAutomationChannel, "Current automation channel", 0, kAutomationChannelTexts, kNoAutomation),
    Int(kCurrentOrder, "Current order", 1, 1, 20, kNoAutomation),
    Double(kTcGain, "TC gain", 0, -90, 6, 0.1, "dB"),
    Double(kTcPan, "TC pan", 0, -100, 100, 1),
    Bool(kTcAudioSoloOn, "TC audio solo on/off", 0),
    Bool(kTcAudioMuteOn, "TC audio mute on/off", 0),
    Bool(kTcPhaseOn, "TC phase on/off", 0),
    Bool(kTcMonoOn, "TC mono on/off", 0),
    Bool(kTcSwapLROn, "TC swap LR on/off", 0),
    Bool(kMidiLearnOn, "Midi learn on/off", 0, kNoAutomation),
    Bool(kMidiClearOn, "Midi clear on/off", 0, kNoAutomation),
    Bool(kMidiClearAll, "Midi clear all", 0, kNoAutomation),
};

// The rows above, the automation blocks, the receive slots and the reserved rows must cover 0..302 exactly once.
constexpr bool RowsCoverTheRestOnce() {
  // Starting at -1 lets index 0 pass as the first row while a negative index is rejected by the
  // same comparison.
  int previous = -1;
  int count = 0;
  for (const Row& row : kRows) {
    // Strictly ascending order is what rules out duplicates without a lookup table: a repeated
    // index fails the comparison with the one before it. The price is that rows must be written in
    // index order, so two swapped rows also fail the build.
    if (row.index <= previous || row.index >= kNumParams) return false;
    // A row may not claim an index that one of the other declaration steps fills, or the later
    // step in DeclareParamTable would overwrite it.
    if (AutomationBlockParams.Contains(row.index) || ReceiveSlotParams.Contains(row.index) ||
        IsReservedParam(row.index)) {
      return false;
    }
    previous = row.index;
    ++count;
  }
  int reserved = 0;
  for (const ParamRange& range : ReservedParams) reserved += range.Count();
  // The rows are now known to be distinct, in range and outside the other ranges. With those
  // ranges disjoint among themselves, a total equal to kNumParams leaves no index undeclared; a
  // forgotten row makes the sum one short.
  return count + AutomationBlockParams.Count() + ReceiveSlotParams.Count() + reserved == kNumParams;
}
static_assert(RowsCoverTheRestOnce());

// Bool, int, enum and double rows; colour and channel rows go through their own helpers.
void DeclarePlainRow(PlugParam& param, const Row& row, const char* name, const char* group) {
  // There is no default label, so a compiler that warns about unhandled enumerators will point
  // here when a Kind is added.
  switch (row.kind) {
    case Kind::kBool:
      param.InitBool(name, row.defaultValue != 0.0, row.unit, group);
      break;
    case Kind::kInt:
      param.InitInt(name, int(row.defaultValue), int(row.minValue), int(row.maxValue), row.unit, group);
      break;
    case Kind::kEnum:
      // The count is set before the texts are attached to the entries. It comes from the span, so
      // the row's own limits are not needed here.
      param.InitEnum(name, int(row.defaultValue), int(row.texts.size()), row.unit, group);
      for (size_t i = 0; i < row.texts.size(); ++i) param.SetDisplayText(int(i), row.texts[i]);
      break;
    case Kind::kDouble:
      param.InitDouble(name, row.defaultValue, row.minValue, row.maxValue, row.step, row.unit, group, row.shape);
      break;
    // Nothing is initialised for these two kinds: colours need the palette, which is not passed
    // in. DeclareParamTable branches them off before calling this function.
    case Kind::kColor:
    case Kind::kChannel:
      break;
  }
  param.SetCanAutomate(row.automatable);
}

// Fills all slots, numbered from 1. Slot 1 has plain names such as "Channel receive"; later slots
// take a template and have its last two characters replaced by the slot number, giving "Channel
// receive 2" or "Channel receive 12".
void DeclareReceiveSlots(std::vector<PlugParam>& params, const ColorPalette& palette) {
  // The order of both name lists must follow the kReceive...Field constants, because the names are
  // picked by those constants further down.
  static constexpr const char* kFirstSlotNames[kReceiveSlotSize] = {"Channel receive", "Color receive",
                                                                    "Solo receive on/off", "Hide receive on/off"};
  static constexpr const char* kSlotTemplates[kReceiveSlotSize] = {"Channel receive 1 ", "Color receive 1 ",
                                                                   "Solo receive on/off 1 ", "Hide receive on/off 1 "};
  for (int slot = 1; slot <= kNumReceiveSlots; ++slot) {
    char names[kReceiveSlotSize][PlugParam::kMaxNameLength + 1];
    for (int field = 0; field < kReceiveSlotSize; ++field) {
      // The template is copied afresh for every slot. SetNameNumberSuffix cuts exactly two
      // characters, so running it again on its own result would eat into the name: "Channel
      // receive 2" would become "Channel receive3".
      std::snprintf(names[field], sizeof names[field], "%s",
                    slot == 1 ? kFirstSlotNames[field] : kSlotTemplates[field]);
      // The helper adds one to its index, so slot 2 passes 1 and gets the suffix 2.
      if (slot > 1) SetNameNumberSuffix(names[field], sizeof names[field], slot - 1);
    }
    InitChannelEnumParam(names[kReceiveChannelField], params[ReceiveSlotParamIndex(slot, kReceiveChannelField)]);
    // Slot 1 starts at palette entry 6, just past entry 5 used by the side-chain colour row. Slot
    // 10 reaches entry 15, the last one InitColorPalette writes, so more than ten slots would need
    // a longer palette.
    InitColorParam(names[kReceiveColorField], params[ReceiveSlotParamIndex(slot, kReceiveColorField)], palette,
                   slot + 5);
    params[ReceiveSlotParamIndex(slot, kReceiveSoloField)].InitBool(names[kReceiveSoloField], false);
    params[ReceiveSlotParamIndex(slot, kReceiveHideField)].InitBool(names[kReceiveHideField], false);
    for (int field = 0; field < kReceiveSlotSize; ++field) {
      params[ReceiveSlotParamIndex(slot, field)].SetCanAutomate(true);
    }
  }
}

// Reserved rows keep their place in the index space and in the state chunk; nothing reads them.
void DeclareReservedParams(std::vector<PlugParam>& params) {
  // Runs on across the ranges instead of restarting in each, which keeps the names unique.
  // Enlarging an early range therefore renumbers the names in all later ones.
  int number = 1;
  for (const ParamRange& range : ReservedParams) {
    for (int index = range.first; index <= range.last; ++index, ++number) {
      const std::string name = "Reserved parameter " + std::to_string(number);
      params[index].InitDouble(name.c_str(), 0.0, 0.0, 1.0, 0.1);
      params[index].SetCanAutomate(false);
    }
  }
}

}  // namespace

// Must run before DeclareParamTable, which reads default colours from the palette by position. The
// order matters: the "Color" row takes entry 2, "Color SC" entry 5, and the receive slots the
// entries from 6 upwards, so moving an entry changes their defaults.
void InitColorPalette(ColorPalette& palette) {
  palette = {{
      {255, 0, 0, 0},       {255, 255, 255, 255}, {255, 75, 75, 75},   {255, 204, 204, 204},
      {255, 153, 0, 0},     {255, 255, 0, 0},     {255, 255, 0, 255},  {255, 0, 153, 153},
      {255, 0, 153, 0},     {255, 0, 255, 0},     {255, 0, 255, 255},  {255, 0, 0, 153},
      {255, 0, 0, 255},     {255, 153, 0, 153},   {255, 153, 153, 0},  {255, 255, 255, 0},
  }};
}

// Declares 256 entries so that the value and the channel number are the same: 0 is "NONE" and 1 to
// 255 show their own number. Automation is left for the caller to set.
void InitChannelEnumParam(const char* name, PlugParam& param) {
  param.InitEnum(name, 0, 256);
  param.SetDisplayText(0, "NONE");
  for (int channel = 1; channel <= 255; ++channel) {
    param.SetDisplayText(channel, std::to_string(channel).c_str());
  }
}

// The parameter holds the packed colour, not the palette position; the palette only supplies the
// default. The lookup goes through at(), so a bad position is caught rather than read past the
// end. The caller sets whether it can be automated.
void InitColorParam(const char* name, PlugParam& param, const ColorPalette& palette, int paletteIndex) {
  param.InitInt(name, PackColor(palette.at(size_t(paletteIndex))), 0, kMaxPackedColor);
}

// Overwrites the last two characters of the name, whatever they are, with index + 1. "Color
// receive 1 " with index 4 becomes "Color receive 5"; with index 11 it becomes "Color receive 12".
// The buffer is changed in place and returned.
char* SetNameNumberSuffix(char* name, size_t capacity, int index) {
  const size_t length = strnlen(name, capacity);
  // With fewer than two characters the write would start before the buffer, and a length equal to
  // capacity means no terminator was found. Both leave the name untouched. Past this check at
  // least three bytes remain from the write position, enough for two digits and the terminator;
  // snprintf cuts longer numbers that do not fit.
  if (length < 2 || length >= capacity) return name;
  std::snprintf(name + length - 2, capacity - (length - 2), "%d", index + 1);
  return name;
}

// Declares one block at firstIndex, the absolute index of its offset 0. The block number goes into
// both the group and the names, so block 3 yields "Filter gain 3" in group "Filter 3". The vector
// must already reach the block's last index, as the access is unchecked.
void DeclareAutomationBlock(std::vector<PlugParam>& params, int firstIndex, int blockNumber) {
  const std::string group = "Filter " + std::to_string(blockNumber);
  for (const Row& row : kAutomationBlockRows) {
    // The names in the block rows end in a blank, which is what separates the word from the number
    // here.
    const std::string name = row.name + std::to_string(blockNumber);
    DeclarePlainRow(params[size_t(firstIndex + row.index)], row, name.c_str(), group.c_str());
  }
}

void DeclareParamTable(std::vector<PlugParam>& params, const ColorPalette& palette) {
  // Comes first because the steps below index without checking. It only grows the vector: a larger
  // one keeps its size and its extra elements. Growing may move the elements, so references taken
  // before this call can dangle, while those taken below stay good.
  if (params.size() < size_t(kNumParams)) params.resize(kNumParams);
  for (const Row& row : kRows) {
    PlugParam& param = params[size_t(row.index)];
    // Colour and channel rows branch off here, and since their helpers do not touch the automation
    // flag, it is set after each call.
    if (row.kind == Kind::kColor) {
      InitColorParam(row.name, param, palette, int(row.defaultValue));
      param.SetCanAutomate(row.automatable);
    } else if (row.kind == Kind::kChannel) {
      InitChannelEnumParam(row.name, param);
      param.SetCanAutomate(row.automatable);
    } else {
      DeclarePlainRow(param, row, row.name, "");
    }
  }
  // Blocks count from 1, in the names as well as in AutomationParamIndex. These three steps and
  // the loop above write to separate indices, so their order among themselves does not matter.
  for (int block = 1; block <= kNumAutomationBlocks; ++block) {
    DeclareAutomationBlock(params, AutomationParamIndex(block, 0), block);
  }
  DeclareReceiveSlots(params, palette);
  DeclareReservedParams(params);
}
