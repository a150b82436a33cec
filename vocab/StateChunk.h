#pragma once
// The byte codec of the plug-in's state chunk ("ZMSR"): plain records in, little-endian bytes out, and back.
// It knows nothing of the engine, the analyser or the framework; the plug-in copies its state into a
// StateChunk before writing and applies a StateChunk after reading. No state; any thread but the audio thread (the
// lists it fills allocate).
//
// Layout (no padding): magic "ZMSR", u32 version, preset code[4], u32 filter count N, N filter records
// (94 bytes, 78 before kStateVersionFilterIds), 10 channel names of 40 bytes, link groups (from
// kStateVersionFilterIds), MIDI mappings (from kStateVersionMidiMappings); the 264 parameter values follow.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

inline constexpr uint32_t kStateVersion = 0x00010600;             // what the writer writes
inline constexpr uint32_t kStateVersionFilterIds = 0x00010100;    // filter ids and link groups from here
inline constexpr uint32_t kStateVersionMidiMappings = 0x00010201; // MIDI mappings from here

inline constexpr int kStateMaxFilters = 100;
inline constexpr int kStateNumChannelNames = 10;
inline constexpr int kStateChannelNameSize = 40;
inline constexpr int kStateNumLinkGroups = 25;
inline constexpr int kStateLinkGroupCapacity = 10;
inline constexpr int kStateMaxMidiMappings = 50;
inline constexpr int kStatePresetCodeLength = 3;
inline constexpr int kStateNumParamValues = 264;  // parameters 0..263

inline constexpr size_t kStateHeaderSize = 16;
inline constexpr size_t kStateLinkGroupHeaderSize = 8;   // count, inverted
inline constexpr size_t kStateIdSize = 16;

// A filter's 16-byte identifier (the same bytes as a platform Guid).
using StateId = std::array<uint8_t, kStateIdSize>;

// One filter as stored. Defaults are those of a new filter; a reader puts them in place of numbers
// that are not finite.
struct StateFilterRecord {
  bool enabled = true;
  bool locked = false;
  double frequency = 440.0;
  double gain = 0.0;
  int32_t channel = 2;  // EFilterChannel: both
  double quality = 2.0;
  double ripple = 0.0;
  int32_t type = 1;     // EFilterType: HIGH CUT
  int32_t model = 0;    // EFilterModel: BUTTER
  int32_t order = 2;
  int32_t automationChannel = 0;  // 0 none, 1..10
  StateId id{};
  bool hasId = false;   // false for chunks older than kStateVersionFilterIds: the caller makes a new id

  bool operator==(const StateFilterRecord&) const = default;
};

// Makes a record from outside (a chunk, a host) safe to hand to the engine: enums inside their tables, finite
// numbers (the record's defaults in place of the others).
void SanitiseFilterRecord(StateFilterRecord& f);

// Header fields other than the magic and the filter count (which is filters.size()).
struct StateHeader {
  uint32_t version = kStateVersion;
  // Up to three characters, zero-terminated; all zero when there is no code. Not validated here.
  std::array<char, kStatePresetCodeLength + 1> presetCode{};

  bool operator==(const StateHeader&) const = default;
};

using StateFilterList = std::vector<StateFilterRecord>;

// One 40-byte text buffer of a channel-name input; a reader always leaves it zero-terminated.
using StateChannelName = std::array<char, kStateChannelNameSize>;
// Send channel, side-chain lane, receive slots 1..8.
using StateChannelNames = std::array<StateChannelName, kStateNumChannelNames>;

struct StateLinkGroup {
  int32_t count = 0;  // ids[0..count-1] are in use, 0..kStateLinkGroupCapacity
  bool inverted = false;
  std::array<StateId, kStateLinkGroupCapacity> ids{};

  bool operator==(const StateLinkGroup&) const = default;
};
using StateLinkGroups = std::array<StateLinkGroup, kStateNumLinkGroups>;

struct StateMidiMapping {
  bool inUse = false;
  int32_t reserved = 0;  // four bytes of the record that nothing reads; kept and written back as they came
  StateId id{};
  int32_t property = 0;    // FilterProperty
  int32_t controller = 0;  // control-change number

  bool operator==(const StateMidiMapping&) const = default;
};
using StateMidiMappings = std::array<StateMidiMapping, kStateMaxMidiMappings>;

using StateParamValues = std::array<double, kStateNumParamValues>;

// Every channel name "-".
StateChannelNames DefaultStateChannelNames();

// Everything the chunk carries except the parameter values.
struct StateChunk {
  StateHeader header;
  StateFilterList filters;
  StateChannelNames channelNames = DefaultStateChannelNames();
  StateLinkGroups linkGroups{};
  StateMidiMappings midiMappings{};
  // Set by ReadStateChunk: whether the chunk's version carries these sections. When false the reader
  // left linkGroups / midiMappings as they were, so the caller keeps its current ones.
  bool hasLinkGroups = false;
  bool hasMidiMappings = false;

  bool operator==(const StateChunk&) const = default;
};

// Appends the chunk without the parameter values: magic, kStateVersion (header.version is not used), the
// preset code's first three characters, the filters (gain written as 0.0 unless LOW SHELF, HIGH SHELF,
// WEIGHTED SHELF or BAND; quality as 0.0 unless BAND, BAND PASS or NOTCH), the names, all link groups and the
// MIDI mappings in use, in table order.
void WriteStateChunk(const StateChunk& state, std::vector<uint8_t>& out);

// Appends the parameter values (the plug-in passes those of parameters 0..263).
void WriteStateParamValues(std::span<const double> values, std::vector<uint8_t>& out);

// Reads the chunk at `start` into `state`. Returns the position just after the last section read (where the
// parameter values begin), -1 when a field did not fit, or `start` when start < 0, fewer than four bytes
// remain or the magic is wrong (then `state` is untouched).
// Once the magic matched: header.version and header.presetCode are set (0 / empty when they do not fit);
// `filters` is replaced by the records read whole, at most kStateMaxFilters (a record cut short is dropped and
// ends the reading; out-of-range enums are clamped, non-finite numbers replaced by the defaults); each name
// read replaces the one in `state` and is zero-terminated; from kStateVersionFilterIds every group is emptied
// and refilled (the inverted flags of groups beyond the stored count stay); from kStateVersionMidiMappings the
// table is emptied and refilled in order. Sections and fields after a cut keep the values `state` had.
int ReadStateChunk(std::span<const uint8_t> chunk, int start, StateChunk& state);

// Reads up to values.size() doubles from `pos`, stopping at the first that does not fit. `numRead` gets the
// number read (values beyond it are untouched). Returns the position after them, or -1 when pos is -1 or not
// all of them fit.
int ReadStateParamValues(std::span<const uint8_t> chunk, int pos, std::span<double> values, int& numRead);

// Whether a stored value of parameter `index` is applied on restore. `uiLockOn`: the preset manager's
// "UI LOCK" switch is exactly 1.0.
bool ShouldRestoreParam(int index, double value, bool uiLockOn);

// Whether parameter `index` is reported to the host after a preset load.
bool IsParamReportedToHost(int index);
