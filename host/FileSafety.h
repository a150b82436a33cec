#pragma once
// How the host reads and writes files without harming them. Every file it reads is a regular file (a FIFO would
// block the open, a device would never end). A command's outputs are checked together before anything is written
// (none is one of its inputs or another of its outputs, each is or will be a regular file in a folder that can be
// written), each is written to a temporary file beside its target, and the targets are replaced only once every one
// of them is complete: a failure, or a signal that ends the program, leaves every target as it was and nothing
// behind.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
  // "cannot write OUT: why; what was there is left as it was".
  std::string FailureText() const;

private:
  friend class CommandOutputs;
  bool Finish();
  void Remove();

  std::string mWhat;          // "the output", "the state afterwards"
  std::string mShown;         // as the user named it
  int mFolder = -1;           // the folder the target is (to be) in, links followed
  std::string mName;          // the target's name there, no link
  std::string mTemporary;     // the temporary file's name there
  int mPending = -1;          // its entry in the table of files to remove should the program end
  int mFd = -1;
  bool mFailed = false;
  std::string mError;
};

// The files one command writes. Used once per run of the program: its temporary files are what a signal handler
// removes.
class CommandOutputs {
public:
  CommandOutputs() = default;
  // Every temporary file not yet put in place is removed; the targets are left as they were.
  ~CommandOutputs();
  CommandOutputs(const CommandOutputs&) = delete;
  CommandOutputs& operator=(const CommandOutputs&) = delete;

  // An output, `what` naming it in messages; null for an empty path. It can be written once Open succeeded.
  FileReplacement* Add(const std::string& what, const std::string& path);

  // Checks every output before anything is written, and makes its temporary file. Exits with wrong use (status 2)
  // when an output is "-", a descriptor of the command's own past the standard three (/proc/self/fd/3, /dev/fd/4:
  // its file changes as the command opens its own), one of `inputs` (each given as (what it is, its path); empty
  // paths skipped) or another output: the same device and inode, links followed, or the same name in the same
  // folder. False with `error` (status 1) when an output is no regular file (a folder, a FIFO, a device, a standard
  // stream such as /dev/stdout, anything else in /proc), or its folder is missing or cannot be written. From here
  // until Commit, SIGINT, SIGTERM and SIGHUP remove the temporary files before they end the program, and so does an
  // exit.
  bool Open(const std::vector<std::pair<std::string, std::string>>& inputs, std::string* error);

  // Completes every file and only then renames each over its target; on a failure of any, every temporary file is
  // removed and every target left as it was, and false with `error` set.
  bool Commit(std::string* error);

private:
  std::vector<std::unique_ptr<FileReplacement>> mFiles;
};
