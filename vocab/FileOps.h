#pragma once
// Small file operations for the preset store: paths as text, whole-file reads and writes, status tests.
//
// Threads: any thread but the audio thread (they block on the disk). Each call is independent; two threads
// may write different files at once, and a write never leaves a half-written file under its name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kPathSeparator = '/';

// No file of the preset store is read beyond this many bytes (the bound of a state restore).
inline constexpr int32_t kMaxReadFileBytes = 10'000'000;

// The part of `path` before its last separator, or the whole path when it has none. The root's own parent is
// the root ("/x" gives "/"), so climbing the levels of an absolute path ends there.
std::string ParentPath(std::string_view path);

struct FilePath {
  std::string text;

  bool Empty() const { return text.empty(); }
  // Adds a separator unless the path is empty or already ends with one, then `name`.
  FilePath& Append(std::string_view name);

  bool operator==(const FilePath&) const = default;
};

// Whether the file status can be read and marks a directory / a regular file (links are followed).
bool IsDirectory(const FilePath& path);
bool IsRegularFile(const FilePath& path);

// The size in bytes of a regular file; -1 when there is none under `path`. Sizes beyond the 32-bit range read
// as INT32_MAX.
int32_t FileSize(const FilePath& path);

// Reads `count` bytes from the start when 0 < count < the file's size, else the whole file, into `bytes`
// (resized to what was read). False, with `bytes` emptied, when the file cannot be opened, is not a regular
// file, ends before `count` bytes, or when more than kMaxReadFileBytes would be read.
bool ReadWholeFile(const FilePath& path, std::vector<uint8_t>& bytes, int32_t count = 0);

// Replaces (or creates) the file with `count` bytes. The bytes go to a new file beside it, which is renamed
// over the old one only when every byte was written and the file closed cleanly: on a full disk or any other
// failure the old file stays as it was and the result is false, with errno telling why.
bool WriteWholeFile(const FilePath& path, const uint8_t* bytes, size_t count);

// False for an empty path or one that names no regular file; otherwise removes the file and reports whether
// that worked.
bool DeleteRegularFile(const FilePath& path);

// True when `path` is a directory afterwards, creating each missing level.
bool CreateDirectories(const FilePath& path);
