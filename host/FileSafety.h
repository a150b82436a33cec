#pragma once
// How the host reads and writes files without harming them. Every file it reads is a regular file (a FIFO would
// block the open, a device would never end). A command's outputs are checked together before anything is written
// (none is one of its inputs, another of its outputs or a file its instances install, each is or will be a regular
// file its user may write, in a folder that can be written), each is written to a temporary file beside its target,
// and the targets are replaced only once every one of them is complete: a failure, or a signal that ends the
// program, leaves every target as it was and nothing behind.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Opens /dev/null on each of the standard descriptors that is closed, before the program opens anything: else the
// first file it opens would take that number, and what it prints would be written into that file.
void OpenClosedStandardDescriptors();

// Whether `a` and `b` name one existing file by any path: the same device and inode, links followed.
bool SameFile(const std::string& a, const std::string& b);

// Why `path` is no regular file that can be read ("a FIFO, not a regular file", "No such file or directory"); empty
// when it is one.
std::string RegularFileProblem(const std::string& path);

// Opens `path` for reading once it is known to be a regular file: the descriptor (the caller closes it), or -1
// with `error` saying why.
int OpenRegularFile(const std::string& path, std::string* error);

// The whole regular file `path`, when it holds at most `limit` bytes.
bool ReadRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes, std::string* error);

// One output of a command, written under a temporary name beside its target (made by CommandOutputs). A target
// that is a link stays a link: the file it names is replaced, and keeps its permissions.
class FileReplacement {
public:
  FileReplacement(std::string what, std::string shown);
  // Removes the temporary file unless it was put in place.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The temporary file, open for writing.
  int Fd() const { return mFd; }
  // The path as the user named it.
  const std::string& Shown() const { return mShown; }
  // Writes every byte at the current position; false (for good) on a failure.
  bool Write(const void* bytes, size_t size);
  // Marks the file failed for a reason found by whoever writes into Fd(); the first reason is the one reported.
  void Fail(const std::string& why);
  bool Failed() const { return mFailed; }
  // "cannot write OUT: why; what was there is left as it was" (", and so is every other target" for one of several).
  std::string FailureText() const;

private:
  friend class CommandOutputs;
  bool Finish();
  // Removes the temporary file and the link that keeps the old one: what could not be removed, for a message.
  std::string Remove();
  // Makes the temporary file beside the target (`existing` its state when there is one; with `keep`, also a second
  // name of it), entered in the table of files to remove from `entry` on: false with `error` when it cannot.
  bool Make(const struct stat* existing, bool keep, int entry, std::string* error);
  // After its rename, makes the target what it was: false with `why` when that cannot be done.
  bool PutBack(std::string* why);

  std::string mWhat;          // "the output", "the state afterwards"
  std::string mShown;         // as the user named it
  int mFolder = -1;           // the folder the target is (to be) in, links followed
  std::string mShownFolder;   // that folder as messages name it
  bool mOneOfSeveral = false; // the command writes other targets too
  std::string mName;          // the target's name there, no link
  std::string mTemporary;     // the temporary file's name there
  std::string mKept;          // a second name of the replaced file there until every target is replaced; empty for none
  std::string mKeepProblem;   // why an old file that needed keeping has no second name
  bool mExisted = false;      // whether there was a target when the temporary file was made
  ino_t mTemporaryInode = 0;
  int mPending = -1;          // its temporary file's entry in the table of files to remove should the program end;
                              // the entry after it is the kept name's
  int mFd = -1;
  bool mFailed = false;
  std::string mError;
};

// The files one command writes: its temporary files are what a signal handler removes, so there is one per run of
// the program, and a second one ends it at once.
class CommandOutputs {
public:
  CommandOutputs();
  // Every temporary file not yet put in place is removed; the targets are left as they were.
  ~CommandOutputs();
  CommandOutputs(const CommandOutputs&) = delete;
  CommandOutputs& operator=(const CommandOutputs&) = delete;

  // An output, `what` naming it in messages. It can be written once Open succeeded. An empty path is wrong use.
  FileReplacement* Add(const std::string& what, const std::string& path);
  // An output the command writes only when the user named one: null for an empty path.
  FileReplacement* AddIfNamed(const std::string& what, const std::string& path) {
    return path.empty() ? nullptr : Add(what, path);
  }

  // Checks every output before anything is written, and makes its temporary file. Exits with wrong use (status 2)
  // when an output is "-", a descriptor of the command's own past the standard three (/proc/self/fd/3, /dev/fd/4:
  // its file changes as the command opens its own), one of `inputs` (each given as (what it is, its path); empty
  // paths skipped), another output (the same device and inode, links followed, or the same name in the same
  // folder) or a file of the preset folder's factory bank, where the command's instances install their factory
  // presets. False with `error` (status 1) when an output is no regular file (a folder, a FIFO, a device, a
  // standard stream such as /dev/stdout, anything else in /proc), its folder is missing or cannot be written, or
  // it is a file its user may not write (one in a sticky folder that belongs to another user included). When a
  // command has more than one output, each replaced file keeps a second name until every target is replaced. From
  // here until Commit, every signal that ends the program and can be caught (but those of a programming fault)
  // removes these files before it ends the program, and so does an exit.
  bool Open(const std::vector<std::pair<std::string, std::string>>& inputs, std::string* error);

  // Completes every file and only then renames each over its target, with those signals held; when one fails, the
  // targets renamed before it get their old files back, every temporary file is removed, and false with `error`
  // set, which names any target that could not be put back.
  bool Commit(std::string* error);

private:
  std::vector<std::unique_ptr<FileReplacement>> mFiles;
};
