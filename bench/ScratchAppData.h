#pragma once
// The plug-in's data folder (where it installs its factory presets when it is made) goes to a scratch folder for
// every benchmark, never the user's. Set while the program starts, before any benchmark makes an instance.
#include <cstdlib>
#include <filesystem>

namespace bench_rig {

inline const bool kScratchAppData = [] {
  const auto folder = std::filesystem::temp_directory_path() / "varomindel_bench_appdata";
  std::filesystem::create_directories(folder);
  setenv("VAROMINDEL_APPDATA", folder.c_str(), 1);
  return true;
}();

}  // namespace bench_rig
