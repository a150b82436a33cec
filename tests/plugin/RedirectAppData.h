#pragma once
// Plug-in objects may write into the application-data folder: every plug-in test sends it to the test's
// scratch folder before any test runs.
#include <cstdlib>
#include <filesystem>
#include <string>

struct RedirectAppData {
  RedirectAppData() {
    const char* scratch = std::getenv("VAROMINDEL_TEST_TMP");
    const std::string folder =
        scratch ? std::string(scratch) + "/appdata"
                : (std::filesystem::temp_directory_path() / "varomindel_plugin_tests" / "appdata").string();
    std::filesystem::create_directories(folder);
    setenv("VAROMINDEL_APPDATA", folder.c_str(), 1);
  }
};

inline const RedirectAppData kRedirectAppData;
