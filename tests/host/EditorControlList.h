/*
 * Reads JSON back by matching one fixed object layout with a regular expression, so an object with
 * other key order or spacing is skipped without an error.
 */
#pragma once
// The control list render-editor writes with --controls, read back by host tests.
#include <regex>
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
  // A named string, since the matches below point into it.
  const std::string text(bytes.begin(), bytes.end());
  static const std::regex object(
      R"re(\{"index":(\d+),"class":"([^"]*)","rect":\[(-?\d+),(-?\d+),(-?\d+),(-?\d+)\],"tag":(-?\d+),)re"
      R"re("param":(-?\d+),"hidden":(true|false),"greyed":(true|false)\})re");
  std::vector<EditorControl> controls;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), object); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    // Groups count in text order, fields in struct order: tag and param are groups 7 and 8, yet
    // come before the class, group 2.
    controls.push_back({std::stoi(m[1]), std::stoi(m[7]), std::stoi(m[8]), m[2], std::stoi(m[3]), std::stoi(m[4]),
                        std::stoi(m[5]), std::stoi(m[6]), m[9] == "true", m[10] == "true"});
  }
  return controls;
}
