/*
 * Serialises a plug-in state to a little-endian byte stream and restores it from one. Writing
 * appends to the caller's vector, state first and parameter values second. Reading mirrors that
 * order field by field through one cursor whose failure is sticky, so a cut chunk yields what came
 * before the cut, and the position one reader returns is the start the next one needs. The version
 * found in the chunk decides which sections are expected. Values from filter records are forced
 * into range before they reach the caller. The last two functions are plain index tests that
 * filter parameters on restore and on reporting.
 */
#include "vocab/StateChunk.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "vocab/FilterTypes.h"
#include "vocab/Params.h"

// The stored value count is declared in two headers; the build stops if they drift apart, since
// the chunk length depends on it.
static_assert(kStateNumParamValues == kNumStoredParams);

namespace {

constexpr char kMagic[4] = {'Z', 'M', 'S', 'R'};

// Appends to the vector it was given and keeps whatever is already there. It holds a reference, so
// the vector must outlive the writer.
class ByteWriter {
public:
  explicit ByteWriter(std::vector<uint8_t>& out) : mOut(out) {}
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    mOut.insert(mOut.end(), p, p + n);
  }
  void U32(uint32_t v) {
    // Shifting takes the lowest byte first whatever the byte order of the machine: 0x00010600 is
    // written as 00 06 01 00.
    for (int shift = 0; shift < 32; shift += 8) mOut.push_back(static_cast<uint8_t>(v >> shift));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F64(double v) {
    // The bit pattern is stored, not a rounded text or float: 1.0 is 0x3FF0000000000000, so six
    // zero bytes, then F0 3F.
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int shift = 0; shift < 64; shift += 8) mOut.push_back(static_cast<uint8_t>(bits >> shift));
  }
  void Byte(uint8_t v) { mOut.push_back(v); }

private:
  std::vector<uint8_t>& mOut;
};

// Reads fields in order. A field that does not fit leaves its target unchanged and makes the position -1,
// after which every read fails.
class ByteReader {
public:
  // Positions are ints; a larger buffer is read as if it ended at INT_MAX.
  ByteReader(std::span<const uint8_t> bytes, int pos)
      : mBytes(bytes.first(std::min<size_t>(bytes.size(), INT_MAX))), mPos(pos) {}

  int Pos() const { return mPos; }
  bool Ok() const { return mPos >= 0; }

  bool Take(void* dest, size_t n) {
    // The order of the tests matters: a negative position must be caught before the cast turns it
    // into a huge size, and the subtraction cannot wrap once the position is known to be within
    // the buffer.
    if (mPos < 0 || static_cast<size_t>(mPos) > mBytes.size() || n > mBytes.size() - static_cast<size_t>(mPos)) {
      mPos = -1;
      return false;
    }
    std::memcpy(dest, mBytes.data() + mPos, n);
    // The cast and the sum fit an int because the span was cut to INT_MAX bytes.
    mPos += static_cast<int>(n);
    return true;
  }
  bool U32(uint32_t& v) {
    uint8_t b[4];
    if (!Take(b, sizeof b)) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[i]) << (8 * i);
    return true;
  }
  bool I32(int32_t& v) {
    uint32_t u;
    if (!U32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool F64(double& v) {
    uint8_t b[8];
    if (!Take(b, sizeof b)) return false;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(b[i]) << (8 * i);
    v = std::bit_cast<double>(bits);
    return true;
  }
  bool Byte(uint8_t& v) { return Take(&v, 1); }
  bool Id(StateId& id) { return Take(id.data(), id.size()); }

private:
  std::span<const uint8_t> mBytes;
  int mPos;
};

constexpr uint8_t YesNo(bool flag) { return flag ? 'Y' : 'N'; }

// The field order and widths must stay those of ReadFilterRecord; together they make 78 bytes plus
// the 16 of the id. Gain and quality are dropped for types that do not use them, so such a record
// reads back with 0.0 there.
void WriteFilterRecord(ByteWriter& out, const StateFilterRecord& f) {
  out.Byte(YesNo(f.enabled));
  out.Byte(YesNo(f.locked));
  out.F64(f.frequency);
  out.F64(IsGainType(f.type) ? f.gain : 0.0);
  out.I32(f.channel);
  out.F64(IsQualityType(f.type) ? f.quality : 0.0);
  out.F64(f.ripple);
  out.I32(f.type);
  out.I32(f.model);
  out.I32(f.order);
  // Holds the place of a field the reader skips; removing it would shift everything after it by
  // eight bytes.
  out.F64(0.0);
  out.I32(f.automationChannel);
  out.F64(0.0);
  out.F64(0.0);
  out.Bytes(f.id.data(), f.id.size());
}

double FiniteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

}  // namespace

void SanitiseFilterRecord(StateFilterRecord& f) {
  // A fresh record supplies the fallbacks, so changing a member initialiser in the header also
  // changes what a non-finite number becomes.
  const StateFilterRecord defaults;
  f.frequency = FiniteOr(f.frequency, defaults.frequency);
  f.gain = FiniteOr(f.gain, defaults.gain);
  f.quality = FiniteOr(f.quality, defaults.quality);
  f.ripple = FiniteOr(f.ripple, defaults.ripple);
  f.channel = std::clamp<int32_t>(f.channel, 0, kBothChannels);
  // An index outside the table moves to its nearest end: -5 becomes 0.
  f.type = std::clamp(f.type, 0, kNumFilterTypes - 1);
  f.model = std::clamp(f.model, 0, kNumFilterModels - 1);
  f.order = std::clamp(f.order, 1, kMaxFilterOrder);
  // An automation channel that names no block means none, as the editor treats it.
  if (f.automationChannel < 0 || f.automationChannel > kNumAutomationBlocks) f.automationChannel = 0;
}

namespace {

// False (and the record untouched) when the record does not fit whole.
bool ReadFilterRecord(ByteReader& in, bool withId, StateFilterRecord& record) {
  // Fields go into a local record first, so a cut halfway through cannot leave the caller's record
  // partly filled.
  StateFilterRecord f;
  uint8_t enabled = 0, locked = 0;
  double reserved = 0.0;
  // The chain stops at the first failed read. Without ids the record ends after the last reserved
  // double, and the id stays all zero.
  const bool ok = in.Byte(enabled) && in.Byte(locked) && in.F64(f.frequency) && in.F64(f.gain) &&
                  in.I32(f.channel) && in.F64(f.quality) && in.F64(f.ripple) && in.I32(f.type) &&
                  in.I32(f.model) && in.I32(f.order) && in.F64(reserved) && in.I32(f.automationChannel) &&
                  in.F64(reserved) && in.F64(reserved) && (!withId || in.Id(f.id));
  if (!ok) return false;
  // Every byte other than 'Y' counts as no.
  f.enabled = enabled == 'Y';
  f.locked = locked == 'Y';
  f.hasId = withId;
  SanitiseFilterRecord(f);
  record = f;
  return true;
}

// Empties the ids of the whole table before reading anything, even when the reader has already
// failed. The inverted flag is replaced only where a stored one was read.
void ReadLinkGroups(ByteReader& in, StateLinkGroups& groups) {
  for (StateLinkGroup& group : groups) {
    group.count = 0;
    group.ids = {};
  }
  uint32_t numGroups = 0;
  in.U32(numGroups);
  // Every loop ends at the first field that does not fit, so a huge count costs no more than the bytes present.
  for (uint32_t g = 0; g < numGroups && in.Ok(); ++g) {
    int32_t numIds = 0, inverted = 0;
    in.I32(numIds);
    const bool invertedRead = in.I32(inverted);
    // Groups past the table get a null target but are still read through, otherwise the MIDI
    // section would start at the wrong position.
    StateLinkGroup* group = g < groups.size() ? &groups[g] : nullptr;
    if (group && invertedRead) group->inverted = inverted == 1;
    for (int32_t i = 0; i < numIds && in.Ok(); ++i) {
      StateId id;
      // The id is read before the capacity test, so with 12 stored ids the first 10 are kept and
      // the other two are only skipped. A negative count reads none.
      if (in.Id(id) && group && group->count < kStateLinkGroupCapacity) group->ids[group->count++] = id;
    }
  }
}

void ReadMidiMappings(ByteReader& in, StateMidiMappings& mappings) {
  mappings = {};
  uint32_t numMappings = 0;
  in.U32(numMappings);
  size_t used = 0;
  for (uint32_t i = 0; i < numMappings && in.Ok(); ++i) {
    StateMidiMapping m;
    m.inUse = true;
    // Only an entry read whole is kept; entries beyond the table are read and dropped.
    if (in.I32(m.reserved) && in.Id(m.id) && in.I32(m.property) && in.I32(m.controller) &&
        used < mappings.size()) {
      mappings[used++] = m;
    }
  }
}

}  // namespace

StateChannelNames DefaultStateChannelNames() {
  StateChannelNames names{};
  // The braces above zero the buffers, so the dash is already terminated.
  for (StateChannelName& name : names) name[0] = '-';
  return names;
}

void WriteStateChunk(const StateChunk& state, std::vector<uint8_t>& out) {
  ByteWriter w(out);
  w.Bytes(kMagic, sizeof kMagic);
  w.U32(kStateVersion);
  // Four bytes are always written and the last stays zero: a code "AB" gives 'A', 'B', 0, 0.
  uint8_t code[4] = {};
  for (int i = 0; i < kStatePresetCodeLength && state.header.presetCode[i] != 0; ++i) {
    code[i] = static_cast<uint8_t>(state.header.presetCode[i]);
  }
  w.Bytes(code, sizeof code);

  w.U32(static_cast<uint32_t>(state.filters.size()));
  for (const StateFilterRecord& f : state.filters) WriteFilterRecord(w, f);

  for (const StateChannelName& name : state.channelNames) w.Bytes(name.data(), name.size());

  // Every group is written, empty ones too, as its position in the table is its only identity.
  w.U32(static_cast<uint32_t>(state.linkGroups.size()));
  for (const StateLinkGroup& group : state.linkGroups) {
    // The clamped count is both stored and used for the loop, so the number announced matches the
    // ids that follow and the loop stays inside the array.
    const int32_t count = std::clamp(group.count, 0, kStateLinkGroupCapacity);
    w.I32(count);
    w.I32(group.inverted ? 1 : 0);
    for (int32_t i = 0; i < count; ++i) w.Bytes(group.ids[i].data(), kStateIdSize);
  }

  // The reader needs the number before the entries. Unused slots are left out, so mappings in
  // slots 0 and 7 come back in slots 0 and 1.
  const auto inUse = std::count_if(state.midiMappings.begin(), state.midiMappings.end(),
                                   [](const StateMidiMapping& m) { return m.inUse; });
  w.U32(static_cast<uint32_t>(inUse));
  for (const StateMidiMapping& m : state.midiMappings) {
    if (!m.inUse) continue;
    w.I32(m.reserved);
    w.Bytes(m.id.data(), kStateIdSize);
    w.I32(m.property);
    w.I32(m.controller);
  }
}

void WriteStateParamValues(std::span<const double> values, std::vector<uint8_t>& out) {
  ByteWriter w(out);
  for (double v : values) w.F64(v);
}

// A successful read returns a position beyond start, so getting a non-negative start back means no
// chunk was recognised there.
int ReadStateChunk(std::span<const uint8_t> chunk, int start, StateChunk& state) {
  if (start < 0 || static_cast<size_t>(start) > chunk.size() || chunk.size() - start < sizeof kMagic ||
      std::memcmp(chunk.data() + start, kMagic, sizeof kMagic) != 0) {
    return start;
  }
  ByteReader in(chunk, start + static_cast<int>(sizeof kMagic));

  // A failed read leaves its target alone, hence the reset: version 0 then switches off ids, link
  // groups and MIDI mappings.
  state.header.version = 0;
  in.U32(state.header.version);
  const uint32_t version = state.header.version;
  state.header.presetCode = {};
  uint8_t code[4];
  if (in.Take(code, sizeof code)) {
    // At most three characters, up to the first zero; whether they form a valid code is the preset
    // manager's decision.
    for (int i = 0; i < kStatePresetCodeLength && code[i] != 0; ++i) {
      state.header.presetCode[i] = static_cast<char>(code[i]);
    }
  }

  // A chunk cut before the count restores no filters.
  uint32_t numFilters = 0;
  in.U32(numFilters);
  state.filters.clear();
  // The count comes from the chunk, so it is capped before memory is reserved for it.
  state.filters.reserve(std::min<uint32_t>(numFilters, kStateMaxFilters));
  const bool withIds = version >= kStateVersionFilterIds;
  for (uint32_t i = 0; i < numFilters && in.Ok(); ++i) {
    StateFilterRecord record;
    // Reading comes before the size test: records past the limit must still be consumed for the
    // channel names to line up.
    if (ReadFilterRecord(in, withIds, record) && state.filters.size() < kStateMaxFilters) {
      state.filters.push_back(record);
    }
  }

  for (StateChannelName& name : state.channelNames) {
    StateChannelName read;
    if (!in.Take(read.data(), read.size())) break;
    // The fortieth byte is overwritten whatever it held, leaving at most 39 bytes of text.
    read.back() = 0;
    name = read;
  }

  // The flag follows from the version alone. A chunk cut earlier still sets it, and the groups are
  // then emptied.
  state.hasLinkGroups = version >= kStateVersionFilterIds;
  if (state.hasLinkGroups) ReadLinkGroups(in, state.linkGroups);

  state.hasMidiMappings = version >= kStateVersionMidiMappings;
  if (state.hasMidiMappings) ReadMidiMappings(in, state.midiMappings);

  return in.Pos();
}

// Takes the position ReadStateChunk returned; a -1 makes the first read fail, giving numRead 0 and
// -1 again.
int ReadStateParamValues(std::span<const uint8_t> chunk, int pos, std::span<double> values, int& numRead) {
  ByteReader in(chunk, pos);
  numRead = 0;
  for (double& value : values) {
    if (!in.F64(value)) break;
    ++numRead;
  }
  return in.Pos();
}

// With the lock on, 160 is held back because it lies in {159, 170}, while 136 falls between the
// first two ranges and is not held back by them. The stored value plays no part.
bool ShouldRestoreParam(int index, double /*value*/, bool uiLockOn) {
  // The automation blocks follow from the restored filters.
  if (AutomationBlockParams.Contains(index)) return false;
  if (!uiLockOn) return true;
  // Window, view, colour, 3D and meter settings stay while the user has locked the interface.
  static constexpr ParamRange kLockedView[] = {
      {129, 135}, {138, 144}, {147, 153}, {159, 170}, {211, 238}, {240, 243}};
  return std::none_of(std::begin(kLockedView), std::end(kLockedView),
                      [index](const ParamRange& r) { return r.Contains(index); });
}

// Independent of the interface lock and of ShouldRestoreParam: the two tables overlap but differ,
// so a change to one does not carry over to the other.
bool IsParamReportedToHost(int index) {
  static constexpr ParamRange kNotReported[] = {
      AutomationBlockParams, {105, 115}, {130, 132}, {134, 134}, {154, 158}, {246, 256}, {270, 299}};
  return std::none_of(std::begin(kNotReported), std::end(kNotReported),
                      [index](const ParamRange& r) { return r.Contains(index); });
}
