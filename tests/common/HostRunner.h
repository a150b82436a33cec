#pragma once
// The host program run from a test as a user runs it: its exit status and what it printed.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

struct HostRun {
  int status = -1;  // -1 when it could not be started or did not exit by itself
  std::string out;  // standard output and standard error together
};

// `args` go through the shell as they are; the caller quotes file names.
inline HostRun RunHost(const std::string& program, const std::string& args) {
  HostRun run;
  const std::string command = "'" + program + "' " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A folder `name` in the test's scratch folder, with the plug-in's data folder inside it for every child process.
inline std::filesystem::path HostScratch(const std::string& name) {
  const char* tmp = std::getenv("VAROMINDEL_TEST_TMP");
  const std::filesystem::path scratch =
      std::filesystem::path(tmp ? tmp : std::filesystem::temp_directory_path().string()) / name;
  std::filesystem::create_directories(scratch / "appdata");
  setenv("VAROMINDEL_APPDATA", (scratch / "appdata").c_str(), 1);
  return scratch;
}
