// The preset store: the folder and the names in it, preset codes, the 256-byte record, the read rules of
// slot, preset and quick-preset files, header rewrites and the installation of a stored factory file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/PresetFolderFixture.h"
#include "vocab/PresetFiles.h"

namespace {

namespace fs = std::filesystem;
using PresetStoreTest = PresetFolderTest;
using Status = PresetFileStatus;

// A record laid out by hand: magic at 0, name at 4, description at 68, zeros elsewhere.
std::vector<uint8_t> RecordBytes(const char* magic, const std::string& name, const std::string& description) {
  // The magic fills bytes 0 to 3 without a terminator, the name has 64 bytes from 4 and the
  // description 188 from 68, up to 256. The zero fill supplies the terminators, so callers must
  // pass texts that fit: at most 63 and 187 bytes.
  std::vector<uint8_t> bytes(256, 0);
  std::memcpy(bytes.data(), magic, 4);
  std::memcpy(bytes.data() + 4, name.data(), name.size());
  std::memcpy(bytes.data() + 68, description.data(), description.size());
  return bytes;
}

// Turns the record's bytes into a vector, so that it compares directly with RecordBytes() and with
// file contents.
std::vector<uint8_t> HeaderBytes(const PresetRecord& record) {
  const auto bytes = record.Bytes();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The first part is taken by value and extended, so the caller's vector stays unchanged.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Bytes run from 0x30 to 0x57 and start over every 40, so they are never zero and cannot be
// mistaken for a record's padding.
std::vector<uint8_t> Chunk(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(0x30 + i % 40);
  return bytes;
}

// Removes an environment variable for the life of the object and puts its old value back at the
// end. The name is kept as a pointer, so it must outlive the object, as a string literal does.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : mName(name) {
    // The value is copied before unsetenv(), because the pointer from getenv() need not stay valid
    // after the environment changes.
    if (const char* value = std::getenv(name)) mOld = value;
    unsetenv(name);
  }
  ~ScopedEnv() {
    // A variable that was not set before has nothing to restore and is left alone.
    if (mOld) setenv(mName, mOld->c_str(), 1);
  }

 private:
  const char* mName;
  std::optional<std::string> mOld;
};

TEST(PresetCodeTest, ValidCodesAreABankLetterAndTwoCapitalLetters) {
  for (const char* valid : {"FAA", "UZZ", "UAZ", "FMB"}) EXPECT_TRUE(IsValidPresetCode(valid)) << valid;
  // '@' and '[' are the ASCII neighbours of 'A' and 'Z', so they catch a range check that is off
  // by one. Q is no bank letter here, although quick-preset files begin with it.
  for (const char* invalid : {"", "FA", "FAAA", "XAA", "QAA", "fAA", "FaA", "F[A", "FA[", "F@A", "FA "}) {
    EXPECT_FALSE(IsValidPresetCode(invalid)) << invalid;
  }
  // The length is given explicitly; built from the literal alone, the view would end at the zero
  // and only test the two-letter case again.
  EXPECT_FALSE(IsValidPresetCode(std::string_view("FA\0", 3)));
}

TEST(PresetRecordTest, DefaultsAndTextsAreLaidOutWithZerosAfterEachText) {
  EXPECT_EQ(HeaderBytes(PresetRecord::Slot()), RecordBytes("PRSS", "(unnamed)", "(no description)"));
  EXPECT_EQ(HeaderBytes(PresetRecord::Preset()), RecordBytes("PRSP", "(empty)", "(no description)"));

  PresetRecord record = PresetRecord::Preset();
  record.SetName("Kick");
  record.SetDescription("line 1\r\nline 2");
  EXPECT_EQ(HeaderBytes(record), RecordBytes("PRSP", "Kick", "line 1\r\nline 2"));
}

TEST(PresetRecordTest, TextsLongerThanTheirFieldKeepRoomForTheTerminator) {
  PresetRecord record = PresetRecord::Slot();
  record.SetName(std::string(64, 'n'));
  record.SetDescription(std::string(300, 'd'));
  // One byte of each field is reserved for the terminator: 64 - 1 = 63 for the name, 188 - 1 = 187
  // for the description.
  EXPECT_EQ(record.Name(), std::string(63, 'n'));
  EXPECT_EQ(record.Description(), std::string(187, 'd'));
  EXPECT_EQ(HeaderBytes(record), RecordBytes("PRSS", std::string(63, 'n'), std::string(187, 'd')));
}

// A text that does not fit is cut before the character or the line break that would cross the field's end.
TEST(PresetRecordTest, ACutNeverSplitsACharacterOrALineBreak) {
  // The description holds 187 bytes. After 185 letters a two-byte character or line break ends
  // exactly there, while after 186 it would need 188 and is dropped whole; the three-byte
  // character already fails after 185.
  const std::string a185(185, 'a'), a186(186, 'a');
  const struct {
    const char* what;
    std::string text, kept;
  } kCases[] = {
      {"two bytes that just fit", a185 + "\xC3\xA9", a185 + "\xC3\xA9"},
      {"two bytes across the end", a186 + "\xC3\xA9", a186},
      {"three bytes across the end", a185 + "\xE2\x82\xAC", a185},
      {"a line break across the end", a186 + "\r\nb", a186},
      {"a line break that just fits", a185 + "\r\nb", a185 + "\r\n"},
  };
  for (const auto& c : kCases) {
    PresetRecord record = PresetRecord::Preset();
    record.SetDescription(c.text);
    EXPECT_EQ(record.Description(), c.kept) << c.what;
    // The name follows the same rule with its 63 bytes: 62 letters and a two-byte character need
    // 64, so only the letters stay.
    record.SetName(std::string(62, 'n') + "\xC3\xA9");
    EXPECT_EQ(record.Name(), std::string(62, 'n')) << c.what;
  }
}

TEST(PresetRecordTest, ARecordReadFromAFileIsTerminatedAndCleanedButKeepsItsMagic) {
  // No terminator anywhere: the name must not run into the description, nor the description past the record.
  std::vector<uint8_t> raw(256, 'x');
  // A magic that neither record kind uses shows that reading does not replace it with a default.
  std::memcpy(raw.data(), "ABCD", 4);
  PresetRecord record = PresetRecord::FromBytes(std::span<const uint8_t, 256>(raw.data(), 256));
  EXPECT_EQ(record.Name(), std::string(63, 'x'));
  EXPECT_EQ(record.Description(), std::string(187, 'x'));
  EXPECT_EQ(HeaderBytes(record), RecordBytes("ABCD", std::string(63, 'x'), std::string(187, 'x')));

  // Bytes after a terminator are dropped, so writing the record back gives zeros there.
  std::vector<uint8_t> dirty = RecordBytes("PRSP", "Name", "Text");
  // Byte 14 lies behind the end of "Name" and byte 168 behind the end of "Text", both still inside
  // their own fields.
  dirty[4 + 10] = 'g';
  dirty[68 + 100] = 'g';
  record = PresetRecord::FromBytes(std::span<const uint8_t, 256>(dirty.data(), 256));
  EXPECT_EQ(HeaderBytes(record), RecordBytes("PRSP", "Name", "Text"));
}

TEST_F(PresetStoreTest, PathsNameFilesInThePresetFolderOnlyForValidInput) {
  const std::string folder = Presets().string() + "/";
  // Filled by the one table row that passes it to PresetFilePath(), and checked after the loop.
  std::string code;
  EXPECT_EQ(PresetFolder().text, Presets().string());
  EXPECT_TRUE(fs::is_directory(Presets()));

  const struct {
    // Indexes count from zero, 0 to 25 for A to Z: bank user, slot 2 and preset 3 make "UCD".
    // Anything outside that range gives an empty path instead of a file name.
    FilePath path;
    std::string expected;  // relative to the folder; empty: no path
  } cases[] = {
      {SlotFilePath(PresetBank::kUser, 0), "UA.slo"},
      {SlotFilePath(PresetBank::kFactory, 25), "FZ.slo"},
      {SlotFilePath(PresetBank::kUser, 26), ""},
      {SlotFilePath(PresetBank::kUser, -1), ""},
      {PresetFilePath(PresetBank::kUser, 2, 3, &code), "UCD.pre"},
      {PresetFilePath(PresetBank::kFactory, 25, 25), "FZZ.pre"},
      {PresetFilePath(PresetBank::kUser, -1, 0), ""},  // no slot selected
      {PresetFilePath(PresetBank::kUser, 0, 26), ""},
      {PresetFilePathFromCode("FBA"), "FBA.pre"},
      {PresetFilePathFromCode("UZZ"), "UZZ.pre"},
      {PresetFilePathFromCode("FA["), ""},
      {PresetFilePathFromCode("XAA"), ""},
      {PresetFilePathFromCode("../"), ""},
      {QuickPresetFilePath('A'), "QA.pre"},
      {QuickPresetFilePath('H'), "QH.pre"},
      {QuickPresetFilePath('I'), ""},
      {QuickPresetFilePath('/'), ""},
  };
  // Input such as "../" has the length of a code, but must give no path at all, so it cannot lead
  // out of the preset folder.
  for (const auto& c : cases) EXPECT_EQ(c.path.text, c.expected.empty() ? "" : folder + c.expected) << c.expected;
  EXPECT_EQ(code, "UCD");
}

TEST_F(PresetStoreTest, TheFolderComesBackAfterItWasDeleted) {
  // The first call creates the folder, so the removal below takes away one that the store has
  // already used.
  ASSERT_FALSE(PresetFolder().Empty());
  fs::remove_all(mRoot / "appdata" / "TolvaAudio");
  // Asking for a path is enough to create the folder again; a folder remembered from the first
  // call without a new check would fail here.
  EXPECT_EQ(SlotFilePath(PresetBank::kUser, 0).text, (Presets() / "UA.slo").string());
  EXPECT_TRUE(fs::is_directory(Presets()));
}

TEST_F(PresetStoreTest, WithoutAnApplicationDataFolderThereIsNoPathAndNothingIsWritten) {
  // All three variables go, since any one of them left in place could still lead to a folder.
  const ScopedEnv a("VAROMINDEL_APPDATA"), b("XDG_CONFIG_HOME"), c("HOME");
  const fs::path work = mRoot / "work";
  fs::create_directories(work);
  const fs::path previous = fs::current_path();
  // An empty working folder exposes a file written to a relative path by mistake: it would appear
  // here and fail the last check.
  fs::current_path(work);

  EXPECT_TRUE(PresetFolder().Empty());
  EXPECT_TRUE(SlotFilePath(PresetBank::kUser, 0).Empty());
  EXPECT_TRUE(PresetFilePath(PresetBank::kUser, 0, 0).Empty());
  EXPECT_TRUE(PresetFilePathFromCode("FAA").Empty());
  EXPECT_TRUE(QuickPresetFilePath('A').Empty());
  EXPECT_EQ(WriteSlotFile(SlotFilePath(PresetBank::kUser, 0), PresetRecord::Slot()), Status::kNoPath);
  // The stored bytes are valid, a length of 1 and one byte, so the missing folder is the only
  // reason to refuse them.
  const std::vector<uint8_t> stored = {0, 0, 0, 1, 'x'};
  EXPECT_EQ(InstallFactoryFile("FA.slo", stored), Status::kNoPath);

  // Restored before the final check, so later tests do not run inside this test's folder. The
  // checks above are non-fatal, so a failure among them does not skip this line.
  fs::current_path(previous);
  EXPECT_TRUE(Names(work).empty());
}

// The read rules, one row per file: what reading it as each kind gives.
TEST_F(PresetStoreTest, ReadRulesAcceptOnlyFilesOfTheRightSize) {
  const std::vector<uint8_t> header = RecordBytes("PRSP", "Mine", "desc");
  const std::vector<uint8_t> foreignMagic = RecordBytes("XXXX", "Other", "magic not checked");
  // A slot file must have exactly 256 bytes, a preset file more than 256, and a quick preset is
  // refused with 4 bytes but read with 5. The magic is not checked, and a folder counts as a
  // missing file, while an empty file has the wrong size.
  const struct {
    const char* name;
    std::vector<uint8_t> content;  // empty with `folder`: a folder in the file's place
    bool folder;
    PresetFileKind kind;
    Status status;
    const char* recordName;  // expected name when read
    size_t chunkSize;
  } cases[] = {
      {"UA.slo", Chunk(255), false, PresetFileKind::kSlot, Status::kWrongSize, nullptr, 0},
      {"UB.slo", foreignMagic, false, PresetFileKind::kSlot, Status::kOk, "Other", 0},
      {"UC.slo", Concat(foreignMagic, {0}), false, PresetFileKind::kSlot, Status::kWrongSize, nullptr, 0},
      {"UD.slo", {}, true, PresetFileKind::kSlot, Status::kMissing, nullptr, 0},
      {"UE.slo", {}, false, PresetFileKind::kSlot, Status::kWrongSize, nullptr, 0},
      {"UAA.pre", header, false, PresetFileKind::kPreset, Status::kWrongSize, nullptr, 0},
      {"UAB.pre", Concat(header, {7}), false, PresetFileKind::kPreset, Status::kOk, "Mine", 1},
      {"UAC.pre", Concat(foreignMagic, Chunk(50)), false, PresetFileKind::kPreset, Status::kOk, "Other", 50},
      {"UAD.pre", {}, true, PresetFileKind::kPreset, Status::kMissing, nullptr, 0},
      {"QA.pre", Chunk(4), false, PresetFileKind::kQuickPreset, Status::kWrongSize, nullptr, 0},
      {"QB.pre", Chunk(5), false, PresetFileKind::kQuickPreset, Status::kOk, nullptr, 5},
      {"QC.pre", {}, true, PresetFileKind::kQuickPreset, Status::kMissing, nullptr, 0},
  };
  // All files are put in place before the first read, so the rows are read from one finished
  // folder.
  for (const auto& c : cases) {
    if (c.folder) {
      fs::create_directories(Presets() / c.name);
    } else {
      WriteFile(Presets() / c.name, c.content);
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FilePath path{(Presets() / c.name).string()};
    PresetRecord record = c.kind == PresetFileKind::kSlot ? PresetRecord::Slot() : PresetRecord::Preset();
    // Leftover bytes from an earlier read, which a refused read must clear and a successful one
    // must replace.
    std::vector<uint8_t> chunk = {1, 2, 3};
    if (c.kind == PresetFileKind::kSlot) {
      EXPECT_EQ(ReadSlotRecord(path, record), c.status);
    } else if (c.kind == PresetFileKind::kPreset) {
      EXPECT_EQ(ReadPresetHeader(path, record), c.status);
      PresetRecord loaded = PresetRecord::Preset();
      EXPECT_EQ(ReadPresetChunk(path, chunk, &loaded), c.status);
      // The header alone and the header read along with the chunk must agree, also after a
      // refusal, when both are still the default.
      EXPECT_EQ(loaded, record);
    } else {
      EXPECT_EQ(ReadQuickPreset(path, chunk), c.status);
    }
    // A refused file leaves the default record, as if it were not there.
    if (c.status != Status::kOk) {
      EXPECT_TRUE(record == PresetRecord::Slot() || record == PresetRecord::Preset());
      // Slot files carry no chunk, so the buffer was never passed to a read.
      if (c.kind != PresetFileKind::kSlot) {
        EXPECT_TRUE(chunk.empty());
      }
      continue;
    }
    // Quick presets have no record, hence no name to compare.
    if (c.recordName) {
      EXPECT_EQ(record.Name(), c.recordName);
    }
    if (c.kind == PresetFileKind::kSlot) continue;
    ASSERT_EQ(chunk.size(), c.chunkSize);
    // The chunk is the end of the file: for "UAC.pre" the last 50 of 306 bytes, behind the header,
    // and for "QB.pre" all 5 bytes.
    EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), c.content.end() - static_cast<long>(c.chunkSize)));
  }
}

TEST_F(PresetStoreTest, FilesBeyondTheReadBoundAreRefusedButTheirHeaderIsListed) {
  WriteFile(Presets() / "UAA.pre", RecordBytes("PRSP", "Huge", ""));
  // Growing the file leaves its header intact and takes it one byte past the bound.
  fs::resize_file(Presets() / "UAA.pre", static_cast<uintmax_t>(kMaxReadFileBytes) + 1);
  WriteFile(Presets() / "QA.pre", {'Z'});
  fs::resize_file(Presets() / "QA.pre", static_cast<uintmax_t>(kMaxReadFileBytes) + 1);
  const FilePath preset{(Presets() / "UAA.pre").string()};
  std::vector<uint8_t> chunk;
  PresetRecord record = PresetRecord::Preset();
  // Only the header is read here, so the size of the rest does not matter and a preset too large
  // to load can still be listed by name.
  EXPECT_EQ(ReadPresetHeader(preset, record), Status::kOk);
  EXPECT_EQ(record.Name(), "Huge");
  EXPECT_EQ(ReadPresetChunk(preset, chunk), Status::kTooLarge);
  // A rewrite has to carry the chunk over, so it is refused under the same bound as loading
  // instead of saving a shortened file.
  EXPECT_EQ(RewritePresetHeader(preset, PresetRecord::Preset()), Status::kTooLarge);
  EXPECT_EQ(ReadQuickPreset(FilePath{(Presets() / "QA.pre").string()}, chunk), Status::kTooLarge);
  EXPECT_TRUE(chunk.empty());
}

TEST_F(PresetStoreTest, SavedFilesHoldTheRecordThenTheChunk) {
  PresetRecord preset = PresetRecord::Preset();
  preset.SetName("Saved");
  PresetRecord slot = PresetRecord::Slot();
  slot.SetDescription("two\r\nlines");
  const std::vector<uint8_t> chunk = Chunk(700);
  ASSERT_EQ(WritePresetFile(PresetFilePath(PresetBank::kUser, 1, 2), preset, chunk), Status::kOk);
  ASSERT_EQ(WriteSlotFile(SlotFilePath(PresetBank::kUser, 1), slot), Status::kOk);
  ASSERT_EQ(WriteQuickPreset(QuickPresetFilePath('C'), chunk), Status::kOk);
  // Compared with bytes laid out by hand and not read back through the store, so a matching
  // mistake in writing and reading cannot hide. Slot 1 and preset 2 give "UBC".
  EXPECT_EQ(ReadFileBytes(Presets() / "UBC.pre"), Concat(RecordBytes("PRSP", "Saved", "(no description)"), chunk));
  EXPECT_EQ(ReadFileBytes(Presets() / "UB.slo"), RecordBytes("PRSS", "(unnamed)", "two\r\nlines"));
  EXPECT_EQ(ReadFileBytes(Presets() / "QC.pre"), chunk);
  // With no slot selected the path is empty, and the write reports that instead of choosing a
  // file.
  EXPECT_EQ(WritePresetFile(PresetFilePath(PresetBank::kUser, -1, 2), preset, chunk), Status::kNoPath);
}

TEST_F(PresetStoreTest, AHeaderRewriteKeepsTheChunkAndLeavesShortOrMissingFilesAlone) {
  const std::vector<uint8_t> chunk = Chunk(900);
  WriteFile(Presets() / "UAA.pre", Concat(RecordBytes("PRSP", "Old", "old"), chunk));
  WriteFile(Presets() / "UAB.pre", RecordBytes("PRSP", "Short", ""));
  PresetRecord record = PresetRecord::Preset();
  record.SetName("New");

  EXPECT_EQ(RewritePresetHeader(PresetFilePathFromCode("UAA"), record), Status::kOk);
  // The whole record is replaced, not just the name: the old description gives way to the new
  // record's default, while the 900 chunk bytes stay as they were.
  EXPECT_EQ(ReadFileBytes(Presets() / "UAA.pre"), Concat(RecordBytes("PRSP", "New", "(no description)"), chunk));
  // A file of exactly 256 bytes has no chunk and is no valid preset, so it is refused and its
  // bytes stay the same.
  EXPECT_EQ(RewritePresetHeader(PresetFilePathFromCode("UAB"), record), Status::kWrongSize);
  EXPECT_EQ(ReadFileBytes(Presets() / "UAB.pre"), RecordBytes("PRSP", "Short", ""));
  // A rewrite never creates a file, since it would be a header without a chunk.
  EXPECT_EQ(RewritePresetHeader(PresetFilePathFromCode("UAC"), record), Status::kMissing);
  EXPECT_FALSE(fs::exists(Presets() / "UAC.pre"));
}

TEST_F(PresetStoreTest, AFactoryFileIsWrittenWhenMissingAndNeverOverwritten) {
  const std::vector<uint8_t> stored = {0, 0, 0, 3, 'a', 'b', 'c', 'x'};  // the length counts 3 of the 4 bytes
  // The first four bytes are the length, highest byte first, so 0, 0, 0, 3 means three bytes.
  // Neither the length nor the surplus 'x' ends up in the file.
  EXPECT_EQ(InstallFactoryFile("FA.slo", stored), Status::kOk);
  EXPECT_EQ(ReadFileBytes(Presets() / "FA.slo"), (std::vector<uint8_t>{'a', 'b', 'c'}));

  WriteFile(Presets() / "FA.slo", {'m', 'i', 'n', 'e'});
  // The content differs from the stored one and is no valid slot file, yet it stays: being there
  // is enough.
  EXPECT_EQ(InstallFactoryFile("FA.slo", stored), Status::kAlreadyPresent);
  EXPECT_EQ(ReadFileBytes(Presets() / "FA.slo"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));

  fs::remove(Presets() / "FA.slo");
  // The decision rests on the file alone, so deleting a factory file and installing again brings
  // it back.
  EXPECT_EQ(InstallFactoryFile("FA.slo", stored), Status::kOk);
  EXPECT_EQ(ReadFileBytes(Presets() / "FA.slo"), (std::vector<uint8_t>{'a', 'b', 'c'}));

  // A folder in the file's place stays; a stored length beyond the bytes is not written.
  fs::create_directories(Presets() / "FAA.pre");
  // A folder does not count as an installed file, so the write is tried and fails, leaving the
  // folder in place.
  EXPECT_EQ(InstallFactoryFile("FAA.pre", stored), Status::kWriteFailed);
  EXPECT_TRUE(fs::is_directory(Presets() / "FAA.pre"));
  // 0, 0, 1, 0 announces 256 bytes where only one follows. The next case is too short to hold the
  // length itself.
  EXPECT_EQ(InstallFactoryFile("FB.slo", std::vector<uint8_t>{0, 0, 1, 0, 'a'}), Status::kWrongSize);
  EXPECT_EQ(InstallFactoryFile("FC.slo", std::vector<uint8_t>{0, 0}), Status::kWrongSize);
  // The refused files have left nothing behind, not even an empty file.
  EXPECT_EQ(Names(Presets()), (std::vector<std::string>{"FA.slo", "FAA.pre"}));
}

}  // namespace
