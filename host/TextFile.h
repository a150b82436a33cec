#pragma once
// A whole text file read at once, for the host's own file formats (sessions, editor events, MIDI messages).
#include <fstream>
#include <sstream>
#include <string>

// False with `error` saying so when the file cannot be read.
inline bool ReadTextFile(const std::string& path, std::string* text, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  std::stringstream buffer;
  buffer << file.rdbuf();
  *text = buffer.str();
  return true;
}
