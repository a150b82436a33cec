/*
 * Pins down the plug-in's parameter table: what each index is called, its type, range, default,
 * step, unit and texts, and whether the host may automate it. The tests that check the full table
 * share one copy that is built once and only read, so they don't depend on each other's order.
 * Sampled rows are compared literally, while loops over the whole index space check unique names,
 * groups, automation flags and that the ranges neither overlap nor leave gaps. The rest tests the
 * helpers: index arithmetic for the repeated groups, the colour palette and its packing, number
 * suffixes in names and the note to frequency conversion.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/NoteNames.h"
#include "plugin/ParamTable.h"

namespace {

// The static local is filled on the first call and handed out as a const reference afterwards, so
// the tests see the same freshly declared table and cannot change it. The palette has to be
// initialised before the declaration, which takes it as an input.
const std::vector<PlugParam>& Table() {
  static const std::vector<PlugParam> params = [] {
    ColorPalette palette{};
    InitColorPalette(palette);
    std::vector<PlugParam> list(kNumParams);
    DeclareParamTable(list, palette);
    return list;
  }();
  return params;
}

using Type = PlugParam::EParamType;
// Short aliases that keep each row of the case table on one line.
constexpr Type B = PlugParam::kTypeBool, I = PlugParam::kTypeInt, E = PlugParam::kTypeEnum,
               D = PlugParam::kTypeDouble;
constexpr bool kNo = false, kYes = true;

// One expected row. The numeric columns are doubles whatever the parameter's type, so bools, ints
// and enums are compared through the same getters as real values.
struct RowCase {
  int index;
  const char* name;
  Type type;
  // The order matters because the rows are filled by position: minimum, maximum, default, step,
  // shape. In the rows below the shape is 6 for frequencies, 4 for quality and ripple, and 1 for
  // the rest.
  double minValue, maxValue, defaultValue, step, shape;
  const char* unit;
  bool automatable;
  // An empty list means that the row checks no texts, not that the parameter has none.
  std::vector<std::pair<int, const char*>> texts;  // a sample of the display texts
};

// Rows where a slip is easy: odd defaults and ranges, shapes, units, texts, the automatable exceptions,
// the first and last row of every repeated group.
const RowCase kRowCases[] = {
    {0, "Function", E, 0, 1, 0, 1, 1, "", kNo, {{0, "SPECT"}, {1, "(DUMMY)"}}},
    {1, "Bypass on/off", B, 0, 1, 0, 1, 1, "", kYes, {{0, "off"}, {1, "on"}}},
    {3, "Freeze all toggle", B, 0, 1, 0, 1, 1, "", kYes, {}},
    {4, "Filter enabled 1", B, 0, 1, 1, 1, 1, "", kYes, {}},
    {5, "Filter frequency 1", D, 10, 47999, 440, 0.01, 6, "Hz", kYes, {}},
    {6, "Filter gain 1", D, -60, 36, 0, 0.01, 1, "dB", kYes, {}},
    {7, "Filter channel 1", E, 0, 2, 0, 1, 1, "", kYes, {{0, "L/M"}, {2, "L+R/M+S"}}},
    {8, "Filter quality 1", D, 0.01, 1000, 2, 0.01, 4, "", kYes, {}},
    {9, "Filter ripple 1", D, 0.01, 60, 6, 0.01, 4, "dB", kYes, {}},
    {10, "Filter type 1", E, 0, 7, 0, 1, 1, "", kYes, {{4, "WEIGHTED SHELF"}, {7, "NOTCH"}}},
    {11, "Filter model 1", E, 0, 4, 0, 1, 1, "", kYes, {{1, "CHEBY I"}, {4, "LEGEND"}}},
    {12, "Filter order 1", I, 1, 20, 1, 1, 1, "", kYes, {}},
    {13, "Filter dummy 1", D, 0, 1, 0, 0.01, 1, "", kNo, {}},
    {94, "Filter enabled 10", B, 0, 1, 1, 1, 1, "", kYes, {}},
    {95, "Filter frequency 10", D, 10, 47999, 440, 0.01, 6, "Hz", kYes, {}},
    {103, "Filter dummy 10", D, 0, 1, 0, 0.01, 1, "", kNo, {}},
    {104, "Modified parameter", B, 0, 1, 0, 1, 1, "", kNo, {}},
    {105, "Reserved parameter 1", D, 0, 1, 0, 0.1, 1, "", kNo, {}},
    {115, "Reserved parameter 11", D, 0, 1, 0, 0.1, 1, "", kNo, {}},
    {116, "Filter mode", E, 0, 6, 0, 1, 1, "", kYes, {{0, "ZERO LATENCY"}, {2, "LINEAR PHASE MEDIUM"}, {6, "ZERO PHASE HIGH"}}},
    {119, "Gain protection on/off", B, 0, 1, 1, 1, 1, "", kYes, {}},
    {120, "Gain protection at", D, -6, 6, 0, 0.1, 1, "dB", kYes, {}},
    {121, "Gain", D, -90, 6, 0, 0.1, 1, "dB", kYes, {}},
    {123, "Window", E, 0, 6, 2, 1, 1, "", kYes, {{0, "RECTANG"}, {6, "BLK-HARR"}}},
    {124, "FFT Average", D, 1, 50, 4.5, 0.1, 1, "", kYes, {}},
    {125, "FFT Size", E, 0, 9, 7, 1, 1, "", kYes, {{0, "128"}, {7, "16384"}, {9, "65536"}}},
    {126, "Tilt", D, -6, 6, 3, 0.1, 1, "", kYes, {}},
    {129, "3d mode", B, 0, 1, 0, 1, 1, "", kYes, {}},
    {130, "Display Mode", I, 0, 2, 0, 1, 1, "", kNo, {}},
    {131, "Display resolution width", I, 320, 5120, 1024, 1, 1, "", kNo, {}},
    {132, "Display resolution height", I, 240, 2880, 600, 1, 1, "", kNo, {}},
    {133, "All in one", B, 0, 1, 1, 1, 1, "", kYes, {}},
    {134, "Menu mask", I, 0, 2147483647, 2072115956, 1, 1, "", kNo, {}},
    {135, "FPS", I, 5, 60, 25, 1, 1, "", kYes, {}},
    {141, "Blend", D, -1, 1, 0, 0.01, 1, "", kYes, {}},
    {142, "Blend Method", E, 0, 4, 0, 1, 1, "", kYes, {{0, "TYPE 1"}, {4, "TYPE 5"}}},
    {143, "Vertical top", D, 0, 100, 60, 1, 1, "", kYes, {}},
    {147, "Signal vertical top", D, 0, 1, 0.5, 0.01, 1, "", kYes, {}},
    {151, "Extern shift", D, -90, 24, 0, 0.01, 1, "dB", kYes, {}},
    {154, "Reserved parameter 12", D, 0, 1, 0, 0.1, 1, "", kNo, {}},
    {158, "Reserved parameter 16", D, 0, 1, 0, 0.1, 1, "", kNo, {}},
    {161, "Text B", I, 0, 255, 140, 1, 1, "", kYes, {}},
    {162, "Sec R", I, -255, 255, -255, 1, 1, "", kYes, {}},
    {167, "View B", I, 0, 255, 70, 1, 1, "", kYes, {}},
    {171, "Sync to receives", B, 0, 1, 0, 1, 1, "", kNo, {}},
    {172, "Channel send", E, 0, 255, 0, 1, 1, "", kYes, {{0, "NONE"}, {1, "1"}, {255, "255"}}},
    {173, "Color", I, 0, 16777215, 4934475, 1, 1, "", kYes, {}},
    {176, "Color SC", I, 0, 16777215, 255, 1, 1, "", kYes, {}},
    {178, "Hide SC on/off", B, 0, 1, 1, 1, 1, "", kYes, {}},
    {179, "Channel receive", E, 0, 255, 0, 1, 1, "", kYes, {{0, "NONE"}, {255, "255"}}},
    {180, "Color receive", I, 0, 16777215, 16711935, 1, 1, "", kYes, {}},
    {181, "Solo receive on/off", B, 0, 1, 0, 1, 1, "", kYes, {}},
    {182, "Hide receive on/off", B, 0, 1, 0, 1, 1, "", kYes, {}},
    {183, "Channel receive 2", E, 0, 255, 0, 1, 1, "", kYes, {{0, "NONE"}, {128, "128"}}},
    {210, "Hide receive on/off 8", B, 0, 1, 0, 1, 1, "", kYes, {}},
    {211, "Rotation X spec", D, 0, 359.9, 0, 0.1, 1, "", kYes, {}},
    {216, "Position Z spec", D, 100, 2000, 420, 1, 1, "", kYes, {}},
    {221, "Contour Z (new)", B, 0, 1, 0, 1, 1, "", kYes, {}},
    {223, "Threading", B, 0, 1, 1, 1, 1, "", kNo, {}},
    {225, "Light color 1", I, 0, 16777215, 16777088, 1, 1, "", kYes, {}},
    {228, "Light 1 Position Z", D, -2000, 2000, -500, 1, 1, "", kYes, {}},
    {230, "Light color 2", I, 0, 16777215, 8454143, 1, 1, "", kYes, {}},
    {238, "Ambient color", I, 0, 16777215, 6619135, 1, 1, "", kYes, {}},
    {240, "Filter info", B, 0, 1, 1, 1, 1, "", kNo, {}},
    {242, "RMS top db position", E, 0, 11, 0, 1, 1, "", kYes, {{0, "+6 dB"}, {1, "0 dB"}, {11, "-60 dB"}}},
    {243, "RMS db size", E, 0, 13, 13, 1, 1, "", kYes, {{0, "12 dB"}, {13, "90 dB"}}},
    {244, "Transition time", D, 5, 250, 50, 1, 1, "", kNo, {}},
    {245, "Transition hold", D, 0, 250, 5, 1, 1, "", kNo, {}},
    {246, "Reserved parameter 17", D, 0, 1, 0, 0.1, 1, "", kNo, {}},
    {256, "Reserved parameter 27", D, 0, 1, 0, 0.1, 1, "", kNo, {}},
    {259, "Shift", D, -90, 24, 0, 0.01, 1, "dB", kYes, {}},
    {262, "Pan", D, -100, 100, 0, 1, 1, "", kYes, {}},
    {263, "Midi on/off", B, 0, 1, 0, 1, 1, "", kNo, {}},
    {264, "Panel", I, 0, 3, 0, 1, 1, "", kNo, {}},
    {265, "Tab 1", D, 0, 1, 0, 0.1, 1, "", kYes, {}},
    {269, "Filter nr.", I, 1, 100, 1, 1, 1, "", kNo, {}},
    {270, "Direct enabled", B, 0, 1, 1, 1, 1, "", kNo, {}},
    {272, "Direct frequency", D, 10, 47999, 440, 0.01, 6, "", kNo, {}},
    {273, "Direct note", D, 0, 1, 0, 0.01, 1, "", kNo, {}},
    {274, "Direct gain", D, -60, 36, 0, 0.01, 1, "dB", kNo, {}},
    {276, "Direct quality", D, 0.01, 1000, 2, 0.01, 4, "", kNo, {}},
    {277, "Direct ripple", D, 0.01, 60, 6, 0.01, 4, "", kNo, {}},
    {278, "Direct type", E, 0, 7, 0, 1, 1, "", kNo, {{4, "WGT SHELF"}, {7, "NOTCH"}}},
    {279, "Direct channel", E, 0, 2, 0, 1, 1, "", kNo, {{2, "2CH"}}},
    {280, "Direct model", E, 0, 4, 0, 1, 1, "", kNo, {{0, "BUT"}, {2, "CH2"}, {4, "LEG"}}},
    {281, "Direct delete", B, 0, 1, 0, 1, 1, "", kYes, {}},
    {282, "Enabled", B, 0, 1, 1, 1, 1, "", kNo, {}},
    {284, "Current frequency", D, 10, 47999, 440, 0.01, 6, "", kNo, {}},
    {285, "Current gain", D, -60, 36, 0, 0.01, 1, "", kNo, {}},
    {287, "Current ripple", D, 0.01, 60, 6, 0.01, 4, "", kNo, {}},
    {288, "Current type", E, 0, 7, 0, 1, 1, "", kNo, {{4, "WEIGHTED SHELF"}}},
    {290, "Current filter channel", E, 0, 2, 0, 1, 1, "", kNo, {{2, "L+R/M+S"}}},
    {291, "Current automation channel", E, 0, 10, 0, 1, 1, "", kNo, {{0, "AUTO CH -"}, {1, "AUTO CH 1"}, {10, "AUTO CH 10"}}},
    {292, "Current order", I, 1, 20, 1, 1, 1, "", kNo, {}},
    {293, "TC gain", D, -90, 6, 0, 0.1, 1, "dB", kYes, {}},
    {299, "TC swap LR on/off", B, 0, 1, 0, 1, 1, "", kYes, {}},
    {300, "Midi learn on/off", B, 0, 1, 0, 1, 1, "", kNo, {}},
    {302, "Midi clear all", B, 0, 1, 0, 1, 1, "", kNo, {}},
};

// The index of a row is used directly as its position in the table, so the size is asserted before
// anything is read. A failed expectation lets the remaining rows run, with the index shown by the
// trace.
TEST(ParamTable, RowsAreDeclaredAsListed) {
  const auto& params = Table();
  ASSERT_EQ(params.size(), size_t(kNumParams));
  for (const RowCase& c : kRowCases) {
    SCOPED_TRACE("index " + std::to_string(c.index));
    const PlugParam& p = params[size_t(c.index)];
    EXPECT_STREQ(p.GetNameForHost(), c.name);
    EXPECT_EQ(p.Type(), c.type);
    EXPECT_DOUBLE_EQ(p.GetMin(), c.minValue);
    EXPECT_DOUBLE_EQ(p.GetMax(), c.maxValue);
    EXPECT_DOUBLE_EQ(p.GetDefault(), c.defaultValue);
    // Nothing has set a value since the declaration, so the current value must already equal the
    // default.
    EXPECT_DOUBLE_EQ(p.Value(), c.defaultValue);
    EXPECT_DOUBLE_EQ(p.GetStep(), c.step);
    EXPECT_DOUBLE_EQ(p.GetShape(), c.shape);
    EXPECT_STREQ(p.GetLabelForHost(), c.unit);
    EXPECT_EQ(p.GetCanAutomate(), c.automatable);
    for (const auto& [value, text] : c.texts) {
      const char* shown = p.GetDisplayText(value);
      // A missing text ends the whole test here, so the rows after it are not checked in that run.
      ASSERT_NE(shown, nullptr) << "value " << value;
      EXPECT_STREQ(shown, text) << "value " << value;
    }
  }
}

// Goes through every index rather than a sample, so an entry that was never declared shows up as
// kTypeNone, and a row copied without changing its name fails the set insertion.
TEST(ParamTable, EveryIndexIsDeclaredWithAUniqueName) {
  const auto& params = Table();
  std::set<std::string> names;
  for (int i = 0; i < kNumParams; ++i) {
    SCOPED_TRACE("index " + std::to_string(i));
    const PlugParam& p = params[size_t(i)];
    ASSERT_NE(p.Type(), PlugParam::kTypeNone);
    EXPECT_TRUE(names.insert(p.GetNameForHost()).second) << "duplicate name " << p.GetNameForHost();
    // The comparison is strict: a name that reaches the maximum length fails too, since it can't
    // be told apart from one that was shortened to fit.
    EXPECT_LT(std::strlen(p.GetNameForHost()), size_t(PlugParam::kMaxNameLength)) << "name may have been cut";
    // Enum values start at 0, so a maximum of 7, as for "Filter type 1", needs eight texts.
    if (p.Type() == PlugParam::kTypeEnum) {
      // Every enum value has its text, and no text lies outside the range.
      EXPECT_EQ(p.NDisplayTexts(), int(p.GetMax()) + 1);
      // The count alone would not show that the top value is among those with a text, so that one
      // is looked up as well.
      EXPECT_NE(p.GetDisplayText(int(p.GetMax())), nullptr);
    }
  }
}

TEST(ParamTable, OnlyTheAutomationBlocksHaveAGroup) {
  const auto& params = Table();
  for (int i = 0; i < kNumParams; ++i) {
    // Integer division turns an index into its block of ten: 4 to 13 give 1, 14 gives 2, and 103
    // gives 99 / 10 + 1 = 10. Outside 4 to 103 the group must be the empty string.
    const std::string expected = (i >= 4 && i <= 103) ? "Filter " + std::to_string((i - 4) / 10 + 1) : "";
    EXPECT_EQ(params[size_t(i)].GetGroupForHost(), expected) << "index " << i;
  }
}

// The set lists the exceptions and the loop checks both directions: a listed index must refuse
// automation, and an unlisted one must allow it. A new parameter that the host may not automate
// therefore has to be added here.
TEST(ParamTable, AutomatableExceptTheListedOnes) {
  std::set<int> notAutomatable = {0, 104, 130, 131, 132, 134, 171, 223, 240, 244, 245, 263, 264, 300, 301, 302};
  // Gives 13, 23 and so on up to 103, the last entry of each block.
  for (int block = 0; block < 10; ++block) notAutomatable.insert(13 + 10 * block);  // the dummies
  for (int i = 105; i <= 115; ++i) notAutomatable.insert(i);
  for (int i = 154; i <= 158; ++i) notAutomatable.insert(i);
  for (int i = 246; i <= 256; ++i) notAutomatable.insert(i);
  for (int i = 269; i <= 280; ++i) notAutomatable.insert(i);  // 281 "Direct delete" is automatable
  for (int i = 282; i <= 292; ++i) notAutomatable.insert(i);
  const auto& params = Table();
  for (int i = 0; i < kNumParams; ++i) {
    EXPECT_EQ(params[size_t(i)].GetCanAutomate(), notAutomatable.count(i) == 0) << "index " << i;
  }
}

// Each of the eight slots repeats the same four fields, so the names, types and defaults are
// checked by pattern instead of row by row. The default colours are those of palette entries 6 to
// 13 in order, so slot n has the colour of entry n + 5.
TEST(ParamTable, ReceiveSlotsFollowTheirPattern) {
  struct Slot {
    int slot;
    int colour;
  };
  // Colour defaults as 24-bit values, red in the low byte.
  const Slot slots[] = {{1, 0xFF00FF}, {2, 0x999900}, {3, 0x009900}, {4, 0x00FF00},
                        {5, 0xFFFF00}, {6, 0x990000}, {7, 0xFF0000}, {8, 0x990099}};
  const auto& params = Table();
  for (const Slot& s : slots) {
    SCOPED_TRACE("slot " + std::to_string(s.slot));
    char suffix[16] = "";
    // The first slot carries no number: the names run "Channel receive", "Channel receive 2" and
    // so on up to 8.
    if (s.slot > 1) std::snprintf(suffix, sizeof suffix, " %d", s.slot);
    const PlugParam& channel = params[size_t(ReceiveSlotParamIndex(s.slot, kReceiveChannelField))];
    const PlugParam& colour = params[size_t(ReceiveSlotParamIndex(s.slot, kReceiveColorField))];
    const PlugParam& solo = params[size_t(ReceiveSlotParamIndex(s.slot, kReceiveSoloField))];
    const PlugParam& hide = params[size_t(ReceiveSlotParamIndex(s.slot, kReceiveHideField))];
    EXPECT_EQ(std::string(channel.GetNameForHost()), std::string("Channel receive") + suffix);
    EXPECT_EQ(std::string(colour.GetNameForHost()), std::string("Color receive") + suffix);
    EXPECT_EQ(std::string(solo.GetNameForHost()), std::string("Solo receive on/off") + suffix);
    EXPECT_EQ(std::string(hide.GetNameForHost()), std::string("Hide receive on/off") + suffix);
    // "NONE" at 0 plus the channels 1 to 255 make 256 texts.
    EXPECT_EQ(channel.NDisplayTexts(), 256);
    EXPECT_STREQ(channel.GetDisplayText(0), "NONE");
    EXPECT_STREQ(channel.GetDisplayText(255), "255");
    EXPECT_DOUBLE_EQ(colour.GetDefault(), s.colour);
    EXPECT_DOUBLE_EQ(colour.GetMax(), 16777215);
    EXPECT_EQ(solo.Type(), PlugParam::kTypeBool);
    EXPECT_EQ(hide.GetDefault(), 0.0);
  }
}

// A number is shown with as many decimals as its step has: step 0.1 shows -3.0, step 0.01 shows
// 440.00 and step 1 shows 60. Bools and enums show the text of their value instead, so FFT size 7
// appears as 16384.
TEST(ParamTable, ValuesShowWithTheStepsPrecisionOrTheirText) {
  struct Case {
    int index;
    double value;
    const char* shown;
  };
  const Case cases[] = {
      {kOutputGain, -3.0, "-3.0"},        {kOutputGain, 6.0, "6.0"},
      {AutomationParamIndex(1, 1), 440.0, "440.00"},  // "Filter frequency 1"
      {kFftSize, 7, "16384"},             {kFftSize, 0, "128"},
      {kVerticalTop, 60, "60"},           {kBlendMethod, 2, "TYPE 3"},
      {kGainProtectionOn, 1, "on"},       {kMenuMask, 2072115956, "2072115956"},
      {kCurrentAutomationChannel, 0, "AUTO CH -"}, {kChannelSend, 42, "42"},
      {kSecR, -255, "-255"},              {kSignalTop, 0.5, "0.50"},
  };
  const auto& params = Table();
  for (const Case& c : cases) {
    EXPECT_EQ(params[size_t(c.index)].GetDisplayForHost(c.value), c.shown) << "index " << c.index;
  }
}

// Starts with a list of only kNumStoredParams entries, which DeclareParamTable must enlarge
// itself. The size is asserted first because the last check reads near the end of the table, where
// a list left short would be read out of bounds.
TEST(ParamTable, ShortListIsGrownToTheFullTable) {
  ColorPalette palette{};
  InitColorPalette(palette);
  std::vector<PlugParam> params(kNumStoredParams);
  DeclareParamTable(params, palette);
  ASSERT_EQ(params.size(), size_t(kNumParams));
  EXPECT_STREQ(params[kMidiClearAll].GetNameForHost(), "Midi clear all");
}

// Together the named ranges and the reserved ones must cover each index exactly once. The test
// counts the owners of each index: 0 at the end means a gap, 2 or more an overlap. A new range has
// to be added to the list here, or its indices count as unowned.
TEST(ParamIndex, GroupsPartitionTheIndexSpace) {
  std::vector<ParamRange> groups = {GlobalParams,     AutomationBlockParams, ModifiedParam,     OutputStageParams,
                                    AnalyserParams,   DisplayParams,         SpectrumViewParams, ColorParams,
                                    SendParams,       ReceiveSlotParams,     View3dParams,      MeterParams,
                                    TransitionParams, MixParams,             PanelParams,       FilterNumberParam,
                                    DirectParams,     CurrentParams,         TrackControlParams, MidiLearnParams};
  groups.insert(groups.end(), ReservedParams.begin(), ReservedParams.end());
  std::vector<int> owners(kNumParams, 0);
  for (const ParamRange& g : groups) {
    // Both ends of a range belong to it, hence the <= here.
    for (int i = g.first; i <= g.last; ++i) {
      // Must stay an assertion, since the next line writes to owners at this index.
      ASSERT_TRUE(i >= 0 && i < kNumParams) << i;
      ++owners[size_t(i)];
    }
  }
  for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(owners[size_t(i)], 1) << "index " << i;
}

// Blocks and slots count from 1, the properties and fields inside them from 0. Block 3, property 5
// is 4 + 2 * 10 + 5 = 29, and the colour of slot 2 is 179 + 1 * 4 + 1 = 184.
TEST(ParamIndex, BlockAndSlotHelpers) {
  EXPECT_EQ(AutomationParamIndex(1, 0), 4);
  EXPECT_EQ(AutomationParamIndex(3, 5), 29);
  EXPECT_EQ(AutomationParamIndex(10, 9), 103);
  EXPECT_EQ(ReceiveSlotParamIndex(1, kReceiveChannelField), 179);
  EXPECT_EQ(ReceiveSlotParamIndex(2, kReceiveColorField), 184);
  EXPECT_EQ(ReceiveSlotParamIndex(8, kReceiveHideField), 210);
  // Splitting an index into block and property and joining them again must return the same index,
  // across the whole range. The receive slots get the same round trip below.
  for (int i = AutomationBlockParams.first; i <= AutomationBlockParams.last; ++i) {
    EXPECT_EQ(AutomationParamIndex(AutomationBlockOfParam(i), AutomationPropertyOfParam(i)), i);
  }
  for (int i = ReceiveSlotParams.first; i <= ReceiveSlotParams.last; ++i) {
    EXPECT_EQ(ReceiveSlotParamIndex(ReceiveSlotOfParam(i), ReceiveFieldOfParam(i)), i);
  }
  EXPECT_EQ(AutomationBlockOfParam(103), 10);
  EXPECT_EQ(ReceiveSlotOfParam(210), 8);
  // The editor's controls count the receive slots from 0; an index outside them has no parameter.
  const std::pair<int, int> channelParams[] = {{-1, -1}, {0, 179}, {1, 183}, {7, 207}, {8, -1}};
  // An editor index r stands for slot r + 1, so 7 gives 179 + 7 * 4 = 207, while -1 and 8 lie just
  // outside and give -1.
  for (const auto& [receiveIndex, param] : channelParams) {
    EXPECT_EQ(ReceiveChannelParamAt(receiveIndex), param) << receiveIndex;
  }
}

TEST(ColorPaletteDefaults, EntriesAndPacking) {
  ColorPalette palette{};
  InitColorPalette(palette);
  // The components are listed as alpha, red, green, blue.
  const PaletteColor expected[kPaletteSize] = {
      {255, 0, 0, 0},   {255, 255, 255, 255}, {255, 75, 75, 75},  {255, 204, 204, 204},
      {255, 153, 0, 0}, {255, 255, 0, 0},     {255, 255, 0, 255}, {255, 0, 153, 153},
      {255, 0, 153, 0}, {255, 0, 255, 0},     {255, 0, 255, 255}, {255, 0, 0, 153},
      {255, 0, 0, 255}, {255, 153, 0, 153},   {255, 153, 153, 0}, {255, 255, 255, 0}};
  for (int k = 0; k < kPaletteSize; ++k) {
    SCOPED_TRACE("entry " + std::to_string(k));
    EXPECT_EQ(palette[size_t(k)].alpha, expected[k].alpha);
    EXPECT_EQ(palette[size_t(k)].red, expected[k].red);
    EXPECT_EQ(palette[size_t(k)].green, expected[k].green);
    EXPECT_EQ(palette[size_t(k)].blue, expected[k].blue);
  }
  // Packing puts red in the low byte, then green, then blue: 75 + 75 * 256 + 75 * 65536 = 4934475.
  // Alpha is left out, which is why opaque white below gives 16777215.
  EXPECT_EQ(PackColor(palette[2]), 4934475);
  EXPECT_EQ(PackColor(palette[5]), 255);       // red lives in the low byte
  EXPECT_EQ(PackColor(palette[6]), 16711935);
  EXPECT_EQ(PackColor(palette[1]), 16777215);
}

// The number written is index + 1, and it starts where the template's last two characters were.
// "Slot 1 " with index 9 becomes "Slot 10", while a single digit leaves the name one character
// shorter, without the trailing blank.
TEST(SetNameNumberSuffix, WritesTheNumberOverTheLastTwoCharacters) {
  struct Case {
    const char* name;
    int index;
    const char* expected;
  };
  const Case cases[] = {
      {"Channel receive 1 ", 1, "Channel receive 2"},
      {"Hide receive on/off 1 ", 7, "Hide receive on/off 8"},
      {"Slot 1 ", 9, "Slot 10"},
      {"Slot 1 ", 41, "Slot 42"},
      {"ab", 0, "1"},
      {"a", 5, "a"},  // too short to hold a suffix
      {"", 5, ""},
  };
  for (const Case& c : cases) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s", c.name);
    // The function returns the buffer it was given, so a call can be used directly as a name.
    EXPECT_EQ(SetNameNumberSuffix(buffer, sizeof buffer, c.index), buffer);
    EXPECT_STREQ(buffer, c.expected) << c.name << " / " << c.index;
  }
}

TEST(SetNameNumberSuffix, NeverWritesPastTheBuffer) {
  // A three-digit number on a template that leaves room for two: the write stops at the buffer's end.
  char storage[8];
  std::memset(storage, '#', sizeof storage);
  std::memcpy(storage, "ab1 ", 5);  // five bytes used, the guard bytes follow
  // Index 99 means the number 100. It starts at offset 2 of a five byte buffer, which leaves room
  // for two digits and the terminator, so the last digit is dropped.
  SetNameNumberSuffix(storage, 5, 99);
  EXPECT_EQ(storage[4], '\0');
  EXPECT_EQ(storage[5], '#');
  EXPECT_STREQ(storage, "ab10");

  // Not terminated inside the buffer: left untouched.
  char unterminated[4] = {'x', 'y', 'z', 'w'};
  SetNameNumberSuffix(unterminated, sizeof unterminated, 3);
  // The length is given explicitly because the array has no terminator to stop at.
  EXPECT_EQ(std::string(unterminated, 4), "xyzw");
}

// Octave 4, semitone 9 is the 440 Hz reference. Each octave doubles the frequency, a semitone is a
// twelfth of an octave and a cent a hundredth of a semitone, so C4 lies nine semitones below: 440
// * 2^(-9/12) = 261.6256.
TEST(NoteToFrequency, KnownNotes) {
  struct Case {
    int octave, semitone, cents;
    double hz, tolerance;
  };
  const Case cases[] = {
      {4, 9, 0, 440.0, 0.0},                    // A4, exact
      {4, 0, 0, 261.6256, 5e-5},                // C4
      {5, 9, 0, 880.0, 1e-12},
      {0, 0, 0, 16.3516, 5e-5},                 // C0
      {3, 3, 12, 156.6455, 5e-5},
      {4, 9, -49, 427.721, 5e-4},
      {4, 9, 1200, 880.0, 1e-9},                // 1200 single steps land on the octave up to rounding
      {4, 9, -50, 440.0 * std::pow(2.0, -50.0 / 1200.0), 1e-10},
  };
  for (const Case& c : cases) {
    // Each case has its own tolerance: zero demands the exact reference, and the wider ones match
    // the number of decimals to which the expected value is written.
    EXPECT_NEAR(NoteToFrequency(c.octave, c.semitone, c.cents), c.hz, c.tolerance)
        << c.octave << "/" << c.semitone << "/" << c.cents;
  }
}

}  // namespace
