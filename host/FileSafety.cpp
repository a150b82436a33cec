#include "host/FileSafety.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/HostMessages.h"

namespace {

std::string SystemError() { return std::strerror(errno); }

// What a file that is not a regular one is, for the message that refuses it.
const char* KindOfNonRegular(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The file `path` names once every link on the way is followed; `path` itself when it is no link. A dangling link
// gives the path it points to, which the rename then creates.
std::string FollowLinks(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path current = path;
  // As many hops as the system itself follows before it gives up on a loop.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error))) break;
    const fs::path next = fs::read_symlink(current, error);
    if (error) break;
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return current.string();
}

std::string TemporaryBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path path(target);
  // Hidden, and unique among this and other processes writing beside it (built step by step: GCC 12 misreads a
  // chain of string additions under -Wrestrict).
  std::string name(1, '.');
  name.append(path.filename().string()).append(".tmp").append(std::to_string(::getpid()));
  name.append(1, '-').append(std::to_string(counter.fetch_add(1)));
  return (path.parent_path() / name).string();
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (a.empty() || b.empty() || ::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void RefuseOutputsOverInputs(const std::vector<std::string>& outputs,
                             const std::vector<std::pair<std::string, std::string>>& inputs) {
  for (const std::string& output : outputs) {
    for (const auto& [what, input] : inputs) {
      if (SameFile(output, input)) {
        UsageError(output + " is " + (output == input ? "" : "the same file as ") + what + " " + input +
                   ": writing it would destroy it; choose another output");
      }
    }
  }
}

std::string RegularFileProblem(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return SystemError();
  if (!S_ISREG(st.st_mode)) return std::string(KindOfNonRegular(st.st_mode)) + ", not a regular file";
  return {};
}

int OpenRegularFile(const std::string& path, std::string* error) {
  if (const std::string problem = RegularFileProblem(path); !problem.empty()) {
    *error = "cannot read " + path + ": " + problem;
    return -1;
  }
  struct stat st;
  // Should a FIFO take the file's place in between, the open still returns at once and the check below refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = "cannot read " + path + ": " + SystemError();
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    *error = "cannot read " + path + ": not a regular file";
    return -1;
  }
  return fd;
}

bool ReadRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  const int fd = OpenRegularFile(path, error);
  if (fd < 0) return false;
  bool ok = true;
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = "cannot read " + path + ": " + SystemError();
      ok = false;
      break;
    }
    if (n == 0) break;
    if (bytes->size() + static_cast<size_t>(n) > limit) {
      *error = path + ": more than " + std::to_string(limit) + " bytes, too large to be read";
      ok = false;
      break;
    }
    bytes->insert(bytes->end(), buffer, buffer + n);
  }
  ::close(fd);
  if (!ok) bytes->clear();
  return ok;
}

FileReplacement::FileReplacement(const std::string& target) : mShown(target), mTarget(FollowLinks(target)) {
  struct stat st;
  if (::stat(mTarget.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    mError = "cannot write " + target + ": it is a folder";
    return;
  }
  mTemporary = TemporaryBeside(mTarget);
  mFd = ::open(mTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (mFd < 0) {
    mError = "cannot write " + target + ": " + SystemError();
    return;
  }
  // The replaced file keeps who may read and write it.
  if (::stat(mTarget.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(mFd, st.st_mode & 07777);
}

FileReplacement::~FileReplacement() {
  if (mFd >= 0) {
    ::close(mFd);
    ::unlink(mTemporary.c_str());
  }
}

bool FileReplacement::Write(const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (!mFailed && size > 0) {
    const ssize_t n = ::write(mFd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(SystemError());
      break;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return !mFailed;
}

void FileReplacement::Fail(const std::string& why) {
  if (!mFailed) mError = why;
  mFailed = true;
}

bool FileReplacement::Commit(std::string* error) {
  if (mFd < 0) {
    *error = mError;
    return false;
  }
  // A full disk may show only when the data reaches it.
  if (!mFailed && ::fdatasync(mFd) != 0) Fail(SystemError());
  if (::close(mFd) != 0) Fail(SystemError());
  mFd = -1;
  if (!mFailed && ::rename(mTemporary.c_str(), mTarget.c_str()) == 0) return true;
  if (!mFailed) Fail(SystemError());
  ::unlink(mTemporary.c_str());
  *error = "cannot write " + mShown + ": " + mError + "; what was there is left as it was";
  return false;
}

bool WriteFileReplacing(const std::string& path, const void* bytes, size_t size, std::string* error) {
  FileReplacement file(path);
  if (file.Fd() < 0) {
    *error = file.Error();
    return false;
  }
  file.Write(bytes, size);
  return file.Commit(error);
}
