#pragma once
// Each test gets its own empty application-data folder (VAROMINDEL_APPDATA), inside the test's scratch
// folder, and helpers to make and read files there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/FileBytes.h"

class PresetFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* scratch = std::getenv("VAROMINDEL_TEST_TMP");
    mRoot = std::filesystem::path(scratch ? scratch : std::filesystem::temp_directory_path().string()) /
            (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(mRoot);
    std::filesystem::create_directories(mRoot / "appdata");
    setenv("VAROMINDEL_APPDATA", (mRoot / "appdata").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(mRoot); }

  std::filesystem::path Presets() const { return mRoot / "appdata" / "TolvaAudio" / "Varomindel" / "Presets"; }

  // Makes the folders it lies in first.
  static void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    WriteFileBytes(path, bytes);
  }
  // Every name in `folder`, sorted.
  static std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    if (!std::filesystem::is_directory(folder)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path mRoot;
};
