#pragma once
// The control list render-editor writes with --controls, read back by host tests.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/common/FileBytes.h"

struct EditorControl {
  int index, tag, param;
  std::string cls;
  int left, top, right, bottom;
  bool hidden, greyed;
};

// One object per control, in the editor's order.
inline std::vector<EditorControl> ReadControls(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  const std::string text(bytes.begin(), bytes.end());
  // A scan rather than std::regex: GCC 12 warns inside <regex> under the sanitizer builds.
  std::vector<EditorControl> controls;
  for (size_t at = text.find("{\"index\":"); at != std::string::npos; at = text.find("{\"index\":", at + 1)) {
    EditorControl c{};
    char cls[128] = {}, hidden[8] = {}, greyed[8] = {};
    const int fields = std::sscanf(text.c_str() + at,
                                   "{\"index\":%d,\"class\":\"%127[^\"]\",\"rect\":[%d,%d,%d,%d],\"tag\":%d,"
                                   "\"param\":%d,\"hidden\":%7[a-z],\"greyed\":%7[a-z]}",
                                   &c.index, cls, &c.left, &c.top, &c.right, &c.bottom, &c.tag, &c.param, hidden,
                                   greyed);
    if (fields != 10) continue;
    c.cls = cls;
    c.hidden = std::strcmp(hidden, "true") == 0;
    c.greyed = std::strcmp(greyed, "true") == 0;
    controls.push_back(c);
  }
  return controls;
}
