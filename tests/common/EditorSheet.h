#pragma once
// Writes what a headless editor shows as NAME.png into the test's scratch folder, for looking at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/graphics/HeadlessEditor.h"
#include "lice/lice_png.h"

// Ticks once first, so every dirty control is drawn. Returns the file's path.
inline std::string WriteEditorSheet(HeadlessEditor& editor, const std::string& name) {
  editor.Tick();
  const char* dir = std::getenv("VAROMINDEL_TEST_TMP");
  const std::filesystem::path folder = dir ? dir : std::filesystem::temp_directory_path().string();
  std::filesystem::create_directories(folder);
  const std::string path = (folder / (name + ".png")).string();
  EXPECT_TRUE(LICE_WritePNG(path, &editor.Picture(), true)) << path;
  return path;
}
