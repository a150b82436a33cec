#pragma once
// The preset store on disk: the preset folder, the codes and records of slots and presets, the slot (.slo),
// preset (.pre) and quick-preset files with the rules by which they are read and written, and the installation
// of one stored factory file.
//
// The preset folder is <application data>/TolvaAudio/Varomindel/Presets. A slot file ("UA.slo") is one slot
// record of exactly 256 bytes; a preset file ("UCD.pre") is a preset record followed by the plug-in's state
// chunk; a quick-preset file ("QA.pre") is the bare chunk. Names and codes come only from fixed letters, never
// from text the user typed.
//
// Threads: the editor's thread, and the plug-in's constructor for the factory installation; never the audio
// thread (every call may touch the disk). Nothing here shows a message: each operation returns a
// PresetFileStatus for the preset manager to turn into one.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vocab/FileOps.h"

enum class PresetBank : char { kUser = 'U', kFactory = 'F' };

inline constexpr int kNumPresetSlots = 26;       // slots 'A' .. 'Z' per bank
inline constexpr int kNumPresetsPerSlot = 26;    // presets 'A' .. 'Z' per slot
inline constexpr char kFirstQuickPreset = 'A';   // quick presets 'A' .. 'H'
inline constexpr char kLastQuickPreset = 'H';
inline constexpr std::string_view kDefaultPresetCode = "FAA";

// Exactly three characters: 'U' or 'F', then two letters 'A' .. 'Z'.
bool IsValidPresetCode(std::string_view code);

// The 256-byte header of slot and preset files, in the file's own layout. Every text field holds a
// zero-terminated text followed by zeros only.
struct PresetRecord {
  static constexpr size_t kSize = 256;
  static constexpr size_t kNameSize = 64;
  static constexpr size_t kDescriptionSize = 188;

  std::array<char, 4> magic{};
  std::array<char, kNameSize> name{};
  std::array<char, kDescriptionSize> description{};  // lines separated by CR LF

  // "PRSS", "(unnamed)", "(no description)".
  static PresetRecord Slot();
  // "PRSP", "(empty)", "(no description)": a preset position that holds no preset.
  static PresetRecord Preset();
  // The record in `bytes`, taken as it is (the magic is not checked), but with each text cut at its field's
  // last byte and zeros after its end.
  static PresetRecord FromBytes(std::span<const uint8_t, kSize> bytes);
  std::array<uint8_t, kSize> Bytes() const;

  std::string_view Name() const;
  std::string_view Description() const;
  // Keep at most 63 / 187 bytes, so the terminator always fits.
  void SetName(std::string_view text);
  void SetDescription(std::string_view text);

  bool operator==(const PresetRecord&) const = default;
};
static_assert(sizeof(PresetRecord) == PresetRecord::kSize);

// The bytes of a slot file (no chunk) or a preset file: the record, then the chunk.
std::vector<uint8_t> PresetFileBytes(const PresetRecord& record, std::span<const uint8_t> chunk);

enum class PresetFileStatus {
  kOk,
  kNoPath,          // no preset folder (the application-data folder is unknown), or an index out of range
  kMissing,         // no regular file under the path
  kWrongSize,       // a slot file of other than 256 bytes, a preset file under 257, a quick preset under 5
  kTooLarge,        // more than kMaxReadFileBytes
  kReadFailed,
  kWriteFailed,
  kAlreadyPresent,  // a factory file that exists is left alone
};

enum class PresetFileKind { kSlot, kPreset, kQuickPreset };

// The read rule of each kind applied to a whole file in memory: the header of a slot or preset file and the
// state chunk of a preset (from byte 256) or quick-preset file (from byte 0). `chunk` points into `file`.
PresetFileStatus ParsePresetFile(PresetFileKind kind, std::span<const uint8_t> file, PresetRecord* header,
                                 std::span<const uint8_t>* chunk);

// Paths: empty when the preset folder is unknown or cannot be made, or when an index, letter or code is out
// of range. The folder is computed afresh for every path, creating the levels that are missing.
FilePath PresetFolder();
// The same folder without creating it (empty only when the application-data folder is unknown).
FilePath PresetFolderPath();
FilePath SlotFilePath(PresetBank bank, int slot);  // slot 0 .. 25
// preset 0 .. 25 in slot 0 .. 25; `code` (when given) receives the three letters.
FilePath PresetFilePath(PresetBank bank, int slot, int preset, std::string* code = nullptr);
FilePath PresetFilePathFromCode(std::string_view code);
FilePath QuickPresetFilePath(char letter);  // 'A' .. 'H'

// Reading. A file of the wrong size counts as absent for the lists (the callers keep the default record).
PresetFileStatus ReadSlotRecord(const FilePath& path, PresetRecord& record);
// The first 256 bytes of a preset file of at least 257 bytes.
PresetFileStatus ReadPresetHeader(const FilePath& path, PresetRecord& record);
// The state chunk of a preset file (and its header when `record` is given).
PresetFileStatus ReadPresetChunk(const FilePath& path, std::vector<uint8_t>& chunk, PresetRecord* record = nullptr);
PresetFileStatus ReadQuickPreset(const FilePath& path, std::vector<uint8_t>& chunk);

// Writing; each replaces its file whole or leaves it untouched (see WriteWholeFile).
PresetFileStatus WriteSlotFile(const FilePath& path, const PresetRecord& record);
PresetFileStatus WritePresetFile(const FilePath& path, const PresetRecord& record, std::span<const uint8_t> chunk);
PresetFileStatus WriteQuickPreset(const FilePath& path, std::span<const uint8_t> chunk);
// A new header before the chunk of an existing preset file of at least 257 bytes; a missing, short or
// unreadable file is left alone.
PresetFileStatus RewritePresetHeader(const FilePath& path, const PresetRecord& record);

// One factory file as the plug-in carries it: `stored` is a 4-byte big-endian length, then that many bytes.
// Written into the preset folder under `fileName` only when no regular file of that name is there: a file the
// user deleted comes back, one the user changed stays changed.
PresetFileStatus InstallFactoryFile(std::string_view fileName, std::span<const uint8_t> stored);
