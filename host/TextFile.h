#pragma once
// A whole text file read at once, for the host's own file formats (sessions, editor events, MIDI messages).
#include <cstdint>
#include <string>
#include <vector>

#include "host/FileSafety.h"

// False with `error` saying so when the file cannot be read (or is no regular file, or larger than any such file
// would be).
inline bool ReadTextFile(const std::string& path, std::string* text, std::string* error) {
  constexpr size_t kMostBytes = 64 * 1024 * 1024;
  std::vector<uint8_t> bytes;
  if (!ReadRegularFile(path, kMostBytes, &bytes, error)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

// A file the user writes (events, MIDI messages, a session) read and handed to `parse`, which takes its text and
// says whether every line of it is right. Returns the exit status: 0 parsed, 1 the file cannot be read, 2 what it
// says is wrong, which is wrong use as on the command line; `error` says why.
template <class Parse>
int ReadUserFile(const std::string& path, std::string* error, Parse&& parse) {
  std::string text;
  if (!ReadTextFile(path, &text, error)) return 1;
  return parse(text) ? 0 : 2;
}
