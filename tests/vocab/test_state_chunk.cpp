/*
 * Checks the stored form of a state chunk from both sides. The writer's bytes are compared at
 * offsets worked out by hand, and the reader is fed chunks that BuildChunk assembles from a
 * ChunkSpec and its RawRecords, with AsRead giving the expected filters. Round-trip tests then
 * join writer and reader. The end offset returned by ReadStateChunk is where ReadStateParamValues
 * starts, so many tests check it against paramsAt. Damaged input is covered by cutting a chunk at
 * successive lengths, by false counts and by out-of-range fields. The last two tests probe the
 * index rules for restoring and reporting parameters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "vocab/StateChunk.h"

namespace {

using ByteVector = std::vector<uint8_t>;

// Builds chunks field by field, without the writer, so that both sides are checked against the layout.
class ChunkBytes {
public:
  // Low byte first whatever the host's byte order: 0x00010600 becomes 00 06 01 00, the same four
  // bytes the writer test expects at offset 4.
  ChunkBytes& U32(uint32_t v) {
    for (int s = 0; s < 32; s += 8) data.push_back(static_cast<uint8_t>(v >> s));
    return *this;
  }
  ChunkBytes& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  ChunkBytes& F64(double v) {
    // Taking the bit pattern rather than converting the number lets NaN, infinities and -0.0 reach
    // the chunk unaltered, which the non-finite cases depend on.
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int s = 0; s < 64; s += 8) data.push_back(static_cast<uint8_t>(bits >> s));
    return *this;
  }
  ChunkBytes& Raw(const void* p, size_t n) {
    // Byte by byte: a range insert here trips a false stringop-overflow warning in GCC 12.
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) data.push_back(b[i]);
    return *this;
  }
  // Must produce the same 16 bytes as MakeId for the same seed, since tests write an id with this
  // and compare what was read against MakeId. The cast wraps past 255: seed 250 gives 250 to 255,
  // then 0 to 9.
  ChunkBytes& Id(uint8_t seed) {
    for (int i = 0; i < 16; ++i) data.push_back(static_cast<uint8_t>(seed + i));
    return *this;
  }
  ByteVector data;
};

StateId MakeId(uint8_t seed) {
  StateId id;
  for (int i = 0; i < 16; ++i) id[i] = static_cast<uint8_t>(seed + i);
  return id;
}

// Reads through at(), so a chunk that is shorter than the layout demands throws instead of reading
// past the vector.
uint32_t U32At(const ByteVector& b, size_t off) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b.at(off + i)) << (8 * i);
  return v;
}
int32_t I32At(const ByteVector& b, size_t off) { return static_cast<int32_t>(U32At(b, off)); }
double F64At(const ByteVector& b, size_t off) {
  uint64_t v = 0;
  // The byte has to be widened before the shift; as a plain int it could not be shifted by 32 or
  // more, which the upper four bytes need.
  for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(b.at(off + i)) << (8 * i);
  return std::bit_cast<double>(v);
}

StateChannelName ChannelNameOf(const char* text) {
  // Zeroed first so that the bytes behind the terminator are defined; snprintf then cuts longer
  // text to size() - 1 characters and still terminates it.
  StateChannelName name{};
  std::snprintf(name.data(), name.size(), "%s", text);
  return name;
}

// Stops at the first zero byte, so the name must be terminated;
// NamesAndPresetCodeAreAlwaysTerminated checks that for names coming out of the reader.
std::string Text(const StateChannelName& name) { return std::string(name.data()); }

// The fields of one stored filter record, as raw as the chunk holds them.
struct RawRecord {
  // The flags are stored as the letters Y and N, not as 0 and 1. Anything but a capital Y reads as
  // false, which the lower-case 'y' case relies on.
  char enabled = 'Y';
  char locked = 'N';
  double frequency = 1000.0;
  double gain = -4.5;
  int32_t channel = 1;
  double quality = 3.0;
  double ripple = 0.5;
  int32_t type = 5;  // BAND: gain and quality both stored
  int32_t model = 2;
  int32_t order = 4;
  int32_t automation = 3;
  uint8_t idSeed = 1;
};

// What the reader should make of a raw record whose fields are all valid.
StateFilterRecord AsRead(const RawRecord& r, bool withId) {
  // Copies the numbers without any clamping, so a test with a bad field has to adjust the result
  // itself. Without an id the record keeps its default id and hasId is false, as expected from
  // version 0x00010000.
  StateFilterRecord f;
  f.enabled = r.enabled == 'Y';
  f.locked = r.locked == 'Y';
  f.frequency = r.frequency;
  f.gain = r.gain;
  f.channel = r.channel;
  f.quality = r.quality;
  f.ripple = r.ripple;
  f.type = r.type;
  f.model = r.model;
  f.order = r.order;
  f.automationChannel = r.automation;
  f.hasId = withId;
  if (withId) f.id = MakeId(r.idSeed);
  return f;
}

struct GroupSpec {
  // Kept apart from present so that a group can lie about its size: {INT32_MAX, 3, 0} claims a
  // huge list but supplies three ids.
  int32_t declared;  // the stored id count
  int present;       // ids actually there
  int32_t inverted;
};
// The step of 11 per group is larger than the ten ids a group can hold, so neighbouring groups get
// different ids: group 0 uses 40 to 49 and group 1 starts at 51. High groups wrap, group 24
// starting at 304 - 256 = 48.
uint8_t GroupIdSeed(int group, int i) { return static_cast<uint8_t>(40 + group * 11 + i); }

// A chunk of the given version; counts may claim more than is present.
struct ChunkSpec {
  uint32_t version = kStateVersion;
  char code[4] = {'F', 'A', 'A', 0};
  std::vector<RawRecord> records{};
  // When set, this count is stored in place of the real number of records; when empty, the count
  // is truthful. The group and mapping counts work the same way.
  std::optional<uint32_t> declaredFilters{};
  // Switched off where the filter count is false. The reader would otherwise take the 400 bytes of
  // names for further 94-byte records and the expected number of filters would no longer hold.
  bool names = true;
  std::vector<GroupSpec> groups{};
  std::optional<uint32_t> declaredGroups{};
  int mappings = 0;
  std::optional<uint32_t> declaredMappings{};
  // Zero makes the chunk end with its own part. Cases with an inflated count need that, or
  // parameter bytes would pass for more groups, ids or mappings.
  int params = kStateNumParamValues;
};

struct Built {
  ByteVector bytes;
  // Offset from the start of the chunk, and the value ReadStateChunk should return when it starts
  // at 0 and finds the own part complete.
  int paramsAt;  // where the own part ends
};

Built BuildChunk(const ChunkSpec& s) {
  // One threshold governs two things: the 16-byte id at the end of a filter record, which makes it
  // 94 bytes instead of 78, and the whole link group section.
  const bool withIds = s.version >= kStateVersionFilterIds;
  ChunkBytes out;
  out.Raw("ZMSR", 4).U32(s.version).Raw(s.code, 4);
  out.U32(s.declaredFilters.value_or(static_cast<uint32_t>(s.records.size())));
  for (const RawRecord& r : s.records) {
    // The order and widths here are the layout itself. The three zero doubles among the fields
    // below are stored places without a counterpart in RawRecord, and leaving one out would shift
    // all that follows by eight bytes.
    out.Raw(&r.enabled, 1).Raw(&r.locked, 1).F64(r.frequency).F64(r.gain).I32(r.channel).F64(r.quality);
    out.F64(r.ripple).I32(r.type).I32(r.model).I32(r.order).F64(0.0).I32(r.automation).F64(0.0).F64(0.0);
    if (withIds) out.Id(r.idSeed);
  }
  if (s.names) {
    for (int i = 0; i < kStateNumChannelNames; ++i) {
      // The zero fill keeps stray stack bytes out of the chunk, as all 40 bytes are written and
      // the text fills only the first few.
      char name[40] = {};
      std::snprintf(name, sizeof name, "name %d", i);
      out.Raw(name, sizeof name);
    }
  }
  if (withIds) {
    out.U32(s.declaredGroups.value_or(static_cast<uint32_t>(s.groups.size())));
    for (size_t g = 0; g < s.groups.size(); ++g) {
      out.I32(s.groups[g].declared).I32(s.groups[g].inverted);
      for (int i = 0; i < s.groups[g].present; ++i) out.Id(GroupIdSeed(static_cast<int>(g), i));
    }
  }
  if (s.version >= kStateVersionMidiMappings) {
    out.U32(s.declaredMappings.value_or(static_cast<uint32_t>(s.mappings)));
    // The values let a test tell the mappings apart: number 1 has id seed 201, property 1 + 1 % 3
    // = 2 and controller 1. A controller equal to the index also shows whether the order was kept.
    // One mapping takes 4 + 16 + 4 + 4 = 28 bytes.
    for (int m = 0; m < s.mappings; ++m) out.I32(0).Id(static_cast<uint8_t>(200 + m)).I32(1 + m % 3).I32(m);
  }
  // Has to be taken before the parameter values are appended, since it marks the boundary between
  // the two parts.
  const int paramsAt = static_cast<int>(out.data.size());
  // Quarters are exact in a double, so tests can compare with ==; the last of the 264 values is
  // 263.25.
  for (int i = 0; i < s.params; ++i) out.F64(i + 0.25);
  return {out.data, paramsAt};
}

// Gives the full set of 25 groups with no ids, so a test can fill in single groups by index and
// the section still has its regular length of 4 + 25 * 8 bytes plus the ids.
std::vector<GroupSpec> EmptyGroups() { return std::vector<GroupSpec>(kStateNumLinkGroups, GroupSpec{0, 0, 0}); }

// Drops the free slots but keeps table order, so a table with gaps can be compared with the packed
// one the reader produces.
std::vector<StateMidiMapping> InUse(const StateMidiMappings& table) {
  std::vector<StateMidiMapping> used;
  for (const StateMidiMapping& m : table) {
    if (m.inUse) used.push_back(m);
  }
  return used;
}

// A state with a bit of everything, as the plug-in would hand it over.
StateChunk RichState() {
  StateChunk s;
  s.header.presetCode = {'U', 'C', 'Q', 0};
  StateFilterRecord band;
  band.type = 5;
  band.frequency = 1234.5;
  band.gain = -7.25;
  band.quality = 0.7;
  band.channel = 0;
  band.order = 3;
  band.automationChannel = 10;
  band.id = MakeId(10);
  band.hasId = true;
  StateFilterRecord cut = band;
  cut.type = 0;
  cut.model = 1;
  cut.ripple = 12.0;
  // Type 0 stores neither gain nor quality; both are written as 0.0. Any other value here would be
  // lost on the way and the round trip would not compare equal. The shelf, type 4, sets its
  // quality to zero for the same reason.
  cut.gain = 0.0;
  cut.quality = 0.0;
  cut.enabled = false;
  cut.locked = true;
  cut.order = 20;
  cut.id = MakeId(30);
  StateFilterRecord shelf = band;
  shelf.type = 4;
  shelf.quality = 0.0;
  shelf.gain = 36.0;
  shelf.frequency = 22049.0;
  shelf.id = MakeId(50);
  s.filters = {band, cut, shelf};
  s.channelNames[0] = ChannelNameOf("Drums");
  // The longest name that fits: 39 characters and the terminator fill the 40-byte field.
  s.channelNames[3] = ChannelNameOf(std::string(39, 'x').c_str());
  s.linkGroups[0].count = 2;
  s.linkGroups[0].inverted = true;
  s.linkGroups[0].ids[0] = MakeId(10);
  s.linkGroups[0].ids[1] = MakeId(50);
  s.linkGroups[24].count = kStateLinkGroupCapacity;
  for (int i = 0; i < kStateLinkGroupCapacity; ++i) s.linkGroups[24].ids[i] = MakeId(static_cast<uint8_t>(i * 3));
  // Gaps between the slots, with 49 as the last of the 50, show whether the writer searches the
  // whole table and the reader closes the gaps.
  for (int slot : {2, 7, 49}) {
    StateMidiMapping& m = s.midiMappings[slot];
    m.inUse = true;
    m.id = MakeId(static_cast<uint8_t>(slot));
    m.property = slot % 2 ? 4 : 1;
    m.controller = slot + 70;
  }
  return s;
}

StateParamValues TestValues() {
  StateParamValues v;
  for (int i = 0; i < kStateNumParamValues; ++i) v[i] = i * 0.5 - 20.0;
  // Equal to 0.0 under ==, so a lost sign shows up only in a comparison of bytes, which the round
  // trip makes.
  v[1] = -0.0;
  // Too fine for a float, whose steps at this size are 128, and this number is no multiple of 128.
  // Narrowing on the way would change it.
  v[134] = 2072115956.0;
  return v;
}

TEST(StateChunkWrite, HeaderRecordAndSectionsSitAtTheirOffsets) {
  StateChunk s;
  s.header.presetCode = {'F', 'A', 'A', 0};
  StateFilterRecord f;
  f.enabled = true;
  f.locked = false;
  f.frequency = 1234.5;
  f.gain = -3.25;
  f.channel = 1;
  f.quality = 4.5;
  f.ripple = 0.5;
  f.type = 5;
  f.model = 2;
  f.order = 7;
  f.automationChannel = 3;
  f.id = MakeId(100);
  f.hasId = true;
  s.filters = {f};
  s.channelNames[1] = ChannelNameOf("Side");
  s.linkGroups[0].count = 1;
  s.linkGroups[0].inverted = true;
  s.linkGroups[0].ids[0] = MakeId(100);
  // Sits in slot 4, yet the chunk holds it as the first and only mapping, because free slots are
  // not stored.
  s.midiMappings[4] = {true, 0, MakeId(100), 2, 21};
  ByteVector b;
  WriteStateChunk(s, b);

  EXPECT_EQ(0, std::memcmp(b.data(), "ZMSR", 4));
  // The version 0x00010600, low byte first.
  EXPECT_EQ(b[4], 0x00);
  EXPECT_EQ(b[5], 0x06);
  EXPECT_EQ(b[6], 0x01);
  EXPECT_EQ(b[7], 0x00);
  EXPECT_EQ(0, std::memcmp(b.data() + 8, "FAA\0", 4));
  EXPECT_EQ(U32At(b, 12), 1u);

  const size_t r = 16;
  EXPECT_EQ(b[r + 0], 'Y');
  EXPECT_EQ(b[r + 1], 'N');
  EXPECT_EQ(F64At(b, r + 2), 1234.5);
  EXPECT_EQ(F64At(b, r + 10), -3.25);
  EXPECT_EQ(I32At(b, r + 18), 1);
  EXPECT_EQ(F64At(b, r + 22), 4.5);
  EXPECT_EQ(F64At(b, r + 30), 0.5);
  EXPECT_EQ(I32At(b, r + 38), 5);
  EXPECT_EQ(I32At(b, r + 42), 2);
  EXPECT_EQ(I32At(b, r + 46), 7);
  EXPECT_EQ(F64At(b, r + 50), 0.0);
  EXPECT_EQ(I32At(b, r + 58), 3);
  EXPECT_EQ(F64At(b, r + 62), 0.0);
  EXPECT_EQ(F64At(b, r + 70), 0.0);
  EXPECT_EQ(0, std::memcmp(b.data() + r + 78, MakeId(100).data(), 16));

  // The record is 78 bytes of fields plus a 16-byte id, so the names start at 16 + 94 = 110 and
  // the groups, ten names of 40 bytes later, at 510.
  const size_t names = r + 94;
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + names), "-");
  EXPECT_STREQ(reinterpret_cast<const char*>(b.data() + names + 40), "Side");
  const size_t groups = names + 400;
  EXPECT_EQ(U32At(b, groups), 25u);
  EXPECT_EQ(I32At(b, groups + 4), 1);   // group 0: one id
  EXPECT_EQ(I32At(b, groups + 8), 1);   // inverted
  EXPECT_EQ(0, std::memcmp(b.data() + groups + 12, MakeId(100).data(), 16));
  // Group 1 follows the section count (4), the count and inverted flag of group 0 (8) and its
  // single id (16), hence 28.
  EXPECT_EQ(I32At(b, groups + 28), 0);  // group 1 empty
  // Section count, 25 group headers of 8 bytes and one id: 510 + 4 + 200 + 16 = 730. With the
  // mapping count and one 28-byte mapping the chunk ends at 762.
  const size_t midi = groups + 4 + 25 * 8 + 16;
  EXPECT_EQ(U32At(b, midi), 1u);
  EXPECT_EQ(I32At(b, midi + 4), 0);
  EXPECT_EQ(0, std::memcmp(b.data() + midi + 8, MakeId(100).data(), 16));
  EXPECT_EQ(I32At(b, midi + 24), 2);
  EXPECT_EQ(I32At(b, midi + 28), 21);
  EXPECT_EQ(b.size(), midi + 32);
}

TEST(StateChunkWrite, GainAndQualityAreStoredOnlyForTypesThatUseThem) {
  struct Case {
    int32_t type;
    bool gain, quality;
  };
  // Types 2 to 5 keep their gain and types 5 to 7 their quality, so type 5 alone keeps both and
  // types 0 and 1 keep neither.
  const Case cases[] = {{0, false, false}, {1, false, false}, {2, true, false}, {3, true, false},
                        {4, true, false},  {5, true, true},   {6, false, true},  {7, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    StateChunk s;
    StateFilterRecord f;
    f.type = c.type;
    f.gain = 5.0;
    f.quality = 3.0;
    s.filters = {f};
    ByteVector b;
    WriteStateChunk(s, b);
    EXPECT_EQ(F64At(b, 16 + 10), c.gain ? 5.0 : 0.0);
    EXPECT_EQ(F64At(b, 16 + 22), c.quality ? 3.0 : 0.0);
  }
}

// The own part is 16 bytes of header, 400 of names, 4 + 25 * 8 of empty groups and 4 for a mapping
// count of zero, together 624. The 264 parameter values add 2112. Both writers append to the
// vector, so the second call continues where the first stopped.
TEST(StateChunkWrite, EmptyDefaultIs2736BytesAndTheOwnPartEndsAt624) {
  ByteVector b;
  WriteStateChunk(StateChunk{}, b);
  EXPECT_EQ(b.size(), 624u);
  WriteStateParamValues(StateParamValues{}, b);
  EXPECT_EQ(b.size(), 2736u);
  StateChunk read;
  EXPECT_EQ(ReadStateChunk(b, 0, read), 624);
  StateChunk expected;
  // The reader sets these flags when the version has the sections, even if they are empty.
  expected.hasLinkGroups = expected.hasMidiMappings = true;
  EXPECT_EQ(read, expected);
}

TEST(StateChunkRoundTrip, WrittenChunkReadsBackUnchangedAndRewritesToTheSameBytes) {
  const StateChunk original = RichState();
  const StateParamValues values = TestValues();
  // Behind a 256-byte header, as in preset files.
  ByteVector b(256, 0xEE);
  WriteStateChunk(original, b);
  const int ownEnd = static_cast<int>(b.size());
  WriteStateParamValues(values, b);
  // Two ids in group 0 and ten in group 24. The size then comes to 256 + 2736 + 282 + 192 + 84 =
  // 3550 bytes.
  const size_t sigmaIds = 2 + 10;
  ASSERT_EQ(b.size(), 256 + 2736 + 94 * 3 + 16 * sigmaIds + 28 * 3);

  StateChunk read;
  read.linkGroups[5].inverted = true;  // groups are all stored, so nothing of the old state may survive
  ASSERT_EQ(ReadStateChunk(b, 256, read), ownEnd);
  EXPECT_TRUE(read.hasLinkGroups);
  EXPECT_TRUE(read.hasMidiMappings);
  EXPECT_EQ(read.header.version, kStateVersion);
  EXPECT_STREQ(read.header.presetCode.data(), "UCQ");
  EXPECT_EQ(read.filters, original.filters);
  EXPECT_EQ(read.channelNames, original.channelNames);
  EXPECT_EQ(read.linkGroups, original.linkGroups);
  // Mappings come back in table order, packed from the first entry.
  EXPECT_EQ(InUse(read.midiMappings), InUse(original.midiMappings));
  // Slots 2, 7 and 49 have moved to 0, 1 and 2.
  EXPECT_TRUE(read.midiMappings[0].inUse && read.midiMappings[2].inUse && !read.midiMappings[3].inUse);

  StateParamValues readValues{};
  int numRead = 0;
  EXPECT_EQ(ReadStateParamValues(b, ownEnd, readValues, numRead), static_cast<int>(b.size()));
  EXPECT_EQ(numRead, kStateNumParamValues);
  // Compared as bytes because == on doubles would let -0.0 come back as 0.0.
  EXPECT_EQ(0, std::memcmp(readValues.data(), values.data(), sizeof values));

  ByteVector again(256, 0xEE);
  WriteStateChunk(read, again);
  WriteStateParamValues(readValues, again);
  // Holds although the mappings changed slots, since their slot numbers are not part of the chunk.
  EXPECT_EQ(again, b);
}

TEST(StateChunkRead, EveryVersionReadsItsOwnLayout) {
  struct Case {
    uint32_t version;
    size_t expectedSize;  // 2 filters, 3 linked ids, 2 mappings where the version has them
    bool ids, groups, mappings;
  };
  // The sizes come to 2684, 2968, 3028 and 3028 bytes. The - 4 in the second row is the mapping
  // count, which that version does not have yet.
  const Case cases[] = {
      {0x00010000, 16 + 78 * 2 + 400 + 2112, false, false, false},
      {0x00010100, 2736 - 4 + 94 * 2 + 16 * 3, true, true, false},
      {0x00010201, 2736 + 94 * 2 + 16 * 3 + 28 * 2, true, true, true},
      {0x00010600, 2736 + 94 * 2 + 16 * 3 + 28 * 2, true, true, true},
  };
  RawRecord first;
  RawRecord second;
  second.enabled = 'N';
  second.locked = 'Y';
  second.type = 7;
  second.gain = 0.0;
  second.frequency = 61.5;
  second.order = 1;
  second.automation = 0;
  second.idSeed = 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ChunkSpec spec{.version = c.version, .records = {first, second}, .groups = EmptyGroups(), .mappings = 2};
    spec.groups[0] = {2, 2, 1};
    spec.groups[3] = {1, 1, 0};
    const Built built = BuildChunk(spec);
    ASSERT_EQ(built.bytes.size(), c.expectedSize);

    // What the plug-in holds before the restore.
    StateChunk state;
    // Old contents in each of the three tables show what a restore replaces and what it leaves.
    // The filters must be replaced, not appended to, while groups and mappings stay as they were
    // if the version has no such section.
    state.filters.resize(5);
    state.linkGroups[5] = {1, true, {MakeId(9)}};
    state.midiMappings[9] = {true, 0, MakeId(9), 1, 64};
    const StateChunk before = state;

    ASSERT_EQ(ReadStateChunk(built.bytes, 0, state), built.paramsAt);
    EXPECT_EQ(state.header.version, c.version);
    EXPECT_STREQ(state.header.presetCode.data(), "FAA");
    EXPECT_EQ(state.filters, (StateFilterList{AsRead(first, c.ids), AsRead(second, c.ids)}));
    for (int i = 0; i < kStateNumChannelNames; ++i) EXPECT_EQ(Text(state.channelNames[i]), "name " + std::to_string(i));

    EXPECT_EQ(state.hasLinkGroups, c.groups);
    if (c.groups) {
      EXPECT_EQ(state.linkGroups[0].count, 2);
      EXPECT_TRUE(state.linkGroups[0].inverted);
      EXPECT_EQ(state.linkGroups[0].ids[1], MakeId(GroupIdSeed(0, 1)));
      EXPECT_EQ(state.linkGroups[3].count, 1);
      EXPECT_FALSE(state.linkGroups[3].inverted);
      // Stored as an empty group, so the id and flag set before the restore must be gone.
      EXPECT_EQ(state.linkGroups[5], StateLinkGroup{});
    } else {
      EXPECT_EQ(state.linkGroups, before.linkGroups);
    }
    EXPECT_EQ(state.hasMidiMappings, c.mappings);
    if (c.mappings) {
      ASSERT_EQ(InUse(state.midiMappings).size(), 2u);
      EXPECT_EQ(state.midiMappings[1].id, MakeId(201));
      EXPECT_EQ(state.midiMappings[1].property, 2);
      EXPECT_EQ(state.midiMappings[1].controller, 1);
    } else {
      EXPECT_EQ(state.midiMappings, before.midiMappings);
    }

    StateParamValues values{};
    int numRead = 0;
    EXPECT_EQ(ReadStateParamValues(built.bytes, built.paramsAt, values, numRead),
              static_cast<int>(built.bytes.size()));
    EXPECT_EQ(numRead, kStateNumParamValues);
    EXPECT_EQ(values[263], 263.25);
  }
}

TEST(StateChunkRead, WrongMagicOrStartOutsideTheChunkReturnsStartAndChangesNothing) {
  ByteVector good;
  WriteStateChunk(RichState(), good);
  ByteVector wrongMagic = good;
  wrongMagic[3] = 'X';
  struct Case {
    const ByteVector* bytes;
    int start;
  };
  const int size = static_cast<int>(good.size());
  const Case cases[] = {{&wrongMagic, 0}, {&good, -1}, {&good, -100}, {&good, 1},
                        {&good, size},    {&good, size - 3}, {&good, size + 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    StateChunk state = RichState();
    // One filter fewer than the bytes hold, so that a reader which took over the chunk despite the
    // bad start would be noticed below.
    state.filters.pop_back();
    const StateChunk before = state;
    EXPECT_EQ(ReadStateChunk(*c.bytes, c.start, state), c.start);
    EXPECT_EQ(state, before);
  }
}

TEST(StateChunkRead, CutAtEveryOffsetKeepsWhatCameBeforeTheCut) {
  ChunkSpec spec{.records = {RawRecord{}, RawRecord{}}, .groups = EmptyGroups(), .mappings = 1};
  spec.groups[0] = {2, 2, 1};
  const Built full = BuildChunk(spec);
  for (size_t cut = 0; cut < full.bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    // An exact-size copy, so that a read past the end is caught by the address sanitizer.
    const ByteVector bytes(full.bytes.begin(), full.bytes.begin() + cut);
    StateChunk state;
    for (StateChannelName& name : state.channelNames) name = ChannelNameOf("old");
    const int end = ReadStateChunk(bytes, 0, state);
    // Without a whole magic the reader reports the start offset, here 0, as for bytes that are no
    // chunk at all. From 4 bytes on, a cut inside the own part gives -1 instead.
    if (cut < 4) {
      EXPECT_EQ(end, 0);
      continue;
    }
    const int ownEnd = full.paramsAt;
    EXPECT_EQ(end, static_cast<int>(cut) < ownEnd ? -1 : ownEnd);
    // A record counts once all its 94 bytes are there: a cut at 203 leaves one, at 204 two. The
    // first test keeps the unsigned subtraction from wrapping, and the minimum stops the sections
    // behind the records from counting as more.
    const size_t wholeRecords = cut < 16 ? 0 : std::min<size_t>(2, (cut - 16) / 94);
    EXPECT_EQ(state.filters.size(), wholeRecords);
    for (int i = 0; i < kStateNumChannelNames; ++i) {
      // Name 0 is complete from byte 204 + 40 = 244 on. A partly present name leaves the old text
      // in place.
      const bool present = cut >= 16 + 2 * 94 + 40 * (i + 1u);
      EXPECT_EQ(Text(state.channelNames[i]), present ? "name " + std::to_string(i) : "old");
    }
    // The single mapping ends the own part, so it is complete exactly when the own part is.
    EXPECT_EQ(InUse(state.midiMappings).size(), static_cast<int>(cut) >= ownEnd ? 1u : 0u);

    StateParamValues values{};
    // Starts at -1 so that the check below fails if the reader leaves the count untouched, also
    // when it is given a negative start.
    int numRead = -1;
    EXPECT_EQ(ReadStateParamValues(bytes, end, values, numRead), -1);
    // Whole values alone count: the own part ends at 872 here, so a cut at 879 yields none and one
    // at 880 yields the first.
    EXPECT_EQ(numRead, end < 0 ? 0 : static_cast<int>((cut - ownEnd) / 8));
  }
}

TEST(StateChunkRead, HostileCountsAreBoundedByTheLimitsAndTheBytesPresent) {
  const uint32_t kHuge = 0xFFFFFFFFu;
  std::vector<GroupSpec> twentySeven(27, GroupSpec{1, 1, 1});
  struct Case {
    const char* what;
    ChunkSpec spec;
    // Counts above a limit are no error as long as the bytes are there: surplus entries are
    // stepped over and the end stays paramsAt. With 105 filters the last five, 470 bytes, are
    // skipped. A count that outruns the bytes gives -1 but keeps the entries read until then.
    bool cut;  // expect -1; otherwise the end of the own part
    size_t filters;
    std::vector<std::pair<int, int>> groupCounts;  // group, count
    size_t mappings;
  };
  const Case cases[] = {
      {"filter count beyond the bytes",
       {.records = {RawRecord{}, RawRecord{}}, .declaredFilters = kHuge, .names = false, .params = 0},
       true, 2, {}, 0},
      {"more than 100 filters", {.records = std::vector<RawRecord>(105)}, false, 100, {}, 0},
      {"group count beyond the bytes",
       {.version = kStateVersionFilterIds, .groups = {{1, 1, 1}}, .declaredGroups = kHuge, .params = 0},
       true, 0, {{0, 1}}, 0},
      {"more than 25 groups", {.groups = twentySeven, .mappings = 1}, false, 0, {{0, 1}, {24, 1}}, 1},
      {"id count beyond the bytes",
       {.version = kStateVersionFilterIds, .groups = {{INT32_MAX, 3, 0}}, .params = 0},
       true, 0, {{0, 3}}, 0},
      {"negative id count", {.groups = {{-5, 0, 1}, {2, 2, 1}}, .mappings = 1}, false, 0,
       {{0, 0}, {1, 2}}, 1},
      {"more than 10 ids", {.groups = {{12, 12, 0}}}, false, 0, {{0, 10}}, 0},
      {"more than 50 mappings", {.mappings = 53}, false, 0, {}, 50},
      {"mapping count beyond the bytes", {.mappings = 2, .declaredMappings = kHuge, .params = 0}, true, 0, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Built built = BuildChunk(c.spec);
    StateChunk state;
    EXPECT_EQ(ReadStateChunk(built.bytes, 0, state), c.cut ? -1 : built.paramsAt);
    EXPECT_EQ(state.filters.size(), c.filters);
    for (auto [group, count] : c.groupCounts) {
      EXPECT_EQ(state.linkGroups[group].count, count) << "group " << group;
      for (int i = 0; i < count; ++i) EXPECT_EQ(state.linkGroups[group].ids[i], MakeId(GroupIdSeed(group, i)));
    }
    const std::vector<StateMidiMapping> used = InUse(state.midiMappings);
    ASSERT_EQ(used.size(), c.mappings);
    // Controllers were numbered on writing, so this shows that the first entries were kept, in
    // order, when 53 are cut to 50.
    for (size_t m = 0; m < used.size(); ++m) EXPECT_EQ(used[m].controller, static_cast<int>(m));
  }
}

TEST(StateChunkRead, NamesAndPresetCodeAreAlwaysTerminated) {
  struct Case {
    char code[4];
    const char* expected;
  };
  const Case cases[] = {{{'F', 'A', 'A', 'X'}, "FAA"}, {{'F', 0, 'A', 'B'}, "F"}, {{0, 'A', 'B', 'C'}, ""},
                        {{'\xFF', '\x80', 'Z', '.'}, "\xFF\x80Z"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ChunkBytes b;
    // The chunk stops after the names, without the group count this version calls for. The preset
    // code and names must be taken over even so.
    b.Raw("ZMSR", 4).U32(kStateVersion).Raw(c.code, 4).U32(0);
    // No zero byte in the whole section, so the reader itself has to end each name, giving up the
    // 40th character.
    const std::string full(kStateChannelNameSize * kStateNumChannelNames, 'A');
    b.Raw(full.data(), full.size());
    StateChunk state;
    ReadStateChunk(b.data, 0, state);
    EXPECT_STREQ(state.header.presetCode.data(), c.expected);
    for (const StateChannelName& name : state.channelNames) EXPECT_EQ(Text(name), std::string(39, 'A'));
  }
}

TEST(StateChunkRead, OutOfRangeEnumsAreClampedAndNonFiniteNumbersReplaced) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const StateFilterRecord defaults;
  struct Case {
    const char* what;
    void (*corrupt)(RawRecord&);
    void (*expect)(StateFilterRecord&);
  };
  // Type is held to 0..7, model to 0..4, channel to 0..2 and order to 1..20 by moving to the
  // nearest limit. Automation differs: outside 0..10 it becomes 0, so 11 does not turn into 10.
  const Case cases[] = {
      {"type -1", [](RawRecord& r) { r.type = -1; }, [](StateFilterRecord& f) { f.type = 0; }},
      {"type 99", [](RawRecord& r) { r.type = 99; }, [](StateFilterRecord& f) { f.type = 7; }},
      {"model -3", [](RawRecord& r) { r.model = -3; }, [](StateFilterRecord& f) { f.model = 0; }},
      {"model 5", [](RawRecord& r) { r.model = 5; }, [](StateFilterRecord& f) { f.model = 4; }},
      {"channel 3", [](RawRecord& r) { r.channel = 3; }, [](StateFilterRecord& f) { f.channel = 2; }},
      {"channel INT_MIN", [](RawRecord& r) { r.channel = INT_MIN; }, [](StateFilterRecord& f) { f.channel = 0; }},
      {"order 0", [](RawRecord& r) { r.order = 0; }, [](StateFilterRecord& f) { f.order = 1; }},
      {"order 21", [](RawRecord& r) { r.order = 21; }, [](StateFilterRecord& f) { f.order = 20; }},
      {"automation 11", [](RawRecord& r) { r.automation = 11; },
       [](StateFilterRecord& f) { f.automationChannel = 0; }},
      {"automation -1", [](RawRecord& r) { r.automation = -1; },
       [](StateFilterRecord& f) { f.automationChannel = 0; }},
      {"automation 10 stays", [](RawRecord& r) { r.automation = 10; },
       [](StateFilterRecord& f) { f.automationChannel = 10; }},
      {"enabled neither Y nor N", [](RawRecord& r) { r.enabled = 'y'; }, [](StateFilterRecord& f) { f.enabled = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawRecord raw;
    c.corrupt(raw);
    StateChunk state;
    ReadStateChunk(BuildChunk({.records = {raw}}).bytes, 0, state);
    ASSERT_EQ(state.filters.size(), 1u);
    // Starts from the untouched record, so a case also proves that the other fields survive. A
    // type forced to 0 still reads back with the stored gain of -4.5, since dropping unused values
    // is left to the writer.
    StateFilterRecord expected = AsRead(RawRecord{}, true);
    c.expect(expected);
    EXPECT_EQ(state.filters[0], expected);
  }

  RawRecord raw;
  raw.frequency = nan;
  raw.gain = -inf;
  raw.quality = inf;
  raw.ripple = -nan;
  StateChunk state;
  ReadStateChunk(BuildChunk({.records = {raw}}).bytes, 0, state);
  ASSERT_EQ(state.filters.size(), 1u);
  // The replacement is the default of StateFilterRecord, not a limit of the range and not the
  // value RawRecord starts with.
  EXPECT_EQ(state.filters[0].frequency, defaults.frequency);
  EXPECT_EQ(state.filters[0].gain, defaults.gain);
  EXPECT_EQ(state.filters[0].quality, defaults.quality);
  EXPECT_EQ(state.filters[0].ripple, defaults.ripple);
}

TEST(StateParams, RestoreSkipsAutomationBlocksAlwaysAndViewSettingsUnderUiLock) {
  struct Case {
    int index;
    bool unlocked, locked;
  };
  // The indices sit on both sides of where the answer changes: 3 and 104 are restored while 4 and
  // 103 are not, locked or otherwise. Under the lock 129, 135 and 138 drop out, but 136 and 137
  // between them stay.
  const Case cases[] = {
      {0, true, true},     {3, true, true},     {4, false, false},   {103, false, false}, {104, true, true},
      {128, true, true},   {129, true, false},  {135, true, false},  {136, true, true},   {137, true, true},
      {138, true, false},  {144, true, false},  {145, true, true},   {146, true, true},   {147, true, false},
      {153, true, false},  {154, true, true},   {158, true, true},   {159, true, false},  {170, true, false},
      {171, true, true},   {210, true, true},   {211, true, false},  {238, true, false},  {239, true, true},
      {240, true, false},  {243, true, false},  {244, true, true},   {263, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(ShouldRestoreParam(c.index, 0.5, false), c.unlocked);
    EXPECT_EQ(ShouldRestoreParam(c.index, 0.5, true), c.locked);
  }
}

TEST(StateParams, HostHearsOfAllButHiddenParameters) {
  struct Case {
    int index;
    bool reported;
  };
  // Again pairs around the changes, such as 115 and 116. The indices run up to 302, past the 264
  // values a chunk stores, so this rule covers more parameters than the chunk does.
  const Case cases[] = {{0, true},    {3, true},    {4, false},   {103, false}, {104, true},  {105, false},
                        {115, false}, {116, true},  {129, true},  {130, false}, {132, false}, {133, true},
                        {134, false}, {135, true},  {153, true},  {154, false}, {158, false}, {159, true},
                        {245, true},  {246, false}, {256, false}, {257, true},  {269, true},  {270, false},
                        {299, false}, {300, true},  {302, true}};
  for (const Case& c : cases) EXPECT_EQ(IsParamReportedToHost(c.index), c.reported) << c.index;
}

}  // namespace
