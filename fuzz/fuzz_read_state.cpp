// libFuzzer target for the state-chunk reader. Every input must be read without a crash, an overrun or a hang,
// and what was read must survive writing and reading again unchanged.
//
// With VAROMINDEL_FUZZ_WRITE_SEEDS=<folder> set, the binary writes a few valid chunks there and exits.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/FuzzSeeds.h"
#include "vocab/FilterTypes.h"
#include "vocab/StateChunk.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "state chunk round trip: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// Consecutive bytes starting at seed * 17, so seeds 1 to 4 start at 17, 34, 51 and 68 and give
// four different ids. A link group or mapping names a filter by using the same seed.
StateId Id(uint8_t seed) {
  StateId id;
  for (size_t i = 0; i < id.size(); ++i) id[i] = static_cast<uint8_t>(seed * 17 + i);
  return id;
}

// The values go straight behind the state, because the target reads them from the position where
// the state chunk ended. Multiples of 0.25 are exact doubles.
std::vector<uint8_t> WriteChunk(const StateChunk& state) {
  std::vector<uint8_t> bytes;
  WriteStateChunk(state, bytes);
  StateParamValues values;
  for (int i = 0; i < kStateNumParamValues; ++i) values[i] = i * 0.25;
  WriteStateParamValues(values, bytes);
  return bytes;
}

// Orders 1, 6, 11 and 16 and channels 0, 1, 2 and 0 stay within the ranges the target checks.
// Types 1, 3, 5 and 7 cover the writer's cases: neither gain nor quality, gain alone, both,
// quality alone.
StateChunk RichState() {
  StateChunk s;
  std::memcpy(s.header.presetCode.data(), "FBC", 4);
  for (int i = 0; i < 4; ++i) {
    StateFilterRecord f;
    f.type = i * 2 + 1;
    f.model = i;
    f.order = 1 + i * 5;
    f.frequency = 100.0 * (i + 1);
    f.gain = -6.0 + i;
    f.quality = 0.5 + i;
    f.ripple = 1.0 + i;
    f.channel = i % 3;
    f.automationChannel = i;
    f.locked = i == 2;
    f.id = Id(static_cast<uint8_t>(i + 1));
    f.hasId = true;
    s.filters.push_back(f);
  }
  std::snprintf(s.channelNames[0].data(), kStateChannelNameSize, "Bus %d", 3);
  s.linkGroups[0] = {2, true, {Id(1), Id(2)}};
  s.linkGroups[7] = {1, false, {Id(3)}};
  s.midiMappings[0] = {true, 0, Id(1), 1, 74};
  s.midiMappings[1] = {true, 0, Id(4), 4, 71};
  return s;
}

// The same chunk under an older version whose layout matches it: no filters, and the sections cut to the
// version's set.
std::vector<uint8_t> OlderChunk(uint32_t version) {
  StateChunk s;
  std::vector<uint8_t> bytes = WriteChunk(s);
  // Bytes 4 to 7 hold the version, lowest byte first: 0x00010000 becomes 00 00 01 00.
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(version >> (8 * i));
  const size_t groupsAt = kStateHeaderSize + kStateNumChannelNames * kStateChannelNameSize;
  // With no filters linked, each group is a bare header, so the section has a fixed size: a 4-byte
  // field and one header per group.
  const size_t groupsSize = 4 + kStateNumLinkGroups * kStateLinkGroupHeaderSize;
  const auto mappingsAt = bytes.begin() + groupsAt + groupsSize;
  // The later section goes first: erasing the groups before it would move the bytes and leave
  // mappingsAt invalid. With no mapping in use, the section is just these four bytes.
  if (version < kStateVersionMidiMappings) bytes.erase(mappingsAt, mappingsAt + 4);
  if (version < kStateVersionFilterIds) bytes.erase(bytes.begin() + groupsAt, bytes.begin() + groupsAt + groupsSize);
  return bytes;
}

FuzzSeeds Seeds() {
  return {
      {"default", WriteChunk(StateChunk{})},
      {"rich", WriteChunk(RichState())},
      {"v1_0_0", OlderChunk(0x00010000)},
      {"v1_1_0", OlderChunk(kStateVersionFilterIds)},
      {"v1_2_1", OlderChunk(kStateVersionMidiMappings)},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WriteSeedsWhenAsked(Seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  StateChunk first;
  const int end = ReadStateChunk(input, 0, first);
  // Both -1 and 0 are legal answers besides a position. Only 0 ends the test early; after -1 the
  // records filled so far must still pass the checks and the round trip.
  Check(end == -1 || (end >= 0 && static_cast<size_t>(end) <= size), "end position outside the chunk");
  StateParamValues values{};
  int numRead = 0;
  const int paramsEnd = ReadStateParamValues(input, end, values, numRead);
  Check(numRead >= 0 && numRead <= kStateNumParamValues, "parameter count");
  // Any negative result other than -1 turns into a huge size_t and fails here.
  Check(paramsEnd == -1 || static_cast<size_t>(paramsEnd) <= size, "parameter end outside the chunk");
  if (end == 0) return 0;  // not a chunk: nothing was read

  Check(first.filters.size() <= kStateMaxFilters, "too many filters");
  for (const StateFilterRecord& f : first.filters) {
    Check(f.type >= 0 && f.type < kNumFilterTypes && f.model >= 0 && f.model <= 4 && f.channel >= 0 && f.channel <= 2 &&
              f.order >= 1 && f.order <= 20 && f.automationChannel >= 0 && f.automationChannel <= 10,
          "filter setting out of range");
    // NaN differs from itself, so one let through could make an unchanged record compare unequal
    // below.
    Check(std::isfinite(f.frequency) && std::isfinite(f.gain) && std::isfinite(f.quality) && std::isfinite(f.ripple),
          "filter number not finite");
  }
  for (const StateChannelName& name : first.channelNames) Check(name.back() == 0, "unterminated name");
  Check(first.header.presetCode.back() == 0, "unterminated preset code");
  for (const StateLinkGroup& group : first.linkGroups) {
    Check(group.count >= 0 && group.count <= kStateLinkGroupCapacity, "link group count");
  }

  // What was read, written again, must read back to the same records and rewrite to the same bytes.
  std::vector<uint8_t> written;
  WriteStateChunk(first, written);
  // Marks where the state ends and the values begin; reading back must stop exactly here, neither
  // short nor into the values.
  const int ownEnd = static_cast<int>(written.size());
  WriteStateParamValues(values, written);
  StateChunk second;
  Check(ReadStateChunk(written, 0, second) == ownEnd, "rewritten chunk did not read whole");
  StateParamValues valuesAgain{};
  int numAgain = 0;
  Check(ReadStateParamValues(written, ownEnd, valuesAgain, numAgain) == static_cast<int>(written.size()),
        "rewritten parameter values did not read whole");
  // Compared as bytes, since a NaN among the values would never equal itself and 0.0 would pass
  // for -0.0.
  Check(std::memcmp(values.data(), valuesAgain.data(), sizeof values) == 0, "parameter values changed");

  Check(second.header.presetCode == first.header.presetCode, "preset code changed");
  Check(second.channelNames == first.channelNames, "names changed");
  Check(second.linkGroups == first.linkGroups, "link groups changed");
  Check(second.filters.size() == first.filters.size(), "filter count changed");
  for (size_t i = 0; i < first.filters.size(); ++i) {
    StateFilterRecord expected = first.filters[i];
    // The writer stores gain and quality only for the types that use them, and always an id.
    if (expected.type < 2 || expected.type > 5) expected.gain = 0.0;
    if (expected.type < 5) expected.quality = 0.0;
    expected.hasId = true;
    const StateFilterRecord& got = second.filters[i];
    // Compared bit for bit as well as with == below, because == takes 0.0 and -0.0 as equal; a
    // dropped gain must therefore come back as +0.0.
    Check(std::memcmp(&got.frequency, &expected.frequency, sizeof(double)) == 0 &&
              std::memcmp(&got.gain, &expected.gain, sizeof(double)) == 0 &&
              std::memcmp(&got.quality, &expected.quality, sizeof(double)) == 0 &&
              std::memcmp(&got.ripple, &expected.ripple, sizeof(double)) == 0,
          "filter numbers changed");
    Check(got == expected, "filter changed");
  }
  // The writer packs the mappings in use: slots 0 and 3 come back as 0 and 1. So n moves only on a
  // mapping in use and cannot pass m.
  for (size_t m = 0, n = 0; m < first.midiMappings.size(); ++m) {
    if (!first.midiMappings[m].inUse) continue;
    Check(second.midiMappings[n++] == first.midiMappings[m], "MIDI mapping changed");
  }

  // Covers what the comparisons above leave out, such as the header beyond its preset code:
  // writing what was read back must give the same bytes.
  std::vector<uint8_t> rewritten;
  WriteStateChunk(second, rewritten);
  WriteStateParamValues(valuesAgain, rewritten);
  Check(rewritten == written, "rewriting changed the bytes");
  return 0;
}
