// The factory files' bytes: each preset's changes over the declared defaults, and its filters, as a preset file.
// The constructor's thread (see FactoryPresets.h).
#include "plugin/FactoryPresets.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "dsp/Filter.h"
#include "plugin/ParamTable.h"
#include "vocab/PresetFiles.h"
#include "vocab/StateChunk.h"

namespace {

// Builds the bytes of the factory preset files from compact tables. FactoryPresetFiles works out
// one set of base parameter values, then walks the entries in order and has Stored turn each into
// a length-prefixed file. A preset entry passes through PresetChunk, which lays the entry's own
// settings over the base and writes its filters, while a slot entry carries no chunk. Both the
// base and the chunks apply these index and value pairs, so an index has to lie inside
// StateParamValues, and a later pair for the same index wins.
struct ParamSetting {
  int index;
  double value;
};

// Every factory filter is enabled, unlocked, on both channels, BUTTER, ripple 0.1 dB, automation channel 0.
struct FactoryFilter {
  // The helpers below fill these fields by position, so their order must match the braces there.
  EFilterType type;
  int order;
  double frequency;
  double gain;
  double quality;
};

// One row per file. The extension of fileName decides whether the row becomes a slot or a preset,
// and its first three characters become the preset's code and part of its filter identifiers. For
// a slot row, settings and filters are never read.
struct FactoryEntry {
  const char* fileName;
  const char* name;
  const char* description;
  std::vector<ParamSetting> settings;  // over those of "FAA.pre"
  std::vector<FactoryFilter> filters;
};

// LowCut(60) gives order 5 at 60 Hz; gain and quality are not arguments here and are stored as 0.
// The shelves and bands below use order 1.
FactoryFilter LowCut(double frequency) { return {kLowCut, 5, frequency, 0.0, 0.0}; }
FactoryFilter LowShelf(double frequency, double gain) { return {kLowShelf, 1, frequency, gain, 0.0}; }
FactoryFilter HighShelf(double frequency, double gain) { return {kHighShelf, 1, frequency, gain, 0.0}; }
FactoryFilter Band(double frequency, double gain, double quality) { return {kBand, 1, frequency, gain, quality}; }

// One bit above the base mask: 2072115964 + 256 = 2072116220. The colour variant sets one more,
// 2072116220 + 4194304 = 2076310524. A mask replaces the whole parameter, so it must repeat every
// bit of the base that should stay set.
constexpr double kMaskWithFft = 2072116220;     // "FAA.pre"'s menu mask with the FFT section open
constexpr double kMaskWithFftCol = 2076310524;  // … and the colour section
constexpr int kFft8192 = 6;                     // "FFT Size" enum indices
constexpr int kFft32768 = 8;

// Slots count from 1, as in the table below, which sets 1 to 8.
int ReceiveColor(int slot) { return ReceiveSlotParamIndex(slot, kReceiveColorField); }

// How "FAA.pre" differs from the declared defaults.
const std::vector<ParamSetting>& DefaultPresetSettings() {
  // These apply to every preset, not only to "FAA.pre": they become part of the base that each
  // chunk starts from. Changing a value here therefore changes every preset that doesn't set the
  // same parameter itself.
  static const std::vector<ParamSetting> settings = {
      {kModifiedParam, 1},        {kMenuMask, 2072115964},   {kFps, 5},
      {kVerticalTop, 66.6},       {kVerticalBottom, 20},     {kSpectrumLeft, 0},
      {kSignalTop, 1},            {kTextR, 175},             {kTextG, 175},
      {kTextB, 155},              {kViewR, 128},             {kViewG, 128},
      {kViewB, 100},              {kBackR, 15},              {kBackG, 15},
      {kBackB, 0},                {kContourZ, 0},            {kSendColor, 0x999999},
      {kSideChainColor, 0x0000FF}, {ReceiveColor(1), 0xFF00FF}, {ReceiveColor(2), 0x999900},
      {ReceiveColor(3), 0x009900}, {ReceiveColor(4), 0x00FF00}, {ReceiveColor(5), 0xFFFF00},
      {ReceiveColor(6), 0x990000}, {ReceiveColor(7), 0xFF0000}, {ReceiveColor(8), 0x990099},
  };
  return settings;
}

// The order here is the order of the finished list, so a slot row must stay ahead of its presets.
// "FAA.pre" has no settings of its own because the base already holds them. In the FB rows the
// spectrum edges fit percentages of a logarithmic 10 Hz to 20 kHz axis, rounded outward to a half:
// 250 Hz is ln(25) / ln(2000) = 42.35 %, hence 42.5 as a right edge and 42 as a left one. An edge
// that a row leaves out keeps its base value.
const std::vector<FactoryEntry>& FactoryEntries() {
  static const std::vector<FactoryEntry> entries = {
      {"FA.slo", "Standard", "Standard settings", {}, {}},
      {"FAA.pre", "Default settings", "These are the plugin default\r\nsettings\r\n", {}, {}},
      {"FB.slo", "Frequency zoom", "Frequency range zoom presets", {}, {}},
      {"FBA.pre", "Bass 10-250Hz", "The FFT size is 32768",
       {{kFftSize, kFft32768}, {kMenuMask, kMaskWithFft}, {kSpectrumRight, 42.5}}, {}},
      {"FBB.pre", "Lower Bass 10-60Hz", "The FFT size is 32768",
       {{kFftAverage, 1}, {kFftSize, kFft32768}, {kMenuMask, kMaskWithFft}, {kSpectrumRight, 24}}, {}},
      {"FBC.pre", "Mid Bass 60-120Hz", "The FFT size is 32768",
       {{kFftSize, kFft32768}, {kMenuMask, kMaskWithFft}, {kSpectrumLeft, 23.5}, {kSpectrumRight, 33}}, {}},
      {"FBD.pre", "Upper Bass 120-250Hz", "The FFT size is 16384",
       {{kMenuMask, kMaskWithFft}, {kSpectrumLeft, 32.5}, {kSpectrumRight, 42.5}}, {}},
      {"FBE.pre", "Mids 250-6kHz", "The FFT size is 16384",
       {{kMenuMask, kMaskWithFft}, {kSpectrumLeft, 42}, {kSpectrumRight, 84.5}}, {}},
      {"FBF.pre", "Lower Mids 250-2kHz", "The FFT size is 16384",
       {{kMenuMask, kMaskWithFft}, {kSpectrumLeft, 42}, {kSpectrumRight, 70}}, {}},
      {"FBG.pre", "Upper Mids 2k-6kHz", "The FFT size is 16384",
       {{kMenuMask, kMaskWithFft}, {kSpectrumLeft, 69.5}, {kSpectrumRight, 84.5}}, {}},
      {"FBH.pre", "Highs 6k-20kHz", "The FFT size is 8192",
       {{kFftSize, kFft8192}, {kMenuMask, kMaskWithFft}, {kSpectrumLeft, 84}}, {}},
      {"FBI.pre", "Lower Highs 6k-10k", "The FFT size is 8192",
       {{kFftSize, kFft8192}, {kMenuMask, kMaskWithFft}, {kSpectrumLeft, 84}, {kSpectrumRight, 91}}, {}},
      {"FBJ.pre", "Upper Highs 10k-20k", "The FFT size is 8192",
       {{kFftSize, kFft8192}, {kMenuMask, kMaskWithFftCol}, {kSpectrumLeft, 90.5}}, {}},
      {"FC.slo", "Zone zoom", "Synonym zone zoom presets", {}, {}},
      {"FCA.pre", "Thickness / Punch", "10-500Hz\r\n", {{kMenuMask, kMaskWithFft}, {kSpectrumRight, 53}}, {}},
      {"FCB.pre", "Power / Rumble / Bottom", "10-100Hz\r\n", {{kMenuMask, kMaskWithFft}, {kSpectrumRight, 30.5}}, {}},
      {"FCC.pre", "Fat / Solid / Round / Boom", "50-250Hz\r\n",
       {{kMenuMask, kMaskWithFft}, {kSpectrumLeft, 21}, {kSpectrumRight, 42.5}}, {}},
      {"FCD.pre", "Body / Warm / Mud / Full", "100-500Hz\r\n",
       {{kMenuMask, kMaskWithFft}, {kSpectrumLeft, 30}, {kSpectrumRight, 52.5}}, {}},
      {"FCE.pre", "Color / Honk / Crunsh", "100-1kHz\r\n",
       {{kMenuMask, kMaskWithFft}, {kSpectrumLeft, 30}, {kSpectrumRight, 61.5}}, {}},
      {"FCF.pre", "Edge / Present / Forward", "1k-8kHz\r\n",
       {{kMenuMask, kMaskWithFft}, {kSpectrumLeft, 60}, {kSpectrumRight, 89}, {kTextB, 139}}, {}},
      {"FCG.pre", "Bright / Clear", "2k-20kHz\r\n", {{kMenuMask, kMaskWithFft}, {kSpectrumLeft, 69}}, {}},
      {"FCH.pre", "Definition / Loud / Present", "2k-8kHz\r\n",
       {{kMenuMask, kMaskWithFft}, {kSpectrumLeft, 69}, {kSpectrumRight, 89}}, {}},
      {"FCI.pre", "Clear / Crisp", "3k-10kHz\r\n",
       {{kMenuMask, kMaskWithFft}, {kSpectrumLeft, 75}, {kSpectrumRight, 91}}, {}},
      {"FCJ.pre", "Spark / Brilliant / Hiss", "5k-12kHz\r\n",
       {{kMenuMask, kMaskWithFft}, {kSpectrumLeft, 81.5}, {kSpectrumRight, 93.5}}, {}},
      {"FCK.pre", "Air / Skizzle / Sharp", "8k-20kHz",
       {{kMenuMask, kMaskWithFft}, {kSpectrumLeft, 87.5}, {kSecB, -211}}, {}},
      {"FD.slo", "Deficiency", "Deficiency correcting filter\r\npresets", {}, {}},
      {"FDA.pre", "Thin", "10-200Hz\r\n\r\n", {}, {LowShelf(75, 6)}},
      {"FDB.pre", "Wimpy", "60-400Hz\r\n", {}, {Band(125, 6, 1.0)}},
      {"FDC.pre", "Distant", "600-20kHz\r\n", {}, {HighShelf(2000, 6)}},
      {"FDD.pre", "Dark", "2k-20kHz\r\n", {}, {HighShelf(6000, 6)}},
      {"FDE.pre", "Dull", "4k-20k\r\n", {}, {HighShelf(10000, 6)}},
      {"FE.slo", "Excess", "Excess correcting filter settings", {}, {}},
      {"FEA.pre", "Boomy", "10-100Hz\r\n", {}, {LowShelf(40, -6)}},
      {"FEB.pre", "Muddy", "10-300Hz\r\n\r\n", {}, {LowShelf(100, -6)}},
      {"FEC.pre", "Boxy", "250-800Hz\r\n", {}, {Band(450, -6, 3.0)}},
      {"FED.pre", "Honky / Nasal", "400-2.5kHz\r\n", {}, {Band(900, -6, 2.0)}},
      {"FEE.pre", "Harsh / Sibilant", "2k-10kHz", {}, {HighShelf(5000, -6)}},
      {"FF.slo", "Ready to start", "Ready to start settings for\r\ninstruments and vocals\r\n", {}, {}},
      {"FFA.pre", "Kick drum", "Ready to start settings", {},
       {LowCut(60), Band(70.84, 9, 1.0), Band(200, -12, 1.0), Band(5200, 9, 0.5)}},
      {"FFB.pre", "Bass", "Ready to start settings", {},
       {LowCut(55), Band(160, -6, 1.0), Band(1200, -3, 1.0), Band(2000, 3, 1.0)}},
      {"FFC.pre", "Toms", "Ready to start settings", {}, {LowCut(60), Band(200, -12, 1.0)}},
      {"FFD.pre", "Snare", "Ready to start settings", {{kTextG, 189}},
       {LowCut(80), Band(250, -6, 1.0), HighShelf(4000, 3), Band(2500, -6, 1.0)}},
      {"FFE.pre", "Vocals", "Ready to start settings", {},
       {LowCut(100), Band(1750, -3, 1.5), Band(300, -6, 1.5), HighShelf(6000, 6)}},
      {"FFF.pre", "Guitar", "Ready to start settings", {},
       {LowCut(200), Band(3000, 3, 1.0), Band(900, -6, 1.0), HighShelf(8000, -3)}},
      {"FFG.pre", "Piano", "Ready to start settings", {},
       {LowCut(200), Band(5000, 3.1535, 1.0), Band(400, -6, 1.5), HighShelf(8000, -3)}},
      {"FFH.pre", "HiHats / Cymbals", "Ready to start settings", {},
       {LowCut(250), HighShelf(7000, 6), Band(450, -6, 2.5), Band(6000, -9, 1.0)}},
  };
  return entries;
}

// The identifiers only need to be fixed and unique: "VmdFactory", the preset's code and the filter's place.
StateId FactoryFilterId(std::string_view code, size_t place) {
  // Bytes after the place stay zero. The third filter of "FFA.pre" gets "VmdFactory", "FFA" and
  // then the byte 2, the same on every run. The code must have at least three characters, and the
  // place has one byte, so more than 256 filters in one preset would repeat identifiers.
  StateId id{};
  std::memcpy(id.data(), "VmdFactory", 10);
  std::memcpy(id.data() + 10, code.data(), 3);
  id[13] = static_cast<uint8_t>(place);
  return id;
}

// Parameters 0 .. 263 as "FAA.pre" holds them: the declared defaults (reserved ones included) with its changes.
StateParamValues DefaultPresetValues() {
  // The palette is filled first because the parameter declarations take it as input.
  ColorPalette palette;
  InitColorPalette(palette);
  std::vector<PlugParam> params;
  DeclareParamTable(params, palette);
  StateParamValues values{};
  // DeclareParamTable must have declared at least kStateNumParamValues parameters, as the index
  // isn't checked.
  for (int i = 0; i < kStateNumParamValues; ++i) values[i] = params[i].GetDefault();
  // Runs after the defaults are in, or they would overwrite these changes.
  for (const ParamSetting& s : DefaultPresetSettings()) values[s.index] = s.value;
  return values;
}

// Builds the state in two passes: the writer lays out the header and filters, then the version and
// the parameter values are written into the finished bytes. base is shared by all presets and is
// left untouched.
std::vector<uint8_t> PresetChunk(const FactoryEntry& entry, std::string_view code, const StateParamValues& base) {
  StateChunk state;
  std::copy(code.begin(), code.end(), state.header.presetCode.begin());
  for (const FactoryFilter& f : entry.filters) {
    StateFilterRecord record;
    record.enabled = true;
    record.locked = false;
    record.frequency = f.frequency;
    record.gain = f.gain;
    record.channel = kBothChannels;
    record.quality = f.quality;
    record.ripple = 0.1;
    record.type = f.type;
    record.model = kButterworth;
    record.order = f.order;
    record.automationChannel = 0;
    // The size is read before the push, so the first filter gets place 0. Reordering a preset's
    // filters therefore changes their identifiers.
    record.id = FactoryFilterId(code, state.filters.size());
    record.hasId = true;
    state.filters.push_back(record);
  }
  std::vector<uint8_t> chunk;
  // Comes before the two writes below, which change bytes of a chunk that must already exist.
  WriteStateChunk(state, chunk);
  // The layout of 1.2.1 is that of the writer's version; only the field differs.
  for (int i = 0; i < 4; ++i) chunk[4 + i] = static_cast<uint8_t>(kFactoryChunkVersion >> (8 * i));
  // A copy, so that one preset's settings don't leak into the next. For "FBA.pre" the right
  // spectrum edge becomes 42.5 while the left keeps the base's 0.
  StateParamValues values = base;
  for (const ParamSetting& s : entry.settings) values[s.index] = s.value;
  WriteStateParamValues(values, chunk);
  return chunk;
}

// Wraps the record and, for a preset, its chunk into a file, and puts the file's length in front.
std::vector<uint8_t> Stored(const FactoryEntry& entry, const StateParamValues& base) {
  const std::string_view fileName = entry.fileName;
  // Anything that doesn't end in ".slo" is treated as a preset.
  const bool isSlot = fileName.ends_with(".slo");
  PresetRecord record = isSlot ? PresetRecord::Slot() : PresetRecord::Preset();
  record.SetName(entry.name);
  record.SetDescription(entry.description);
  const std::vector<uint8_t> file =
      PresetFileBytes(record, isSlot ? std::vector<uint8_t>() : PresetChunk(entry, fileName.substr(0, 3), base));
  std::vector<uint8_t> stored(4 + file.size());
  // The most significant byte goes first, unlike the version inside the chunk. A file of 300 bytes
  // gets 00 00 01 2C; the four length bytes don't count themselves.
  for (int i = 0; i < 4; ++i) stored[i] = static_cast<uint8_t>(file.size() >> (8 * (3 - i)));
  std::copy(file.begin(), file.end(), stored.begin() + 4);
  return stored;
}

}  // namespace

const std::vector<FactoryPresetFile>& FactoryPresetFiles() {
  // The static's initialiser runs once even when several threads call at the same time; the others
  // wait for it. The returned reference stays valid until the program's statics are destroyed.
  static const std::vector<FactoryPresetFile> files = [] {
    // Computed once outside the loop, since declaring the whole parameter table for each entry
    // would give the same values.
    const StateParamValues base = DefaultPresetValues();
    std::vector<FactoryPresetFile> made;
    for (const FactoryEntry& entry : FactoryEntries()) made.push_back({entry.fileName, Stored(entry, base)});
    return made;
  }();
  return files;
}
