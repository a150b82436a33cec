#include "vocab/FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>

#include "platform/AppData.h"

namespace {

bool Status(const FilePath& path, struct stat& st) { return !path.Empty() && ::stat(path.text.c_str(), &st) == 0; }

// Reads until `limit` bytes are in or the file ends; false on a read error. `expected` sizes the buffer at
// first; it grows in steps when the file turns out longer.
bool ReadUpTo(int fd, std::vector<uint8_t>& bytes, size_t limit, size_t expected) {
  constexpr size_t kStep = 1 << 16;
  size_t have = 0;
  bytes.resize(std::min(limit, expected));
  while (have < limit) {
    if (have == bytes.size()) bytes.resize(std::min(limit, have + kStep));
    const ssize_t n = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  bytes.resize(have);
  return true;
}

bool WriteAll(int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// A name beside `path` that no other writer in this or another process uses at the same time.
std::string TemporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

}  // namespace

std::string ParentPath(std::string_view path) {
  const size_t last = path.rfind(kPathSeparator);
  if (last == std::string_view::npos) return std::string(path);
  if (last == 0) return std::string(1, kPathSeparator);
  return std::string(path.substr(0, last));
}

FilePath& FilePath::Append(std::string_view name) {
  if (!text.empty() && text.back() != kPathSeparator) text += kPathSeparator;
  text += name;
  return *this;
}

bool IsDirectory(const FilePath& path) {
  struct stat st;
  return Status(path, st) && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const FilePath& path) {
  struct stat st;
  return Status(path, st) && S_ISREG(st.st_mode);
}

int32_t FileSize(const FilePath& path) {
  struct stat st;
  if (!Status(path, st) || !S_ISREG(st.st_mode)) return -1;
  return st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
}

bool ReadWholeFile(const FilePath& path, std::vector<uint8_t>& bytes, int32_t count) {
  bytes.clear();
  if (path.Empty() || count > kMaxReadFileBytes) return false;
  // A pipe put in a file's place must not block the open; only regular files are read below.
  const int fd = ::open(path.text.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok && count > 0 && count < st.st_size) {
    const size_t want = static_cast<size_t>(count);
    ok = ReadUpTo(fd, bytes, want, want) && bytes.size() == want;
  } else if (ok) {
    // The size seen before may be stale: the end of the file decides, and one byte past the bound tells a
    // file that is too large.
    constexpr size_t kLimit = static_cast<size_t>(kMaxReadFileBytes) + 1;
    const size_t expected = static_cast<size_t>(std::min<off_t>(st.st_size, kMaxReadFileBytes)) + 1;
    ok = ReadUpTo(fd, bytes, kLimit, expected) && bytes.size() < kLimit;
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

bool WriteWholeFile(const FilePath& path, const uint8_t* bytes, size_t count) {
  if (path.Empty() || (bytes == nullptr && count > 0)) return false;
  const std::string temporary = TemporaryName(path.text);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes, count);
  // A full disk may only show at the close.
  const bool closed = ::close(fd) == 0;
  if (written && closed && ::rename(temporary.c_str(), path.text.c_str()) == 0) return true;
  // The caller reports the failure's cause, not the clean-up's.
  const int cause = errno;
  ::unlink(temporary.c_str());
  errno = cause;
  return false;
}

bool DeleteRegularFile(const FilePath& path) {
  if (!IsRegularFile(path)) return false;
  return ::unlink(path.text.c_str()) == 0;
}

bool CreateDirectories(const FilePath& path) {
  if (path.Empty()) return false;
  return IsDirectory(path) || CreateFolderLevels(path.text);
}
