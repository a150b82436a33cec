#pragma once
// Finding the product manual on this machine and opening it with the desktop's program for it. Called by
// the help button on the editor's thread; it reads the registry and the environment, looks for files, and
// starts nothing but the opener.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

// The operating-system services the search uses; tests replace them, so no real opener ever runs there.
struct ManualServices {
  // A string value of a local-machine registry key (at most maxBytes bytes), or nullopt.
  std::function<std::optional<std::string>(const std::string& subKey, const std::string& valueName,
                                           std::size_t maxBytes)>
      readRegistry;
  std::function<std::optional<std::string>(const char* name)> environment;
  std::function<bool(const std::string& path)> exists;
  // True when the opener was started.
  std::function<bool(const std::string& path)> open;

  // The platform's own services.
  static ManualServices System();
};

// Folder values lose their trailing '\' and '/' characters, but never their first character.
std::string CleanFolderValue(std::string value);

// The registry's install folder of the product first, then the candidate folders named by environment
// variables, in their fixed order; the first path that exists is opened. True when an open was started.
bool OpenManual(const char* product, const char* file, const ManualServices& services = ManualServices::System());
