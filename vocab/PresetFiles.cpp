/*
 * Turns banks, slots and letters into file names in the preset folder, and moves records and
 * chunks between memory and those files. A slot file is a bare header, a preset is a header
 * followed by a chunk, and a quick preset is a chunk alone. The path functions answer an
 * out-of-range index or a missing folder with an empty path, which the read and write functions
 * report as a status. Whole-file reads pass through ReadWhole and then ParsePresetFile, which
 * holds the size rule of each kind. Nothing is cached here, so each call works from the disk.
 */
#include "vocab/PresetFiles.h"

#include <algorithm>
#include <cstring>

#include "platform/AppData.h"
#include "platform/Utf8.h"

namespace {

constexpr size_t kHeaderSize = PresetRecord::kSize;
constexpr size_t kMinQuickPresetSize = 5;

// Copies at most field size - 1 bytes of `text` (up to its first zero) and zeros the rest. A longer text is cut
// before a character or a CR LF line break, never inside one.
template <size_t N>
void SetField(std::array<char, N>& field, std::string_view text) {
  text = text.substr(0, text.find('\0'));
  // N - 1 leaves at least one zero at the end: a field of 8 bytes takes at most 7 bytes of text.
  size_t length = Utf8CutBytes(text, N - 1);
  // When the cut falls between CR and LF, the CR goes too: "abc\r\nd" cut to 4 bytes becomes
  // "abc". The first test also keeps text[length] inside the text.
  if (length < text.size() && length > 0 && text[length - 1] == '\r' && text[length] == '\n') --length;
  // Clears what a longer earlier text left behind, since Bytes() writes out the whole field.
  // `text` must not point into `field` itself, or it would be wiped before the copy.
  field.fill(0);
  std::memcpy(field.data(), text.data(), length);
}

template <size_t N>
std::string_view FieldText(const std::array<char, N>& field) {
  // The bounded length keeps the view inside a field that has no terminator.
  return std::string_view(field.data(), strnlen(field.data(), N));
}

bool InRange(int index, int count) { return index >= 0 && index < count; }
bool IsLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The folder + `name`, or no path without a folder.
FilePath InPresetFolder(std::string_view name) {
  // PresetFolder() creates missing levels, so merely asking for a path can make folders on the
  // disk.
  FilePath path = PresetFolder();
  if (path.Empty()) return {};
  return path.Append(name);
}

PresetFileStatus ReadWhole(const FilePath& path, std::vector<uint8_t>& bytes) {
  if (path.Empty()) return PresetFileStatus::kNoPath;
  const int32_t size = FileSize(path);
  // FileSize also gives -1 for a directory or another non-regular file, so those count as missing
  // too.
  if (size < 0) return PresetFileStatus::kMissing;
  if (size > kMaxReadFileBytes) return PresetFileStatus::kTooLarge;
  if (!ReadWholeFile(path, bytes)) {
    // A file that grew past the bound while it was read.
    return FileSize(path) > kMaxReadFileBytes ? PresetFileStatus::kTooLarge : PresetFileStatus::kReadFailed;
  }
  return PresetFileStatus::kOk;
}

PresetFileStatus Write(const FilePath& path, const std::vector<uint8_t>& bytes) {
  if (path.Empty()) return PresetFileStatus::kNoPath;
  return WriteWholeFile(path, bytes.data(), bytes.size()) ? PresetFileStatus::kOk : PresetFileStatus::kWriteFailed;
}

// Reads the whole file and applies the kind's rule; `chunk` receives the chunk's bytes.
PresetFileStatus ReadChunk(PresetFileKind kind, const FilePath& path, std::vector<uint8_t>& chunk,
                           PresetRecord* record) {
  // Emptied first, so a failed read never leaves the caller with an older chunk.
  chunk.clear();
  std::vector<uint8_t> file;
  PresetFileStatus status = ReadWhole(path, file);
  if (status != PresetFileStatus::kOk) return status;
  std::span<const uint8_t> part;
  status = ParsePresetFile(kind, file, record, &part);
  // `part` only points into `file`, which ends with this function, so the bytes are copied out.
  if (status == PresetFileStatus::kOk) chunk.assign(part.begin(), part.end());
  return status;
}

}  // namespace

bool IsValidPresetCode(std::string_view code) {
  return code.size() == 3 && (code[0] == 'U' || code[0] == 'F') && IsLetter(code[1]) && IsLetter(code[2]);
}

// ---- PresetRecord -----------------------------------------------------------------------------------------

namespace {
PresetRecord DefaultRecord(char kind, std::string_view name) {
  PresetRecord record;
  record.magic = {'P', 'R', 'S', kind};
  record.SetName(name);
  record.SetDescription("(no description)");
  return record;
}
}  // namespace

PresetRecord PresetRecord::Slot() { return DefaultRecord('S', "(unnamed)"); }
PresetRecord PresetRecord::Preset() { return DefaultRecord('P', "(empty)"); }

PresetRecord PresetRecord::FromBytes(std::span<const uint8_t, kSize> bytes) {
  // SetName and SetDescription clear their field before they copy, so the text has to come from a
  // second record.
  PresetRecord raw;
  std::memcpy(&raw, bytes.data(), kSize);
  // Files are taken as they are; a text that fills its field is cut to leave room for the terminator.
  PresetRecord record;
  record.magic = raw.magic;
  record.SetName(std::string_view(raw.name.data(), raw.name.size()));
  record.SetDescription(std::string_view(raw.description.data(), raw.description.size()));
  return record;
}

std::array<uint8_t, PresetRecord::kSize> PresetRecord::Bytes() const {
  std::array<uint8_t, kSize> bytes;
  // The record's memory is the header as stored: reordering or resizing its fields changes the
  // file format.
  std::memcpy(bytes.data(), this, kSize);
  return bytes;
}

// The view points into this record and changes or ends with it.
std::string_view PresetRecord::Name() const { return FieldText(name); }
std::string_view PresetRecord::Description() const { return FieldText(description); }
void PresetRecord::SetName(std::string_view text) { SetField(name, text); }
void PresetRecord::SetDescription(std::string_view text) { SetField(description, text); }

std::vector<uint8_t> PresetFileBytes(const PresetRecord& record, std::span<const uint8_t> chunk) {
  const auto header = record.Bytes();
  std::vector<uint8_t> bytes(header.size() + chunk.size());
  // The inner copy runs first and returns the place just after the header, where the outer one
  // puts the chunk. An empty chunk leaves the header alone, as a slot file needs.
  std::copy(chunk.begin(), chunk.end(), std::copy(header.begin(), header.end(), bytes.begin()));
  return bytes;
}

// ---- Read rules ---------------------------------------------------------------------------------------------

PresetFileStatus ParsePresetFile(PresetFileKind kind, std::span<const uint8_t> file, PresetRecord* header,
                                 std::span<const uint8_t>* chunk) {
  if (file.size() > static_cast<size_t>(kMaxReadFileBytes)) return PresetFileStatus::kTooLarge;
  // With a 256-byte header, a slot file has exactly 256 bytes, a preset at least 257 and a quick
  // preset at least 5.
  const bool sized = kind == PresetFileKind::kSlot      ? file.size() == kHeaderSize
                     : kind == PresetFileKind::kPreset ? file.size() > kHeaderSize
                                                        : file.size() >= kMinQuickPresetSize;
  if (!sized) return PresetFileStatus::kWrongSize;
  const size_t chunkAt = kind == PresetFileKind::kQuickPreset ? 0 : kHeaderSize;
  if (header && kind != PresetFileKind::kQuickPreset) {
    *header = PresetRecord::FromBytes(file.first<kHeaderSize>());
  }
  // A view into `file`, valid only as long as the caller keeps those bytes; for a slot it is
  // empty.
  if (chunk) *chunk = file.subspan(chunkAt);
  return PresetFileStatus::kOk;
}

// ---- Paths --------------------------------------------------------------------------------------------------

FilePath PresetFolderPath() {
  // Without a known application-data folder every name would land in the host's working folder.
  const std::string appData = AppDataFolder();
  if (appData.empty()) return {};
  FilePath folder{appData};
  folder.Append("TolvaAudio").Append("Varomindel").Append("Presets");
  return folder;
}

FilePath PresetFolder() {
  FilePath folder = PresetFolderPath();
  return !folder.Empty() && CreateDirectories(folder) ? folder : FilePath{};
}

FilePath SlotFilePath(PresetBank bank, int slot) {
  if (!InRange(slot, kNumPresetSlots)) return {};
  // The bank's value is itself the first letter: a bank of 'U' with slot 2 gives "UC.slo".
  const char name[] = {static_cast<char>(bank), static_cast<char>('A' + slot), '.', 's', 'l', 'o', '\0'};
  return InPresetFolder(name);
}

FilePath PresetFilePath(PresetBank bank, int slot, int preset, std::string* code) {
  // No slot selected names no file (rather than one with a blank in its name).
  if (!InRange(slot, kNumPresetSlots) || !InRange(preset, kNumPresetsPerSlot)) return {};
  const std::string letters = {static_cast<char>(bank), static_cast<char>('A' + slot), static_cast<char>('A' + preset)};
  // Set before the folder is looked up, so a caller gets the code even when the path comes back
  // empty for want of a folder. Indices out of range leave it untouched.
  if (code) *code = letters;
  return InPresetFolder(letters + ".pre");
}

FilePath PresetFilePathFromCode(std::string_view code) {
  // Three capital letters leave no room for a separator, so the name stays inside the preset
  // folder.
  if (!IsValidPresetCode(code)) return {};
  return InPresetFolder(std::string(code) + ".pre");
}

FilePath QuickPresetFilePath(char letter) {
  if (letter < kFirstQuickPreset || letter > kLastQuickPreset) return {};
  const char name[] = {'Q', letter, '.', 'p', 'r', 'e', '\0'};
  return InPresetFolder(name);
}

// ---- Files --------------------------------------------------------------------------------------------------

PresetFileStatus ReadSlotRecord(const FilePath& path, PresetRecord& record) {
  // Only a 256-byte file is read at all.
  if (!path.Empty() && FileSize(path) > static_cast<int32_t>(kHeaderSize)) return PresetFileStatus::kWrongSize;
  std::vector<uint8_t> file;
  // Shorter files get this far and are refused by the slot's size rule in ParsePresetFile.
  const PresetFileStatus status = ReadWhole(path, file);
  if (status != PresetFileStatus::kOk) return status;
  return ParsePresetFile(PresetFileKind::kSlot, file, &record, nullptr);
}

PresetFileStatus ReadPresetHeader(const FilePath& path, PresetRecord& record) {
  if (path.Empty()) return PresetFileStatus::kNoPath;
  const int32_t size = FileSize(path);
  if (size < 0) return PresetFileStatus::kMissing;
  // A header with no chunk behind it is no preset, the same rule as ParsePresetFile applies.
  if (size <= static_cast<int32_t>(kHeaderSize)) return PresetFileStatus::kWrongSize;
  std::vector<uint8_t> header;
  // Reads the header alone, however long the chunk is. If the file has shrunk since the size was
  // taken, say to 100 bytes, ReadWholeFile reads all of it and succeeds, so the length is tested
  // as well.
  if (!ReadWholeFile(path, header, static_cast<int32_t>(kHeaderSize)) || header.size() != kHeaderSize) {
    return PresetFileStatus::kReadFailed;
  }
  record = PresetRecord::FromBytes(std::span<const uint8_t, kHeaderSize>(header.data(), kHeaderSize));
  return PresetFileStatus::kOk;
}

PresetFileStatus ReadPresetChunk(const FilePath& path, std::vector<uint8_t>& chunk, PresetRecord* record) {
  return ReadChunk(PresetFileKind::kPreset, path, chunk, record);
}

PresetFileStatus ReadQuickPreset(const FilePath& path, std::vector<uint8_t>& chunk) {
  return ReadChunk(PresetFileKind::kQuickPreset, path, chunk, nullptr);
}

PresetFileStatus WriteSlotFile(const FilePath& path, const PresetRecord& record) {
  return Write(path, PresetFileBytes(record, {}));
}

PresetFileStatus WritePresetFile(const FilePath& path, const PresetRecord& record, std::span<const uint8_t> chunk) {
  return Write(path, PresetFileBytes(record, chunk));
}

PresetFileStatus WriteQuickPreset(const FilePath& path, std::span<const uint8_t> chunk) {
  return Write(path, std::vector<uint8_t>(chunk.begin(), chunk.end()));
}

PresetFileStatus RewritePresetHeader(const FilePath& path, const PresetRecord& record) {
  std::vector<uint8_t> chunk;
  // The chunk is read in full before anything is written, so a failed read leaves the file as it
  // was.
  const PresetFileStatus status = ReadPresetChunk(path, chunk);
  if (status != PresetFileStatus::kOk) return status;
  return Write(path, PresetFileBytes(record, chunk));
}

PresetFileStatus InstallFactoryFile(std::string_view fileName, std::span<const uint8_t> stored) {
  if (stored.size() < 4) return PresetFileStatus::kWrongSize;
  // The stored data starts with its length, high byte first: 0, 0, 1, 44 means 300 bytes.
  const size_t length = size_t(stored[0]) << 24 | size_t(stored[1]) << 16 | size_t(stored[2]) << 8 | stored[3];
  // Subtracting from the size, which is at least 4 here, cannot wrap as adding 4 to the length
  // could. Bytes beyond the length are ignored.
  if (length > stored.size() - 4) return PresetFileStatus::kWrongSize;
  const FilePath path = InPresetFolder(fileName);
  if (path.Empty()) return PresetFileStatus::kNoPath;
  // A file already there is kept, so installing again does not undo changes made to it.
  if (IsRegularFile(path)) return PresetFileStatus::kAlreadyPresent;
  return WriteWholeFile(path, stored.data() + 4, length) ? PresetFileStatus::kOk : PresetFileStatus::kWriteFailed;
}
