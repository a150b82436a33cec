// The file operations under the preset store: paths, bounded reads, whole-or-nothing writes, removal and
// folder creation.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/PresetFolderFixture.h"
#include "vocab/FileOps.h"

namespace {

namespace fs = std::filesystem;
using FileOpsTest = PresetFolderTest;

// Each byte is 7 more than the one before, modulo 256: seed 1 gives 1, 8, 15. As 7 and 256 share
// no factor, the sequence repeats only after 256 bytes, so shifted or missing bytes show up in a
// comparison.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

FilePath Path(const fs::path& p) { return {p.string()}; }

TEST(FilePathTest, ParentAndAppendFollowTheSeparator) {
  const struct {
    const char* path;
    const char* parent;
  } parents[] = {
      {"/a/b/c.pre", "/a/b"}, {"/a", "/"}, {"/", "/"}, {"name", "name"}, {"", ""}, {"a/b/", "a/b"},
  };
  // The parent is the text before the last separator, except that the root stays the root and a
  // text without a separator comes back unchanged. A trailing separator counts as the last one, so
  // "a/b/" gives "a/b".
  for (const auto& c : parents) EXPECT_EQ(ParentPath(c.path), c.parent) << c.path;

  const struct {
    const char* path;
    const char* name;
    const char* joined;
  } appends[] = {{"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"", "b", "b"}, {"/", "b", "/b"}};
  for (const auto& c : appends) {
    FilePath path{c.path};
    // Append() changes the path itself, hence the fresh copy for each row. It adds a separator
    // only when the text is neither empty nor already ends in one.
    EXPECT_EQ(path.Append(c.name).text, c.joined) << c.path << " + " << c.name;
  }
}

TEST_F(FileOpsTest, StatusAndSizeTellRegularFilesFromFoldersAndAbsentOnes) {
  WriteFile(mRoot / "f", Pattern(300));
  fs::create_directories(mRoot / "d");
  const struct {
    FilePath path;
    bool regular, directory;
    int32_t size;
  } cases[] = {
      {Path(mRoot / "f"), true, false, 300},
      {Path(mRoot / "d"), false, true, -1},
      {Path(mRoot / "missing"), false, false, -1},
      {FilePath{}, false, false, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsRegularFile(c.path), c.regular) << c.path.text;
    EXPECT_EQ(IsDirectory(c.path), c.directory) << c.path.text;
    // A size of -1 stands for anything that is not a regular file, which keeps it apart from an
    // empty file's 0.
    EXPECT_EQ(FileSize(c.path), c.size) << c.path.text;
  }
}

TEST_F(FileOpsTest, ReadWholeFileReadsTheCountOnlyWhenItIsBelowTheSize) {
  const std::vector<uint8_t> content = Pattern(300);
  WriteFile(mRoot / "f", content);
  const struct {
    int32_t count;
    size_t read;
  } cases[] = {{0, 300}, {-5, 300}, {1, 1}, {256, 256}, {299, 299}, {300, 300}, {100000, 300}};
  // Zero, negative counts and counts from 300 upwards all give the whole file; 1 to 299 give that
  // many leading bytes.
  for (const auto& c : cases) {
    // The old content must be replaced, not appended to.
    std::vector<uint8_t> bytes = {9, 9};
    ASSERT_TRUE(ReadWholeFile(Path(mRoot / "f"), bytes, c.count)) << c.count;
    EXPECT_EQ(bytes, std::vector<uint8_t>(content.begin(), content.begin() + c.read)) << c.count;
  }
}

TEST_F(FileOpsTest, ReadWholeFileRefusesFoldersAbsentFilesAndFilesBeyondTheBound) {
  fs::create_directories(mRoot / "d");
  // Sparse: the size is there without the disk space.
  for (const auto& [name, size] : {std::pair{"at", kMaxReadFileBytes}, std::pair{"over", kMaxReadFileBytes + 1}}) {
    WriteFile(mRoot / name, {1});
    // One file ends exactly at the bound and the other one byte past it, to pin down which side is
    // refused.
    fs::resize_file(mRoot / name, static_cast<uintmax_t>(size));
  }
  // Starts non-empty, so the check below proves that a refused read clears the buffer.
  std::vector<uint8_t> bytes = {1};
  EXPECT_FALSE(ReadWholeFile(Path(mRoot / "d"), bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ReadWholeFile(Path(mRoot / "missing"), bytes));
  EXPECT_FALSE(ReadWholeFile(FilePath{}, bytes));
  EXPECT_FALSE(ReadWholeFile(Path(mRoot / "over"), bytes));
  EXPECT_TRUE(bytes.empty());
  // A leading part of a large file is fine, the whole of it only up to the bound.
  EXPECT_TRUE(ReadWholeFile(Path(mRoot / "over"), bytes, 256));
  EXPECT_EQ(bytes.size(), 256u);
  EXPECT_TRUE(ReadWholeFile(Path(mRoot / "at"), bytes));
  EXPECT_EQ(bytes.size(), static_cast<size_t>(kMaxReadFileBytes));
}

TEST_F(FileOpsTest, WriteWholeFileReplacesTheFileAndLeavesNothingElseBehind) {
  const FilePath path = Path(mRoot / "f.pre");
  ASSERT_TRUE(WriteWholeFile(path, Pattern(500).data(), 500));
  // Shorter than the first write: a tail left from the 500 bytes would break the comparison.
  ASSERT_TRUE(WriteWholeFile(path, Pattern(40, 3).data(), 40));
  EXPECT_EQ(ReadFileBytes(mRoot / "f.pre"), Pattern(40, 3));
  // A null pointer is accepted together with a length of zero and leaves an empty file.
  ASSERT_TRUE(WriteWholeFile(path, nullptr, 0));
  EXPECT_EQ(FileSize(path), 0);
  // The exact list also rules out a leftover temporary file; "appdata" is there from the fixture.
  EXPECT_EQ(Names(mRoot), (std::vector<std::string>{"appdata", "f.pre"}));
}

TEST_F(FileOpsTest, AFailedWriteKeepsTheOldFileWhole) {
  const FilePath path = Path(mRoot / "f.pre");
  const std::vector<uint8_t> old = Pattern(100);
  ASSERT_TRUE(WriteWholeFile(path, old.data(), old.size()));

  // The disk fills up after 1000 bytes: the write fails part-way.
  struct sigaction ignore{}, previous{};
  // Going over the file size limit raises SIGXFSZ, which by default ends the process. With the
  // signal ignored, the write call returns an error that WriteWholeFile can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit drops, since an unprivileged process could not raise a lowered hard limit
  // again. 1000 lies between the old file's 100 bytes and the new 5000, so the write starts but
  // cannot finish.
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = WriteWholeFile(path, Pattern(5000, 5).data(), 5000);
  // Limit and signal handling are restored before the first check, because both apply to the whole
  // process, including the test's own output files.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFileBytes(mRoot / "f.pre"), old);
  EXPECT_EQ(Names(mRoot), (std::vector<std::string>{"appdata", "f.pre"}));

  // A folder in the file's place, or a folder that is not there.
  fs::create_directories(mRoot / "d");
  EXPECT_FALSE(WriteWholeFile(Path(mRoot / "d"), old.data(), old.size()));
  EXPECT_TRUE(fs::is_directory(mRoot / "d"));
  // The missing parent folder is not created on the way; the listing below would show it.
  EXPECT_FALSE(WriteWholeFile(Path(mRoot / "none" / "f"), old.data(), old.size()));
  EXPECT_FALSE(WriteWholeFile(FilePath{}, old.data(), old.size()));
  EXPECT_EQ(Names(mRoot), (std::vector<std::string>{"appdata", "d", "f.pre"}));
}

TEST_F(FileOpsTest, DeleteRemovesRegularFilesOnly) {
  WriteFile(mRoot / "f", Pattern(3));
  fs::create_directories(mRoot / "d");
  EXPECT_FALSE(DeleteRegularFile(FilePath{}));
  EXPECT_FALSE(DeleteRegularFile(Path(mRoot / "d")));
  EXPECT_FALSE(DeleteRegularFile(Path(mRoot / "missing")));
  EXPECT_TRUE(DeleteRegularFile(Path(mRoot / "f")));
  EXPECT_FALSE(fs::exists(mRoot / "f"));
  EXPECT_TRUE(fs::is_directory(mRoot / "d"));
}

TEST_F(FileOpsTest, CreateDirectoriesMakesEveryMissingLevel) {
  EXPECT_TRUE(CreateDirectories(Path(mRoot / "a" / "b" / "c")));
  EXPECT_TRUE(fs::is_directory(mRoot / "a" / "b" / "c"));
  // Folders that already exist count as success, so callers can repeat the call.
  EXPECT_TRUE(CreateDirectories(Path(mRoot / "a" / "b" / "c")));
  EXPECT_TRUE(CreateDirectories(FilePath{"/"}));
  EXPECT_FALSE(CreateDirectories(FilePath{}));
  WriteFile(mRoot / "file", Pattern(1));
  // A regular file in the middle of the path cannot become a folder, so the call fails.
  EXPECT_FALSE(CreateDirectories(Path(mRoot / "file" / "sub")));
}

}  // namespace
