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
