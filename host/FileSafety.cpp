#include "host/FileSafety.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/HostMessages.h"
#include "platform/Utf8.h"
#include "vocab/PresetFiles.h"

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

// ---- Files removed when the program ends early ---------------------------------------------------------------

// A file to remove should the program end before the command is done with it: a temporary file, or the second name
// that keeps a replaced file until every target is replaced. The signal handler reads these, so they hold plain
// data, set once the file is made: the folder's descriptor, the file's name in it and the path messages give it.
struct PendingFile {
  std::atomic<int> folder{-1};  // -1 once there is nothing to remove
  char name[NAME_MAX + 1] = {};
  char shown[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "read by a signal handler");

struct PendingFiles {
  size_t count = 0;
  std::unique_ptr<PendingFile[]> entries;
};

// Built whole before the first file is made, and never freed: a handler on any thread may be reading it.
std::atomic<PendingFiles*> gPendingFiles{nullptr};

PendingFile& PendingEntry(int index) { return gPendingFiles.load()->entries[index]; }

// Who may touch those files: anyone (idle); the command alone while it makes or renames them (busy: a signal that
// ends the program waits until it is done); whoever ends the program (ending).
enum Phase : int { kIdle, kBusy, kEnding };
std::atomic<int> gPhase{kIdle};
std::atomic<int> gDeferredSignal{0};  // the first signal that came while the command was busy
sigset_t gEndingSignals;              // the signals with the handler below, set before it is installed

// Enters a file just made, as the handler is to name it in a message.
void EnterPending(int index, int folder, const std::string& name, const std::string& shown) {
  PendingFile& entry = PendingEntry(index);
  std::memcpy(entry.name, name.c_str(), std::min(name.size(), sizeof entry.name - 1) + 1);
  const size_t length = std::min(shown.size(), sizeof entry.shown - 1);
  std::memcpy(entry.shown, shown.data(), length);
  entry.shown[length] = '\0';
  entry.folder.store(folder, std::memory_order_release);
}

// Removes the entry's file unless someone already has: false, with errno set, when it is still there.
bool UnlinkPending(PendingFile& entry) {
  const int folder = entry.folder.exchange(-1);
  return folder < 0 || ::unlinkat(folder, entry.name, 0) == 0 || errno == ENOENT;
}

// Async-signal-safe: the message is written piece by piece. A kept name is no new file: removing it touches no
// target, which is still as it was.
void WriteNotRemoved(const PendingFile& entry, bool kept, int error) {
  const char* const parts[] = {"varomindel-host: ", kept ? "" : "the temporary file ", entry.shown,
                               kept ? ", a second name of an output's old file," : "", " could not be removed (",
                               strerrordesc_np(error), ")\n"};
  for (const char* part : parts) {
    if (part && ::write(STDERR_FILENO, part, std::strlen(part)) < 0) return;
  }
}

void RemoveEveryPendingFile() {
  const PendingFiles* pending = gPendingFiles.load(std::memory_order_acquire);
  if (!pending) return;
  for (size_t i = 0; i < pending->count; ++i) {
    // Each output's temporary file, then its kept name (see CommandOutputs::Open).
    if (!UnlinkPending(pending->entries[i])) WriteNotRemoved(pending->entries[i], i % 2 == 1, errno);
  }
}

// The signal's own action from here: the program ends as the signal would have ended it, once the signal is let
// through (as the handler returns, or the command lets it through), and its parent sees which signal that was.
void EndBy(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);
}

// Async-signal-safe work only. Every ending signal is held while it runs.
void OnEndingSignal(int signal) {
  const int saved = errno;
  int phase = kIdle;
  if (gPhase.compare_exchange_strong(phase, kEnding)) {
    RemoveEveryPendingFile();
    EndBy(signal);
  } else if (phase == kBusy) {
    int none = 0;
    gDeferredSignal.compare_exchange_strong(none, signal);
  } else {
    // Another thread is ending the program.
    for (;;) ::pause();
  }
  errno = saved;
}

// While it lives, the files are this thread's alone: an ending signal waits until it is gone (held back on this
// thread; left by the handler on any other), and then removes what is left and ends the program.
class FilesHeld {
public:
  FilesHeld() {
    pthread_sigmask(SIG_BLOCK, &gEndingSignals, &mMask);
    int phase = kIdle;
    while (!gPhase.compare_exchange_weak(phase, kBusy)) {
      // A signal is ending the program on another thread.
      if (phase == kEnding) {
        for (;;) ::pause();
      }
      phase = kIdle;
    }
  }
  ~FilesHeld() {
    gPhase.store(kIdle);
    if (const int signal = gDeferredSignal.exchange(0)) OnEndingSignal(signal);
    pthread_sigmask(SIG_SETMASK, &mMask, nullptr);
  }
  FilesHeld(const FilesHeld&) = delete;
  FilesHeld& operator=(const FilesHeld&) = delete;

private:
  sigset_t mMask;
};

// Whether an ending signal waits for the files to be let go: one the handler left, or one held back on this thread.
bool AnEndingSignalWaits() {
  if (gDeferredSignal.load() != 0) return true;
  sigset_t waiting;
  if (sigpending(&waiting) != 0) return false;
  sigandset(&waiting, &waiting, &gEndingSignals);
  return !sigisemptyset(&waiting);
}

void RemoveWhenTheProgramExits() {
  FilesHeld held;
  RemoveEveryPendingFile();
}

// Every signal whose default action ends the program and that can be caught, but those of a programming fault
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS): after one of those the memory that names the files
// cannot be trusted, and the core it leaves is what counts; a temporary file it leaves is hidden, and its name is
// never taken again.
std::vector<int> EndingSignals() {
  std::vector<int> signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGTERM,
                              SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

void RemoveTheFilesWhenTheProgramEnds() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // An exit after an error (std::exit skips the destructors) as well as a signal.
  std::atexit(RemoveWhenTheProgramExits);
  sigemptyset(&gEndingSignals);
  const std::vector<int> signals = EndingSignals();
  for (const int signal : signals) {
    struct sigaction action {};
    // A signal ignored from the start (nohup, a background job) stays ignored, and a handler of someone else's
    // stays.
    if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) sigaddset(&gEndingSignals, signal);
  }
  for (const int signal : signals) {
    if (sigismember(&gEndingSignals, signal) != 1) continue;
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    action.sa_mask = gEndingSignals;
    // A signal left for later lets the calls it interrupted go on.
    action.sa_flags = SA_RESTART;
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

// `name` in `folder`, as a message gives it: "b" in "." is "b".
std::string InFolder(const std::string& folder, const std::string& name) {
  if (folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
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
  std::string shownFolder;  // as messages name it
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
  target->shownFolder = folder;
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
    if (link[0] == '/') {
      target->shownFolder = folder;
    } else if (folder != ".") {
      target->shownFolder = InFolder(target->shownFolder, folder);
    }
  }
}

// Why no file can be made in the folder of `target`, found before any is made there or beside another target;
// empty when it can. Making the file is what tells for sure, as before.
std::string FolderProblem(const OutputTarget& target) {
  if (::faccessat(target.folder, ".", W_OK | X_OK, AT_EACCESS) == 0) return {};
  return "its folder " + target.shownFolder + ": " + SystemError();
}

// Why the user may not replace the existing regular file `target`, as they could not write it in place either (a
// file they may not write, or one of another user's in a sticky folder that is not theirs); empty when they may.
std::string ReplaceProblem(const OutputTarget& target) {
  if (::faccessat(target.folder, target.name.c_str(), W_OK, AT_EACCESS) != 0) {
    return "the file is not writable (" + SystemError() + ")";
  }
  // Root may replace any file there.
  const uid_t user = ::geteuid();
  if ((target.folderSt.st_mode & S_ISVTX) && user != 0 && target.st.st_uid != user && target.folderSt.st_uid != user) {
    return "it belongs to another user, in a sticky folder where only a file's owner may replace it";
  }
  return {};
}

// Whether `name` is a file of the factory bank (a slot "FA.slo", a preset "FAB.pre"): in the preset folder those
// are the plug-in's own, which its editor never writes and an instance installs whenever one is missing.
bool IsFactoryBankName(const std::string& name) {
  const char bank = static_cast<char>(PresetBank::kFactory);
  if (name.size() == 7 && name.ends_with(".pre")) return name[0] == bank && IsValidPresetCode(name.substr(0, 3));
  return name.size() == 6 && name.ends_with(".slo") && name[0] == bank && name[1] >= 'A' &&
         name[1] < 'A' + kNumPresetSlots;
}

// The preset folder as it is now; false when there is none yet.
bool PresetFolderStat(struct stat* st) {
  const FilePath folder = PresetFolderPath();
  return !folder.Empty() && ::stat(folder.text.c_str(), st) == 0;
}

// A name for a temporary file of `target` (`kind` "tmp" for the new file, "old" for the old one's second name):
// hidden, never given twice by this process and never taken by another one at the same time, and never longer
// than the folder takes, however long the target's own name (of which it keeps a UTF-8 whole part).
std::string TemporaryName(int folder, const std::string& target, const char* kind) {
  static unsigned counter = 0;
  // Built step by step: GCC 12 misreads a chain of string additions under -Wrestrict.
  std::string suffix(1, '.');
  suffix.append(kind);
  suffix.append(std::to_string(::getpid())).append(1, '-').append(std::to_string(counter++));
  long most = ::fpathconf(folder, _PC_NAME_MAX);
  if (most <= 0 || most > NAME_MAX) most = NAME_MAX;
  const size_t room = static_cast<size_t>(std::max<long>(0, most - 1 - static_cast<long>(suffix.size())));
  std::string name(1, '.');
  name.append(target, 0, Utf8CutBytes(target, room)).append(suffix);
  return name;
}

// Makes a file under a fresh TemporaryName with `make` (true when made, false with errno set): a name an earlier
// process left (one ended by SIGKILL, with this process's number) is passed over. The name made, or empty with errno
// set.
template <class Make>
std::string MakeUnderFreshName(int folder, const std::string& target, const char* kind, Make&& make) {
  for (int tries = 0;; ++tries) {
    std::string name = TemporaryName(folder, target, kind);
    if (make(name)) return name;
    if (errno != EEXIST || tries == 1000) return {};
  }
}

}  // namespace

void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    // Opened in order, so the lowest free number is this one.
    if (::fcntl(fd, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", O_RDWR);
  }
}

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
  return "cannot write " + mShown + ": " + mError + "; what was there is left as it was" +
         (mOneOfSeveral ? ", and so is every other target" : "");
}

bool FileReplacement::Finish() {
  if (mFd < 0) return !mFailed;
  // A full disk may show only when the data reaches it.
  if (!mFailed && ::fdatasync(mFd) != 0) Fail(SystemError());
  if (::close(mFd) != 0) Fail(SystemError());
  mFd = -1;
  return !mFailed;
}

std::string FileReplacement::Remove() {
  if (mFd >= 0) ::close(mFd);
  mFd = -1;
  std::string left;
  const auto remove = [&](std::string& name, int entry, const std::string& what) {
    if (name.empty()) return;
    if (!UnlinkPending(PendingEntry(entry))) {
      left += "; " + what + " could not be removed (" + SystemError() + ")";
    }
    name.clear();
  };
  remove(mTemporary, mPending, "the temporary file " + InFolder(mShownFolder, mTemporary));
  remove(mKept, mPending + 1, InFolder(mShownFolder, mKept) + ", a second name of " + mShown + " as it was,");
  return left;
}

bool FileReplacement::Make(const struct stat* existing, bool keep, int entry, std::string* error) {
  mPending = entry;
  mExisted = existing != nullptr;
  mTemporary = MakeUnderFreshName(mFolder, mName, "tmp", [this](const std::string& name) {
    mFd = ::openat(mFolder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return mFd >= 0;
  });
  if (mFd < 0) {
    const int why = errno;
    const bool folder = why == EACCES || why == EPERM || why == EROFS;
    *error = "cannot write " + mShown + ": " + (folder ? "its folder " + mShownFolder + ": " : "") + std::strerror(why);
    return false;
  }
  EnterPending(entry, mFolder, mTemporary, InFolder(mShownFolder, mTemporary));
  struct stat st;
  if (::fstat(mFd, &st) == 0) mTemporaryInode = st.st_ino;
  if (!existing) return true;
  // The replaced file keeps who may read and write it.
  ::fchmod(mFd, existing->st_mode & 07777);
  if (!keep) return true;
  mKept = MakeUnderFreshName(mFolder, mName, "old", [this](const std::string& name) {
    return ::linkat(mFolder, mName.c_str(), mFolder, name.c_str(), 0) == 0;
  });
  if (mKept.empty()) {
    // A file system without hard links, say: this target is then replaced last, when nothing can fail after it.
    mKeepProblem = SystemError();
  } else {
    EnterPending(entry + 1, mFolder, mKept, InFolder(mShownFolder, mKept));
  }
  return true;
}

bool FileReplacement::PutBack(std::string* why) {
  if (!mKept.empty()) {
    PendingEntry(mPending + 1).folder.store(-1);
    if (::renameat(mFolder, mKept.c_str(), mFolder, mName.c_str()) == 0) {
      mKept.clear();
      return true;
    }
    *why = "its old file could not be put back (" + SystemError() + ")";
    // Left where it is, for the user to take.
    struct stat st;
    if (::fstatat(mFolder, mKept.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      *why += ", it is kept as " + InFolder(mShownFolder, mKept);
    }
    mKept.clear();
    return false;
  }
  if (!mExisted) {
    struct stat st;
    // Only the file this command put there is taken away.
    if (::fstatat(mFolder, mName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_ino != mTemporaryInode ||
        ::unlinkat(mFolder, mName.c_str(), 0) == 0) {
      return true;
    }
    *why = "it could not be removed again (" + SystemError() + ")";
    return false;
  }
  *why = "its old file could not be kept aside (" + mKeepProblem + ")";
  return false;
}

// ---- CommandOutputs -------------------------------------------------------------------------------------------

CommandOutputs::CommandOutputs() {
  static std::atomic<bool> made{false};
  if (made.exchange(true)) {
    std::fputs("varomindel-host: a second CommandOutputs in one run; the signal handler knows only the first\n",
               stderr);
    std::abort();
  }
}

CommandOutputs::~CommandOutputs() {
  for (auto& file : mFiles) {
    if (const std::string left = file->Remove(); !left.empty()) Fail(left.substr(2));
  }
}

FileReplacement* CommandOutputs::Add(const std::string& what, const std::string& path) {
  if (path.empty()) UsageError("an empty file name for " + what + ": name a file");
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
    if (problems[i].empty()) problems[i] = FolderProblem(targets[i]);
    if (problems[i].empty() && targets[i].exists) problems[i] = ReplaceProblem(targets[i]);
    held.push_back(targets[i].folder);
    file.mFolder = targets[i].folder;
    file.mOneOfSeveral = mFiles.size() > 1;
    file.mShownFolder = targets[i].shownFolder;
    file.mName = targets[i].name;
  }
  struct stat presetFolder;
  const bool hasPresetFolder = PresetFolderStat(&presetFolder);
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
    // Every command that writes a file runs an instance, which would install its factory presets first: the
    // output would then replace a preset for good.
    if (hasPresetFolder && targets[i].folder >= 0 && SameInode(targets[i].folderSt, presetFolder) &&
        IsFactoryBankName(targets[i].name)) {
      UsageError(output + " is a factory preset file of the preset folder, which the plug-in's instances install " +
                 "and keep: writing it would destroy it; choose another output");
    }
  }
  for (size_t i = 0; i < mFiles.size(); ++i) {
    if (!problems[i].empty()) {
      *error = "cannot write " + mFiles[i]->mShown + ": " + problems[i];
      return false;
    }
  }
  // The table the signal handler reads is complete before the first file exists: each output's temporary file,
  // and the entry after it for the second name of its old file.
  auto* pending = new PendingFiles;
  pending->count = 2 * mFiles.size();
  pending->entries = std::make_unique<PendingFile[]>(pending->count);
  gPendingFiles.store(pending, std::memory_order_release);
  RemoveTheFilesWhenTheProgramEnds();
  // One output alone is renamed at once or not at all: its old file needs no keeping.
  const bool keep = mFiles.size() > 1;
  FilesHeld filesHeld;
  for (size_t i = 0; i < mFiles.size(); ++i) {
    const struct stat* existing = targets[i].exists ? &targets[i].st : nullptr;
    if (!mFiles[i]->Make(existing, keep, static_cast<int>(2 * i), error)) return false;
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
    for (auto& other : mFiles) *error += other->Remove();
    return false;
  }
  // A target whose old file could not be kept goes last, when no rename can fail after it.
  std::vector<FileReplacement*> order;
  for (auto& file : mFiles) order.push_back(file.get());
  std::stable_partition(order.begin(), order.end(),
                        [](const FileReplacement* file) { return !file->mExisted || !file->mKept.empty(); });
  FilesHeld filesHeld;
  size_t renamed = 0;
  for (; renamed < order.size(); ++renamed) {
    FileReplacement& file = *order[renamed];
    if (::renameat(file.mFolder, file.mTemporary.c_str(), file.mFolder, file.mName.c_str()) != 0) {
      file.Fail(SystemError());
      break;
    }
    file.mTemporary.clear();
    PendingEntry(file.mPending).folder.store(-1);
  }
  if (renamed == order.size()) {
    // The old files' second names, which nothing needs now.
    for (auto& file : mFiles) {
      if (const std::string left = file->Remove(); !left.empty()) Warn(left.substr(2));
    }
    return true;
  }
  const FileReplacement& failed = *order[renamed];
  std::string stillNew;
  for (size_t i = renamed; i-- > 0;) {
    std::string why;
    if (!order[i]->PutBack(&why)) stillNew += "; " + order[i]->mShown + " is new all the same: " + why;
  }
  *error = stillNew.empty() ? failed.FailureText()
                            : "cannot write " + failed.mShown + ": " + failed.mError + stillNew +
                                  "; every other target is left as it was";
  for (auto& file : mFiles) *error += file->Remove();
  // A signal that came meanwhile ends the program as the files are let go: the message is told first.
  if (AnEndingSignalWaits()) Fail(*error);
  return false;
}
