#pragma once
// The host program run as a user runs it, from a test. Each test gets a scratch folder, which is also the
// plug-in's data folder for every child process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "tests/common/HostRunner.h"

class HostProgramTest : public ::testing::Test {
protected:
  explicit HostProgramTest(std::string folder) : mFolder(std::move(folder)) {}

  void SetUp() override { mScratch = HostScratch(mFolder); }

  std::string Path(const std::string& name) const { return (mScratch / name).string(); }

  // `args` as a shell would split them.
  static HostRun Host(const std::string& args) { return RunHost(VAROMINDEL_HOST_BIN, args); }

  std::filesystem::path mScratch;

private:
  std::string mFolder;
};
