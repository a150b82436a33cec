#pragma once
// How the host reads and writes files without harming them: no command writes over one of its own inputs, every
// file it writes goes to a temporary file beside the target that is renamed over it once complete (a full disk
// leaves the old file whole and nothing behind), and every file it reads is a regular file (a FIFO would block
// the open, a device would never end).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Whether `a` and `b` name one existing file by any path: the same device and inode, links followed.
bool SameFile(const std::string& a, const std::string& b);

// Exits with wrong use (status 2) before anything is touched when one of `outputs` is one of `inputs`, each
// input given as (what it is, its path). Empty paths are skipped.
void RefuseOutputsOverInputs(const std::vector<std::string>& outputs,
                             const std::vector<std::pair<std::string, std::string>>& inputs);

// Why `path` is no regular file that can be read ("a FIFO, not a regular file", "No such file or directory"); empty
// when it is one.
std::string RegularFileProblem(const std::string& path);

// Opens `path` for reading once it is known to be a regular file: the descriptor (the caller closes it), or -1
// with `error` saying why.
int OpenRegularFile(const std::string& path, std::string* error);

// The whole regular file `path`, when it holds at most `limit` bytes.
bool ReadRegularFile(const std::string& path, size_t limit, std::vector<uint8_t>* bytes, std::string* error);

// A file being written under a temporary name beside its target. A target that is a link stays a link: the file
// it names is replaced, and keeps its permissions.
class FileReplacement {
public:
  explicit FileReplacement(const std::string& target);
  // Removes the temporary file unless it was committed.
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // -1 when the temporary file could not be made (Error says why).
  int Fd() const { return mFd; }
  const std::string& Error() const { return mError; }
  // Writes every byte at the current position; false (for good) on a failure.
  bool Write(const void* bytes, size_t size);
  // Marks the file failed for a reason found by whoever writes into Fd(); the first reason is the one reported.
  void Fail(const std::string& why);
  bool Failed() const { return mFailed; }
  // Flushes and closes the temporary file and renames it over the target: false with `error` set, and nothing
  // left behind, when any write or this step failed.
  bool Commit(std::string* error);

private:
  std::string mShown;      // as the user named it
  std::string mTarget;     // the file to replace
  std::string mTemporary;  // beside it
  int mFd = -1;
  bool mFailed = false;
  std::string mError;
};

// `size` bytes as the whole new content of `path`, through a FileReplacement.
bool WriteFileReplacing(const std::string& path, const void* bytes, size_t size, std::string* error);
