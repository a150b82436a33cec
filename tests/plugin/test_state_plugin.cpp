// The state chunk through the plug-in: chunks of every version restore the engine's filters, the names, link
// groups, MIDI mappings and parameters and write back unchanged; hostile chunks are refused or read within
// bounds; the restore pushes every parameter through the dispatch.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "RedirectAppData.h"
#include "editorhost/HeadlessEditor.h"
#include "framework/graphics/IGraphics.h"
#include "gui/KQTextInput.h"
#include "plugin/PluginIdentity.h"
#include "plugin/Varomindel.h"
#include "plugin/ui/EditorControls.h"

namespace {

using ByteVector = std::vector<uint8_t>;

// Hands the caller a plug-in it owns, already set to preset 0. The static_cast is unchecked, so it
// holds only as long as the factory really makes a Varomindel.
std::unique_ptr<Varomindel> RestoredPlug() {
  std::unique_ptr<Varomindel> plug(static_cast<Varomindel*>(CreatePluginInstance(PlugInstanceInfo{kAPIVST3, nullptr})));
  plug->RestorePreset(0);
  return plug;
}

// Copies the bytes out, since the buffer dies with this function. A failed write is recorded by
// EXPECT, which does not stop the test, so the caller still gets whatever the buffer held.
ByteVector Write(Varomindel& plug) {
  ChunkBuffer chunk;
  EXPECT_TRUE(plug.WriteState(&chunk));
  return ByteVector(chunk.Data(), chunk.Data() + chunk.Size());
}

// Passes on ReadState's position, which tells three outcomes apart: the offset after the last byte
// for a whole chunk, start itself when the chunk is refused and nothing changes, and -1 when the
// bytes run out partway.
int Read(Varomindel& plug, const ByteVector& bytes, int start = 0) {
  const ChunkBuffer chunk(bytes.data(), static_cast<int>(bytes.size()));
  return plug.ReadState(&chunk, start);
}

// Sixteen consecutive byte values from the seed, so 0x10 gives 0x10 to 0x1F. Different seeds
// differ in the first byte already, which keeps the identifiers distinct, and no seed gives an
// all-zero one.
StateId IdOf(uint8_t seed) {
  StateId id;
  for (int i = 0; i < 16; ++i) id[i] = static_cast<uint8_t>(seed + i);
  return id;
}

// The chunk's fields written one by one after the layout, for any version; independent of the plug-in's writer.
struct ChunkContent {
  struct FilterRow {
    bool enabled, locked;
    double frequency, gain;
    int32_t channel;
    double quality, ripple;
    int32_t type, model, order, automationChannel;
    // Goes into the chunk from version 1.1.0 on; for older versions Build leaves it out.
    uint8_t idSeed;
  };
  struct Group {
    int32_t count;  // as stored: may lie about the ids that follow
    int32_t inverted;
    // Build writes exactly these ids, whatever count says, which is how a test makes the two
    // disagree.
    std::vector<uint8_t> idSeeds;
  };
  struct Mapping {
    uint8_t idSeed;
    int32_t property, controller;
  };
  uint32_t version = kStateVersion;
  // Written as four raw bytes. The last is the terminator, which some tests overwrite to see that
  // the reader puts it back.
  char code[4] = {'F', 'A', 'B', 0};
  std::vector<FilterRow> filters;
  std::optional<uint32_t> storedFilterCount;  // what the header says, when not the true count
  std::vector<std::string> names;
  std::vector<Group> groups;
  std::optional<uint32_t> storedGroupCount;  // likewise
  std::vector<Mapping> mappings;
  std::optional<uint32_t> storedMappingCount;  // likewise
  // No count goes before these in the chunk, so the reader has to know the number itself; Sample
  // supplies kNumStoredParams of them.
  std::vector<double> params;
};

class Bytes {
public:
  // Shifts put the lowest byte first on any machine: 0x00010600 becomes 00 06 01 00.
  void U32(uint32_t v) {
    for (int s = 0; s < 32; s += 8) data.push_back(static_cast<uint8_t>(v >> s));
  }
  // The cast keeps the bit pattern of negative numbers, so -7 is stored as F9 FF FF FF.
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F64(double v) {
    // Takes the bits as they are, so NaN and the infinities reach the reader intact.
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int s = 0; s < 64; s += 8) data.push_back(static_cast<uint8_t>(bits >> s));
  }
  void Raw(const void* p, size_t n) { data.insert(data.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); }
  void Id(uint8_t seed) {
    const StateId id = IdOf(seed);
    Raw(id.data(), id.size());
  }
  ByteVector data;
};

// The order of the writes is the layout: a 16-byte header, the filters, ten names, then link
// groups and MIDI mappings where the version has them, and the parameters last. Nothing here
// checks the content, so a test can build chunks that contradict themselves.
ByteVector Build(const ChunkContent& c) {
  Bytes b;
  b.Raw("ZMSR", 4);
  b.U32(c.version);
  b.Raw(c.code, 4);
  b.U32(c.storedFilterCount.value_or(static_cast<uint32_t>(c.filters.size())));
  // 0x00010100 is version 1.1.0, from which filters carry identifiers. The link groups depend on
  // the same test, as they refer to filters by those identifiers.
  const bool ids = c.version >= 0x00010100;
  for (const auto& f : c.filters) {
    // A filter record takes 78 bytes: two flags, seven doubles and five integers. With its
    // identifier it takes 94, a size the cut-off cases further down count on.
    b.Raw(f.enabled ? "Y" : "N", 1);
    b.Raw(f.locked ? "Y" : "N", 1);
    b.F64(f.frequency);
    b.F64(f.gain);
    b.I32(f.channel);
    b.F64(f.quality);
    b.F64(f.ripple);
    b.I32(f.type);
    b.I32(f.model);
    b.I32(f.order);
    b.F64(0.0);
    b.I32(f.automationChannel);
    b.F64(0.0);
    b.F64(0.0);
    if (ids) b.Id(f.idSeed);
  }
  // The names have no count: there are ten fields of 40 bytes, and those the content does not give
  // are filled with "-".
  for (int i = 0; i < 10; ++i) {
    char name[40] = {};
    const std::string text = i < static_cast<int>(c.names.size()) ? c.names[i] : "-";
    // Copies at most 40 bytes into a zeroed field. A shorter name is therefore terminated, while
    // one of 40 characters fills the field and leaves no terminator, which two tests use on
    // purpose.
    std::memcpy(name, text.data(), std::min<size_t>(text.size(), sizeof name));
    b.Raw(name, sizeof name);
  }
  if (ids) {
    b.U32(c.storedGroupCount.value_or(static_cast<uint32_t>(c.groups.size())));
    for (const auto& g : c.groups) {
      b.I32(g.count);
      b.I32(g.inverted);
      for (uint8_t seed : g.idSeeds) b.Id(seed);
    }
  }
  // Version 1.2.1 and later carry mappings, each 28 bytes long: an integer, the 16-byte identifier
  // and two more integers.
  if (c.version >= 0x00010201) {
    b.U32(c.storedMappingCount.value_or(static_cast<uint32_t>(c.mappings.size())));
    for (const auto& m : c.mappings) {
      b.I32(0);
      b.Id(m.idSeed);
      b.I32(m.property);
      b.I32(m.controller);
    }
  }
  for (double v : c.params) b.F64(v);
  return b.data;
}

std::vector<double> ParamValues(const Varomindel& plug) {
  std::vector<double> values;
  for (int i = 0; i < kNumStoredParams; ++i) values.push_back(plug.GetParam(i)->Value());
  return values;
}

// Three filters in the form this system writes them, names, two link groups, two mappings and the present
// parameters with a few changed.
ChunkContent Sample(const Varomindel& plug, uint32_t version = kStateVersion) {
  ChunkContent c;
  c.version = version;
  c.filters = {
      {true, false, 1234.5, 4.5, kBothChannels, 3.0, 0.1, kBand, kButterworth, 4, 1, 0x10},
      {false, true, 80.0, 0.0, kLeftMid, 0.0, 2.5, kLowCut, kChebyshev1, 8, 0, 0x30},
      {true, false, 8000.0, -6.0, kRightSide, 0.0, 0.1, kHighShelf, kBessel, 2, 10, 0x50},
  };
  c.names = {"Drums", "Side", "Bass", "Keys", "-", "Vox", "-", "-", "Pad", "FX"};
  // The writer puts out 25 groups, empty ones included, so the sample must have as many for the
  // byte-for-byte comparison to hold. The first and last slots are filled to cover both ends.
  std::vector<ChunkContent::Group> groups(25, ChunkContent::Group{0, 0, {}});
  groups[0] = {2, 1, {0x10, 0x30}};
  groups[24] = {1, 0, {0x50}};
  c.groups = groups;
  c.mappings = {{0x10, kPropFrequency, 7}, {0x50, kPropGain, 74}};
  // Starting from the plug-in's own values keeps the parameters within range; the four changed
  // afterwards are the ones the tests follow to their consumers or compare under the UI lock.
  c.params = ParamValues(plug);
  c.params[kOutputGain] = -4.5;
  c.params[kFilterMode] = kZeroPhaseMedium;
  c.params[kDisplayWidth] = 1600;
  c.params[kTextR] = 10;
  return c;
}

void ExpectFiltersAre(const Varomindel& plug, const ChunkContent& c, bool idsKept, const std::string& label) {
  const AudioProcessor& engine = plug.Engine();
  // A failed ASSERT leaves this helper and not the calling test. It has to come first, because the
  // loop uses the engine's count to index the expected filters.
  ASSERT_EQ(engine.FilterCount(), static_cast<int>(c.filters.size())) << label;
  std::set<std::string> ids;
  for (int i = 0; i < engine.FilterCount(); ++i) {
    const Filter& f = *engine.Filters()[i];
    const auto& want = c.filters[i];
    EXPECT_EQ(f.enabled != 0, want.enabled) << label << " " << i;
    EXPECT_EQ(f.locked != 0, want.locked) << label << " " << i;
    EXPECT_EQ(f.frequency, want.frequency) << label << " " << i;
    EXPECT_EQ(f.gain, want.gain) << label << " " << i;
    EXPECT_EQ(f.channel, want.channel) << label << " " << i;
    EXPECT_EQ(f.ripple, want.ripple) << label << " " << i;
    EXPECT_EQ(f.type, want.type) << label << " " << i;
    EXPECT_EQ(f.model, want.model) << label << " " << i;
    EXPECT_EQ(f.order, want.order) << label << " " << i;
    EXPECT_EQ(f.automationChannel, want.automationChannel) << label << " " << i;
    const StateId stored = IdOf(want.idSeed);
    // When the chunk carries no identifiers, the sample's must not turn up. The filters need new
    // ones instead, which the checks below want non-zero and distinct.
    const bool same = std::memcmp(f.identifier.bytes, stored.data(), 16) == 0;
    EXPECT_EQ(same, idsKept) << label << " " << i;
    EXPECT_FALSE(f.identifier.IsZero()) << label << " " << i;
    // The length is given because an identifier may contain zero bytes, at which a plain C string
    // would end.
    ids.insert(std::string(reinterpret_cast<const char*>(f.identifier.bytes), 16));
  }
  EXPECT_EQ(ids.size(), c.filters.size()) << label << ": identifiers are distinct";
}

TEST(StatePluginTest, EveryVersionRestoresWhatItCarriesAndWritesBackStably) {
  // 1.0.0 has neither identifiers, groups nor mappings, 1.1.0 adds identifiers and groups, and
  // 1.2.1 adds mappings.
  const uint32_t versions[] = {0x00010000, 0x00010100, 0x00010201, 0x00010600};
  for (uint32_t version : versions) {
    const std::string label = "version " + std::to_string(version >> 16) + "." + std::to_string((version >> 8) & 0xFF) +
                              "." + std::to_string(version & 0xFF);
    auto plug = RestoredPlug();
    // Groups and mappings already present: older chunks leave them.
    ChunkContent previous = Sample(*plug);
    previous.filters.clear();
    previous.groups = std::vector<ChunkContent::Group>(25, ChunkContent::Group{0, 0, {}});
    // Group 3 is empty in Sample, so it shows which state won: count 0 when the chunk brings
    // groups, and this group when it does not.
    previous.groups[3] = {1, 1, {0x70}};
    previous.mappings = {{0x70, kPropQuality, 20}};
    const ByteVector previousBytes = Build(previous);
    ASSERT_EQ(Read(*plug, previousBytes), static_cast<int>(previousBytes.size())) << label;
    // Both are copies, taken before the second read, so they keep the earlier state for
    // comparison.
    const StateLinkGroups previousGroups = plug->LinkGroups();
    const auto previousMappings = plug->MidiMappings();

    const ChunkContent content = Sample(*plug, version);
    const ByteVector bytes = Build(content);
    EXPECT_EQ(Read(*plug, bytes), static_cast<int>(bytes.size())) << label;

    ExpectFiltersAre(*plug, content, version >= 0x00010100, label);
    for (int i = 0; i < 10; ++i) EXPECT_STREQ(plug->ChannelNames()[i].data(), content.names[i].c_str()) << label;
    EXPECT_STREQ(plug->PresetCode().data(), "FAB") << label;
    if (version >= 0x00010100) {
      EXPECT_EQ(plug->LinkGroups()[0].count, 2) << label;
      EXPECT_TRUE(plug->LinkGroups()[0].inverted) << label;
      EXPECT_EQ(plug->LinkGroups()[0].ids[1], IdOf(0x30)) << label;
      EXPECT_EQ(plug->LinkGroups()[3].count, 0) << label;
      EXPECT_EQ(plug->LinkGroups()[24].ids[0], IdOf(0x50)) << label;
    } else {
      EXPECT_EQ(plug->LinkGroups(), previousGroups) << label;
    }
    if (version >= 0x00010201) {
      EXPECT_EQ(plug->MidiMappings()[0].controller, 7) << label;
      EXPECT_EQ(plug->MidiMappings()[0].filterId, IdOf(0x10)) << label;
      EXPECT_EQ(plug->MidiMappings()[1].property, kPropGain) << label;
      // The sample has two mappings, so the third slot must be free.
      EXPECT_EQ(plug->MidiMappings()[2].inUse, 0) << label;
    } else {
      const auto& now = plug->MidiMappings();
      EXPECT_TRUE(now[0].inUse && now[0].controller == 20 && now[0].filterId == previousMappings[0].filterId) << label;
    }
    EXPECT_EQ(ParamValues(*plug), content.params) << label;

    // The current version comes back byte for byte; every version writes back what it restored, stably.
    const ByteVector written = Write(*plug);
    if (version == kStateVersion) {
      EXPECT_EQ(written, bytes) << label;
    }
    // Writing, reading into a second plug-in and writing again must give the same bytes. This
    // covers the older versions too, whose own bytes cannot be compared, and shows that
    // identifiers made up for 1.0.0 filters persist once saved.
    auto other = RestoredPlug();
    ASSERT_EQ(Read(*other, written), static_cast<int>(written.size())) << label;
    EXPECT_EQ(Write(*other), written) << label;
  }
}

TEST(StatePluginTest, RestorePushesEveryParameterToItsConsumer) {
  auto plug = RestoredPlug();
  const ChunkContent content = Sample(*plug);
  // Values beyond the stored ones are not in the chunk but still reach their consumers again.
  plug->GetParam(kMidiLearnOn)->Set(1.0);
  // Setting the parameter directly does not reach its consumer, so the armed state seen after Read
  // can come from nothing but the restore.
  ASSERT_FALSE(plug->MidiLearnArmed());
  Read(*plug, Build(content));
  EXPECT_TRUE(plug->MidiLearnArmed());
  EXPECT_EQ(plug->PostProcessor().Params().gain, -4.5);
  // The switch, the length and the pending latency below all follow from the one parameter Sample
  // sets, the zero-phase filter mode.
  EXPECT_TRUE(plug->Engine().FirSwitch());
  EXPECT_EQ(plug->Engine().FirLength(), 16384);
  EXPECT_TRUE(plug->LatencyPending());
  EXPECT_EQ(plug->PendingLatency(), 5120);
}

TEST(StatePluginTest, AutomationBlocksAreNeverRestoredAndViewSettingsStayUnderUiLock) {
  for (bool uiLock : {false, true}) {
    auto plug = RestoredPlug();
    plug->SetUiLock(uiLock);
    const double widthBefore = plug->GetParam(kDisplayWidth)->Value();
    const double textBefore = plug->GetParam(kTextR)->Value();
    const int automationFrequency = AutomationParamIndex(1, kPropFrequency);
    const double automationBefore = plug->GetParam(automationFrequency)->Value();
    ChunkContent content = Sample(*plug);
    // The sample's first filter is on automation channel 1, so this 5000 competes with the 1234.5
    // in the filter list; neither the block nor the filter may take it.
    content.params[automationFrequency] = 5000.0;
    Read(*plug, Build(content));
    // Under the UI lock the width and text colour keep what the instance had, while the output
    // gain, which is not a view setting, is restored either way.
    EXPECT_EQ(plug->GetParam(kDisplayWidth)->Value(), uiLock ? widthBefore : 1600.0) << uiLock;
    EXPECT_EQ(plug->GetParam(kTextR)->Value(), uiLock ? textBefore : 10.0) << uiLock;
    EXPECT_EQ(plug->GetParam(kOutputGain)->Value(), -4.5) << uiLock;
    // The filters come from the filter list: the one on block 1 keeps its own frequency.
    EXPECT_EQ(plug->GetParam(automationFrequency)->Value(), automationBefore) << uiLock;
    EXPECT_EQ(plug->Engine().Filters()[0]->frequency, 1234.5) << uiLock;
  }
}

TEST(StatePluginTest, ChunkIsAppendedAndReadFromAnyStart) {
  auto plug = RestoredPlug();
  const ByteVector bytes = Build(Sample(*plug));
  // A preset file: a 256-byte record before the chunk.
  ByteVector file(256 + bytes.size(), 0xAB);
  std::copy(bytes.begin(), bytes.end(), file.begin() + 256);
  // The result is a position in the whole buffer, 256 plus the chunk's length, and not the number
  // of bytes read.
  EXPECT_EQ(Read(*plug, file, 256), static_cast<int>(file.size()));
  ChunkBuffer out;
  // Bytes already in the buffer must survive: the chunk begins at offset 4, after them.
  out.PutBytes("pfft", 4);
  EXPECT_TRUE(plug->WriteState(&out));
  ASSERT_EQ(out.Size(), 4 + static_cast<int>(bytes.size()));
  EXPECT_EQ(ByteVector(out.Data() + 4, out.Data() + out.Size()), bytes);
}

// After any read: a usable plug-in, every filter inside its ranges, names terminated, the lock let go.
void ExpectSound(Varomindel& plug, const std::string& label) {
  // A refused or cut read leaves ReadState early, and the lock must be released on those paths as
  // well.
  EXPECT_FALSE(plug.Mutex().HeldByThisThread()) << label;
  const AudioProcessor& engine = plug.Engine();
  EXPECT_LE(engine.FilterCount(), kMaxFilters) << label;
  for (const auto& f : engine.Filters()) {
    EXPECT_TRUE(std::isfinite(f->frequency) && std::isfinite(f->gain) && std::isfinite(f->quality) &&
                std::isfinite(f->ripple))
        << label;
    EXPECT_TRUE(f->type >= 0 && f->type < kNumFilterTypes && f->model >= 0 && f->model < kNumFilterModels &&
                f->channel >= 0 && f->channel <= kBothChannels && f->order >= 1 && f->order <= kMaxFilterOrder &&
                f->automationChannel >= 0 && f->automationChannel <= 10)
        << label;
  }
  // The last byte being zero bounds the string, whatever comes before it.
  for (const auto& name : plug.ChannelNames()) EXPECT_EQ(name.back(), 0) << label;
  EXPECT_EQ(plug.PresetCode()[3], 0) << label;
  for (const auto& group : plug.LinkGroups()) EXPECT_TRUE(group.count >= 0 && group.count <= 10) << label;
  // A block runs and gives finite output.
  plug.SetInChannelConnected(0, true);
  plug.SetInChannelConnected(1, true);
  plug.SetOutChannelConnected(0, true);
  plug.SetOutChannelConnected(1, true);
  // Constant input into separate output buffers. A filter left with unusable numbers would show up
  // as NaN or infinity in the output.
  std::vector<double> l(256, 0.25), r(256, -0.25), ol(256), orr(256);
  double* ins[2] = {l.data(), r.data()};
  double* outs[2] = {ol.data(), orr.data()};
  plug.HostProcess(ins, outs, 256);
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(std::isfinite(ol[i]) && std::isfinite(orr[i])) << label;
}

TEST(StatePluginTest, HostileChunksAreRefusedOrReadWithinBounds) {
  auto base = RestoredPlug();
  const ChunkContent sample = Sample(*base);
  const ByteVector good = Build(sample);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();

  // kStart means refused with nothing restored, kCut that the bytes ran out after reading had
  // begun, and kWhole that the chunk was read to its end, with surplus or bad values dealt with on
  // the way.
  enum Result { kStart, kCut, kWhole };
  struct Case {
    std::string name;
    ByteVector bytes;
    int start;
    Result result;
    int filters;  // filters afterwards; -1: the three of the state before; -2: any number the bytes make
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, 0, kStart, -1});
  cases.push_back({"wrong magic", [&] { ByteVector b = good; b[3] = 'X'; return b; }(), 0, kStart, -1});
  cases.push_back({"start past the end", good, static_cast<int>(good.size()) + 8, kStart, -1});
  // A refused read returns start, which here is -1, the same number a cut read gives. The
  // unchanged state is what tells the two apart.
  cases.push_back({"negative start", good, -1, kStart, -1});
  // Once the magic is accepted the old filters are gone, so a chunk that ends right there leaves 0
  // and not the previous three.
  cases.push_back({"magic only", ByteVector(good.begin(), good.begin() + 4), 0, kCut, 0});
  // 16 bytes of header, one whole 94-byte filter and 40 bytes of the next. The complete filter is
  // kept and the partial one dropped.
  cases.push_back({"cut inside the second filter", ByteVector(good.begin(), good.begin() + 16 + 94 + 40), 0, kCut, 1});
  // Half of the last double is missing. The filters come long before it, so all three are in place
  // although the read reports -1.
  cases.push_back({"cut inside the values", ByteVector(good.begin(), good.end() - 4), 0, kCut, 3});
  {
    ChunkContent c = sample;
    c.storedFilterCount = 0xFFFFFFFF;
    // After the three real filters the reader takes the names and what follows for more filters,
    // so how many result depends on those bytes and is not checked.
    cases.push_back({"filter count far beyond the bytes", Build(c), 0, kCut, -2});
  }
  {
    ChunkContent c = sample;
    c.filters.assign(150, sample.filters[0]);
    // The 50 filters over the limit still have to be read past, or the names after them would
    // start at the wrong offset and the result would not be the chunk's end.
    cases.push_back({"150 filters", Build(c), 0, kWhole, 100});
  }
  {
    ChunkContent c = sample;
    c.storedGroupCount = 0xFFFFFFFF;
    cases.push_back({"group count far beyond the bytes", Build(c), 0, kCut, 3});
  }
  {
    ChunkContent c = sample;
    // resize keeps the 25 groups of the sample and appends 15 with 12 ids each, so both the number
    // of groups and the ids per group exceed what is kept.
    c.groups.resize(40, ChunkContent::Group{12, 1, std::vector<uint8_t>(12, 0x40)});
    cases.push_back({"40 groups of 12", Build(c), 0, kWhole, 3});
  }
  {
    ChunkContent c = sample;
    // No ids follow, and the reader must take the negative count as none for the remaining groups
    // to line up.
    c.groups[5] = {-7, 1, {}};
    cases.push_back({"negative id count", Build(c), 0, kWhole, 3});
  }
  {
    ChunkContent c = sample;
    // One id follows where two thousand million are announced, so the reader eats into the later
    // data until the bytes run out.
    c.groups[5] = {0x7FFFFFFF, 0, {0x60}};
    cases.push_back({"id count far beyond the bytes", Build(c), 0, kCut, 3});
  }
  {
    ChunkContent c = sample;
    c.mappings.assign(70, ChunkContent::Mapping{0x10, kPropFrequency, 9});
    cases.push_back({"70 mappings", Build(c), 0, kWhole, 3});
  }
  {
    ChunkContent c = sample;
    c.storedMappingCount = 0xFFFFFFFF;
    cases.push_back({"mapping count far beyond the bytes", Build(c), 0, kCut, 3});
  }
  {
    ChunkContent c = sample;
    // Each field is bad in both filters, mostly from opposite sides: type -5 and then 12, order
    // 1000 and then -8. Both filters must survive with their values brought into range, which
    // ExpectSound checks.
    c.filters = {{true, false, nan, inf, 99, -inf, nan, -5, 77, 1000, 4000, 0x10},
                 {true, false, -inf, nan, -3, nan, inf, 12, -1, -8, -2, 0x30}};
    cases.push_back({"numbers and enums out of range", Build(c), 0, kWhole, 2});
  }
  {
    ChunkContent c = sample;
    c.names[0] = std::string(40, 'A');
    c.code[3] = 'Z';
    cases.push_back({"name and code without terminator", Build(c), 0, kWhole, 3});
  }

  for (const Case& c : cases) {
    auto plug = RestoredPlug();
    // Every case starts from a known good state of three filters, so a refusal can be told from a
    // reset.
    ASSERT_EQ(Read(*plug, good), static_cast<int>(good.size()));
    const ByteVector before = Write(*plug);
    const int result = Read(*plug, c.bytes, c.start);
    switch (c.result) {
      case kStart:
        EXPECT_EQ(result, c.start) << c.name;
        EXPECT_EQ(Write(*plug), before) << c.name << ": nothing restored";
        break;
      case kCut: EXPECT_EQ(result, -1) << c.name; break;
      case kWhole: EXPECT_EQ(result, static_cast<int>(c.bytes.size())) << c.name; break;
    }
    if (c.filters != -2) {
      EXPECT_EQ(plug->Engine().FilterCount(), c.filters == -1 ? 3 : c.filters) << c.name;
    }
    // Comes last because it connects channels and runs audio through the plug-in, after the state
    // has been compared.
    ExpectSound(*plug, c.name);
  }
}

TEST(StatePluginTest, SurplusMappingsAndGroupsAreDroppedAndNamesTerminated) {
  auto plug = RestoredPlug();
  ChunkContent c = Sample(*plug);
  c.mappings.assign(70, ChunkContent::Mapping{0x10, kPropFrequency, 9});
  // Entries 49 and 50 get controllers of their own, so slot 49 holding 49 shows that mappings are
  // kept from the front and in order.
  c.mappings[49].controller = 49;
  c.mappings[50].controller = 50;
  c.groups.resize(30, ChunkContent::Group{1, 0, {0x77}});
  // Twelve ids with distinct seeds: ten are kept, so the last slot, 9, must hold seed 10. The
  // other two are skipped, and the names and parameters around them stay aligned.
  c.groups[1] = {12, 1, std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
  c.names[2] = std::string(40, 'N');
  c.code[3] = 'Q';
  const ByteVector bytes = Build(c);
  ASSERT_EQ(Read(*plug, bytes), static_cast<int>(bytes.size()));
  for (const MidiMapping& m : plug->MidiMappings()) EXPECT_EQ(m.inUse, 1);
  EXPECT_EQ(plug->MidiMappings()[49].controller, 49);
  EXPECT_EQ(plug->LinkGroups()[1].count, 10);
  EXPECT_EQ(plug->LinkGroups()[1].ids[9], IdOf(10));
  // The 40 characters lose their last one to the terminator, which leaves 39.
  EXPECT_EQ(std::string(plug->ChannelNames()[2].data()), std::string(39, 'N'));
  EXPECT_STREQ(plug->PresetCode().data(), "FAB");
  // What it kept is written as a well-formed chunk that reads back the same.
  const ByteVector written = Write(*plug);
  auto other = RestoredPlug();
  ASSERT_EQ(Read(*other, written), static_cast<int>(written.size()));
  EXPECT_EQ(Write(*other), written);
}

// The names typed into the editor's channel-name inputs are what the state keeps, and a restore shows its names
// in another instance's inputs.
TEST(StatePluginEditor, TypedChannelNamesAreSavedAndARestoreShowsThem) {
  // The lambda passed to the editor refers to the plug-in, so each plug-in below is declared
  // before its editor and outlives it.
  const auto open = [](Varomindel& plug) {
    return std::make_unique<HeadlessEditor>([&plug](const VmdEditorHost* h) { return plug.GetGUI()->OpenEditor(h); });
  };
  auto typed = RestoredPlug();
  auto typedEditor = open(*typed);
  typedEditor->Tick(1);
  typed->Editor().send.name->OnTextEntered("Bass");
  typed->Editor().receives[2].name->OnTextEntered("Keys");
  // A frame runs between typing and saving, as it would in a live editor.
  typedEditor->Tick(1);
  const ByteVector bytes = Write(*typed);

  auto restored = RestoredPlug();
  auto restoredEditor = open(*restored);
  // A frame before the read lets the inputs settle on their old texts, so that what they show
  // later must come from the restore.
  restoredEditor->Tick(1);
  ASSERT_EQ(Read(*restored, bytes), static_cast<int>(bytes.size()));
  restoredEditor->Tick(1);
  EXPECT_STREQ(restored->ChannelNames()[0].data(), "Bass");
  // The send input is name 0 and receive 2 is name 4; the side chain's input was not typed into
  // and shows "-".
  EXPECT_STREQ(restored->ChannelNames()[4].data(), "Keys");
  EXPECT_STREQ(restored->Editor().send.name->GetText(), "Bass");
  EXPECT_STREQ(restored->Editor().receives[2].name->GetText(), "Keys");
  EXPECT_STREQ(restored->Editor().sideChain.name->GetText(), "-");
  // The restored names stay: the inputs did not write their old texts back over them.
  restoredEditor->Tick(1);
  EXPECT_STREQ(restored->ChannelNames()[0].data(), "Bass");
}

}  // namespace
