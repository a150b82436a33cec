#pragma once
// The host program run as a user runs it, from a test: one command line, its exit status and everything it
// printed. Each test gets a scratch folder, which is also the plug-in's data folder for every child process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

struct HostRun {
  int status = -1;  // the exit status; -1 when the program did not exit by itself
  std::string out;  // standard output and error
};

class HostProgramTest : public ::testing::Test {
protected:
  explicit HostProgramTest(std::string folder) : mFolder(std::move(folder)) {}

  void SetUp() override {
    const char* tmp = std::getenv("VAROMINDEL_TEST_TMP");
    mScratch = std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string()) / mFolder;
    std::filesystem::create_directories(mScratch / "appdata");
    setenv("VAROMINDEL_APPDATA", (mScratch / "appdata").c_str(), 1);
  }

  std::string Path(const std::string& name) const { return (mScratch / name).string(); }

  // `args` as a shell would split them.
  static HostRun Host(const std::string& args) {
    HostRun run;
    const std::string command = std::string("'") + VAROMINDEL_HOST_BIN + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  std::filesystem::path mScratch;

private:
  std::string mFolder;
};
