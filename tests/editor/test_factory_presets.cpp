// The 46 factory files: their bytes at the offsets a reader relies on, installation by the plug-in (missing
// files only, never over an existing one), a full restore of every factory preset, and hostile preset files
// refused by the plug-in without harm.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plugin/FactoryPresets.h"
#include "plugin/PluginIdentity.h"
#include "plugin/Varomindel.h"
#include "tests/common/PresetFolderFixture.h"
#include "vocab/PresetFiles.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using FactoryPresetTest = PresetFolderTest;

// Offsets in a factory preset file with n filters.
constexpr size_t kChunkAt = 256;
// The 16 bytes before the first filter are the magic, the version, the preset code and the filter
// count, four bytes each. A filter takes 94 bytes, so filter 2 starts at 256 + 16 + 188 = 460.
constexpr size_t FilterAt(size_t k) { return kChunkAt + 16 + 94 * k; }
// The names follow the last filter directly, so this equals FilterAt(n). Ten names of 40 bytes
// take 400 bytes, which leads to the 672 of GroupsAt.
constexpr size_t NamesAt(size_t n) { return 272 + 94 * n; }
// A four-byte count and 25 groups of two four-byte integers take 204 bytes, which leads to the 876
// of MappingsAt.
constexpr size_t GroupsAt(size_t n) { return 672 + 94 * n; }
constexpr size_t MappingsAt(size_t n) { return 876 + 94 * n; }
// The values start right after the four-byte mapping count, so this holds only for a file without
// mappings. Each value is an eight-byte double.
constexpr size_t ParamAt(size_t n, int index) { return 880 + 94 * n + 8 * static_cast<size_t>(index); }

// The bytes are put together by shifting, lowest first, so the result does not depend on the byte
// order or alignment rules of the machine. Nothing checks the range: the caller must make sure
// that at + 3 is inside the file.
uint32_t U32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
int32_t I32(const Bytes& b, size_t at) { return static_cast<int32_t>(U32(b, at)); }
// Doubles sit at offsets that need not be multiples of eight, such as 2 within a filter record, so
// the bits are gathered byte by byte and then reinterpreted without any rounding.
double F64(const Bytes& b, size_t at) {
  uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits |= uint64_t(b[at + i]) << (8 * i);
  return std::bit_cast<double>(bits);
}
// Stops at the first zero byte or after size bytes, so a field that fills its whole space needs no
// terminator.
std::string Text(const Bytes& b, size_t at, size_t size) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), strnlen(reinterpret_cast<const char*>(b.data() + at), size));
}
// 2992 is the size of a preset without filters: 880 bytes up to the values plus 264 doubles. A
// file of 3368 bytes gives 376 / 94 = 4. For a 256-byte slot file the unsigned subtraction would
// wrap around, so callers skip those first.
size_t FilterCountOf(const Bytes& file) { return (file.size() - 2992) / 94; }

struct ExpectedFile {
  const char* file;
  // 256 is a header alone, 2992 a preset without filters, and each filter adds 94: 3086 holds one,
  // 3180 two and 3368 four.
  size_t size;
  const char* name;
  const char* description;
};

const ExpectedFile kFiles[] = {
    {"FA.slo", 256, "Standard", "Standard settings"},
    {"FAA.pre", 2992, "Default settings", "These are the plugin default\r\nsettings\r\n"},
    {"FB.slo", 256, "Frequency zoom", "Frequency range zoom presets"},
    {"FBA.pre", 2992, "Bass 10-250Hz", "The FFT size is 32768"},
    {"FBB.pre", 2992, "Lower Bass 10-60Hz", "The FFT size is 32768"},
    {"FBC.pre", 2992, "Mid Bass 60-120Hz", "The FFT size is 32768"},
    {"FBD.pre", 2992, "Upper Bass 120-250Hz", "The FFT size is 16384"},
    {"FBE.pre", 2992, "Mids 250-6kHz", "The FFT size is 16384"},
    {"FBF.pre", 2992, "Lower Mids 250-2kHz", "The FFT size is 16384"},
    {"FBG.pre", 2992, "Upper Mids 2k-6kHz", "The FFT size is 16384"},
    {"FBH.pre", 2992, "Highs 6k-20kHz", "The FFT size is 8192"},
    {"FBI.pre", 2992, "Lower Highs 6k-10k", "The FFT size is 8192"},
    {"FBJ.pre", 2992, "Upper Highs 10k-20k", "The FFT size is 8192"},
    {"FC.slo", 256, "Zone zoom", "Synonym zone zoom presets"},
    {"FCA.pre", 2992, "Thickness / Punch", "10-500Hz\r\n"},
    {"FCB.pre", 2992, "Power / Rumble / Bottom", "10-100Hz\r\n"},
    {"FCC.pre", 2992, "Fat / Solid / Round / Boom", "50-250Hz\r\n"},
    {"FCD.pre", 2992, "Body / Warm / Mud / Full", "100-500Hz\r\n"},
    {"FCE.pre", 2992, "Color / Honk / Crunsh", "100-1kHz\r\n"},
    {"FCF.pre", 2992, "Edge / Present / Forward", "1k-8kHz\r\n"},
    {"FCG.pre", 2992, "Bright / Clear", "2k-20kHz\r\n"},
    {"FCH.pre", 2992, "Definition / Loud / Present", "2k-8kHz\r\n"},
    {"FCI.pre", 2992, "Clear / Crisp", "3k-10kHz\r\n"},
    {"FCJ.pre", 2992, "Spark / Brilliant / Hiss", "5k-12kHz\r\n"},
    {"FCK.pre", 2992, "Air / Skizzle / Sharp", "8k-20kHz"},
    {"FD.slo", 256, "Deficiency", "Deficiency correcting filter\r\npresets"},
    {"FDA.pre", 3086, "Thin", "10-200Hz\r\n\r\n"},
    {"FDB.pre", 3086, "Wimpy", "60-400Hz\r\n"},
    {"FDC.pre", 3086, "Distant", "600-20kHz\r\n"},
    {"FDD.pre", 3086, "Dark", "2k-20kHz\r\n"},
    {"FDE.pre", 3086, "Dull", "4k-20k\r\n"},
    {"FE.slo", 256, "Excess", "Excess correcting filter settings"},
    {"FEA.pre", 3086, "Boomy", "10-100Hz\r\n"},
    {"FEB.pre", 3086, "Muddy", "10-300Hz\r\n\r\n"},
    {"FEC.pre", 3086, "Boxy", "250-800Hz\r\n"},
    {"FED.pre", 3086, "Honky / Nasal", "400-2.5kHz\r\n"},
    {"FEE.pre", 3086, "Harsh / Sibilant", "2k-10kHz"},
    {"FF.slo", 256, "Ready to start", "Ready to start settings for\r\ninstruments and vocals\r\n"},
    {"FFA.pre", 3368, "Kick drum", "Ready to start settings"},
    {"FFB.pre", 3368, "Bass", "Ready to start settings"},
    {"FFC.pre", 3180, "Toms", "Ready to start settings"},
    {"FFD.pre", 3368, "Snare", "Ready to start settings"},
    {"FFE.pre", 3368, "Vocals", "Ready to start settings"},
    {"FFF.pre", 3368, "Guitar", "Ready to start settings"},
    {"FFG.pre", 3368, "Piano", "Ready to start settings"},
    {"FFH.pre", 3368, "HiHats / Cymbals", "Ready to start settings"},
};

// The file's bytes without the stored length, checking the length on the way.
Bytes FileOf(const FactoryPresetFile& f) {
  EXPECT_GE(f.stored.size(), 4u);
  // This length is stored highest byte first, unlike the numbers inside the file. For 2992 the
  // four bytes are 00 00 0B B0.
  const size_t length = size_t(f.stored[0]) << 24 | size_t(f.stored[1]) << 16 | size_t(f.stored[2]) << 8 | f.stored[3];
  EXPECT_EQ(length, f.stored.size() - 4) << f.fileName;
  return Bytes(f.stored.begin() + 4, f.stored.end());
}

// The map is sorted by file name and loses the order of the list, so the test of the installation
// order goes through the list itself. Each call builds a new map.
std::map<std::string, Bytes> StoredFiles() {
  std::map<std::string, Bytes> files;
  for (const FactoryPresetFile& f : FactoryPresetFiles()) files[f.fileName] = FileOf(f);
  return files;
}

TEST(FactoryFilesTest, NamesSizesAndHeadersAreThoseListedInInstallationOrder) {
  const std::vector<FactoryPresetFile>& files = FactoryPresetFiles();
  // Stops the test on a different count, since the loop uses the same index for both lists.
  ASSERT_EQ(files.size(), std::size(kFiles));
  for (size_t i = 0; i < files.size(); ++i) {
    const ExpectedFile& e = kFiles[i];
    SCOPED_TRACE(e.file);
    EXPECT_EQ(files[i].fileName, e.file);
    const Bytes file = FileOf(files[i]);
    ASSERT_EQ(file.size(), e.size);
    const bool slot = e.size == 256;
    // The expected header starts as all zeros and is compared over its full 256 bytes, so padding
    // after the name and the description must be zero too. The name has bytes 4 to 67, the
    // description those from 68 on.
    Bytes header(256, 0);
    std::memcpy(header.data(), slot ? "PRSS" : "PRSP", 4);
    std::memcpy(header.data() + 4, e.name, std::strlen(e.name));
    std::memcpy(header.data() + 68, e.description, std::strlen(e.description));
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));
  }
}

TEST(FactoryFilesTest, ChunksAreVersion121WithTheirCodeDashNamesEmptyGroupsAndNoMappings) {
  for (const auto& [name, file] : StoredFiles()) {
    if (file.size() == 256) continue;
    SCOPED_TRACE(name);
    const size_t n = FilterCountOf(file);
    EXPECT_EQ(Text(file, 256, 4), "ZMSR");
    EXPECT_EQ(Bytes(file.begin() + 260, file.begin() + 264), (Bytes{0x01, 0x02, 0x01, 0x00}));
    // The code is the file name without its extension and with a closing zero: FBA.pre stores 'F',
    // 'B', 'A', 0.
    const Bytes code = {uint8_t(name[0]), uint8_t(name[1]), uint8_t(name[2]), 0};
    EXPECT_EQ(Bytes(file.begin() + 264, file.begin() + 268), code);
    EXPECT_EQ(U32(file, 268), n);
    for (size_t i = 0; i < 10; ++i) {
      Bytes expected(40, 0);
      expected[0] = '-';
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + NamesAt(n) + 40 * i)) << i;
    }
    // The count comes first, then the pairs: group g has its two integers at 4 + 8g and 8 + 8g.
    // The last one, for g = 24, ends at 204, exactly where the mapping count begins.
    EXPECT_EQ(U32(file, GroupsAt(n)), 25u);
    for (size_t g = 0; g < 25; ++g) {
      EXPECT_EQ(I32(file, GroupsAt(n) + 4 + 8 * g), 0);
      EXPECT_EQ(I32(file, GroupsAt(n) + 8 + 8 * g), 0);
    }
    EXPECT_EQ(U32(file, MappingsAt(n)), 0u);
  }
}

// "Default settings" holds the declared defaults but for these; every other preset holds its values but for
// its own row.
const std::map<int, double> kDefaultPresetChanges = {
    {kModifiedParam, 1},       {kMenuMask, 2072115964},   {kFps, 5},          {kVerticalTop, 66.6},
    {kVerticalBottom, 20},     {kSpectrumLeft, 0},        {kSignalTop, 1},    {kTextR, 175},
    {kTextG, 175},             {kTextB, 155},             {kViewR, 128},      {kViewG, 128},
    {kViewB, 100},             {kBackR, 15},              {kBackG, 15},       {kBackB, 0},
    {kContourZ, 0},            {kSendColor, 0x999999},
};
// This is the mask of the default preset, 2072115964, with bit 8 (256) set as well.
constexpr double kFftMask = 2072116220;
const std::map<std::string, std::map<int, double>> kPresetChanges = {
    {"FBA.pre", {{kFftSize, 8}, {kMenuMask, kFftMask}, {kSpectrumRight, 42.5}}},
    {"FBB.pre", {{kFftAverage, 1}, {kFftSize, 8}, {kMenuMask, kFftMask}, {kSpectrumRight, 24}}},
    {"FBC.pre", {{kFftSize, 8}, {kMenuMask, kFftMask}, {kSpectrumLeft, 23.5}, {kSpectrumRight, 33}}},
    {"FBD.pre", {{kMenuMask, kFftMask}, {kSpectrumLeft, 32.5}, {kSpectrumRight, 42.5}}},
    {"FBE.pre", {{kMenuMask, kFftMask}, {kSpectrumLeft, 42}, {kSpectrumRight, 84.5}}},
    {"FBF.pre", {{kMenuMask, kFftMask}, {kSpectrumLeft, 42}, {kSpectrumRight, 70}}},
    {"FBG.pre", {{kMenuMask, kFftMask}, {kSpectrumLeft, 69.5}, {kSpectrumRight, 84.5}}},
    {"FBH.pre", {{kFftSize, 6}, {kMenuMask, kFftMask}, {kSpectrumLeft, 84}}},
    {"FBI.pre", {{kFftSize, 6}, {kMenuMask, kFftMask}, {kSpectrumLeft, 84}, {kSpectrumRight, 91}}},
    {"FBJ.pre", {{kFftSize, 6}, {kMenuMask, 2076310524}, {kSpectrumLeft, 90.5}}},
    {"FCA.pre", {{kMenuMask, kFftMask}, {kSpectrumRight, 53}}},
    {"FCB.pre", {{kMenuMask, kFftMask}, {kSpectrumRight, 30.5}}},
    {"FCC.pre", {{kMenuMask, kFftMask}, {kSpectrumLeft, 21}, {kSpectrumRight, 42.5}}},
    {"FCD.pre", {{kMenuMask, kFftMask}, {kSpectrumLeft, 30}, {kSpectrumRight, 52.5}}},
    {"FCE.pre", {{kMenuMask, kFftMask}, {kSpectrumLeft, 30}, {kSpectrumRight, 61.5}}},
    {"FCF.pre", {{kMenuMask, kFftMask}, {kSpectrumLeft, 60}, {kSpectrumRight, 89}, {kTextB, 139}}},
    {"FCG.pre", {{kMenuMask, kFftMask}, {kSpectrumLeft, 69}}},
    {"FCH.pre", {{kMenuMask, kFftMask}, {kSpectrumLeft, 69}, {kSpectrumRight, 89}}},
    {"FCI.pre", {{kMenuMask, kFftMask}, {kSpectrumLeft, 75}, {kSpectrumRight, 91}}},
    {"FCJ.pre", {{kMenuMask, kFftMask}, {kSpectrumLeft, 81.5}, {kSpectrumRight, 93.5}}},
    {"FCK.pre", {{kMenuMask, kFftMask}, {kSpectrumLeft, 87.5}, {kSecB, -211}}},
    {"FFD.pre", {{kTextG, 189}}},
};

// Works for any number of filters, since the start of the values is derived from the file's own
// size. The last of the 264 values ends at the end of the file.
std::vector<double> ParamsOf(const Bytes& file) {
  std::vector<double> values(264);
  for (int i = 0; i < 264; ++i) values[i] = F64(file, ParamAt(FilterCountOf(file), i));
  return values;
}

TEST(FactoryFilesTest, ParameterValuesAreTheDefaultsWithEachPresetsOwnChanges) {
  const std::map<std::string, Bytes> files = StoredFiles();
  const std::vector<double> base = ParamsOf(files.at("FAA.pre"));

  std::unique_ptr<IPlugBase> plug(CreatePluginInstance(PlugInstanceInfo{kAPIVST3, nullptr}));
  // Each stored value must equal the listed change or, without one, the default that the plug-in
  // declares. The comparison is exact, so changing a declared default makes this fail until the
  // table or the file follows.
  for (int i = 0; i < 264; ++i) {
    const auto change = kDefaultPresetChanges.find(i);
    EXPECT_EQ(base[i], change != kDefaultPresetChanges.end() ? change->second : plug->GetParam(i)->GetDefault())
        << "parameter " << i;
  }
  // Values the defaults give, pinned as stored.
  EXPECT_EQ(F64(files.at("FAA.pre"), 1952), 2072115964.0);
  // These offsets are written out as plain numbers, so they also catch a shift in the parameter
  // numbering. With no filters 1880 is 880 + 8 * 125, hence parameter 125, and 1944 is parameter
  // 133.
  EXPECT_EQ(F64(files.at("FAA.pre"), 1880), 7.0);  // FFT Size 16384
  EXPECT_EQ(F64(files.at("FAA.pre"), 1944), 1.0);  // All in one
  EXPECT_EQ(base[kSideChainColor], 0x0000FF);
  const double receiveColors[] = {0xFF00FF, 0x999900, 0x009900, 0x00FF00, 0xFFFF00, 0x990000, 0xFF0000, 0x990099};
  // Slots count from 1 while the table of colors counts from 0.
  for (int slot = 1; slot <= 8; ++slot) {
    EXPECT_EQ(base[ReceiveSlotParamIndex(slot, kReceiveColorField)], receiveColors[slot - 1]) << slot;
  }

  for (const auto& [name, file] : files) {
    // Slot files have no values to read, and FAA.pre is the base that the others are measured
    // against.
    if (file.size() == 256 || name == "FAA.pre") continue;
    const std::vector<double> values = ParamsOf(file);
    std::map<int, double> changes;
    // Collecting all differences and comparing whole maps catches a missing change as well as an
    // unexpected one. FFD.pre, for example, must yield a single entry, kTextG with 189 in place of
    // 175.
    for (int i = 0; i < 264; ++i) {
      if (values[i] != base[i]) changes[i] = values[i];
    }
    const auto row = kPresetChanges.find(name);
    // A preset without a row, such as FDA.pre, must match the base in all its values.
    const std::map<int, double> expected = row != kPresetChanges.end() ? row->second : std::map<int, double>();
    EXPECT_EQ(changes, expected) << name;
  }
}

struct ExpectedFilter {
  int type;  // 0 LOW CUT, 2 LOW SHELF, 3 HIGH SHELF, 5 BAND
  int order;
  double frequency, gain, quality;
};
constexpr int kLowCut = 0, kLowShelf = 2, kHighShelf = 3, kBand = 5;

// A preset that is not listed here must hold no filters. The order within a row is the order in
// the file.
const std::map<std::string, std::vector<ExpectedFilter>> kFilters = {
    {"FDA.pre", {{kLowShelf, 1, 75, 6, 0}}},
    {"FDB.pre", {{kBand, 1, 125, 6, 1.0}}},
    {"FDC.pre", {{kHighShelf, 1, 2000, 6, 0}}},
    {"FDD.pre", {{kHighShelf, 1, 6000, 6, 0}}},
    {"FDE.pre", {{kHighShelf, 1, 10000, 6, 0}}},
    {"FEA.pre", {{kLowShelf, 1, 40, -6, 0}}},
    {"FEB.pre", {{kLowShelf, 1, 100, -6, 0}}},
    {"FEC.pre", {{kBand, 1, 450, -6, 3.0}}},
    {"FED.pre", {{kBand, 1, 900, -6, 2.0}}},
    {"FEE.pre", {{kHighShelf, 1, 5000, -6, 0}}},
    {"FFA.pre", {{kLowCut, 5, 60, 0, 0}, {kBand, 1, 70.84, 9, 1.0}, {kBand, 1, 200, -12, 1.0}, {kBand, 1, 5200, 9, 0.5}}},
    {"FFB.pre", {{kLowCut, 5, 55, 0, 0}, {kBand, 1, 160, -6, 1.0}, {kBand, 1, 1200, -3, 1.0}, {kBand, 1, 2000, 3, 1.0}}},
    {"FFC.pre", {{kLowCut, 5, 60, 0, 0}, {kBand, 1, 200, -12, 1.0}}},
    {"FFD.pre", {{kLowCut, 5, 80, 0, 0}, {kBand, 1, 250, -6, 1.0}, {kHighShelf, 1, 4000, 3, 0}, {kBand, 1, 2500, -6, 1.0}}},
    {"FFE.pre", {{kLowCut, 5, 100, 0, 0}, {kBand, 1, 1750, -3, 1.5}, {kBand, 1, 300, -6, 1.5}, {kHighShelf, 1, 6000, 6, 0}}},
    {"FFF.pre", {{kLowCut, 5, 200, 0, 0}, {kBand, 1, 3000, 3, 1.0}, {kBand, 1, 900, -6, 1.0}, {kHighShelf, 1, 8000, -3, 0}}},
    {"FFG.pre", {{kLowCut, 5, 200, 0, 0}, {kBand, 1, 5000, 3.1535, 1.0}, {kBand, 1, 400, -6, 1.5}, {kHighShelf, 1, 8000, -3, 0}}},
    {"FFH.pre", {{kLowCut, 5, 250, 0, 0}, {kHighShelf, 1, 7000, 6, 0}, {kBand, 1, 450, -6, 2.5}, {kBand, 1, 6000, -9, 1.0}}},
};

TEST(FactoryFilesTest, FiltersOfSlotsDEAndFAreStoredFieldByField) {
  // Declared outside the loop over the files, so an identifier must be unique across all the
  // presets and not just within one.
  std::set<Bytes> ids;
  for (const auto& [name, file] : StoredFiles()) {
    if (file.size() == 256) continue;
    SCOPED_TRACE(name);
    const auto expected = kFilters.find(name);
    const std::vector<ExpectedFilter> filters = expected != kFilters.end() ? expected->second : std::vector<ExpectedFilter>();
    // Has to stop the test on a mismatch, because the loop below reads one stored record for each
    // expected filter.
    ASSERT_EQ(FilterCountOf(file), filters.size());
    for (size_t k = 0; k < filters.size(); ++k) {
      // For the second filter of FFA.pre this is 272 + 94 = 366, so its frequency of 70.84 is read
      // at 368.
      const size_t at = FilterAt(k);
      const ExpectedFilter& f = filters[k];
      EXPECT_EQ(file[at], 'Y');
      EXPECT_EQ(file[at + 1], 'N');
      EXPECT_EQ(F64(file, at + 2), f.frequency);
      EXPECT_EQ(F64(file, at + 10), f.gain);
      EXPECT_EQ(I32(file, at + 18), 2);  // both channels
      EXPECT_EQ(F64(file, at + 22), f.quality);
      EXPECT_EQ(F64(file, at + 30), 0.1);
      EXPECT_EQ(I32(file, at + 38), f.type);
      EXPECT_EQ(I32(file, at + 42), 0);  // BUTTER
      EXPECT_EQ(I32(file, at + 46), f.order);
      EXPECT_EQ(I32(file, at + 58), 0);
      // The identifier is the last 16 bytes of the 94-byte record.
      const Bytes id(file.begin() + at + 78, file.begin() + at + 94);
      EXPECT_NE(id, Bytes(16, 0));
      // The insertion reports false when an equal identifier is already in the set.
      EXPECT_TRUE(ids.insert(id).second) << "filter " << k << " shares its identifier";
    }
  }
}

// The caller owns the instance. The downcast relies on CreatePluginInstance making a Varomindel,
// and the host link is null, so these instances run without a host.
std::unique_ptr<Varomindel> MakePlug() {
  return std::unique_ptr<Varomindel>(static_cast<Varomindel*>(CreatePluginInstance(PlugInstanceInfo{kAPIVST3, nullptr})));
}

// A file that is deleted and created again, or replaced by a rename, normally shows up under
// another inode. Rewriting in place would keep the inode, which is why the test also compares the
// bytes of an edited file.
std::map<std::string, ino_t> Inodes(const fs::path& folder) {
  std::map<std::string, ino_t> inodes;
  for (const auto& entry : fs::directory_iterator(folder)) {
    struct stat st;
    if (::stat(entry.path().c_str(), &st) == 0) inodes[entry.path().filename()] = st.st_ino;
  }
  return inodes;
}

TEST_F(FactoryPresetTest, ANewInstanceWritesMissingFactoryFilesOnly) {
  // The result is dropped, so the instance is created and destroyed within this statement, and the
  // files have to be in place by then.
  MakePlug();
  const std::map<std::string, Bytes> stored = StoredFiles();
  std::vector<std::string> names;
  for (const ExpectedFile& e : kFiles) names.push_back(e.file);
  std::sort(names.begin(), names.end());
  ASSERT_EQ(Names(Presets()), names);
  for (const auto& [name, bytes] : stored) EXPECT_EQ(ReadFileBytes(Presets() / name), bytes) << name;

  // Nothing is written again: every file keeps its inode, and an edited one its bytes.
  WriteFile(Presets() / "FAA.pre", Bytes(300, 'u'));
  // Recorded after the edit above, so that the edit itself cannot count as a change. The 300 bytes
  // of 'u' are no valid preset, which shows that an existing file is kept whatever it contains.
  const auto inodes = Inodes(Presets());
  MakePlug();
  EXPECT_EQ(Inodes(Presets()), inodes);
  EXPECT_EQ(ReadFileBytes(Presets() / "FAA.pre"), Bytes(300, 'u'));

  // A deleted one comes back.
  fs::remove(Presets() / "FCA.pre");
  // The edited FAA.pre is still in the folder here; just the deleted file is missing when this
  // instance starts.
  MakePlug();
  EXPECT_EQ(ReadFileBytes(Presets() / "FCA.pre"), stored.at("FCA.pre"));
  EXPECT_EQ(Names(Presets()), names);
}

TEST_F(FactoryPresetTest, EveryFactoryPresetRestoresWhole) {
  // Creating the instance also puts the files into the folder that the loop reads from. It is
  // shared by all the presets, so a restore has to replace the previous filters: FFC.pre with two
  // comes right after FFB.pre with four.
  auto plug = MakePlug();
  for (const auto& [name, file] : StoredFiles()) {
    if (file.size() == 256) continue;
    SCOPED_TRACE(name);
    std::vector<uint8_t> chunk;
    ASSERT_EQ(ReadPresetChunk(PresetFilePathFromCode(name.substr(0, 3)), chunk), PresetFileStatus::kOk);
    const ChunkBuffer buffer(chunk.data(), static_cast<int>(chunk.size()));
    // The reader returns the position after the last byte it used. Starting at 0 it must reach the
    // chunk's size, so no byte is left over; for FFA.pre that is 3368 - 256 = 3112.
    EXPECT_EQ(plug->ReadState(&buffer, 0), static_cast<int>(chunk.size()));
    EXPECT_EQ(static_cast<size_t>(plug->Engine().FilterCount()), FilterCountOf(file));
    EXPECT_EQ(std::string(plug->PresetCode().data()), name.substr(0, 3));
    EXPECT_EQ(plug->GetParam(kFftSize)->Value(), F64(file, ParamAt(FilterCountOf(file), kFftSize)));
  }
}

// A valid header before a chunk that lies about its counts or ends early.
TEST_F(FactoryPresetTest, HostilePresetFilesAreRefusedCleanly) {
  // This preset has four filters, hence the 4 in the offsets below: its groups start at 1048 and
  // its mapping count is at 1252.
  const Bytes ffa = StoredFiles().at("FFA.pre");
  const Bytes header(ffa.begin(), ffa.begin() + 256);
  // The header stays valid, so the file itself can be read and the refusal is left to the
  // plug-in's reader.
  auto withChunk = [&](Bytes chunk) {
    Bytes file = header;
    file.insert(file.end(), chunk.begin(), chunk.end());
    return file;
  };
  // Takes the first keep bytes of the preset and overwrites four of them, lowest byte first. The
  // patched field has to lie within the kept part.
  auto patched = [&](size_t at, uint32_t value, size_t keep) {
    Bytes file(ffa.begin(), ffa.begin() + static_cast<long>(keep));
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return file;
  };
  // The expected result tells two kinds of refusal apart: -1 when the magic matches but the rest
  // is inconsistent or too short, and 0 when the data does not start with the magic at all. The
  // cut at FilterAt(2) + 40 is byte 500, inside the third filter, and the cut of three bytes
  // splits the last value.
  const struct {
    const char* what;
    Bytes file;
    int result;  // what the plug-in's reader returns
  } cases[] = {
      {"a huge filter count", patched(268, 0xFFFFFFFFu, ffa.size()), -1},
      {"a huge group count", patched(GroupsAt(4), 0xFFFFFFFFu, ffa.size()), -1},
      {"a huge group size", patched(GroupsAt(4) + 4, 0x7FFFFFFFu, ffa.size()), -1},
      {"a huge mapping count", patched(MappingsAt(4), 0xFFFFFFFFu, ffa.size()), -1},
      {"a cut inside a filter", Bytes(ffa.begin(), ffa.begin() + static_cast<long>(FilterAt(2) + 40)), -1},
      {"a cut inside the values", Bytes(ffa.begin(), ffa.end() - 3), -1},
      {"a bare magic", withChunk({'Z', 'M', 'S', 'R'}), -1},
      {"another magic", withChunk({'Z', 'M', 'S', 'Q', 0, 0, 0, 0}), 0},
      {"one byte", withChunk({0}), 0},
  };
  // One instance takes all the cases in turn, so a refused chunk must leave it able to handle the
  // next one.
  auto plug = MakePlug();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(Presets() / "UAA.pre", c.file);
    std::vector<uint8_t> chunk;
    // Reading the file has to succeed even for these chunks; otherwise the case would never get to
    // ReadState.
    ASSERT_EQ(ReadPresetChunk(PresetFilePathFromCode("UAA"), chunk), PresetFileStatus::kOk);
    const ChunkBuffer buffer(chunk.data(), static_cast<int>(chunk.size()));
    EXPECT_EQ(plug->ReadState(&buffer, 0), c.result);
    // A refused chunk may leave some filters behind, so the test sets an upper bound and no exact
    // count.
    EXPECT_LE(plug->Engine().FilterCount(), 100);
  }
}

}  // namespace
