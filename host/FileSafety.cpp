#include "host/FileSafety.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/HostMessages.h"
#include "platform/Utf8.h"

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

// ---- Temporary files removed when the program ends early ---------------------------------------------------

// A temporary file to remove should the program end before it is put in place. The signal handler reads these, so
// they hold plain data, set before the file is made: the folder's descriptor and the file's name in it.
struct PendingTemporary {
  std::atomic<int> folder{-1};  // -1 once there is nothing to remove
  char name[NAME_MAX + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "read by a signal handler");

struct PendingTemporaries {
  size_t count = 0;
  std::unique_ptr<PendingTemporary[]> entries;
};

// Built whole before the first temporary file is made, and never freed: a handler on any thread may be reading it.
std::atomic<PendingTemporaries*> gPendingTemporaries{nullptr};

PendingTemporary& PendingEntry(int index) { return gPendingTemporaries.load()->entries[index]; }

void RemovePendingTemporaries() {
  const PendingTemporaries* pending = gPendingTemporaries.load(std::memory_order_acquire);
  if (!pending) return;
  for (size_t i = 0; i < pending->count; ++i) {
    PendingTemporary& entry = pending->entries[i];
    const int folder = entry.folder.exchange(-1);
    if (folder >= 0) ::unlinkat(folder, entry.name, 0);
  }
}

// Async-signal-safe work only: unlinkat, then raise. The action went back to the default as the handler was
// entered and the signal stays blocked until it returns, so the program then ends as the signal would have ended
// it, and its parent sees which signal that was.
void RemoveTemporariesOnSignal(int signal) {
  RemovePendingTemporaries();
  ::raise(signal);
}

void RemoveTemporariesWhenTheProgramEnds() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // An exit after an error (std::exit skips the destructors) as well as a signal.
  std::atexit(RemovePendingTemporaries);
  constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
  for (const int signal : kEndingSignals) {
    struct sigaction action {};
    // A signal ignored from the start (nohup, a background job) stays ignored, and a handler of someone else's
    // stays.
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) continue;
    action = {};
    action.sa_handler = RemoveTemporariesOnSignal;
    sigemptyset(&action.sa_mask);
    for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

// ---- Where an output goes ------------------------------------------------------------------------------------

// "a/b" is "b" in "a", "b" is "b" in ".", "/b" is "b" in "/"; "a/" has no name.
void SplitFolderAndName(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.find_last_of('/');
  *folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SameInode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool IsPathOf(const struct stat& st, const char* path) {
  struct stat other;
  return ::stat(path, &other) == 0 && SameInode(st, other);
}

// Why an entry of /proc cannot be an output. /proc/self/fd/N and /dev/fd/N stand for whatever descriptor N is open
// on when they are opened, and that changes as the command opens its own files: descriptor 3 may be the input by
// then. So they are refused outright, and the message says what the descriptor is now; `held` are the folders
// this check opened itself. `wrongUse` is set for a descriptor past the standard three: one only the command's own
// opens decide, as a standard stream is the caller's.
std::string ProcEntryProblem(int folder, const std::string& name, const std::vector<int>& held, bool* wrongUse) {
  struct stat st;
  const bool ownDescriptors = ::fstat(folder, &st) == 0 && (IsPathOf(st, "/proc/self/fd") ||
                                                           IsPathOf(st, "/proc/thread-self/fd"));
  const bool number = !name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos;
  if (!ownDescriptors || !number) {
    return "it is in /proc, where no file the host writes can be";
  }
  const int descriptor = std::atoi(name.c_str());
  *wrongUse = descriptor >= 3;
  constexpr const char* kStandard[] = {" (standard input)", " (standard output)", " (standard error)"};
  std::string text = "it is descriptor " + name + (descriptor < 3 ? kStandard[descriptor] : "");
  if (std::find(held.begin(), held.end(), descriptor) != held.end() || ::fstat(descriptor, &st) != 0) {
    text += ", which is not open";
  } else {
    text.append(", ").append(S_ISREG(st.st_mode) ? "open on a regular file" : KindOfNonRegular(st.st_mode));
  }
  return text + "; the host writes a file only by a name of its own";
}

// Where an output goes once every link on the way is followed: a folder, and a name there that is no link.
struct OutputTarget {
  int folder = -1;  // O_PATH descriptor; the caller closes it
  struct stat folderSt {};
  std::string name;
  bool exists = false;
  struct stat st {};
  bool wrongUse = false;  // a name no command may be given as an output

  bool SameFileAs(const OutputTarget& other) const {
    if (folder < 0 || other.folder < 0) return false;
    return (SameInode(folderSt, other.folderSt) && name == other.name) ||
           (exists && other.exists && SameInode(st, other.st));
  }
};

// Empty when `path` can be an output: its folder exists, and the target is a regular file or none yet; else why not.
// `held` are the folders opened for the outputs before it.
std::string ResolveOutput(const std::string& path, OutputTarget* target, std::vector<int> held) {
  std::string folder, name;
  SplitFolderAndName(path, &folder, &name);
  // As many links as the system itself follows before it gives up on a loop.
  for (int links = 0;; ++links) {
    if (name.empty() || name == "." || name == "..") return "it is a folder";
    // A relative link's folder is taken from the folder the link is in; an absolute one from the root.
    const int at = target->folder >= 0 ? target->folder : AT_FDCWD;
    const int fd = ::openat(at, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return "its folder " + folder + ": " + SystemError();
    if (target->folder >= 0) ::close(target->folder);
    target->folder = fd;
    target->name = name;
    if (::fstat(fd, &target->folderSt) != 0) return SystemError();
    struct statfs fs;
    if (::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) {
      held.push_back(fd);
      return ProcEntryProblem(fd, name, held, &target->wrongUse);
    }
    if (::fstatat(fd, name.c_str(), &target->st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return {};
      return SystemError();
    }
    if (!S_ISLNK(target->st.st_mode)) {
      target->exists = true;
      if (!S_ISREG(target->st.st_mode)) {
        return std::string("it is ") + KindOfNonRegular(target->st.st_mode) + ", not a regular file";
      }
      return {};
    }
    if (links == 40) return std::strerror(ELOOP);
    char link[PATH_MAX];
    const ssize_t length = ::readlinkat(fd, name.c_str(), link, sizeof link);
    if (length < 0) return SystemError();
    if (static_cast<size_t>(length) == sizeof link) return std::strerror(ENAMETOOLONG);
    SplitFolderAndName(std::string(link, static_cast<size_t>(length)), &folder, &name);
  }
}

// A name for the temporary file of `target`: hidden, unique among this and other processes writing beside it, and
// never longer than the folder takes, however long the target's own name (of which it keeps a UTF-8 whole part).
std::string TemporaryName(int folder, const std::string& target) {
  static unsigned counter = 0;
  // Built step by step: GCC 12 misreads a chain of string additions under -Wrestrict.
  std::string suffix(".tmp");
  suffix.append(std::to_string(::getpid())).append(1, '-').append(std::to_string(counter++));
  long most = ::fpathconf(folder, _PC_NAME_MAX);
  if (most <= 0 || most > NAME_MAX) most = NAME_MAX;
  const size_t room = static_cast<size_t>(std::max<long>(0, most - 1 - static_cast<long>(suffix.size())));
  std::string name(1, '.');
  name.append(target, 0, Utf8CutBytes(target, room)).append(suffix);
  return name;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa;
  return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && IsPathOf(sa, b.c_str());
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

// ---- FileReplacement ------------------------------------------------------------------------------------------

FileReplacement::FileReplacement(std::string what, std::string shown)
    : mWhat(std::move(what)), mShown(std::move(shown)) {}

FileReplacement::~FileReplacement() {
  Remove();
  if (mFolder >= 0) ::close(mFolder);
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

std::string FileReplacement::FailureText() const {
  return "cannot write " + mShown + ": " + mError + "; what was there is left as it was";
}

bool FileReplacement::Finish() {
  if (mFd < 0) return !mFailed;
  // A full disk may show only when the data reaches it.
  if (!mFailed && ::fdatasync(mFd) != 0) Fail(SystemError());
  if (::close(mFd) != 0) Fail(SystemError());
  mFd = -1;
  return !mFailed;
}

void FileReplacement::Remove() {
  if (mFd >= 0) ::close(mFd);
  mFd = -1;
  if (mTemporary.empty()) return;
  ::unlinkat(mFolder, mTemporary.c_str(), 0);
  mTemporary.clear();
  if (mPending >= 0) PendingEntry(mPending).folder.store(-1);
}

// ---- CommandOutputs -------------------------------------------------------------------------------------------

CommandOutputs::~CommandOutputs() {
  for (auto& file : mFiles) file->Remove();
}

FileReplacement* CommandOutputs::Add(const std::string& what, const std::string& path) {
  if (path.empty()) return nullptr;
  mFiles.push_back(std::make_unique<FileReplacement>(what, path));
  return mFiles.back().get();
}

bool CommandOutputs::Open(const std::vector<std::pair<std::string, std::string>>& inputs, std::string* error) {
  // Wrong use is told first; then what cannot be written.
  std::vector<OutputTarget> targets(mFiles.size());
  std::vector<std::string> problems(mFiles.size());
  std::vector<int> held;
  for (size_t i = 0; i < mFiles.size(); ++i) {
    FileReplacement& file = *mFiles[i];
    if (file.mShown == "-") {
      UsageError("'-' for " + file.mWhat + " would be standard output, which the host does not write to; name a file");
    }
    problems[i] = ResolveOutput(file.mShown, &targets[i], held);
    held.push_back(targets[i].folder);
    file.mFolder = targets[i].folder;
    file.mName = targets[i].name;
  }
  for (size_t i = 0; i < mFiles.size(); ++i) {
    const std::string& output = mFiles[i]->mShown;
    if (targets[i].wrongUse) UsageError("cannot write " + output + ": " + problems[i]);
    for (const auto& [what, input] : inputs) {
      if (targets[i].exists && !input.empty() && IsPathOf(targets[i].st, input.c_str())) {
        UsageError(output + " is " + (output == input ? "" : "the same file as ") + what + " " + input +
                   ": writing it would destroy it; choose another output");
      }
    }
    // Outputs not made yet are one file when they have one name in one folder.
    for (size_t j = 0; j < i; ++j) {
      if (!targets[i].SameFileAs(targets[j])) continue;
      const FileReplacement& a = *mFiles[j];
      UsageError((output == a.mShown ? output + " is both " + a.mWhat + " and " + mFiles[i]->mWhat
                                     : output + " is the same file as " + a.mWhat + " " + a.mShown) +
                 ": the one would overwrite the other; give each a file of its own");
    }
  }
  for (size_t i = 0; i < mFiles.size(); ++i) {
    if (!problems[i].empty()) {
      *error = "cannot write " + mFiles[i]->mShown + ": " + problems[i];
      return false;
    }
  }
  // The table the signal handler reads is complete before the first temporary file exists.
  auto* pending = new PendingTemporaries;
  pending->count = mFiles.size();
  pending->entries = std::make_unique<PendingTemporary[]>(mFiles.size());
  gPendingTemporaries.store(pending, std::memory_order_release);
  RemoveTemporariesWhenTheProgramEnds();
  for (size_t i = 0; i < mFiles.size(); ++i) {
    FileReplacement& file = *mFiles[i];
    file.mTemporary = TemporaryName(file.mFolder, file.mName);
    file.mPending = static_cast<int>(i);
    PendingTemporary& entry = pending->entries[i];
    std::memcpy(entry.name, file.mTemporary.c_str(), file.mTemporary.size() + 1);
    entry.folder.store(file.mFolder);
    file.mFd = ::openat(file.mFolder, file.mTemporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.mFd < 0) {
      *error = "cannot write " + file.mShown + ": " + SystemError();
      entry.folder.store(-1);
      file.mTemporary.clear();
      return false;
    }
    // The replaced file keeps who may read and write it.
    if (targets[i].exists) ::fchmod(file.mFd, targets[i].st.st_mode & 07777);
  }
  return true;
}

bool CommandOutputs::Commit(std::string* error) {
  for (auto& file : mFiles) {
    struct stat st;
    // Something other than a file put in a target's place since Open is not replaced.
    if (file->Finish() && ::fstatat(file->mFolder, file->mName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
      file->Fail(std::string("it is ") + KindOfNonRegular(st.st_mode) + " now");
    }
  }
  for (auto& file : mFiles) {
    if (!file->Failed()) continue;
    *error = file->FailureText();
    for (auto& other : mFiles) other->Remove();
    return false;
  }
  // Each rename is whole; a failing one (rare beside a file just written) leaves the targets renamed before it
  // replaced.
  for (auto& file : mFiles) {
    if (::renameat(file->mFolder, file->mTemporary.c_str(), file->mFolder, file->mName.c_str()) != 0) {
      file->Fail(SystemError());
      *error = file->FailureText();
      for (auto& other : mFiles) other->Remove();
      return false;
    }
    file->mTemporary.clear();
    PendingEntry(file->mPending).folder.store(-1);
  }
  return true;
}
